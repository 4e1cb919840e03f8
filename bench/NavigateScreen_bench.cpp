// The navigation screen's first switch on the real clock, on a 1920 x 1080
// screen: from the switch to screen 4 until the page is built over the
// built-in navigation data (its icon grid holding every site, the link rows
// and the search bar), its search bar placed, and the screen composed.
// Prints the process's peak resident memory.
//
//   bench/NavigateScreen_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "BenchRoot.h"
#include "core/ExportedApi.h"
#include "frame/DesktopFacade.h"
#include "navigate/NGIconFrame.h"
#include "navigate/NavigateMgr.h"
#include "pixmill/pixmill.h"
#include "sharedkit/sharedkit_sim.h"
#include "testbed/ResidentMemory.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

class NavigateRoot {
 public:
  NavigateRoot() : m_root(sim::ClockKind::Real, 1920, 1080) {
    const std::filesystem::path data = m_root.HostPath(u"C:\\Orvix\\1.0.0\\Data\\Navigate");
    std::filesystem::create_directories(data);
    std::filesystem::copy(bench::FromEnv("PANDREL_SOURCE_DIR", PANDREL_SOURCE_DIR_DEFAULT) / "res" / "data" / "Navigate",
                          data, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // No web service: the page shows the built-in data.
    for (const char16_t* key : {u"platform:OD_NAVIGATE_DATA_HOST", u"platform:OD_NAVIGATE_SUGGEST_HOST",
                                u"platform:OD_NAVIGATE_MODULE_HOST"}) {
      sim::sharedkit::SetString(key, u"");
    }
  }

 private:
  bench::BenchRoot m_root;
};

void NextInput() {
  sim::winapi::AdvanceAndRun(500);
  PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
  sim::winapi::RunUntilIdle();
}

bool Built() {
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  ATL::CComPtr<ILXElement> root;
  if (!background || FAILED(background->GetHostWindow(&root))) return false;
  ATL::CComQIPtr<INGIconFrame> icons(sim::uikit::FindElement(root, u"iconframe").p);
  std::vector<uint32_t> sites;
  Singlton<NavigateMgr>::Instance()->GetIconSiteIds(sites);
  return icons && !sites.empty() && static_cast<NGIconFrame*>(icons.p)->ItemCount() == sites.size() &&
         sim::uikit::FindElement(root, u"searchedit") != nullptr && sim::uikit::FindElement(root, u"textframe");
}

void BM_FirstSwitchToNavigateScreen(benchmark::State& state) {
  NavigateRoot root;
  for (auto _ : state) {
    state.PauseTiming();
    ODInitDesktopMgr();
    NextInput();
    ODOpenOrvixScreen();
    NextInput();
    state.ResumeTiming();
    (void)ODSetDesktopPage(4);
    if (!sim::winapi::RunUntil(&Built, 10000)) state.SkipWithError("the navigation screen was not built");
    sim::winapi::AdvanceAndRun(50);
    HCANVAS screen = sim::uikit::ComposeScreen();
    if (screen) (void)DeleteCanvas(screen);
    state.PauseTiming();
    ODExitDesktopMgr();
    sim::winapi::RunUntilIdle();
    state.ResumeTiming();
  }
  bench::ReportPeakResident(state, "navigation screen");
}
BENCHMARK(BM_FirstSwitchToNavigateScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
