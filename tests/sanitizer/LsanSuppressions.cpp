// Linked into every test program and, in sanitizer builds, into the host.
// Fontconfig keeps a few blocks of its start-up configuration unreachable
// until FcFini, which cannot run while cairo still holds its patterns.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
