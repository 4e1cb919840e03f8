#include "testbed/ResidentMemory.h"

#include <cstdio>
#include <cstring>

namespace sim {

ResidentMemory ReadResidentMemory() {
  ResidentMemory memory;
  FILE* file = std::fopen("/proc/self/status", "r");
  if (!file) return memory;
  char line[256];
  while (std::fgets(line, sizeof line, file)) {
    unsigned long long kb = 0;
    if (std::sscanf(line, "VmRSS: %llu kB", &kb) == 1) memory.currentKb = kb;
    if (std::sscanf(line, "VmHWM: %llu kB", &kb) == 1) memory.peakKb = kb;
    if (std::sscanf(line, "RssAnon: %llu kB", &kb) == 1) memory.privateKb = kb;
  }
  std::fclose(file);
  return memory;
}

bool ResetResidentPeak() {
  FILE* file = std::fopen("/proc/self/clear_refs", "w");
  if (!file) return false;
  const bool written = std::fputs("5", file) >= 0;
  return std::fclose(file) == 0 && written;
}

}  // namespace sim
