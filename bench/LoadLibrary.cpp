// A process of its own that loads one library, every symbol bound and its
// static constructors run, and prints the seconds the load took: the load
// of libpandrel.so with the platform libraries it needs, as a host process
// pays it, for the start's benchmark to compare against.
//
//   pandrel-load-library <path of the library>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pandrel-load-library <library>\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  void* handle = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!handle) {
    const char* why = dlerror();
    std::fprintf(stderr, "pandrel-load-library: %s\n", why ? why : "dlopen failed");
    return 1;
  }
  std::printf("%.9f\n", seconds);
  // The library stays: its teardown is no part of the load.
  std::fflush(stdout);
  return 0;
}
