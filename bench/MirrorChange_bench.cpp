// The road of one desktop change on real threads and the real clock: a file
// created in the desktop folder, the watcher's record, the worker's batch,
// message 1026 and the save, until the file's id is in the big grid. With
// 1,000 and 10,000 items on the mapped desktop, 200 files each, every file
// created as soon as the one before is shown, the model's own saves running
// when they fall due (no file waits on one). Reports p50 and p95 of the
// run and, after it, the save alone; the goal is a p95 of at most 150 ms in
// every repetition.
//
//   bench/MirrorChange_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRoot.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MirrorScreen.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

constexpr char16_t kDesktop[] = u"C:\\Users\\user\\Desktop";
constexpr int kRuns = 200;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * (values.size() - 1))];
}

void BM_NewFileToBigGrid(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  bench::BenchRoot root(sim::ClockKind::Real, 1920, 1080);
  for (int i = 0; i < items; ++i) {
    const std::string name = "file " + std::to_string(i) + ".txt";
    std::ofstream(root.HostPath(std::u16string(kDesktop) + u"\\" + std::u16string(name.begin(), name.end()))) << "x";
  }
  std::filesystem::create_directories(root.HostPath(u"C:\\Users\\Public\\Desktop"));
  DWORD cellClass = 0;
  ATL::CComPtr<IClassFactory> factory;
  if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
    cellClass = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
  }
  ATL::CComPtr<ILXPopupWin> window;
  (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&window));
  (void)window->Create(nullptr, 0);
  (void)window->SetRect(RECT{0, 0, 1920, 1080});
  auto model = std::make_unique<FencesData>();
  CMirrorScreen::ModelOverride() = model.get();
  ATL::CComObject<CMirrorScreen>* object = nullptr;
  (void)ATL::CComObject<CMirrorScreen>::CreateInstance(&object);
  ATL::CComPtr<IMirrorScreen> screen(object);
  (void)object->Initialize(window, 0);
  (void)sim::winapi::RunUntil([&] { return model->m_bFirstReadApplied.load(); }, 60000);

  std::vector<double> latencies;
  std::vector<double> saves;
  int n = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run, ++n) {
      const std::u16string path = std::u16string(kDesktop) + u"\\new " + std::u16string(1, u'a' + n % 26) +
                                  std::u16string(1, u'a' + (n / 26) % 26) + std::u16string(1, u'a' + n / 676) + u".txt";
      const Clock::time_point start = Clock::now();
      std::ofstream(root.HostPath(path)) << "x";
      const bool shown = sim::winapi::RunUntil(
          [&] {
            if (model->m_bBusy) return false;
            const auto ids = model->FindItemsByPath(path);
            return !ids.empty() && model->GetDesktopLogic()->FindId(ids.front());
          },
          10000);
      latencies.push_back(shown ? Ms(Clock::now() - start) : 10000.0);
    }
  }
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point saveStart = Clock::now();
    model->Save();
    saves.push_back(Ms(Clock::now() - saveStart));
  }
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p95_ms"] = Percentile(latencies, 0.95);
  state.counters["save_ms"] = Percentile(saves, 0.50);
  (void)screen->Destroy();
  screen.Release();
  CMirrorScreen::ModelOverride() = nullptr;
  model.reset();
  (void)window->Destroy();
  if (cellClass != 0) sim::com::RevokeClassObject(cellClass);
}
BENCHMARK(BM_NewFileToBigGrid)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
