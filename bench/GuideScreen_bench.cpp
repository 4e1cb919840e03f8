// The guide screen's first switch on the real clock, on a 1920 x 1080 screen:
// from the switch to screen 3 until the recommend container holds its five
// category cells (each with its first page of eight filled, from a stored
// category list whose apps have names and 48-pixel logos) and the friends'
// cell, the recent row is made, and the screen is composed. Prints the
// process's peak resident memory.
//
//   bench/GuideScreen_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "BenchRoot.h"
#include "core/ComModule.h"
#include "core/ExportedApi.h"
#include "core/TextConv.h"
#include "frame/DesktopFacade.h"
#include "guidescreen/CCategoryAppCtrl.h"
#include "guidescreen/CategoryApp.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/OrvixItem.h"
#include "testbed/ResidentMemory.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr uint32_t kFirstApp = 200004001;
constexpr int kApps = 12;
const char* const kCaptions[] = {"玩游戏", "看视频", "看电子书", "听音乐", "生活帮手"};

class GuideRoot {
 public:
  GuideRoot() : m_root(sim::ClockKind::Real, 1920, 1080) {
    std::string list = "{\"t\":1,\"categorier\":[";
    for (int c = 0; c < 5; ++c) {
      list += std::string(c ? "," : "") + "{\"name\":\"" + kCaptions[c] + "\",\"apps\":[";
      for (int a = 0; a < kApps; ++a) {
        const uint32_t id = kFirstApp + static_cast<uint32_t>(c * 100 + a);
        list += std::string(a ? "," : "") + "{\"appid\":" + std::to_string(id) + "}";
        const std::u16string logo = u"C:\\Orvix\\Apps\\bench\\" + Utf8ToWide(std::to_string(id)) + u".png";
        m_root.WriteGradient(logo.c_str(), 48, 48, static_cast<BYTE>(a * 20), CXIMAGE_FORMAT_PNG);
        sim::infohub::SetAppInfo(id, "name", "应用" + std::to_string(a));
        sim::infohub::SetAppInfo(id, "logo_48_url", WideToUtf8(logo.c_str()));
      }
      list += "]}";
    }
    list += "]}";
    const std::filesystem::path cache = m_root.HostPath(CategoryApp::CachePath());
    std::filesystem::create_directories(cache.parent_path());
    std::ofstream(cache, std::ios::binary) << list;
    for (const CLSID& clsid : {CLSID_OrvixItem, CLSID_OrvixItemClass}) {
      ATL::CComPtr<IClassFactory> factory;
      if (SUCCEEDED(DllGetClassObject(clsid, __uuidof(IClassFactory), reinterpret_cast<void**>(&factory)))) {
        m_cookies.push_back(sim::com::RegisterClassObject(clsid, factory));
      }
    }
  }
  ~GuideRoot() {
    for (DWORD cookie : m_cookies) sim::com::RevokeClassObject(cookie);
  }

 private:
  bench::BenchRoot m_root;
  std::vector<DWORD> m_cookies;
};

void NextInput() {
  sim::winapi::AdvanceAndRun(500);
  PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
  sim::winapi::RunUntilIdle();
}

// Six cells in the panel, each category cell's first cell shown.
bool Filled() {
  ATL::CComPtr<ILXFrame> background;
  Desk_GetBackgroundElement(&background);
  ATL::CComPtr<ILXElement> root;
  if (!background || FAILED(background->GetHostWindow(&root))) return false;
  ATL::CComQIPtr<ILXFrame> panel(sim::uikit::FindElement(root, u"ContainerPanel").p);
  LONG cells = 0;
  if (!panel || FAILED(panel->GetChildCount(&cells)) || cells != 6) return false;
  for (LONG i = 0; i < 5; ++i) {
    ATL::CComPtr<ILXElement> child;
    (void)panel->GetChildAt(i, &child);
    ATL::CComQIPtr<ICategoryAppCtrl> cell(child);
    auto* impl = static_cast<CCategoryAppCtrl*>(cell.p);
    if (!impl || !impl->Pager().IsFilled(0)) return false;
  }
  return sim::uikit::FindElement(root, u"RecentAppCtrl") != nullptr;
}

void BM_FirstSwitchToGuideScreen(benchmark::State& state) {
  GuideRoot root;
  for (auto _ : state) {
    state.PauseTiming();
    ODInitDesktopMgr();
    NextInput();
    ODOpenOrvixScreen();
    NextInput();
    state.ResumeTiming();
    (void)ODSetDesktopPage(3);
    if (!sim::winapi::RunUntil(&Filled, 10000)) state.SkipWithError("the guide screen did not fill");
    sim::winapi::RunUntilIdle();
    state.PauseTiming();
    ODExitDesktopMgr();
    sim::winapi::RunUntilIdle();
    state.ResumeTiming();
  }
  bench::ReportPeakResident(state, "guide screen");
}
BENCHMARK(BM_FirstSwitchToGuideScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
