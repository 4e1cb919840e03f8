// The desktop frame's costs on the real clock, on a 1920 x 1080 screen with a
// JPEG wallpaper: ODInitDesktopMgr until the first frame's pixels exist (the
// screen composed with the background's wallpaper on it), once over a
// fresh platform root (a first run: every store and folder made) and once
// over a root the desktop has run on (a warm start); one screen switch with
// its animation; ODExitDesktopMgr. Beside them, in the same run, the load of
// libpandrel.so alone by a process of its own: the goals are ratios to it (a first
// run at most 3 times, a warm start at most 2 times), so they hold on a
// loaded machine too.
//
//   bench/DesktopFrame_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "BenchRoot.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "frame/BackgroundWnd.h"
#include "frame/DesktopFacade.h"
#include "frame/DesktopFrame.h"
#include "frame/ScreenInfo.h"
#include "frame/ScreenMgr.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_render_sim.h"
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

// The start, until the queue is idle and the first frame's pixels exist:
// the screen composed, the background's wallpaper painted on it.
// False when either could not be made.
bool StartDesktop() {
  ODInitDesktopMgr();
  LPCWSTR paths[] = {kWallpaper};
  Desk_SetWallPaper(1, paths, 0, 1, 0);
  sim::winapi::RunUntilIdle();
  CScreenMgr* screens = Singlton<CDesktopFrame>::Instance()->GetScreenMgr();
  if (!screens || !screens->Background().ElementWindow()) return false;
  // The screen as the display shows it: the background window paints its
  // wallpaper straight onto it.
  HCANVAS screen = sim::uikit::ComposeScreen();
  const bool made = screen != nullptr;
  if (screen) (void)DeleteCanvas(screen);
  return made;
}

void StopDesktop() {
  ODExitDesktopMgr();
  sim::winapi::RunUntilIdle();
}

// libpandrel.so loaded by a process of its own (pandrel-load-library), the
// platform libraries it needs with it, as a host pays the load; the process
// times its dlopen and prints the seconds.
std::optional<double> LibraryLoadSeconds() {
  const std::filesystem::path library = bench::FromEnv("PANDREL_BIN_DIR", PANDREL_BIN_DIR_DEFAULT) / "libpandrel.so";
  const std::string command = "'" + std::string(PANDREL_LOAD_LIBRARY_DEFAULT) + "' '" + library.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  double seconds = -1.0;
  const bool read = std::fscanf(pipe, "%lf", &seconds) == 1;
  const int status = ::pclose(pipe);
  if (!read || status != 0 || seconds < 0) return std::nullopt;
  return seconds;
}

void BM_LibraryLoad(benchmark::State& state) {
  for (auto _ : state) {
    const std::optional<double> seconds = LibraryLoadSeconds();
    if (!seconds) {
      state.SkipWithError("libpandrel.so could not be loaded by pandrel-load-library");
      return;
    }
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_LibraryLoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Each round over a root of its own, made and taken down outside the time.
void BM_FirstRunToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<BenchRoot> root;
    root.emplace();
    state.ResumeTiming();
    if (!StartDesktop()) state.SkipWithError("the first frame was not made");
    state.PauseTiming();
    StopDesktop();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstRunToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same start over a root the desktop has run on once.
void BM_WarmStartToFirstFrame(benchmark::State& state) {
  BenchRoot root;
  if (!StartDesktop()) state.SkipWithError("the first frame was not made");
  StopDesktop();
  for (auto _ : state) {
    if (!StartDesktop()) state.SkipWithError("the first frame was not made");
    state.PauseTiming();
    StopDesktop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WarmStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SwitchScreen(benchmark::State& state) {
  BenchRoot root;
  (void)StartDesktop();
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
    (void)StartDesktop();
    state.ResumeTiming();
    ODExitDesktopMgr();
  }
}
BENCHMARK(BM_Exit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
