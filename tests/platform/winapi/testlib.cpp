// A tiny run-time library for the LoadLibraryW/GetProcAddress tests.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int PandrelTestAdd(int a, int b) {
  return a + b;
}

// Keeps a reference to the C library, so that a look-up of one of its
// symbols through this module's handle would find it if nothing stopped it.
extern "C" __attribute__((visibility("default"))) void* PandrelTestAllocate(size_t n) {
  return malloc(n);
}
