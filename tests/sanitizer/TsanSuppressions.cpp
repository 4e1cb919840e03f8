// Linked into every test program of a ThreadSanitizer build. cpp-httplib (the loopback servers) comes
// from the system, built without ThreadSanitizer: the first use of its
// function-local static regular expressions is guarded by an atomic that
// ThreadSanitizer cannot see in uninstrumented code, so its reads of those
// expressions from a second server thread look like races. Only the memory
// functions it calls itself are left unchecked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\n"; }
