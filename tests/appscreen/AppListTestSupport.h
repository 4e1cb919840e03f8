// A page list for the app screen's list tests: a framework window with a
// scroll view holding one item list whose strategy is the app-screen list
// logic, over the screen's item manager and clipboard, following the
// application-position service. The list records rename requests, and a
// folder popup holder records what it was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppScreenTestSupport.h"
#include "appscreen/AppScreenItemListCtrlLogic.h"
#include "appscreen/FolderPopupHolder.h"
#include "appscreen/ShareBroker.h"
#include "core/ConfigString.h"
#include "core/TextConv.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/SelectSet.h"
#include "notifybridge/notifybridge_sim.h"
#include "sharebroker/sharebroker_sim.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/window.h"

namespace pandrel::test {

// Notes each rename request and then lets the real list carry it out. A null cell is noted under
// id 0, a null text as an empty string.
class ATL_NO_VTABLE RecordingList : public ItemListCtrl {
 public:
  void BeginRename(IOrvixItem* cell, BSTR text) override {
    UINT32 id = 0;
    if (cell != nullptr) (void)cell->get_Id(&id);
    renames.emplace_back(id, text != nullptr ? std::u16string(text) : std::u16string());
    ItemListCtrl::BeginRename(cell, text);
  }
  std::vector<std::pair<UINT32, std::u16string>> renames;
};

// Stands in for the folder popup: it shows nothing and answers every Open with success.
class RecordingHolder : public FolderPopupHolder {
 public:
  bool Open(const RECT* anchor, UINT32 folderId, bool flag) override {
    // The anchor is copied, since the caller's rectangle need not outlive the call; it must not be
    // null.
    opened.push_back({*anchor, folderId, flag});
    return true;
  }
  void HidePopup() override { ++hides; }
  struct OpenCall {
    RECT anchor;
    UINT32 folderId;
    bool flag;
  };
  std::vector<OpenCall> opened;
  int hides = 0;
};

// The page covers 20,30 to 656,530, inside the 800 x 700 window made in SetUp.
inline constexpr LONG kPageX = 20;
inline constexpr LONG kPageY = 30;
inline constexpr LONG kPageWidth = 636;
inline constexpr LONG kPageHeight = 500;

// SetUp prepares the window, scroll view and popup holder but no list. A test seeds the service
// first and then calls MakePage, because the page is loaded from what the service holds at that
// moment.
class AppListFixture : public AppScreenFixture {
 protected:
  void SetUp() override {
    AppScreenFixture::SetUp();
    screen = TestAppScreen::Make(1);
    mgr->SetOwnerScreen(screen);
    window = NewShownWindow(RECT{0, 0, 800, 700});
    ASSERT_TRUE(window);
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scroll)));
    ASSERT_EQ(S_OK, scroll->Create(window, 0));
    ASSERT_EQ(S_OK, scroll->SetRect(RECT{kPageX, kPageY, kPageX + kPageWidth, kPageY + kPageHeight}));
    holder = std::make_unique<RecordingHolder>();
  }

  // The page list over what the service holds now.
  void MakePage() {
    ATL::CComObject<RecordingList>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<RecordingList>::CreateInstance(&object));
    // CreateInstance returns an object without a reference, so this assignment takes the first
    // one. ctrl is a plain pointer to the same object for the recorded renames and the cells,
    // valid only as long as list holds it.
    list = object;
    ctrl = object;
    ASSERT_EQ(S_OK, list->Create(scroll, 0));
    logic = std::make_unique<AppScreenItemListCtrlLogic>();
    // The logic gets its list, manager, clipboard and popup before it is registered and loads,
    // since both steps may use them.
    list->SetLogic(logic.get());
    list->SetScrollContainer(scroll);
    logic->SetItemList(list);
    logic->SetItemMgr(mgr.get());
    logic->SetClipBoardHelper(clipboard.get());
    logic->SetFolderPopup(holder.get());
    logic->RegisterAppPosCallbacks();
    logic->LoadPage();
    Paint();
  }

  void TearDown() override {
    // The service must stop calling the logic before it is freed. The null checks serve tests that
    // end before MakePage.
    if (logic) logic->UnregisterAppPosCallbacks();
    logic.reset();
    if (list) (void)list->Destroy();
    list.Release();
    ctrl = nullptr;
    if (window) (void)window->Destroy();
    scroll.Release();
    window.Release();
    holder.reset();
    screen.Release();
    ShareBroker::Unload();
    // Last, because the item manager and the clipboard that the logic pointed to belong to the
    // base fixture.
    AppScreenFixture::TearDown();
  }

  void Paint() { PaintWindowOf(window); }

  // The ids as the list's logic knows them, which tests compare with the service's own order.
  std::vector<UINT32> ListedIds() {
    ItemIdVector ids;
    logic->GetItemIds(&ids);
    return ids;
  }
  IOrvixItem* CellAt(int index) { return ctrl->Items().at(static_cast<size_t>(index)); }
  // Null when the id has no cell on the page, as for an application inside a folder.
  IOrvixItem* Cell(UINT32 id) {
    for (IOrvixItem* cell : ctrl->Items()) {
      UINT32 cellId = 0;
      if (SUCCEEDED(cell->get_Id(&cellId)) && cellId == id) return cell;
    }
    return nullptr;
  }
  POINT Center(IOrvixItem* cell) {  // a point on the cell that the list's hit test names it by
    RECT on{};
    EXPECT_EQ(S_OK, cell->GetScreenRect(&on));
    return POINT{on.left + 10, on.top + 10};
  }
  // Replaces the selection; the first id also gets the focus. A failed ASSERT leaves only this
  // function, not the calling test.
  void Select(std::initializer_list<UINT32> ids) {
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (UINT32 id : ids) {
      ASSERT_NE(nullptr, Cell(id)) << id;
      set->Select(Cell(id));
    }
    if (ids.size() > 0) set->SetFocusItem(Cell(*ids.begin()));
  }
  // Does not check the id, so it must have a cell on the page.
  void Focus(UINT32 id) {
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    set->Select(Cell(id));
    set->SetFocusItem(Cell(id));
  }
  static std::vector<std::string> Reports() { return sim::infohub::ButtonReports(); }
  // Looks through all reports so far; a test that must tie a report to one action compares counts
  // instead.
  static bool Reported(const std::string& id) {
    const auto all = Reports();
    return std::find(all.begin(), all.end(), id) != all.end();
  }
  static std::string Utf8(const char16_t* key) { return WideToUtf8(LoadConfigString(key)); }

  ATL::CComPtr<IAppScreen> screen;
  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<IItemListCtrl> list;
  RecordingList* ctrl = nullptr;
  std::unique_ptr<AppScreenItemListCtrlLogic> logic;
  std::unique_ptr<RecordingHolder> holder;
};

}  // namespace pandrel::test
