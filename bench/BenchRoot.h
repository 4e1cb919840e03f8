// The platform root of a benchmark: this build's bin folder and the shipped
// resources (PANDREL_BIN_DIR and PANDREL_SOURCE_DIR may name others), a
// screen of the size given, and the system's singletons taken down at the
// end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/EventBus.h"
#include "core/SingletonRegistry.h"
#include "imgmill/ximage.h"
#include "testbed/PlatformRoot.h"
#include "testbed/ResidentMemory.h"
#include "winapi/desktop_sim.h"

namespace bench {

inline std::filesystem::path FromEnv(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::filesystem::path(value) : std::filesystem::path(fallback);
}

class BenchRoot {
 public:
  enum class Resources { Shipped, None };

  BenchRoot(sim::ClockKind clock, int width, int height, Resources resources = Resources::Shipped) {
    sim::PlatformRootOptions options;
    options.binSource = FromEnv("PANDREL_BIN_DIR", PANDREL_BIN_DIR_DEFAULT);
    if (resources == Resources::Shipped) {
      options.resSource = FromEnv("PANDREL_SOURCE_DIR", PANDREL_SOURCE_DIR_DEFAULT) / "res";
    }
    options.clock = clock;
    // What a desktop writes to its log, not what the tests read.
    options.logLevel = sim::DesktopLogLevel();
    m_root = std::make_unique<sim::PlatformRoot>(options);
    sim::desktop::SetScreenSize(width, height);
  }
  ~BenchRoot() {
    SingletonRegistry::Shutdown();
    EventBus::Clear();
  }
  BenchRoot(const BenchRoot&) = delete;
  std::filesystem::path HostPath(std::u16string_view windowsPath) const { return m_root->HostPath(windowsPath); }
  BenchRoot& operator=(const BenchRoot&) = delete;

  // A picture at a Windows path of the root (its folder made): blue grows to
  // the right, green downwards, red as given.
  void WriteGradient(LPCWSTR path, long width, long height, BYTE red, DWORD format) const {
    std::filesystem::create_directories(m_root->HostPath(path).parent_path());
    CxImage image;
    image.Create(width, height, 24);
    for (long y = 0; y < height; ++y) {
      for (long x = 0; x < width; ++x) {
        RGBQUAD c{static_cast<BYTE>(x * 255 / (width - 1)), static_cast<BYTE>(y * 255 / (height - 1)), red, 0};
        image.SetPixelColor(x, y, c);
      }
    }
    image.Save(path, format);
  }

 private:
  std::unique_ptr<sim::PlatformRoot> m_root;
};

// The process's peak resident memory and its private (anonymous) part now
// as the benchmark's counters and a line naming what was measured.
inline void ReportPeakResident(benchmark::State& state, const char* what) {
  const sim::ResidentMemory memory = sim::ReadResidentMemory();
  const double peakMb = static_cast<double>(memory.peakKb) / 1024.0;
  const double privateMb = static_cast<double>(memory.privateKb) / 1024.0;
  state.counters["peak_rss_MB"] = peakMb;
  state.counters["private_MB"] = privateMb;
  std::printf("%s: peak resident %.1f MB, private %.1f MB now\n", what, peakMb, privateMb);
}

// The one fixture of a benchmark program: made at its first use, taken down
// by RunWithFixture before the system's singletons go.
template <class Fixture>
class SharedFixture {
 public:
  static Fixture& Get() {
    if (!s_fixture) s_fixture = std::make_unique<Fixture>();
    return *s_fixture;
  }
  static void Reset() { s_fixture.reset(); }

 private:
  static inline std::unique_ptr<Fixture> s_fixture;
};

// The main of a benchmark program with a shared fixture.
template <class Fixture>
int RunWithFixture(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  SharedFixture<Fixture>::Reset();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
