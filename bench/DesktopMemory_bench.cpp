// The desktop's memory on a 1920 x 1080 screen, on the virtual clock: the
// desktop brought up with a wallpaper, switched through four screens and
// back, then run through a slide show of three pictures (one larger than the
// screen, so it is fitted), and taken down. Prints the peak resident memory
// of the process (VmHWM) and the most pixel memory alive at once; the
// counters carry the same figures.
//
//   bench/DesktopMemory_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchRoot.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "pixmill/pixmill_sim.h"
#include "testbed/ResidentMemory.h"
#include "uikit/LXObjects.h"
#include "uikit/LXUtil.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kScreens = 4;
constexpr int kSlideMs = 10000;

double Megabytes(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

class MemoryRoot {
 public:
  MemoryRoot() : m_root(sim::ClockKind::Virtual, kScreenWidth, kScreenHeight) {
    m_root.WriteGradient(u"C:\\wallpapers\\one.jpg", kScreenWidth, kScreenHeight, 96, CXIMAGE_FORMAT_JPG);
    m_root.WriteGradient(u"C:\\wallpapers\\large.jpg", 2560, 1600, 160, CXIMAGE_FORMAT_JPG);
    m_root.WriteGradient(u"C:\\wallpapers\\three.png", kScreenWidth, kScreenHeight, 224, CXIMAGE_FORMAT_PNG);
  }

 private:
  bench::BenchRoot m_root;
};

// A screen whose element shows a translucent card, as the screens do.
class CardScreen {
 public:
  explicit CardScreen(int n) {
    ScreenInfo info;
    info.title = u"screen";
    m_key = Desk_AddScreen(&info, n + 1, 1, n + 1);
    m_handler = AddEventHandler(EventId::kScreenFrameWanted, this, &CardScreen::OnWanted);
  }
  ~CardScreen() {
    EventBus::RemoveHandlerById(m_handler);
    Desk_RemoveScreen(m_key);
    if (m_element) {
      (void)m_element->Destroy();
      m_element->Release();
    }
  }
  CardScreen(const CardScreen&) = delete;
  CardScreen& operator=(const CardScreen&) = delete;
  int Key() const { return m_key; }

 private:
  bool OnWanted(int key, ILXFrame** out) {
    if (key != m_key || !out || *out) return true;
    if (!m_element) MakeElement();
    if (m_element) {
      *out = m_element;
      m_element->AddRef();
    }
    return true;
  }
  void MakeElement() {
    if (FAILED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_element))) ||
        !m_element) {
      return;
    }
    ILXFrame* card = nullptr;
    ILXColorFill* fill = nullptr;
    if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&card))) &&
        card &&
        SUCCEEDED(Util::LX::CreateObject(uikit::clsid::ColorFill, __uuidof(ILXColorFill),
                                         reinterpret_cast<void**>(&fill))) &&
        fill) {
      (void)fill->SetColor(0x90101820);
      (void)card->Create(m_element, 0);
      (void)card->SetRectValues(560, 380, 1360, 700);
      (void)card->SetBackground(fill);
    }
    if (fill) fill->Release();
    if (card) card->Release();
  }

  int m_key = -1;
  ILXFrame* m_element = nullptr;
  EventBus::HandlerId m_handler = EventBus::kNoHandler;
};

// As a user's next input is: later than the end of the last switch.
void NextInput() {
  sim::winapi::AdvanceAndRun(500);
  PostMessageW(sim::desktop::TaskbarWindow(), WM_NULL, 0, 0);
  sim::winapi::RunUntilIdle();
}

void BM_DesktopPeakMemory(benchmark::State& state) {
  for (auto _ : state) {
    MemoryRoot root;
    // What writing the pictures freed goes back first, so that the figures
    // start from what is alive.
    malloc_trim(0);
    const sim::ResidentMemory before = sim::ReadResidentMemory();
    const bool peakReset = sim::ResetResidentPeak();
    sim::pixmill::ResetSurfaceCounts();

    ODInitDesktopMgr();
    NextInput();
    LPCWSTR one[] = {u"C:\\wallpapers\\one.jpg"};
    Desk_SetWallPaper(1, one, 0, 1, 0);
    NextInput();
    {
      std::vector<std::unique_ptr<CardScreen>> screens;
      for (int n = 0; n < kScreens; ++n) screens.push_back(std::make_unique<CardScreen>(n));
      for (const auto& screen : screens) {
        Desk_SwitchToScreen(screen->Key());
        NextInput();
      }
      LPCWSTR slides[] = {u"C:\\wallpapers\\one.jpg", u"C:\\wallpapers\\large.jpg", u"C:\\wallpapers\\three.png"};
      Desk_SetWallPaper(3, slides, kSlideMs, 1, 0);
      sim::winapi::AdvanceAndRun(3 * kSlideMs + 500);
      Desk_SwitchToScreen(0);
      NextInput();
    }
    ODExitDesktopMgr();
    sim::winapi::RunUntilIdle();

    const sim::ResidentMemory after = sim::ReadResidentMemory();
    const sim::pixmill::SurfaceCounts pixels = sim::pixmill::Surfaces();
    state.counters["peak_rss_MB"] = static_cast<double>(after.peakKb) / 1024.0;
    state.counters["private_MB"] = static_cast<double>(after.privateKb) / 1024.0;
    state.counters["start_rss_MB"] = static_cast<double>(before.currentKb) / 1024.0;
    state.counters["pixels_peak_MB"] = Megabytes(pixels.peakBytes);
    state.counters["surfaces"] = static_cast<double>(pixels.created);
    std::printf("desktop memory: peak resident %.1f MB%s (%.1f MB before the desktop came up); "
                "pixels: at most %.1f MB at once, %llu surfaces made\n",
                static_cast<double>(after.peakKb) / 1024.0, peakReset ? "" : " since the process started",
                static_cast<double>(before.currentKb) / 1024.0, Megabytes(pixels.peakBytes),
                static_cast<unsigned long long>(pixels.created));
  }
}
BENCHMARK(BM_DesktopPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
