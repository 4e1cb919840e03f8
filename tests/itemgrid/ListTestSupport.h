// The item list's tests: a framework window at the screen's origin with a
// scroll view that holds one list, the list's strategy over a manager of
// test items, and readers of the cells' states.
//
// The view is 636 pixels wide (six columns of the default 76 x 80 cells with
// 36-pixel gaps) and 252 high (two rows of 126-pixel pitch).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeOrvixItem.h"
#include "atl/atlcom.h"
#include "core/ComModule.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/ItemListCtrlLogic.h"
#include "itemgrid/ItemMgr.h"
#include "itemgrid/JointSelector.h"
#include "itemgrid/SelectSet.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit_sim.h"
#include "winapi/text.h"
#include "winapi/window.h"

namespace pandrel::test {

inline constexpr UINT32 kFirstId = 200002000;
inline constexpr LONG kViewX = 20;
inline constexpr LONG kViewY = 30;
inline constexpr LONG kViewWidth = 636;
inline constexpr LONG kViewHeight = 252;
inline constexpr LONG kColumns = 6;
inline constexpr LONG kRowPitch = 126;
inline constexpr LONG kColumnPitch = 112;

inline std::u16string U16(UINT32 value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

inline ItemIdVector Ids(int count, UINT32 first = kFirstId) {
  ItemIdVector ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + static_cast<UINT32>(i));
  return ids;
}

// Items named after their id, with an icon path each; some new, some gone.
class TestItemMgr : public ItemMgr {
 public:
  void GetItemInfo(UINT32 id, ItemInfo* info) override {
    info->type = GetItemTypeFromId(id);
    info->name = CZRStringW((u"item " + U16(id)).c_str());
    info->iconPath = CZRStringW((u"C:\\icons\\" + U16(id) + u".png").c_str());
    info->isNew = newIds.count(id) != 0 ? 1 : 0;
  }
  bool IsItemRemoved(UINT32 id) override { return gone.count(id) != 0; }
  void OnItemOpened(UINT32 id) override { opened.push_back(id); }

  static std::u16string IconOf(UINT32 id) { return u"C:\\icons\\" + U16(id) + u".png"; }

  std::set<UINT32> newIds;
  std::set<UINT32> gone;
  std::vector<UINT32> opened;
};

// A strategy that records what the list asked of it.
class TestLogic : public ItemListCtrlLogic {
 public:
  bool OnDragEnd(SelectSet*, int, int) override { return true; }
  bool OnMenuCommand(int command, POINT* point) override {
    commands.push_back(command);
    commandPoints.push_back(point != nullptr ? *point : POINT{-2, -2});
    return true;
  }
  bool OnContextMenu(POINT point) override {
    contextMenus.push_back(point);
    return ItemListCtrlLogic::OnContextMenu(point);
  }
  void ShowItemMenu() override { ++itemMenus; }
  void ShowSelectionMenu() override { ++selectionMenus; }
  void OnCut() override { ++cuts; }
  void OnPaste(POINT) override { ++pastes; }
  void CreateItemsInRange(int first, int last) override {
    ranges.emplace_back(first, last);
    ItemListCtrlLogic::CreateItemsInRange(first, last);
  }

  std::vector<int> commands;
  std::vector<POINT> commandPoints;
  std::vector<POINT> contextMenus;
  std::vector<std::pair<int, int>> ranges;
  int itemMenus = 0;
  int selectionMenus = 0;
  int cuts = 0;
  int pastes = 0;
};

// A new list control, not yet placed.
inline ATL::CComPtr<IItemListCtrl> NewList(ItemListCtrl** ctrl = nullptr) {
  ATL::CComObject<ItemListCtrl>* object = nullptr;
  EXPECT_EQ(S_OK, ATL::CComObject<ItemListCtrl>::CreateInstance(&object));
  ATL::CComPtr<IItemListCtrl> list(object);
  if (ctrl != nullptr) *ctrl = object;
  return list;
}

inline std::u16string Text(BSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

class ListFixture : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::sharedkit::ClearLog();
    sim::sharedkit::SetLogLevel(9);
    ItemListCtrl::ResetMilestones();
    if (m_realCells) {
      // The system's own cell, made in this process.
      ATL::CComPtr<IClassFactory> factory;
      ASSERT_EQ(S_OK, DllGetClassObject(CLSID_OrvixItem, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
      m_realCellCookie = sim::com::RegisterClassObject(CLSID_OrvixItem, factory);
      ASSERT_NE(0u, m_realCellCookie);
    } else {
      m_cellClass = std::make_unique<FakeOrvixItemClass>();
    }
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::PopupWin, __uuidof(ILXPopupWin),
                                           reinterpret_cast<void**>(&window)));
    ASSERT_EQ(S_OK, window->Create(nullptr, 0));
    ASSERT_EQ(S_OK, window->SetRect(RECT{0, 0, 800, 600}));
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scroll)));
    ASSERT_EQ(S_OK, scroll->Create(window, 0));
    ASSERT_EQ(S_OK, scroll->SetRect(RECT{kViewX, kViewY, kViewX + kViewWidth, kViewY + kViewHeight}));
    list = NewList(&ctrl);
    ASSERT_EQ(S_OK, list->Create(scroll, 0));
    mgr = std::make_unique<TestItemMgr>();
    logic = std::make_unique<TestLogic>();
    list->SetLogic(logic.get());
    logic->SetItemList(list);
    logic->SetItemMgr(mgr.get());
    list->SetScrollContainer(scroll);
  }

  void TearDown() override {
    logic.reset();
    if (list) (void)list->Destroy();
    ctrl = nullptr;
    list.Release();
    mgr.reset();
    if (window) (void)window->Destroy();
    scroll.Release();
    window.Release();
    m_cellClass.reset();
    if (m_realCellCookie != 0) sim::com::RevokeClassObject(m_realCellCookie);
    PlatformFixture::TearDown();
  }

  // The strategy gets count ids and the list makes the cells it shows.
  void Fill(int count, UINT32 first = kFirstId) { ASSERT_TRUE(logic->InsertItemIds(Ids(count, first), 0, false)); }

  int CellCount() { return list->GetItemCount(); }
  FakeOrvixItem* Cell(int index) {
    const auto& items = ctrl->Items();
    EXPECT_LT(index, static_cast<int>(items.size()));
    return index < static_cast<int>(items.size()) ? FakeOrvixItem::Of(items[index]) : nullptr;
  }
  UINT32 IdAt(int index) { return Cell(index) != nullptr ? Cell(index)->id : 0; }
  // The screen centre of a cell as it stands (fake or the system's).
  POINT CellCenter(int index) { return CenterOf(ctrl, index); }
  static POINT CenterOf(ItemListCtrl* of, int index) {
    RECT r{};
    EXPECT_LT(index, static_cast<int>(of->Items().size()));
    if (index < static_cast<int>(of->Items().size())) {
      EXPECT_EQ(S_OK, of->Items()[index]->GetScreenRect(&r));
    }
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A cell's place in its list (fake or the system's).
  static POINT PositionOf(ItemListCtrl* of, int index) {
    RECT r{};
    EXPECT_LT(index, static_cast<int>(of->Items().size()));
    if (index < static_cast<int>(of->Items().size())) {
      EXPECT_EQ(S_OK, of->Items()[index]->GetRect(&r));
    }
    return POINT{r.left, r.top};
  }
  // A strategy of the test's own over a list and a manager: count ids from
  // first, and the style that selects on a click.
  static void UseStrategy(IItemListCtrl* to, ItemListCtrlLogic* strategy, ItemMgr* items, int count,
                          UINT32 first = kFirstId) {
    to->SetLogic(strategy);
    strategy->SetItemList(to);
    strategy->SetItemMgr(items);
    ASSERT_TRUE(strategy->InsertItemIds(Ids(count, first), 0, false));
    ASSERT_EQ(count, to->GetItemCount());
    to->SetStyle(7);
  }
  // Between cells i and i + 1 of a list's first row.
  static POINT Between(ItemListCtrl* of, int i) {
    const POINT l = CenterOf(of, i);
    const POINT r = CenterOf(of, i + 1);
    return POINT{(l.x + r.x) / 2, l.y};
  }
  // Presses cell `from` of the list with cells selected, and moves past the
  // drag distance: the drag begins.
  void BeginDragOf(std::initializer_list<int> selected, int from) {
    SelectOnly(selected);
    const POINT at = CellCenter(from);
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    ASSERT_TRUE(sim::uikit::LeftDown(at, MK_CONTROL));
    SelectOnly(selected);
    list->GetSelectSet()->SetFocusItem(ctrl->Items()[from]);
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 10, at.y + 10}));
    ASSERT_NE(nullptr, ItemListCtrl::LiveDragData());
  }
  // A point of the list's background (below the last row shown, inside).
  POINT Background() { return POINT{kViewX + kViewWidth - 30, kViewY + 100}; }
  // The indices of the cells that are marked selected.
  std::vector<int> Selected() {
    std::vector<int> out;
    for (int i = 0; i < CellCount(); ++i) {
      if (Cell(i)->selected != 0) out.push_back(i);
    }
    return out;
  }
  // The indices of the cells in the list's set, oldest first.
  std::vector<int> InSet() {
    std::vector<int> out;
    OrvixItemVector cells;
    list->GetSelectSet()->GetItems(&cells, false, false);
    for (IOrvixItem* cell : cells) out.push_back(list->GetItemIndex(cell));
    return out;
  }
  int FocusIndex() { return list->GetItemIndex(list->GetSelectSet()->GetFocusItem()); }
  void SelectOnly(std::initializer_list<int> indices) {
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (int i : indices) set->Select(ctrl->Items()[i]);
  }
  // What the host does now and then: the window is painted, which paints
  // the list (and makes the cells that came into view).
  void Paint() {
    HWND hwnd = nullptr;
    ASSERT_EQ(S_OK, window->GetWindowHandle(&hwnd));
    HCANVAS canvas = sim::uikit::RenderWindow(hwnd);
    ASSERT_NE(nullptr, canvas);
    (void)DeleteCanvas(canvas);
  }
  LONG Offset() {
    POINT offset{};
    EXPECT_EQ(S_OK, scroll->GetScrollOffset(&offset));
    return offset.y;
  }
  POINT Position(int index) { return PositionOf(ctrl, index); }

  // Log lines of a tag containing a text.
  static size_t LogCount(const std::u16string& tag, const std::u16string& text) {
    size_t n = 0;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.tag == tag && record.text.find(text) != std::u16string::npos) ++n;
    }
    return n;
  }

  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<IItemListCtrl> list;
  ItemListCtrl* ctrl = nullptr;
  std::unique_ptr<TestItemMgr> mgr;
  std::unique_ptr<TestLogic> logic;
  // The system's cells in place of the fakes (set by a derived fixture's
  // constructor); Cell() is the fakes' reader only.
  bool m_realCells = false;

 private:
  std::unique_ptr<FakeOrvixItemClass> m_cellClass;
  DWORD m_realCellCookie = 0;
};

}  // namespace pandrel::test
