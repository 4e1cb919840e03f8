// From an X input event to the changed pixels in the live desktop's window:
// pandrel-host live under a private Xvfb, real input through XTest, the
// window read back with XGetImage until the pixels that answer the input
// have changed. Two inputs: the pointer coming to rest over a toolbar
// button (its hover picture), and a key typed into the title bar's search
// box (the character drawn). Each sample is one event; the figures are the
// median and the 95th percentile of the samples, in ms.
#include <benchmark/benchmark.h>

#include <X11/keysym.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LiveSession.h"

namespace fs = std::filesystem;
using pandrel::live::Box;
using pandrel::live::LiveSession;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 40;
constexpr int kWaitMs = 2000;

fs::path BinDir() {
  const char* env = std::getenv("PANDREL_BIN_DIR");
  return env != nullptr ? fs::path(env) : fs::path(PANDREL_BIN_DIR_DEFAULT);
}

LiveSession* Session() {
  static std::unique_ptr<LiveSession> session = [] {
    auto live = std::make_unique<LiveSession>();
    std::string pattern = (fs::temp_directory_path() / "pandrel-latency-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return std::unique_ptr<LiveSession>();
    pandrel::live::SessionOptions options;
    options.host = BinDir() / "pandrel-host";
    options.res = fs::path(PANDREL_SOURCE_DIR_DEFAULT) / "res";
    options.fixtures = fs::path(PANDREL_SOURCE_DIR_DEFAULT) / "demo";
    options.out = pattern;
    std::string error;
    if (!live->Start(options, &error)) {
      std::fprintf(stderr, "LiveLatency_bench: %s\n", error.c_str());
      return std::unique_ptr<LiveSession>();
    }
    return live;
  }();
  return session.get();
}

// Waits for box to show other pixels than before; the time it took, or a
// negative value when it never did.
double MsUntilChanged(LiveSession& live, const Box& box, const std::vector<uint32_t>& before,
                      Clock::time_point sent) {
  for (;;) {
    if (live.Pixels(box) != before) {
      return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    }
    if (Clock::now() - sent > std::chrono::milliseconds(kWaitMs)) return -1;
  }
}

// Waits until box stops changing (an animation run out).
std::vector<uint32_t> Settled(LiveSession& live, const Box& box) {
  std::vector<uint32_t> last = live.Pixels(box);
  for (int i = 0; i < 100; ++i) {
    LiveSession::WaitFor([] { return false; }, 60);
    std::vector<uint32_t> now = live.Pixels(box);
    if (now == last) return now;
    last = std::move(now);
  }
  return last;
}

// lost: inputs whose answer never showed; a figure without them would
// flatter the window, so any makes the run fail.
void Report(benchmark::State& state, std::vector<double> samples, int lost) {
  std::sort(samples.begin(), samples.end());
  if (lost > 0 || samples.empty()) {
    const std::string why = std::to_string(lost) + " of the inputs never changed the window";
    state.SkipWithError(why.c_str());
    return;
  }
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = samples.back();
  state.counters["samples"] = static_cast<double>(samples.size());
}

void BM_PointerHoverToPixels(benchmark::State& state) {
  LiveSession* live = Session();
  if (live == nullptr) {
    state.SkipWithError("no live desktop (is Xvfb installed?)");
    return;
  }
  // Two toolbar buttons side by side: resting on one lights it, on the
  // other lights that one instead.
  const std::optional<Box> a = live->Rect("MirrorScreenSwtich");
  const std::optional<Box> b = live->Rect("AppScreenSwtich");
  if (!a || !b) {
    state.SkipWithError("the title bar's buttons are not on the screen");
    return;
  }
  std::vector<double> samples;
  int lost = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      const Box& to = (i % 2 == 0) ? *a : *b;
      const std::vector<uint32_t> before = Settled(*live, to);
      const Clock::time_point sent = Clock::now();
      live->Move(to.CentreX(), to.CentreY());
      const double ms = MsUntilChanged(*live, to, before, sent);
      if (ms >= 0) {
        samples.push_back(ms);
      } else {
        ++lost;
      }
    }
  }
  Report(state, samples, lost);
}

void BM_KeyTypedToPixels(benchmark::State& state) {
  LiveSession* live = Session();
  if (live == nullptr) {
    state.SkipWithError("no live desktop (is Xvfb installed?)");
    return;
  }
  // The edit of the title bar's search box: its text changes with each key.
  std::optional<Box> box = live->Rect("SearchEdit");
  if (!box) box = live->Rect("searchedit");
  if (!box) {
    state.SkipWithError("the search box is not on the screen");
    return;
  }
  live->Click(box->left + 20, box->CentreY());
  // The first time, the box asks whether to turn the local search on.
  if (LiveSession::WaitFor([&] { return live->Rect("LocalSearchTurnonWin").has_value(); }, 5000)) {
    if (const std::optional<Box> yes = live->Rect("btnyes")) live->Click(yes->CentreX(), yes->CentreY());
    (void)LiveSession::WaitFor([&] { return !live->Rect("LocalSearchTurnonWin").has_value(); }, 5000);
  }
  // Each sample starts with the keys going to the box, clicked into again
  // (untimed) when they would not, so that a focus gone elsewhere costs no
  // sample.
  auto focusBox = [&] {
    if (live->Ask("focus").find(" SearchEdit ") != std::string::npos) return;
    live->Click(box->left + 20, box->CentreY());
    (void)LiveSession::WaitFor([&] { return live->Ask("focus").find(" SearchEdit ") != std::string::npos; }, 2000);
  };
  std::vector<double> samples;
  int lost = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      // A letter, then Backspace: the box keeps its size and its popup
      // comes and goes with the text.
      const bool letter = i % 2 == 0;
      focusBox();
      const std::vector<uint32_t> before = Settled(*live, *box);
      const Clock::time_point sent = Clock::now();
      live->Key(letter ? XK_a : XK_BackSpace, true);
      live->Key(letter ? XK_a : XK_BackSpace, false);
      const double ms = MsUntilChanged(*live, *box, before, sent);
      if (ms >= 0) {
        samples.push_back(ms);
      } else {
        ++lost;
      }
    }
  }
  Report(state, samples, lost);
}

BENCHMARK(BM_PointerHoverToPixels)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyTypedToPixels)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
