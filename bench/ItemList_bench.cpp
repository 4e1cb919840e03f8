// The item list's frames with 5,000 items in a scroll view in a framework
// window, every cell made and its icon composed: a width change (every cell
// arranged) and the window's render after it, and one scroll step of one row
// with the lazy creation it asks for and the render, as the display composes
// the window's part of the screen. The goal is 8 ms for a
// whole frame, half a frame at 60 Hz. The relayout alone is measured apart.
//
//   bench/ItemList_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRoot.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "imgmill/ximage.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr int kItems = 5000;
constexpr int kIcons = 8;
constexpr UINT32 kFirstId = 200002000;
constexpr RECT kWindow{0, 0, 1280, 800};
constexpr LONG kNarrower = 1180;

std::u16string IconPath(UINT32 id) {
  const std::string name = "C:\\bench\\icons\\" + std::to_string(id % kIcons) + ".png";
  return std::u16string(name.begin(), name.end());
}

class BenchItemMgr : public ItemMgr {
 public:
  void GetItemInfo(UINT32 id, ItemInfo* info) override {
    info->type = GetItemTypeFromId(id);
    const std::string name = "App " + std::to_string(id - kFirstId);
    info->name = CZRStringW(std::u16string(name.begin(), name.end()).c_str());
    info->iconPath = CZRStringW(IconPath(id).c_str());
  }
};

class BenchLogic : public ItemListCtrlLogic {
 public:
  bool OnDragEnd(SelectSet*, int, int) override { return true; }
};

// The platform, the window with its list, every cell made and painted once.
class ItemListBench {
 public:
  ItemListBench() {
    for (int i = 0; i < kIcons; ++i) {
      m_root.WriteGradient(IconPath(kFirstId + static_cast<UINT32>(i)).c_str(), 48, 48,
                           static_cast<BYTE>(40 + 25 * i), CXIMAGE_FORMAT_PNG);
    }
    ATL::CComPtr<IClassFactory> factory;
    if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
      m_cellClass = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
    }
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    (void)Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView), reinterpret_cast<void**>(&m_scroll));
    ATL::CComObject<ItemListCtrl>* object = nullptr;
    if (!m_window || !m_scroll || FAILED(ATL::CComObject<ItemListCtrl>::CreateInstance(&object))) return;
    m_list = object;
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
    ItemIdVector ids;
    for (int i = 0; i < kItems; ++i) ids.push_back(kFirstId + static_cast<UINT32>(i));
    (void)m_logic->InsertItemIds(ids, 0, false);
    // At the end of the content every cell is made; their icon paths go out
    // on the strategy's timer; each page painted once composes its icons.
    (void)m_scroll->ScrollTo(0, 1 << 30);
    while (m_logic->IsIconTimerRunning()) sim::winapi::AdvanceAndRun(ItemListCtrlLogic::kIconTimerMs);
    POINT offset{};
    (void)m_scroll->GetScrollOffset(&offset);
    for (LONG y = 0; y <= offset.y + kWindow.bottom; y += kWindow.bottom) {
      (void)m_scroll->ScrollTo(0, y);
      Render();
    }
    (void)m_scroll->ScrollTo(0, 0);
    std::printf("ItemList_bench: %d cells in %d columns\n", m_list->GetItemCount(), m_list->GetColumnCount());
  }

  ~ItemListBench() {
    if (m_list) {
      (void)m_list->Destroy();
      m_list->SetLogic(nullptr);
    }
    if (m_window) (void)m_window->Destroy();
    m_list.Release();
    m_scroll.Release();
    m_window.Release();
    m_logic.reset();
    m_mgr.reset();  // the cells go with their manager
    if (m_cellClass != 0) sim::com::RevokeClassObject(m_cellClass);
  }

  bool Ready() const { return m_list && m_list->GetItemCount() == kItems; }

  // The width toggles between two that differ in their columns.
  void ChangeWidth() {
    m_narrow = !m_narrow;
    (void)m_scroll->SetRect(RECT{0, 0, m_narrow ? kNarrower : kWindow.right, kWindow.bottom});
  }
  // Where the last cell stands (a relayout moves it).
  POINT LastCellPosition() {
    ATL::CComPtr<IOrvixItem> cell;
    m_list->GetItemAt(kItems - 1, &cell);
    RECT r{};
    if (cell) (void)cell->GetRect(&r);
    return POINT{r.left, r.top};
  }

  // One row further down, from the top again at the end.
  void ScrollOneRow() {
    const ItemGridLayout* grid = m_list->GetGridLayout();
    if (m_scroll->ScrollBy(0, -grid->GetRowStep()) == S_FALSE) (void)m_scroll->ScrollTo(0, 0);
  }

  // The frame as the display makes it: the window's part of the screen
  // composed.
  void Render() {
    RECT area{};
    if (!GetWindowRect(m_hwnd, &area)) return;
    HCANVAS canvas = sim::uikit::ComposeScreenArea(area);
    if (canvas != nullptr) (void)DeleteCanvas(canvas);
  }

 private:
  // The icons are painted on the virtual clock's timers; the benchmark's
  // own timing is the real one.
  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  DWORD m_cellClass = 0;
  std::unique_ptr<BenchItemMgr> m_mgr = std::make_unique<BenchItemMgr>();
  std::unique_ptr<BenchLogic> m_logic = std::make_unique<BenchLogic>();
  ATL::CComPtr<ILXPopupWin> m_window;
  ATL::CComPtr<ILXScrollView> m_scroll;
  ATL::CComPtr<IItemListCtrl> m_list;
  HWND m_hwnd = nullptr;
  bool m_narrow = false;
};

ItemListBench& TheBench() { return bench::SharedFixture<ItemListBench>::Get(); }

// The fixture, or null with the benchmark marked failed when the list is
// incomplete.
ItemListBench* ReadyBench(benchmark::State& state) {
  ItemListBench& bench = TheBench();
  if (bench.Ready()) return &bench;
  state.SkipWithError("the list could not make its 5,000 cells");
  return nullptr;
}

void BM_RelayoutAfterWidthChange(benchmark::State& state) {
  ItemListBench* ready = ReadyBench(state);
  if (!ready) return;
  ItemListBench& bench = *ready;
  // Each change moves the cells: the last one stands elsewhere after one.
  const POINT before = bench.LastCellPosition();
  bench.ChangeWidth();
  const POINT after = bench.LastCellPosition();
  if (before.x == after.x && before.y == after.y) {
    state.SkipWithError("the width change moved no cell");
    return;
  }
  for (auto _ : state) bench.ChangeWidth();
}
BENCHMARK(BM_RelayoutAfterWidthChange)->Unit(benchmark::kMillisecond);

// What a width change shows: the relayout and the render of its frame.
void BM_WidthChangeFrame(benchmark::State& state) {
  ItemListBench* ready = ReadyBench(state);
  if (!ready) return;
  ItemListBench& bench = *ready;
  for (auto _ : state) {
    bench.ChangeWidth();
    bench.Render();
  }
}
BENCHMARK(BM_WidthChangeFrame)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRowAndRender(benchmark::State& state) {
  ItemListBench* ready = ReadyBench(state);
  if (!ready) return;
  ItemListBench& bench = *ready;
  for (auto _ : state) {
    bench.ScrollOneRow();
    bench.Render();
  }
}
BENCHMARK(BM_ScrollOneRowAndRender)->Unit(benchmark::kMillisecond);

}  // namespace

// The fixture goes before the platform root does.
int main(int argc, char** argv) { return bench::RunWithFixture<ItemListBench>(argc, argv); }
