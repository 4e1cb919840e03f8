// What the benchmarks stand on: a platform root on the real clock with this
// build's run-time libraries and, where asked, the shipped resources; the
// folders can be given by PANDREL_BIN_DIR and PANDREL_SOURCE_DIR.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "testbed/PlatformRoot.h"

namespace pandrel::bench {

inline std::filesystem::path FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

inline sim::PlatformRootOptions RealClockRoot(bool withResources) {
  sim::PlatformRootOptions options;
  options.binSource = FromEnv("PANDREL_BIN_DIR", PANDREL_BIN_DIR_DEFAULT);
  if (withResources) options.resSource = FromEnv("PANDREL_SOURCE_DIR", PANDREL_SOURCE_DIR_DEFAULT) / "res";
  options.clock = sim::ClockKind::Real;
  return options;
}

}  // namespace pandrel::bench
