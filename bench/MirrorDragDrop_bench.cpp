// A drop of 1,000 mirror items from the big grid into a fence, and back,
// while the two lists hold 5,000 items: the mirror list's own drop with the
// model's drag record (removal from every list, insertion, both relayouts
// and the report). The goal is a frame's 16 ms. The drop queues the saved
// layout for the next turn; that save alone is measured beside it.
//
//   bench/MirrorDragDrop_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BenchFenceFrame.h"
#include "BenchRoot.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/FencesData.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "uikit/uikit_sim.h"
#include "winapi/com_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

constexpr int kItems = 5000;
constexpr int kDragged = 1000;
constexpr RECT kWindow{0, 0, 1280, 800};
constexpr RECT kBigRect{0, 0, 900, 800};
constexpr RECT kFenceRect{900, 0, 1280, 800};

// The one fence: its list and logic.
class ATL_NO_VTABLE BenchFence : public bench::BenchFenceFrame {
 public:
  IItemListCtrlLogic* GetItemListLogic() override { return logic; }
  IItemListCtrl* GetItemList() override { return list; }

  IItemListCtrl* list = nullptr;
  IItemListCtrlLogic* logic = nullptr;
};

struct Grid {
  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<IItemListCtrl> list;
  MRItemListCtrl* ctrl = nullptr;
  CMRItemListCtrlLogic* logic = nullptr;
};

class MirrorDropBench {
 public:
  MirrorDropBench() {
    ATL::CComPtr<IClassFactory> factory;
    if (SUCCEEDED(DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
      m_cellClass = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
    }
    m_model = std::make_unique<FencesData>(FencesDataFactory{});
    (void)Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin), reinterpret_cast<void**>(&m_window));
    if (!m_window) return;
    (void)m_window->Create(nullptr, 0);
    (void)m_window->SetRect(kWindow);
    (void)m_window->Show(SW_SHOWNA);
    if (!MakeGrid(&m_big, kBigRect)) return;
    m_model->m_pDesktopList = m_big.list;
    m_model->Init();
    m_model->ClearTipsState();
    m_model->GetFenceMap().clear();
    m_big.logic = static_cast<CMRItemListCtrlLogic*>(m_model->GetDesktopLogic());
    if (!MakeGrid(&m_fence, kFenceRect)) return;
    m_fenceLogic = std::make_unique<CMRItemListCtrlLogic>(m_model.get());
    m_fence.logic = m_fenceLogic.get();
    m_fence.list->SetLogic(m_fence.logic);
    m_fence.logic->SetItemList(m_fence.list);
    m_fence.logic->SetItemMgr(m_model->GetItemMgr());
    ATL::CComObject<BenchFence>* frame = nullptr;
    if (FAILED(ATL::CComObject<BenchFence>::CreateInstance(&frame)) || frame == nullptr) return;
    frame->list = m_fence.list;
    frame->logic = m_fence.logic;
    FenceInfo fence;
    fence.id = 0;
    fence.title = CZRStringW(u"Fence");
    fence.left = kFenceRect.left;
    fence.top = kFenceRect.top;
    fence.right = kFenceRect.right;
    fence.bottom = kFenceRect.bottom;
    fence.frame = ATL::CComPtr<IFencesFrame>(frame);
    m_model->GetFenceMap()[0] = fence;
    ItemIdVector big, fenced;
    for (int i = 0; i < kItems; ++i) {
      DesktopItemInfo info;
      info.id = m_model->NewItemId();
      const std::string name = "file " + std::to_string(i) + ".txt";
      info.name = std::u16string(name.begin(), name.end());
      info.wsFullPath = u"C:\\Users\\user\\Desktop\\" + info.name;
      info.type = static_cast<UINT32>(DesktopItemType::File);
      (void)m_model->AddItem(info.id, &info);
      (i < kItems - kDragged ? big : fenced).push_back(info.id);
      if (i < kDragged) m_dragged.push_back(info.id);
    }
    (void)m_big.logic->InsertItemIds(big, static_cast<UINT32>(-1), false);
    (void)m_fence.logic->InsertItemIds(fenced, static_cast<UINT32>(-1), false);
    Settle();
    std::printf("MirrorDragDrop_bench: %d + %d cells, %d dragged\n", m_big.list->GetItemCount(),
                m_fence.list->GetItemCount(), kDragged);
  }

  ~MirrorDropBench() {
    m_model->GetFenceMap().clear();
    for (Grid* grid : {&m_fence, &m_big}) {
      if (grid->list) (void)grid->list->Destroy();
      grid->list.Release();
      grid->scroll.Release();
    }
    m_fenceLogic.reset();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    m_model.reset();
    if (m_cellClass != 0) sim::com::RevokeClassObject(m_cellClass);
  }

  // Every item has its cell in one of the lists.
  bool Ready() const {
    return m_big.list && m_fence.list && m_big.list->GetItemCount() + m_fence.list->GetItemCount() == kItems &&
           m_big.list->GetLayoutItemCount() + m_fence.list->GetLayoutItemCount() == kItems;
  }

  std::string Counts() const {
    if (!m_big.list || !m_fence.list) return "no lists";
    return std::to_string(m_big.list->GetItemCount()) + " + " + std::to_string(m_fence.list->GetItemCount()) +
           " cells of " + std::to_string(m_big.list->GetLayoutItemCount()) + " + " +
           std::to_string(m_fence.list->GetLayoutItemCount());
  }

  // The lists make the cells of items inserted out of view on their icon
  // timer: every cell is made before the next drag, as a scroll through the
  // lists would.
  void Settle() {
    for (Grid* grid : {&m_big, &m_fence}) {
      (void)grid->scroll->ScrollTo(0, 1 << 30);
      while (grid->logic->IsIconTimerRunning()) sim::winapi::AdvanceAndRun(ItemListCtrlLogic::kIconTimerMs);
      (void)grid->scroll->ScrollTo(0, 0);
    }
  }

  // Selects the dragged items in the list that holds them and leaves the
  // record of a drag begun there; false when not every one has its cell.
  bool Prepare() {
    Settle();
    Grid& from = m_intoFence ? m_big : m_fence;
    SelectSet* set = from.list->GetSelectSet();
    set->Clear();
    for (UINT32 id : m_dragged) {
      ATL::CComPtr<IOrvixItem> cell;
      m_model->GetItemMgr()->GetItem(id, &cell, false);
      if (cell) set->Select(cell);
    }
    auto record = std::make_unique<MirrorDragSelection>();
    record->selectSet = set;
    record->logic = from.logic;
    record->list = from.list;
    m_model->SetDragSelection(std::move(record));
    return Ready() && set->GetCount() == kDragged;
  }

  // The save that ends every drop that rearranges, on its own.
  void Save() { m_model->Save(); }

  // The drop, behind the last cell of the other list.
  bool Drop() {
    Grid& to = m_intoFence ? m_fence : m_big;
    RECT r{};
    (void)to.list->GetScreenRect(&r);
    const POINT at{r.left + 3, r.top + (1 << 20)};
    DWORD effect = 0;
    LXMessage m{};
    m.words[0] = LXM_DROP;
    m.words[4] = m.words[6] = at.x;
    m.words[5] = m.words[7] = at.y;
    m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
    m.words[LXDRAG_WORD_SIZE] = sizeof(MirrorDragSelection);
    m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(m_model->GetDragSelection());
    m.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_FRAMEWORK;
    BOOL handled = FALSE;
    const bool ok = SUCCEEDED(to.ctrl->OnDrop(to.ctrl->ThisElement(), &m, 0, 0, &handled));
    m_intoFence = !m_intoFence;
    return ok;
  }

 private:
  bool MakeGrid(Grid* grid, const RECT& rect) {
    (void)Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                 reinterpret_cast<void**>(&grid->scroll));
    grid->list = CreateMRItemListCtrl(m_model.get(), &grid->ctrl);
    if (!grid->scroll || !grid->list) return false;
    (void)grid->scroll->Create(m_window, 0);
    (void)grid->scroll->SetRect(rect);
    (void)grid->list->Create(grid->scroll, 0);
    grid->list->SetScrollContainer(grid->scroll);
    grid->list->SetStyle(7);
    return true;
  }

  bench::BenchRoot m_root{sim::ClockKind::Virtual, 1920, 1080};
  DWORD m_cellClass = 0;
  std::unique_ptr<FencesData> m_model;
  ATL::CComPtr<ILXPopupWin> m_window;
  Grid m_big, m_fence;
  std::unique_ptr<CMRItemListCtrlLogic> m_fenceLogic;
  ItemIdVector m_dragged;
  bool m_intoFence = true;
};

void BM_MirrorDropThousandIntoFence(benchmark::State& state) {
  MirrorDropBench& bench = bench::SharedFixture<MirrorDropBench>::Get();
  bench.Settle();
  if (!bench.Ready()) {
    state.SkipWithError((bench.Counts() + ": the lists do not hold their 5,000 cells").c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    const bool prepared = bench.Prepare();
    state.ResumeTiming();
    if (!prepared) {
      state.SkipWithError((bench.Counts() + ": the dragged items are not all in their list").c_str());
      return;
    }
    if (!bench.Drop()) {
      state.SkipWithError("the drop was refused");
      return;
    }
  }
}
BENCHMARK(BM_MirrorDropThousandIntoFence)->Unit(benchmark::kMillisecond);

// The drop's last step alone: MR.cache of the 5,000 items written through
// its temporary, the old file kept as the backup.
void BM_MirrorSaveAfterDrop(benchmark::State& state) {
  MirrorDropBench& bench = bench::SharedFixture<MirrorDropBench>::Get();
  bench.Settle();
  if (!bench.Ready()) {
    state.SkipWithError((bench.Counts() + ": the lists do not hold their 5,000 cells").c_str());
    return;
  }
  for (auto _ : state) bench.Save();
}
BENCHMARK(BM_MirrorSaveAfterDrop)->Unit(benchmark::kMillisecond);

}  // namespace

// The fixture goes before the platform root does.
int main(int argc, char** argv) { return bench::RunWithFixture<MirrorDropBench>(argc, argv); }
