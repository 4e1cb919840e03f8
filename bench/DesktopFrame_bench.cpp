// The desktop frame's costs on the real clock, on a 1920 x 1080 screen with a
// JPEG wallpaper: ODInitDesktopMgr to the first composed wallpaper frame, one
// screen switch with its animation, and ODExitDesktopMgr.
//
//   bench/DesktopFrame_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchRoot.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopFrame.h"
#include "frame/ScreenInfo.h"
#include "frame/ScreenMgr.h"
#include "uikit/LXUtil.h"
#include "winapi/dispatch_sim.h"

namespace {

constexpr LPCWSTR kWallpaper = u"C:\\wallpapers\\bench.jpg";

// A platform root on the real clock with a 1920 x 1080 gradient JPEG.
class BenchRoot {
 public:
  BenchRoot() : m_root(sim::ClockKind::Real, 1920, 1080) {
    m_root.WriteGradient(kWallpaper, 1920, 1080, 96, CXIMAGE_FORMAT_JPG);
  }

 private:
  bench::BenchRoot m_root;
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
