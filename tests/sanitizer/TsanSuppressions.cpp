// Linked into every test program of a ThreadSanitizer build. Two libraries
// come from the system, built without ThreadSanitizer, so their own
// synchronisation is invisible to it:
// - cpp-httplib (the loopback servers): the first use of its function-local
//   static regular expressions is guarded by an atomic, so its reads of those
//   expressions from a second server thread look like races. Only the memory
//   functions it calls itself are left unchecked.
// - fontconfig under pango: pango matches fonts on a thread of its own and
//   hands the result over through glib's futex-based locks; the strings
//   fontconfig made there look unguarded when the text is measured, and so
//   do glib's and cairo's reads of them.
// Linked into the host of such a build too (the live tests run it).
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "race:libfontconfig.so\n"
         "race:libglib-2.0.so\n"
         "race:libcairo.so\n";
}
