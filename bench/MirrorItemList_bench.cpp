// The mirror grid's costs with 5,000 desktop items in a scroll view in a
// framework window, every cell made: a full relayout after a width change
// (ArrangeItems over every cell, no animation) and a rubber band across the
// whole grid, each with the window's render that ends the frame, and that
// render alone. The goal is a frame's 16 ms for each.
//
//   bench/MirrorItemList_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchRoot.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr int kItems = 5000;
constexpr RECT kWindow{0, 0, 1280, 800};
// A width with fewer columns, so each change moves the cells.
constexpr LONG kNarrower = 1180;

class MirrorListBench {
 public:
  MirrorListBench() {
    ATL::CComPtr<IClassFactory> factory;
    if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
      m_cellClass = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
    }
    m_model = std::make_unique<FencesData>();
    m_mgr = std::make_unique<CMRItemMgr>(m_model.get());
    m_logic = std::make_unique<CMRItemListCtrlLogic>(m_model.get());
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    (void)Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView), reinterpret_cast<void**>(&m_scroll));
    m_list = CreateMRItemListCtrl(m_model.get(), &m_ctrl);
    if (!m_window || !m_scroll || !m_list) return;
    (void)m_window->Create(nullptr, 0);
    (void)m_window->SetRect(kWindow);
    (void)m_window->Show(SW_SHOWNA);
    (void)m_window->GetWindowHandle(&m_hwnd);
    (void)m_scroll->Create(m_window, 0);
    (void)m_scroll->SetRect(kWindow);
    (void)m_list->Create(m_scroll, 0);
    m_list->SetLogic(m_logic.get());
    m_logic->SetItemList(m_list);
    m_logic->SetItemMgr(m_mgr.get());
    m_list->SetScrollContainer(m_scroll);
    m_list->SetStyle(7);
    ItemIdVector ids;
    for (int i = 0; i < kItems; ++i) {
      DesktopItemInfo info;
      info.id = m_model->NewItemId();
      const std::string name = "file " + std::to_string(i) + ".txt";
      info.name = std::u16string(name.begin(), name.end());
      info.wsFullPath = u"C:\\Users\\user\\Desktop\\" + info.name;
      info.type = static_cast<UINT32>(DesktopItemType::File);
      (void)m_model->AddItem(info.id, &info);
      ids.push_back(info.id);
    }
    (void)m_logic->InsertItemIds(ids, static_cast<UINT32>(-1), false);
    (void)m_scroll->ScrollTo(0, 1 << 30);
    while (m_logic->IsIconTimerRunning()) sim::winapi::AdvanceAndRun(ItemListCtrlLogic::kIconTimerMs);
    (void)m_scroll->ScrollTo(0, 0);
    std::printf("MirrorItemList_bench: %d cells in %d columns\n", m_list->GetItemCount(), m_list->GetColumnCount());
  }

  ~MirrorListBench() {
    if (m_list) {
      (void)m_list->Destroy();
      m_list->SetLogic(nullptr);
    }
    if (m_window) (void)m_window->Destroy();
    m_list.Release();
    m_scroll.Release();
    m_window.Release();
    m_logic.reset();
    m_mgr.reset();
    m_model.reset();
    if (m_cellClass != 0) sim::com::RevokeClassObject(m_cellClass);
  }

  bool Ready() const { return m_list && m_list->GetItemCount() == kItems; }
  // The width toggles between two that differ in their columns, and the
  // whole grid is arranged again.
  void Relayout() {
    m_narrow = !m_narrow;
    (void)m_scroll->SetRect(RECT{0, 0, m_narrow ? kNarrower : kWindow.right, kWindow.bottom});
    m_list->ArrangeItems(-1, -1, false, -1);
  }
  int Columns() { return m_list->GetColumnCount(); }
  void Render() {
    HCANVAS canvas = sim::uikit::RenderWindow(m_hwnd);
    if (canvas != nullptr) (void)DeleteCanvas(canvas);
  }
  // A band from the list's top-left over all of its content, clipped to
  // the visible part of the scroll view.
  // Every other band covers only the first rows, so each one changes the
  // selection.
  int Band() {
    m_fullBand = !m_fullBand;
    RECT band{kWindow.left, kWindow.top, kWindow.right, kWindow.top + (m_fullBand ? (1 << 20) : 200)};
    m_ctrl->SelectItemsInRect(&band);
    return m_list->GetSelectSet()->GetCount();
  }

 private:
  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  DWORD m_cellClass = 0;
  std::unique_ptr<FencesData> m_model;
  std::unique_ptr<CMRItemMgr> m_mgr;
  std::unique_ptr<CMRItemListCtrlLogic> m_logic;
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<ILXScrollView> m_scroll;
  ATL::CComPtr<IItemListCtrl> m_list;
  MRItemListCtrl* m_ctrl = nullptr;
  HWND m_hwnd = nullptr;
  bool m_narrow = false;
  bool m_fullBand = false;
};

MirrorListBench& TheBench() { return bench::SharedFixture<MirrorListBench>::Get(); }

void BM_MirrorRelayout(benchmark::State& state) {
  MirrorListBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the list could not make its 5,000 cells");
    return;
  }
  // Each change must move the cells: the columns differ after one.
  const int before = bench.Columns();
  bench.Relayout();
  if (bench.Columns() == before) {
    state.SkipWithError("the width change kept the columns");
    return;
  }
  for (auto _ : state) {
    bench.Relayout();
    bench.Render();
  }
}
BENCHMARK(BM_MirrorRelayout)->Unit(benchmark::kMillisecond);

// The render alone, of a grid that has not changed since the last one.
void BM_MirrorRender(benchmark::State& state) {
  MirrorListBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the list could not make its 5,000 cells");
    return;
  }
  for (auto _ : state) bench.Render();
}
BENCHMARK(BM_MirrorRender)->Unit(benchmark::kMillisecond);

void BM_MirrorRubberBand(benchmark::State& state) {
  MirrorListBench& bench = TheBench();
  if (!bench.Ready()) {
    state.SkipWithError("the list could not make its 5,000 cells");
    return;
  }
  if (bench.Band() == 0) {
    state.SkipWithError("the band selected nothing");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.Band());
    bench.Render();
  }
}
BENCHMARK(BM_MirrorRubberBand)->Unit(benchmark::kMillisecond);

}  // namespace

// The fixture goes before the platform root does.
int main(int argc, char** argv) { return bench::RunWithFixture<MirrorListBench>(argc, argv); }
