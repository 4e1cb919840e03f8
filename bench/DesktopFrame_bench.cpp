// The desktop frame's costs on the real clock, on a 1920 x 1080 screen with a
// JPEG wallpaper: ODInitDesktopMgr to the first composed wallpaper frame, one
// screen switch with its animation, and ODExitDesktopMgr.
//
//   bench/DesktopFrame_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchRoot.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "core/SingletonRegistry.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopFrame.h"
#include "frame/ScreenInfo.h"
#include "frame/ScreenMgr.h"
#include "imgmill/ximage.h"
#include "testbed/PlatformRoot.h"
#include "uikit/LXUtil.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

constexpr LPCWSTR kWallpaper = u"C:\\wallpapers\\bench.jpg";

// A platform root on the real clock with a 1920 x 1080 gradient JPEG.
class BenchRoot {
 public:
  BenchRoot() {
    m_root = std::make_unique<sim::PlatformRoot>(pandrel::bench::RealClockRoot(true));
    sim::desktop::SetScreenSize(1920, 1080);
    std::filesystem::create_directories(m_root->HostPath(u"C:\\wallpapers"));
    CxImage image;
    image.Create(1920, 1080, 24);
    for (long y = 0; y < 1080; ++y) {
      for (long x = 0; x < 1920; ++x) {
        RGBQUAD c{static_cast<BYTE>(x * 255 / 1919), static_cast<BYTE>(y * 255 / 1079), 96, 0};
        image.SetPixelColor(x, y, c);
      }
    }
    image.Save(kWallpaper, CXIMAGE_FORMAT_JPG);
  }
  ~BenchRoot() {
    SingletonRegistry::Shutdown();
    EventBus::Clear();
  }

 private:
  std::unique_ptr<sim::PlatformRoot> m_root;
};

// A screen with an element of its own, so that the switch renders a tree.
class BenchScreen {
 public:
  BenchScreen() {
    ScreenInfo info;
    info.title = u"bench";
    m_key = Desk_AddScreen(&info, 1, 1, 1);
    m_handler = AddEventHandler(EventId::kScreenFrameWanted, this, &BenchScreen::OnWanted);
  }
  ~BenchScreen() {
    EventBus::RemoveHandlerById(m_handler);
    Desk_RemoveScreen(m_key);
  }
  int Key() const { return m_key; }

 private:
  bool OnWanted(int key, ILXFrame** out) {
    if (key == m_key && out && !*out) {
      Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(out));
    }
    return true;
  }
  int m_key = -1;
  EventBus::HandlerId m_handler = EventBus::kNoHandler;
};

void StartDesktop() {
  ODInitDesktopMgr();
  LPCWSTR paths[] = {kWallpaper};
  Desk_SetWallPaper(1, paths, 0, 1, 0);
  sim::winapi::RunUntilIdle();
}

void BM_InitToFirstFrame(benchmark::State& state) {
  BenchRoot root;
  for (auto _ : state) {
    StartDesktop();
    state.PauseTiming();
    ODExitDesktopMgr();
    sim::winapi::RunUntilIdle();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InitToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SwitchScreen(benchmark::State& state) {
  BenchRoot root;
  StartDesktop();
  auto screen = std::make_unique<BenchScreen>();
  CScreenMgr* screens = Singlton<CDesktopFrame>::Instance()->GetScreenMgr();
  for (auto _ : state) {
    screens->SwitchToScreen(screen->Key(), 0);
    state.PauseTiming();
    screens->SwitchToScreen(0, 0);
    state.ResumeTiming();
  }
  screen.reset();
  ODExitDesktopMgr();
}
BENCHMARK(BM_SwitchScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Exit(benchmark::State& state) {
  BenchRoot root;
  for (auto _ : state) {
    state.PauseTiming();
    StartDesktop();
    state.ResumeTiming();
    ODExitDesktopMgr();
  }
}
BENCHMARK(BM_Exit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
