// The list view's painting against its number of rows, on the real clock: a
// virtual list asks its listener only for the cells in view, so a paint
// should cost the same for a hundred rows as for a million (the reported
// BigO is constant), scrolled to the top or to the middle.
//
//   bench/ListView_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <atomic>

#include "BenchRoot.h"
#include "atl/atlbase.h"
#include "pixmill/pixmill.h"
#include "uikit/uikit.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/unknown_impl.h"

namespace {

class Cells final : public winapi::internal::UnknownImpl<ILXListViewListener> {
 public:
  STDMETHODIMP_(LONG) GetCellData(ILXElement*, LXListCell* cell) override {
    ++asked;
    cell->text = SysAllocString(u"C:\\Users\\Public\\Documents\\report.txt");
    cell->filled = LXLC_TEXT;
    return 0;
  }
  STDMETHODIMP_(LONG) OnListNotify(ILXElement*, LONG) override { return 0; }
  long asked = 0;
};

void Paint(benchmark::State& state, bool middle) {
  bench::BenchRoot root(sim::ClockKind::Real, 1920, 1080, bench::BenchRoot::Resources::None);
  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXListView> list;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&window))) ||
      FAILED(Util::LX::CreateObject(uikit::clsid::ListView, __uuidof(ILXListView), reinterpret_cast<void**>(&list)))) {
    state.SkipWithError("no framework objects");
    return;
  }
  (void)window->Create(nullptr, 0);
  (void)window->SetRect(RECT{0, 0, 800, 560});
  (void)list->Create(window, 0);
  (void)list->SetRect(RECT{0, 0, 800, 560});
  for (LONG width : {334, 223, 98, 136}) (void)list->InsertColumn(-1, width, u"title");
  (void)list->SetHeaderHeight(27);
  ATL::CComPtr<Cells> cells;
  cells.Attach(new Cells());
  (void)list->SetListener(cells);
  const LONG rows = static_cast<LONG>(state.range(0));
  (void)list->SetItemCount(rows);
  if (middle) (void)list->ScrollToRow(rows / 2);
  HWND hwnd = nullptr;
  (void)window->GetWindowHandle(&hwnd);
  for (auto _ : state) {
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    benchmark::DoNotOptimize(canvas);
    (void)DeleteCanvas(canvas);
  }
  state.counters["cells/paint"] = static_cast<double>(cells->asked) / static_cast<double>(state.iterations());
  state.SetComplexityN(rows);
  (void)window->Destroy();
}

void BM_PaintTop(benchmark::State& state) { Paint(state, false); }
void BM_PaintMiddle(benchmark::State& state) { Paint(state, true); }

}  // namespace

BENCHMARK(BM_PaintTop)->RangeMultiplier(100)->Range(100, 1000000)->Complexity(benchmark::o1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMiddle)->RangeMultiplier(100)->Range(100, 1000000)->Complexity(benchmark::o1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
