// Linked into every test program and, in sanitizer builds, into the host.
// Fontconfig keeps a few blocks of its start-up configuration unreachable
// until FcFini, which cannot run while cairo still holds its patterns. The
// live display's SDL opens a D-Bus connection for the screen saver, and
// libdbus keeps its connection's buffers for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
