// Drag and drop on the mirror grids with the framework's drag engine driven
// by injected input, over real files of two mapped drives: the begin, the
// hover rule on the virtual clock, the end, drops within and between the big
// grid and the fences, onto the Recycle Bin and folders, files dropped by
// another program in both of the framework's forms, and the drag of files
// out to another program.
#include <filesystem>
#include <functional>
#include <map>

#include "MirrorTestSupport.h"
#include "core/ConfigString.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/DragDropManager.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/error.h"
#include "winapi/fileop_sim.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/ole_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

constexpr UINT32 kSpecial = 1;
constexpr UINT32 kFolder = 3;
constexpr UINT32 kFile = 4;
constexpr UINT32 kNone = static_cast<UINT32>(-1);

std::u16string Desk(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

// A fence frame double whose list and logic are the mirror's own.
class ATL_NO_VTABLE MirrorFence : public FakeFencesFrame {
 public:
  IItemListCtrlLogic* GetItemListLogic() override { return mrLogic.get(); }
  IItemListCtrl* GetItemList() override { return mrList; }
  ~MirrorFence() override {
    mrLogic.reset();
    if (mrList) (void)mrList->Destroy();
  }
  ATL::CComPtr<IItemListCtrl> mrList;
  MRItemListCtrl* ctrl = nullptr;
  std::unique_ptr<CMRItemListCtrlLogic> mrLogic;
};

// One list of the test: the big grid or a fence's.
struct Grid {
  IItemListCtrl* list = nullptr;
  MRItemListCtrl* ctrl = nullptr;
  IItemListCtrlLogic* logic = nullptr;
};

class MirrorDragTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    // The fixture's plain list is not used: the big grid is a mirror list.
    (void)desktopList->Destroy();
    desktopList.Release();
    model = std::make_unique<FencesData>(FencesDataFactory{});
    bigScroll = Scroll(RECT{0, 0, 390, 600});
    desktopList = CreateMRItemListCtrl(model.get(), &bigCtrl);
    ASSERT_TRUE(desktopList);
    ASSERT_EQ(S_OK, desktopList->Create(bigScroll, 0));
    desktopList->SetScrollContainer(bigScroll);
    desktopList->SetStyle(7);
    model->m_pDesktopList = desktopList;
    model->Init();
    model->ClearTipsState();
    model->GetFenceMap().clear();
    MakeFence(0, RECT{400, 0, 800, 290});
    MakeFence(1, RECT{400, 300, 800, 590});
    const DesktopReadRecord bin{kSpecial, u"回收站", kRecycleBinPath};
    model->TakeDesktopRead({bin});
    recycleId = static_cast<UINT32>(model->GetRecycleBinId());
    ASSERT_NE(0u, recycleId);
    ASSERT_TRUE(Big().logic->InsertItemIds({recycleId}, kNone, false));
    (void)Boxes();
    reportsSeen = sim::infohub::ButtonReports().size();
  }
  void TearDown() override {
    (void)sim::uikit::LeftUp(POINT{5, 595});
    // The lists go before their model.
    if (model) model->GetFenceMap().clear();
    fences.clear();
    if (desktopList) (void)desktopList->Destroy();
    desktopList.Release();
    MirrorFixture::TearDown();
  }

  ATL::CComPtr<ILXScrollView> Scroll(const RECT& rect) {
    ATL::CComPtr<ILXScrollView> view;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&view)));
    EXPECT_EQ(S_OK, view->Create(window, 0));
    EXPECT_EQ(S_OK, view->SetRect(rect));
    scrolls.push_back(view);
    return view;
  }
  void MakeFence(INT32 id, const RECT& rect) {
    ATL::CComObject<MirrorFence>* fence = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<MirrorFence>::CreateInstance(&fence));
    ATL::CComPtr<IFencesFrame> frame(fence);
    ATL::CComPtr<ILXScrollView> view = Scroll(rect);
    fence->mrList = CreateMRItemListCtrl(model.get(), &fence->ctrl);
    ASSERT_EQ(S_OK, fence->mrList->Create(view, 0));
    fence->mrList->SetScrollContainer(view);
    fence->mrList->SetStyle(7);
    fence->mrLogic = std::make_unique<CMRItemListCtrlLogic>(model.get());
    fence->mrList->SetLogic(fence->mrLogic.get());
    fence->mrLogic->SetItemList(fence->mrList);
    fence->mrLogic->SetItemMgr(model->GetItemMgr());
    fence->SetFenceId(id);
    FenceInfo info;
    info.id = id;
    info.title = CZRStringW(u"F");
    info.left = rect.left;
    info.top = rect.top;
    info.right = rect.right;
    info.bottom = rect.bottom;
    info.frame = frame;
    model->GetFenceMap()[id] = info;
    fences[id] = fence;
  }

  Grid Big() { return Grid{desktopList, bigCtrl, model->GetDesktopLogic()}; }
  Grid Fence(INT32 id) { return Grid{fences[id]->mrList, fences[id]->ctrl, fences[id]->mrLogic.get()}; }

  // A real file or folder of the desktop and its item in a grid.
  UINT32 Add(const Grid& grid, const std::u16string& name, UINT32 type = kFile) {
    const std::u16string path = Desk(name);
    if (type == kFolder) MakeFolder(path);
    if (type == kFile) MakeFile(path, "content of " + WideToUtf8(name));
    DesktopItemInfo info;
    info.id = model->NewItemId();
    info.name = name;
    info.wsFullPath = type == kSpecial ? name : path;
    info.type = type;
    EXPECT_TRUE(model->AddItem(info.id, &info));
    EXPECT_TRUE(grid.logic->InsertItemIds({info.id}, kNone, false));
    grid.list->ArrangeItems(-1, -1, false, -1);
    return info.id;
  }
  IOrvixItem* Cell(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    model->GetItemMgr()->GetItem(id, &cell, false);
    return cell.p;
  }
  LONG Alpha(UINT32 id) {
    LONG alpha = -1;
    EXPECT_EQ(S_OK, Cell(id)->GetAlpha(&alpha));
    return alpha;
  }
  RECT ScreenRect(UINT32 id) {
    RECT r{};
    EXPECT_EQ(S_OK, Cell(id)->GetScreenRect(&r));
    return r;
  }
  // A point on the cell's icon, checked with the grid's own hit test.
  POINT OnCell(const Grid& grid, UINT32 id) {
    const RECT r = ScreenRect(id);
    const POINT at{r.left + 40, r.top + 40};
    UINT32 hit = kNone;
    ATL::CComPtr<IOrvixItem> cell;
    EXPECT_TRUE(grid.ctrl->HitTest(at, &hit, &cell));
    EXPECT_EQ(id, hit);
    return at;
  }
  // A point of the gap just before the cell.
  POINT GapBefore(const Grid& grid, UINT32 id) {
    const RECT r = ScreenRect(id);
    for (LONG dx = 1; dx < 40; ++dx) {
      const POINT at{r.left + 6 - dx, r.top + 40};
      UINT32 hit = kNone;
      ATL::CComPtr<IOrvixItem> cell;
      if (!grid.ctrl->HitTest(at, &hit, &cell) && hit == id) return at;
    }
    ADD_FAILURE() << "no gap before " << id;
    return POINT{r.left, r.top};
  }
  // A point of the grid behind its last cell.
  POINT Behind(const Grid& grid) {
    RECT r{};
    EXPECT_EQ(S_OK, grid.list->GetScreenRect(&r));
    return POINT{r.right - 20, r.bottom - 20};
  }

  // Selects the ids in the grid, presses the first and moves past the drag distance.
  void BeginDrag(const Grid& grid, std::vector<UINT32> ids) {
    SelectSet* set = grid.list->GetSelectSet();
    const POINT at = OnCell(grid, ids.front());
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    ASSERT_TRUE(sim::uikit::LeftDown(at, MK_CONTROL));
    set->Clear();
    for (UINT32 id : ids) set->Select(Cell(id));
    set->SetFocusItem(Cell(ids.front()));
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 10, at.y + 10}));
  }
  void DropAt(POINT at) {
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    ASSERT_TRUE(sim::uikit::LeftUp(at));
  }
  ItemIdVector Ids(const Grid& grid) {
    ItemIdVector ids;
    grid.logic->GetItemIds(&ids);
    return ids;
  }
  std::vector<std::string> Reports() {
    const auto all = sim::infohub::ButtonReports();
    std::vector<std::string> out(all.begin() + static_cast<long>(std::min(reportsSeen, all.size())), all.end());
    reportsSeen = all.size();
    return out;
  }
  std::vector<sim::shellaid::MessageBoxRecord> Boxes() {
    const auto all = sim::shellaid::MessageBoxes();
    std::vector<sim::shellaid::MessageBoxRecord> out(all.begin() + static_cast<long>(std::min(boxesSeen, all.size())),
                                                    all.end());
    boxesSeen = all.size();
    return out;
  }
  std::string Text(const std::u16string& windowsPath) { return ReadHost(windowsPath); }

  MRItemListCtrl* bigCtrl = nullptr;
  ATL::CComPtr<ILXScrollView> bigScroll;
  std::vector<ATL::CComPtr<ILXScrollView>> scrolls;
  std::map<INT32, MirrorFence*> fences;
  UINT32 recycleId = 0;
  size_t reportsSeen = 0;
  size_t boxesSeen = 0;
};

TEST_F(MirrorDragTest, ADragDimsItsCellsLeavesOneRecordAndEndsClean) {
  const UINT32 a = Add(Big(), u"a.txt"), b = Add(Big(), u"b.txt"), c = Add(Big(), u"c.txt");
  (void)Cell(a)->put_Highlight(1);
  BeginDrag(Big(), {a, b});
  MirrorDragSelection* record = model->GetDragSelection();
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(Big().list->GetSelectSet(), record->selectSet);
  EXPECT_EQ(Big().logic, record->logic);
  EXPECT_EQ(Big().list, record->list);
  EXPECT_EQ(MRItemListCtrl::kDraggedAlpha, Alpha(a));
  EXPECT_EQ(MRItemListCtrl::kDraggedAlpha, Alpha(b));
  EXPECT_EQ(255, Alpha(c));
  UINT32 highlight = 9;
  (void)Cell(a)->get_Highlight(&highlight);
  EXPECT_EQ(0u, highlight) << "the new-item mark goes";
  DragDropManager* picture = DragDropManager::InstanceIfCreated();
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(2u, picture->Count());
  // The icon grid's own record is not set: no icon grid list takes this drag.
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
  // Escape cancels: the end message frees the record once and clears marks and selection.
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  EXPECT_EQ(nullptr, model->GetDragSelection());
  EXPECT_EQ(255, Alpha(a));
  EXPECT_EQ(255, Alpha(b));
  EXPECT_EQ(0, Big().list->GetSelectSet()->GetCount());
  EXPECT_FALSE(picture->m_bDragging);
  EXPECT_FALSE(DragDropManager::HookInstalled());
  EXPECT_EQ((ItemIdVector{recycleId, a, b, c}), Ids(Big()));
}

// A drag over a mirror grid lets its cells pass the drag through to the
// grid and clears any insert mark; the grid left, its cells take input again.
TEST_F(MirrorDragTest, ADragOverAGridMakesItsCellsTransparentUntilItLeaves) {
  const UINT32 a = Add(Big(), u"a.txt");
  const UINT32 f = Add(Fence(0), u"f.txt"), g = Add(Fence(0), u"g.txt");
  const auto transparent = [&](UINT32 id) {
    BOOL value = FALSE;
    EXPECT_EQ(S_OK, Cell(id)->GetMouseTransparent(&value));
    return value != FALSE;
  };
  Fence(0).ctrl->SetInsertMark(1);
  ASSERT_EQ(1, Fence(0).ctrl->GetInsertPos());
  BeginDrag(Big(), {a});
  EXPECT_TRUE(transparent(a));
  EXPECT_FALSE(transparent(f));
  ASSERT_TRUE(sim::uikit::MouseMove(OnCell(Fence(0), f)));
  EXPECT_TRUE(transparent(f));
  EXPECT_TRUE(transparent(g));
  EXPECT_EQ(-1, Fence(0).ctrl->GetInsertPos());
  EXPECT_FALSE(transparent(a)) << "the big grid was left";
  ASSERT_TRUE(sim::uikit::MouseMove(Behind(Big())));
  EXPECT_FALSE(transparent(f));
  EXPECT_FALSE(transparent(g));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  EXPECT_FALSE(transparent(a));
}

TEST_F(MirrorDragTest, NothingSelectedStartsNoDragAndTheBeginAnswersEFail) {
  const UINT32 a = Add(Big(), u"a.txt");
  const POINT at = OnCell(Big(), a);
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  ASSERT_TRUE(sim::uikit::LeftDown(at));
  Big().list->GetSelectSet()->Clear();
  Big().list->GetSelectSet()->SetFocusItem(Cell(a));
  (void)sim::uikit::MouseMove(POINT{at.x + 10, at.y + 10});
  EXPECT_EQ(nullptr, model->GetDragSelection());
  EXPECT_EQ(255, Alpha(a));
  LXMessage begin{};
  begin.words[0] = LXM_DRAGBEGIN;
  BOOL handled = FALSE;
  EXPECT_EQ(E_FAIL, bigCtrl->OnBeginDrag(bigCtrl->ThisElement(), &begin, 0, 0, &handled));
  EXPECT_EQ(0u, begin.words[6]);
  EXPECT_EQ(nullptr, model->GetDragSelection());
}

// The drag-over answer, and the hover rule: a cell becomes the target only
// at an event 50 ms or more after the one before it; a dragged cell never.
TEST_F(MirrorDragTest, TheHoverRuleAndTheAnsweredEffect) {
  const UINT32 a = Add(Big(), u"a.txt"), b = Add(Big(), u"b.txt");
  const UINT32 f = Add(Fence(0), u"f.txt");
  BeginDrag(Big(), {a});
  const POINT onB = OnCell(Big(), b);
  ASSERT_TRUE(sim::uikit::MouseMove(onB));
  EXPECT_EQ(u"dragmove", sim::uikit::CurrentCursor());
  AdvanceAndRun(49);
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{onB.x + 1, onB.y}));
  EXPECT_EQ(nullptr, bigCtrl->GetDropTarget()) << "49 ms after the last event";
  AdvanceAndRun(50);
  ASSERT_TRUE(sim::uikit::MouseMove(onB));
  EXPECT_EQ(Cell(b), bigCtrl->GetDropTarget()) << "50 ms after the last event";
  UINT32 selected = 0;
  (void)Cell(b)->get_Selected(&selected);
  EXPECT_EQ(1u, selected);
  // Onto the dragged cell: the target goes, and the dragged cell never becomes one.
  const POINT onA = OnCell(Big(), a);
  ASSERT_TRUE(sim::uikit::MouseMove(onA));
  EXPECT_EQ(nullptr, bigCtrl->GetDropTarget());
  (void)Cell(b)->get_Selected(&selected);
  EXPECT_EQ(0u, selected);
  AdvanceAndRun(200);
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{onA.x + 1, onA.y}));
  EXPECT_EQ(nullptr, bigCtrl->GetDropTarget());
  // Over another list: the same rule there.
  const POINT onF = OnCell(Fence(0), f);
  ASSERT_TRUE(sim::uikit::MouseMove(onF));
  AdvanceAndRun(60);
  ASSERT_TRUE(sim::uikit::MouseMove(onF));
  EXPECT_EQ(Cell(f), Fence(0).ctrl->GetDropTarget());
  // A drag from the contacts fence gets no drop effect from any mirror grid.
  model->m_bContactsDrag = true;
  ASSERT_TRUE(sim::uikit::MouseMove(onB));
  EXPECT_EQ(u"no", sim::uikit::CurrentCursor());
  model->m_bContactsDrag = false;
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
}

TEST_F(MirrorDragTest, InternalDropsMoveRecycleOrRearrange) {
  enum class Where { OnCell, GapBefore, Behind };
  struct Row {
    const char* name;
    int source;   // -1 the big grid, else the fence id
    int target;   // the same
    Where where;
    const char* onto;  // the item dropped on or before: "dragged", "bin", "folder", "plain", "other"; null behind
    bool tipPending;
    // Outcome: the names of the three lists (big, fence 0, fence 1) after
    // the drop, whether the dragged file went to the bin or into the folder,
    // the reports sent and whether a tip box came.
    std::vector<std::u16string> big, fence0, fence1;
    const char* fileAt;  // "desktop", "bin", "folder"
    std::vector<std::string> reports;
    bool tip;
  };
  const std::vector<Row> rows = {
      {"onto a dragged item", -1, -1, Where::OnCell, "dragged", false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "desktop", {}, false},
      {"into the gap before a dragged item", -1, -1, Where::GapBefore, "dragged", false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "desktop", {}, false},
      {"onto the Recycle Bin with the tip pending", -1, -1, Where::OnCell, "bin", true,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "desktop", {"0x8001e6e"}, true},
      {"onto the Recycle Bin", -1, -1, Where::OnCell, "bin", false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "bin", {"0x8001e6e"}, false},
      {"onto a folder with the tip pending", -1, -1, Where::OnCell, "folder", true,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "desktop", {}, true},
      {"onto a folder", -1, -1, Where::OnCell, "folder", false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {u"other.txt"}, {}, "folder", {}, false},
      {"onto a plain item: before it", -1, -1, Where::OnCell, "plain", false,
       {u"回收站", u"box", u"y.txt", u"x.txt", u"plain.txt"}, {u"other.txt"}, {u"z.txt"}, "desktop", {"0x8001e68"},
       false},
      {"from the big grid into a fence's gap", -1, 0, Where::GapBefore, "other", false,
       {u"回收站", u"box", u"y.txt", u"plain.txt"}, {u"x.txt", u"other.txt"}, {}, "desktop", {"0x8001e67"}, false},
      {"from a fence behind the big grid's last", 0, -1, Where::Behind, nullptr, false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt", u"other.txt"}, {}, {}, "desktop", {"0x8001e66"}, false},
      {"from one fence into another", 0, 1, Where::Behind, nullptr, false,
       {u"回收站", u"box", u"x.txt", u"y.txt", u"plain.txt"}, {}, {u"z.txt", u"other.txt"}, "desktop", {"0x8001e65"},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const UINT32 box = Add(Big(), u"box", kFolder);
    const UINT32 x = Add(Big(), u"x.txt");
    (void)Add(Big(), u"y.txt");
    const UINT32 plain = Add(Big(), u"plain.txt");
    const UINT32 other = Add(Fence(0), u"other.txt");
    (void)Add(Fence(1), u"z.txt");
    (void)Reports();
    (void)Boxes();
    if (row.tipPending) {
      fs::remove(HostPath(PathUtil::GetAllUsersDataDir() + u"MR.ini"));
      model->LoadTipsState();
      ASSERT_TRUE(model->GetTipsState());
    }
    const Grid source = row.source < 0 ? Big() : Fence(row.source);
    const Grid target = row.target < 0 ? Big() : Fence(row.target);
    const std::vector<UINT32> dragged = row.source < 0 ? std::vector<UINT32>{x} : std::vector<UINT32>{other};
    BeginDrag(source, dragged);
    UINT32 onto = 0;
    if (row.onto != nullptr) {
      const std::string what = row.onto;
      onto = what == "dragged" ? x : what == "bin" ? recycleId : what == "folder" ? box : what == "plain" ? plain : other;
    }
    const POINT at = row.where == Where::Behind      ? Behind(target)
                     : row.where == Where::OnCell    ? OnCell(target, onto)
                                                     : GapBefore(target, onto);
    DropAt(at);
    EXPECT_EQ(row.big, Names(Ids(Big())));
    EXPECT_EQ(row.fence0, Names(Ids(Fence(0))));
    std::vector<std::u16string> fence1 = row.fence1;
    if (fence1.empty()) fence1 = {u"z.txt"};
    EXPECT_EQ(fence1, Names(Ids(Fence(1))));
    const std::string fileAt = row.fileAt;
    if (row.source < 0) {
      EXPECT_EQ(fileAt == "desktop", Exists(Desk(u"x.txt")));
      EXPECT_EQ(fileAt == "folder", Exists(Desk(u"box\\x.txt")));
      EXPECT_EQ(fileAt == "bin", !sim::winapi::RecycledItems().empty());
    }
    EXPECT_EQ(row.reports, Reports());
    const auto boxes = Boxes();
    EXPECT_EQ(row.tip ? 1u : 0u, boxes.size());
    if (row.tip && !boxes.empty()) {
      EXPECT_EQ(WideToUtf8(LoadConfigString(u"MIRROR_SCREEN_TIPS_MESSAGE")), boxes[0].text);
      EXPECT_FALSE(model->GetTipsState());
    }
    EXPECT_EQ(nullptr, model->GetDragSelection()) << "freed at the end";
    for (UINT32 id : dragged) {
      if (IOrvixItem* cell = Cell(id)) {
        LONG alpha = 0;
        (void)cell->GetAlpha(&alpha);
        EXPECT_EQ(255, alpha);
      }
    }
    // Clean up for the next row.
    model->ClearTipsState();
    for (const Grid& grid : {Big(), Fence(0), Fence(1)}) {
      ItemIdVector ids = Ids(grid);
      ids.erase(std::remove(ids.begin(), ids.end(), recycleId), ids.end());
      (void)grid.logic->RemoveItemIds(ids, true);
      for (UINT32 id : ids) model->RemoveItem(id);
    }
    fs::remove_all(HostPath(std::u16string(kUserDesktop)));
    fs::create_directories(HostPath(std::u16string(kUserDesktop)));
    sim::winapi::EmptyRecycleBins();
  }
}

// The names of a fence's items as a fresh model reads them from MR.cache.
std::vector<std::u16string> FenceNamesInCache(INT32 fenceId) {
  FencesData again{FencesDataFactory{}};
  again.Init();
  FenceInfo fence;
  if (!again.GetFenceInfo(fenceId, &fence)) return {};
  std::vector<std::u16string> names;
  for (UINT32 id : fence.itemIds) {
    DesktopItemInfo info;
    names.push_back(again.GetItemInfo(id, &info) ? info.name : u"?");
  }
  return names;
}

TEST_F(MirrorDragTest, ADropIntoAnotherFenceIsSavedInTheNewOrder) {
  const UINT32 a = Add(Big(), u"a.txt"), b = Add(Big(), u"b.txt");
  const UINT32 p = Add(Fence(1), u"p.txt"), q = Add(Fence(1), u"q.txt");
  BeginDrag(Big(), {b, a});
  DropAt(GapBefore(Fence(1), q));
  EXPECT_EQ((std::vector<std::u16string>{u"p.txt", u"b.txt", u"a.txt", u"q.txt"}), Names(Ids(Fence(1))));
  EXPECT_EQ(std::vector<std::string>{"0x8001e67"}, Reports());
  (void)p;
  // The layout is written on the next turn, once for the drops of a turn.
  EXPECT_TRUE(model->IsSavePending());
  BeginDrag(Fence(1), {a});
  DropAt(GapBefore(Fence(1), q));
  EXPECT_TRUE(model->IsSavePending());
  AdvanceAndRun(0);
  EXPECT_FALSE(model->IsSavePending());
  EXPECT_EQ((std::vector<std::u16string>{u"p.txt", u"b.txt", u"a.txt", u"q.txt"}), FenceNamesInCache(1));
}

// A save still queued when the screen's lists go is written while they stand.
TEST_F(MirrorDragTest, AQueuedSaveIsWrittenBeforeTheListsGo) {
  const UINT32 a = Add(Big(), u"a.txt");
  const UINT32 q = Add(Fence(1), u"q.txt");
  BeginDrag(Big(), {a});
  DropAt(GapBefore(Fence(1), q));
  ASSERT_TRUE(model->IsSavePending());
  model->ResetViewState();
  EXPECT_FALSE(model->IsSavePending());
  EXPECT_EQ((std::vector<std::u16string>{u"a.txt", u"q.txt"}), FenceNamesInCache(1));
}

// A drop decides by the model's own record: an icon grid list refuses the
// mirror's record, and a mirror list a block that is not the live record.
TEST_F(MirrorDragTest, RecordsOfOtherListsAreRefused) {
  const UINT32 a = Add(Big(), u"a.txt"), b = Add(Big(), u"b.txt");
  BeginDrag(Big(), {a});
  MirrorDragSelection* record = model->GetDragSelection();
  ASSERT_NE(nullptr, record);
  // An icon grid list of the same window hears the drop with the mirror's record.
  ATL::CComPtr<IItemListCtrl> grid = NewMirrorList(window);
  MirrorTestLogic gridLogic;
  grid->SetLogic(&gridLogic);
  gridLogic.SetItemList(grid);
  auto* gridCtrl = static_cast<ItemListCtrl*>(grid.p);
  DWORD effect = 7;
  LXMessage m{};
  m.words[0] = LXM_DROP;
  m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
  m.words[LXDRAG_WORD_SIZE] = sizeof(MirrorDragSelection);
  m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(record);
  m.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_FRAMEWORK;
  BOOL handled = FALSE;
  EXPECT_EQ(E_FAIL, gridCtrl->OnDrop(gridCtrl->ThisElement(), &m, 0, 0, &handled));
  EXPECT_EQ(0u, effect);
  // A mirror list given a block of the record's size that is not the record.
  MirrorDragSelection forged = *record;
  const POINT onB = OnCell(Big(), b);
  m.words[4] = m.words[6] = onB.x;
  m.words[5] = m.words[7] = onB.y;
  m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&forged);
  EXPECT_EQ(E_FAIL, bigCtrl->OnDrop(bigCtrl->ThisElement(), &m, 0, 0, &handled));
  // An icon grid's record.
  ItemDragData iconGrid{};
  iconGrid.source = Big().list->GetSelectSet();
  m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&iconGrid);
  m.words[LXDRAG_WORD_SIZE] = sizeof(ItemDragData);
  EXPECT_EQ(E_FAIL, bigCtrl->OnDrop(bigCtrl->ThisElement(), &m, 0, 0, &handled));
  EXPECT_EQ((ItemIdVector{recycleId, a, b}), Ids(Big()));
  EXPECT_TRUE(Reports().empty());
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  (void)grid->Destroy();
}

// Files another program drops in the framework's own list: another drive
// copies, the same drive moves, a name the desktop holds asks first.
TEST_F(MirrorDragTest, AFileListDropCopiesOrMovesEveryPathAndAsksBeforeReplacing) {
  const UINT32 a = Add(Big(), u"a.txt");
  MakeFile(u"D:\\in\\far.txt", "far");
  MakeFile(u"C:\\Users\\user\\in\\near.txt", "near");
  MakeFile(u"D:\\in\\kept.txt", "new kept");
  MakeFile(u"C:\\Users\\user\\in\\taken.txt", "new taken");
  MakeFolder(u"D:\\in\\folder");
  MakeFile(u"D:\\in\\folder\\inner.txt", "inner");
  MakeFile(Desk(u"kept.txt"), "old kept");
  MakeFile(Desk(u"taken.txt"), "old taken");
  sim::shellaid::ScriptMessageBox(7);  // kept.txt: No
  sim::shellaid::ScriptMessageBox(6);  // taken.txt: Yes
  sim::winapi::ForeignDragOptions options;
  options.frameworkFileList = true;
  const std::vector<std::u16string> paths = {u"D:\\in\\far.txt", u"C:\\Users\\user\\in\\near.txt", u"",
                                             u"D:\\in\\kept.txt", u"C:\\Users\\user\\in\\taken.txt",
                                             u"D:\\in\\folder"};
  (void)sim::winapi::ForeignDrag(paths, OnCell(Big(), a), Behind(Big()), options);
  EXPECT_EQ("far", Text(Desk(u"far.txt")));
  EXPECT_TRUE(Exists(u"D:\\in\\far.txt")) << "another drive: a copy";
  EXPECT_EQ("near", Text(Desk(u"near.txt")));
  EXPECT_FALSE(Exists(u"C:\\Users\\user\\in\\near.txt")) << "the same drive: a move";
  EXPECT_EQ("old kept", Text(Desk(u"kept.txt")));
  EXPECT_EQ("new taken", Text(Desk(u"taken.txt")));
  EXPECT_FALSE(Exists(u"C:\\Users\\user\\in\\taken.txt"));
  EXPECT_EQ("inner", Text(Desk(u"folder\\inner.txt")));
  const auto boxes = Boxes();
  ASSERT_EQ(2u, boxes.size());
  EXPECT_EQ("此文件夹已包含kept.txt，是否需要替换?", boxes[0].text);
  EXPECT_EQ("此文件夹已包含taken.txt，是否需要替换?", boxes[1].text);
  EXPECT_EQ(WideToUtf8(LoadConfigString(u"OD_TIP")), boxes[0].caption);
  EXPECT_EQ(0x44u, boxes[0].type);
  EXPECT_EQ(nullptr, boxes[0].owner);
  // Nothing set aside stays behind, and the model waits for the watcher.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(HostPath(std::u16string(kUserDesktop)))) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(6u, entries) << "a.txt, far, near, kept, taken, folder";
  EXPECT_EQ((ItemIdVector{recycleId, a}), Ids(Big()));
}

TEST_F(MirrorDragTest, AFileListDropLosesNothing) {
  struct Row {
    const char* name;
    std::u16string path;
    std::vector<std::pair<std::u16string, std::string>> before;  // files made first
    int answer;          // the replace question's, 0 when none is asked
    size_t failNth;      // the file write that fails, 0 none
    std::vector<std::pair<std::u16string, std::string>> after;  // files expected
    std::vector<std::u16string> gone;
  };
  const std::vector<Row> rows = {
      {"the desktop's own file is its own target: no question", Desk(u"self.txt"),
       {{Desk(u"self.txt"), "self"}}, 0, 0, {{Desk(u"self.txt"), "self"}}, {}},
      {"a folder that holds the desktop folder is refused", u"C:\\Users\\user",
       {{Desk(u"here.txt"), "here"}}, 0, 0, {{Desk(u"here.txt"), "here"}}, {Desk(u"user")}},
      {"a copy replacing a folder fails midway: the old folder stays", u"D:\\in\\pack",
       {{u"D:\\in\\pack\\1.txt", "new 1"}, {u"D:\\in\\pack\\2.txt", "new 2"}, {Desk(u"pack\\1.txt"), "old 1"},
        {Desk(u"pack\\old.txt"), "old"}},
       6, 2,
       {{Desk(u"pack\\1.txt"), "old 1"}, {Desk(u"pack\\old.txt"), "old"}, {u"D:\\in\\pack\\2.txt", "new 2"}},
       {Desk(u"pack\\2.txt")}},
      {"a move replacing a file fails: both stay", u"C:\\Users\\user\\in\\m.txt",
       {{u"C:\\Users\\user\\in\\m.txt", "new m"}, {Desk(u"m.txt"), "old m"}}, 6, 1,
       {{u"C:\\Users\\user\\in\\m.txt", "new m"}, {Desk(u"m.txt"), "old m"}}, {}},
      {"a copy fails midway without a name in the way: no half copy", u"D:\\in\\half",
       {{u"D:\\in\\half\\1.txt", "1"}, {u"D:\\in\\half\\2.txt", "2"}}, 0, 2,
       {{u"D:\\in\\half\\1.txt", "1"}, {u"D:\\in\\half\\2.txt", "2"}}, {Desk(u"half")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [path, text] : row.before) MakeFile(path, text);
    (void)Boxes();
    if (row.answer != 0) sim::shellaid::ScriptMessageBox(row.answer);
    sim::winapi::FailFileOpItem(row.failNth, ERROR_DISK_FULL);
    sim::winapi::ForeignDragOptions options;
    options.frameworkFileList = true;
    (void)sim::winapi::ForeignDrag({row.path}, Behind(Big()), Behind(Big()), options);
    sim::winapi::FailFileOpItem(0, 0);
    EXPECT_EQ(row.answer != 0 ? 1u : 0u, Boxes().size());
    for (const auto& [path, text] : row.after) EXPECT_EQ(text, Text(path)) << WideToUtf8(path);
    for (const auto& path : row.gone) EXPECT_FALSE(Exists(path)) << WideToUtf8(path);
    for (const auto& entry : fs::directory_iterator(HostPath(std::u16string(kUserDesktop)))) {
      EXPECT_EQ(std::string::npos, entry.path().filename().string().find("replaced")) << "nothing set aside stays";
    }
    fs::remove_all(HostPath(std::u16string(kUserDesktop)));
    fs::create_directories(HostPath(std::u16string(kUserDesktop)));
    fs::remove_all(HostPath(u"D:\\in"));
    fs::remove_all(HostPath(u"C:\\Users\\user\\in"));
  }
}

// The framework's file list is read within its block: a count beyond the
// paths, or a path that does not end inside it, refuses the whole drop.
TEST_F(MirrorDragTest, AFileListIsReadWithinItsBlock) {
  MakeFile(u"D:\\in\\one.txt", "one");
  struct Row {
    const char* name;
    std::u16string chars;
    LXWORD count;
    bool taken;
  };
  const std::u16string one = u"D:\\in\\one.txt";
  const std::vector<Row> rows = {
      {"well formed", one + u'\0', 1, true},
      {"a count beyond the paths", one + u'\0', 2, false},
      {"the last path unterminated", one, 1, false},
      {"no characters at all", u"", 1, false},
      {"a negative count", one + u'\0', -1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LXOutsideDropData block{LXDROP_FILELIST, row.count, row.chars.data(), static_cast<LXWORD>(row.chars.size())};
    DWORD effect = 0;
    const POINT at = Behind(Big());
    LXMessage m{};
    m.words[0] = LXM_DROP;
    m.words[4] = m.words[6] = at.x;
    m.words[5] = m.words[7] = at.y;
    m.words[LXDRAG_WORD_RESULT] = reinterpret_cast<LXWORD>(&effect);
    m.words[LXDRAG_WORD_SIZE] = LXDRAG_KIND_OUTSIDE;
    m.words[LXDRAG_WORD_DATA] = reinterpret_cast<LXWORD>(&block);
    m.words[LXDRAG_WORD_ORIGIN] = LXDRAG_ORIGIN_OUTSIDE;
    BOOL handled = FALSE;
    const HRESULT hr = bigCtrl->OnDrop(bigCtrl->ThisElement(), &m, 0, 0, &handled);
    EXPECT_EQ(row.taken ? S_OK : E_FAIL, hr);
    EXPECT_EQ(row.taken, Exists(Desk(u"one.txt")));
    fs::remove_all(HostPath(Desk(u"one.txt")));
  }
}

// A data object's drop takes its last name that fits the buffer; the medium
// is released through its release object once, never freed under its source.
TEST_F(MirrorDragTest, ADataObjectDropTakesTheLastNameThatFits) {
  MakeFile(u"D:\\in\\first.txt", "first");
  MakeFile(u"D:\\in\\last.txt", "last");
  const std::u16string tooLong = u"D:\\in\\" + std::u16string(260, u'n') + u".txt";
  struct Row {
    const char* name;
    std::vector<std::u16string> paths;
    bool releaseObject;
    const char16_t* taken;  // the desktop file expected, null: none
  };
  const std::vector<Row> rows = {
      {"several: the last", {u"D:\\in\\first.txt", u"D:\\in\\last.txt"}, false, u"last.txt"},
      {"through a release object", {u"D:\\in\\first.txt", u"D:\\in\\last.txt"}, true, u"last.txt"},
      {"a last name too long is skipped", {u"D:\\in\\first.txt", tooLong}, false, u"first.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t releasesBefore = sim::winapi::ForeignMediumReleases();
    sim::winapi::ForeignDragOptions options;
    options.releaseObject = row.releaseObject;
    (void)sim::winapi::ForeignDrag(row.paths, Behind(Big()), Behind(Big()), options);
    EXPECT_EQ(row.taken != nullptr && std::u16string(row.taken) == u"first.txt", Exists(Desk(u"first.txt")));
    EXPECT_EQ(row.taken != nullptr && std::u16string(row.taken) == u"last.txt", Exists(Desk(u"last.txt")));
    EXPECT_TRUE(Exists(u"D:\\in\\last.txt")) << "a copy";
    EXPECT_EQ(row.releaseObject ? 1u : 0u, sim::winapi::ForeignMediumReleases() - releasesBefore);
    fs::remove_all(HostPath(std::u16string(kUserDesktop)));
    fs::create_directories(HostPath(std::u16string(kUserDesktop)));
  }
  // A name the desktop holds is replaced only when the user says so.
  for (const int answer : {7, 6}) {
    SCOPED_TRACE(answer);
    MakeFile(Desk(u"last.txt"), "old");
    (void)Boxes();
    sim::shellaid::ScriptMessageBox(answer);
    (void)sim::winapi::ForeignDrag({u"D:\\in\\last.txt"}, Behind(Big()), Behind(Big()), {});
    EXPECT_EQ(1u, Boxes().size());
    EXPECT_EQ(answer == 6 ? "last" : "old", Text(Desk(u"last.txt")));
  }
}

// A drag that leaves the screen hands another program the dragged files in
// the file-drop layout, without the special items.
TEST_F(MirrorDragTest, ADragOutOffersTheDraggedFilesButNoSpecialItem) {
  const UINT32 a = Add(Big(), u"a.txt"), b = Add(Big(), u"b.txt");
  HWND foreign = sim::winapi::CreateForeignDropWindow(RECT{1000, 100, 1300, 400}, DROPEFFECT_COPY);
  ASSERT_NE(nullptr, foreign);
  static std::vector<std::function<void()>> script;
  script = {[] { (void)sim::uikit::MouseMove(POINT{1100, 200}); },
            [] { (void)sim::uikit::LeftUp(POINT{1100, 200}); }};
  struct Player {
    static void CALLBACK Play(HWND, UINT, UINT_PTR id, DWORD) {
      if (script.empty()) {
        KillTimer(nullptr, id);
        return;
      }
      auto step = script.front();
      script.erase(script.begin());
      step();
    }
  };
  BeginDrag(Big(), {a, recycleId, b});
  ASSERT_NE(0u, SetTimer(nullptr, 0, 10, &Player::Play));
  (void)sim::uikit::MouseMove(POINT{1500, 900});
  const sim::winapi::ForeignDropLog* log = sim::winapi::ForeignDrops(foreign);
  ASSERT_NE(nullptr, log);
  ASSERT_EQ(1u, log->drops);
  EXPECT_EQ((std::vector<std::u16string>{Desk(u"a.txt"), Desk(u"b.txt")}), log->files);
  EXPECT_EQ(22u + (Desk(u"a.txt").size() + 1) * 2 + (Desk(u"b.txt").size() + 1) * 2, log->fileListBytes);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK), log->dropEffects);
  EXPECT_EQ(0u, log->preferredEffect);
  EXPECT_EQ(nullptr, model->GetDragSelection());
  EXPECT_EQ(255, Alpha(a));
  EXPECT_TRUE(Exists(Desk(u"a.txt")));
  // With nothing selected the framework is handed nothing.
  Big().list->GetSelectSet()->Clear();
  LXMessage out{};
  out.words[0] = LXM_DRAGOUT;
  EXPECT_EQ(E_FAIL, bigCtrl->PrepareDragData(&out));
  EXPECT_EQ(0u, out.words[4]);
  EXPECT_EQ(0u, out.words[5]);
}

}  // namespace
}  // namespace pandrel::test
