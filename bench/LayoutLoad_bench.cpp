// The layout loader's cost against the size of the file, on the real clock:
// a window whose children are all siblings, and one whose frames nest as deep
// as a layout may with the same number of elements spread over the levels.
// Both should grow linearly (the reported BigO), and a file nested past the
// limit is refused in time linear in its size.
//
//   bench/LayoutLoad_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchRoot.h"
#include "testbed/PlatformRoot.h"
#include "uikit/LXUtil.h"

namespace {

// A root without resources: each benchmark writes the layouts it loads.
class LayoutRoot {
 public:

  // Writes the layout and answers its reference.
  std::u16string Write(const std::string& name, const std::string& xml) {
    const std::filesystem::path folder = m_root.HostPath(std::u16string(sim::PlatformLayout::kResPath) + u"xtml");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (name + ".xml")) << xml;
    return u"platformxtml:" + std::u16string(name.begin(), name.end()) + u".xml|w";
  }

 private:
  bench::BenchRoot m_root{sim::ClockKind::Real, 1920, 1080, bench::BenchRoot::Resources::None};
};

// `count` elements under a window: `levels` nested frames, the rest texts
// spread evenly over the levels; every element fills its parent.
std::string Layout(int count, int levels) {
  const int perLevel = (count - levels) / levels;
  std::string xml = "<xtml><popupwin name=\"w\" rect=\"0,0,400,300\">";
  for (int level = 0; level < levels; ++level) {
    for (int i = 0; i < perLevel; ++i) xml += "<text anchor=\"FILL\" text=\"x\"/>";
    xml += "<frame anchor=\"FILL\">";
  }
  for (int level = 0; level < levels; ++level) xml += "</frame>";
  return xml + "</popupwin></xtml>";
}

void Load(benchmark::State& state, int levels) {
  LayoutRoot root;
  const int count = static_cast<int>(state.range(0));
  const std::u16string path = root.Write("bench" + std::to_string(count), Layout(count, levels));
  for (auto _ : state) {
    ILXElement* element = nullptr;
    if (FAILED(Util::LX::RawCreateLXElementByXtml(path.c_str(), &element, nullptr, nullptr, 0))) {
      state.SkipWithError("the layout did not load");
      break;
    }
    element->Destroy();
    element->Release();
  }
  state.SetComplexityN(count);
}

void BM_FlatLayout(benchmark::State& state) { Load(state, 1); }
void BM_NestedToTheLimit(benchmark::State& state) { Load(state, Util::LX::kLXMaxLayoutDepth - 1); }

void BM_RefusedTooDeep(benchmark::State& state) {
  LayoutRoot root;
  const int depth = static_cast<int>(state.range(0));
  std::string xml = "<xtml>";
  for (int i = 0; i < depth; ++i) xml += "<frame name=\"w\">";
  for (int i = 0; i < depth; ++i) xml += "</frame>";
  const std::u16string path = root.Write("deep" + std::to_string(depth), xml + "</xtml>");
  for (auto _ : state) {
    ILXElement* element = nullptr;
    benchmark::DoNotOptimize(Util::LX::RawCreateLXElementByXtml(path.c_str(), &element, nullptr, nullptr, 0));
  }
  state.SetComplexityN(depth);
}

}  // namespace

BENCHMARK(BM_FlatLayout)->RangeMultiplier(2)->Range(1024, 16384)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_NestedToTheLimit)->RangeMultiplier(2)->Range(1024, 16384)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_RefusedTooDeep)->RangeMultiplier(2)->Range(1024, 65536)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
