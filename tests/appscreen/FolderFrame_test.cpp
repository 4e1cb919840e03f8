// An open folder's frame: its size by the number of applications, the
// empty text that follows the count, pastes within the limit and their
// tips, the system folder that takes nothing from elsewhere, its menus,
// drops into its list from the page, and the card's window hidden when a
// drag leaves.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppListTestSupport.h"
#include "appscreen/FolderFrame.h"
#include "core/RegistryDump.h"
#include "winapi/input.h"
#include "itemgrid/RightButtonMenu.h"
#include "sharedkit/ZRBSTR.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFolder = 200001510;

class FolderFrameTest : public AppListFixture {
 protected:
  void TearDown() override {
    CloseFrame();
    if (popup) (void)popup->Destroy();
    popup.Release();
    AppListFixture::TearDown();
  }

  // The folder's frame in a popup window of its own, as the card holds it.
  void OpenFrame(UINT32 folder) {
    if (!popup) popup = NewShownWindow(RECT{100, 300, 600, 800});
    ASSERT_TRUE(popup);
    ATL::CComObject<FolderFrame>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<FolderFrame>::CreateInstance(&object));
    frame = object;
    impl = object;
    ASSERT_EQ(S_OK, frame->SetFolderId(folder));
    ASSERT_EQ(S_OK, frame->SetClipBoardHelper(clipboard.get()));
    ASSERT_EQ(S_OK, frame->SetItemMgr(mgr.get()));
    ASSERT_EQ(S_OK, frame->Create(popup, 0));
    Paint();
  }
  void CloseFrame() {
    if (frame) (void)frame->Destroy();
    frame.Release();
    impl = nullptr;
  }
  void Paint() { PaintWindowOf(popup); }
  SIZE FrameSize() {
    SIZE size{};
    EXPECT_EQ(S_OK, frame->GetSize(&size));
    return size;
  }
  bool EmptyTextShown() {
    BOOL hidden = TRUE;
    EXPECT_EQ(S_OK, impl->GetEmptyText()->GetHidden(&hidden));
    return hidden == FALSE;
  }
  ItemIdVector FolderIds() {
    ItemIdVector ids;
    impl->Logic().GetItemIds(&ids);
    return ids;
  }
  std::vector<std::string> Tips() {
    std::vector<std::string> texts;
    for (const auto& box : sim::shellaid::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  ATL::CComPtr<ILXPopupWin> popup;
  ATL::CComPtr<IFolderFrame> frame;
  FolderFrame* impl = nullptr;
};

TEST_F(FolderFrameTest, SizeByNumberOfApplications) {
  struct Case {
    int apps;
    LONG height;
  };
  const Case cases[] = {{0, 204}, {5, 204}, {6, 228}, {10, 228}, {11, 326}, {20, 424}};
  UINT32 next = kApp1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apps);
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedFolder(kFolder, SeedApps(c.apps, next));
    next += 100;
    OpenFrame(kFolder);
    EXPECT_EQ(500, FrameSize().cx);
    EXPECT_EQ(c.height, FrameSize().cy);
    EXPECT_EQ(c.apps, impl->GetList()->GetLayoutItemCount());
    EXPECT_EQ(c.apps == 0, EmptyTextShown());
    CloseFrame();
  }
}

// The empty text reads "此文件夹为空" and follows the folder's count: the
// last application leaving shows it again.
TEST_F(FolderFrameTest, EmptyTextFollowsTheCount) {
  SeedApp(kApp1);
  SeedFolder(kFolder, {});
  OpenFrame(kFolder);
  CZRBSTR text;
  ASSERT_EQ(S_OK, impl->GetEmptyText()->GetText(&text));
  EXPECT_EQ(u"此文件夹为空", text.ToString().Str());
  EXPECT_TRUE(EmptyTextShown());
  const DWORD in[] = {kApp1};
  ASSERT_TRUE(OXMoveToFolder(in, 1, kFolder, OXAP_NONE));
  EXPECT_FALSE(EmptyTextShown());
  ASSERT_TRUE(OXMoveToPage(in, 1, OXAP_NONE));
  EXPECT_TRUE(FolderIds().empty());
  EXPECT_TRUE(EmptyTextShown());
  // A paste that moves nothing leaves it shown.
  SeedApp(200000005);
  clipboard->SetCutItems({200000005});
  impl->Logic().OnPaste(POINT{-1, -1});
  EXPECT_TRUE(EmptyTextShown());
}

TEST_F(FolderFrameTest, PasteTable) {
  struct Case {
    const char* name;
    int inFolder;
    int cutFromFolder;
    int cutFromPage;
    std::vector<UINT32> cutOthers;  // folders and built-ins, cut first
    std::vector<std::string> tips;
    bool clipboardKept;
    int folderAfter;
  };
  const std::string exceed = "DESKTOP_ALERT_FOLDER_ITEM_EXCEED";
  const std::string folderTip = "APP_SCREEN_DRAG_FOLDER_INTO_FOLDER";
  const std::string builtIns = "built-ins";
  const Case cases[] = {
      {"three from the page into 18", 18, 0, 3, {}, {exceed}, true, 18},
      {"two from the page into 18", 18, 0, 2, {}, {}, false, 20},
      {"cut inside the same full folder", 20, 3, 0, {}, {}, false, 20},
      {"one of this folder first, with two: no limit test", 20, 1, 2, {}, {}, false, 22},
      {"a folder, a built-in and two", 0, 0, 2, {200001511, 200000005}, {folderTip}, false, 2},
      // The two applications fit, but the clipboard's own test counts all
      // four held ids: nothing moves and the clipboard stays.
      {"a folder, a built-in and two into 17", 17, 0, 2, {200001511, 200000005}, {folderTip}, true, 17},
      {"two built-ins", 0, 0, 0, {200000005, 200000003}, {builtIns}, false, 0},
  };
  UINT32 next = kApp1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::shellaid::Reset();
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    const auto folderApps = SeedApps(c.inFolder, next);
    next += 100;
    SeedFolder(kFolder, folderApps);
    const auto pageApps = SeedApps(c.cutFromPage, next);
    next += 100;
    SeedApp(200000005);
    SeedApp(200000003);
    SeedFolder(200001511, {});
    std::vector<UINT32> cut = c.cutOthers;
    cut.insert(cut.end(), folderApps.begin(), folderApps.begin() + c.cutFromFolder);
    cut.insert(cut.end(), pageApps.begin(), pageApps.end());
    OpenFrame(kFolder);
    clipboard->SetCutItems(cut);
    // Below the last cell: no target.
    impl->Logic().OnPaste(POINT{100 + 490, 300 + 420});
    const auto tips = Tips();
    ASSERT_EQ(c.tips.size(), tips.size());
    for (size_t i = 0; i < tips.size(); ++i) {
      if (c.tips[i] == builtIns) {
        EXPECT_EQ(Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + "App 200000005" + WideToUtf8(u"\u3001") +
                      "App 200000003" + Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"),
                  tips[i]);
      } else {
        EXPECT_EQ(Utf8(U16(c.tips[i]).c_str()), tips[i]);
      }
      EXPECT_EQ(0x30u, sim::shellaid::MessageBoxes()[i].type);
      EXPECT_EQ(nullptr, sim::shellaid::MessageBoxes()[i].owner);
    }
    CClipBoardHelper::IdVector held;
    clipboard->GetItems(&held);
    EXPECT_EQ(c.clipboardKept, !held.empty());
    EXPECT_EQ(static_cast<DWORD>(c.folderAfter), OXGetAppCountInFolder(kFolder));
    EXPECT_EQ(static_cast<size_t>(c.folderAfter), FolderIds().size());
    EXPECT_TRUE(Reported("0x8001dd9"));
    clipboard->Clear();
    CloseFrame();
  }
}

TEST_F(FolderFrameTest, PasteOntoACutItemEmptiesTheClipboard) {
  SeedFolder(kFolder, SeedApps(3, kApp1));
  OpenFrame(kFolder);
  clipboard->SetCutItems({kApp1 + 1});
  RECT cell{};
  ATL::CComPtr<IOrvixItem> second;
  impl->GetList()->GetItemAt(1, &second);
  ASSERT_EQ(S_OK, second->GetScreenRect(&cell));
  impl->Logic().OnPaste(POINT{cell.left + 10, cell.top + 10});
  EXPECT_FALSE(clipboard->HasItems());
  EXPECT_EQ((std::vector<DWORD>{kApp1, kApp1 + 1, kApp1 + 2}), InFolder(kFolder));
}

// The system folder takes nothing from elsewhere: paste (greyed in its menu)
// and drops between its cells are refused; reordering inside stays allowed.
TEST_F(FolderFrameTest, SystemFolderTakesNothingFromElsewhere) {
  SeedFolder(kSystemFolderId, SeedApps(2, kApp1));
  SeedApps(2, kApp1 + 10);
  MakePage();
  OpenFrame(kSystemFolderId);
  clipboard->SetCutItems({kApp1 + 10});
  impl->Logic().ShowFolderMenu();
  auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(u"paste", items[0].name);
  EXPECT_FALSE(items[0].enabled);
  EXPECT_EQ(u"refresh", items[1].name);
  EXPECT_TRUE(items[1].enabled);
  sim::uikit::DismissMenus();
  // Ctrl+V on the focused list.
  ASSERT_EQ(S_OK, impl->GetList()->SetFocus());
  const size_t pastes = Reports().size();
  ASSERT_TRUE(sim::uikit::KeyDown(VK_CONTROL));
  ASSERT_TRUE(sim::uikit::KeyDown('V'));
  (void)sim::uikit::KeyUp('V');
  (void)sim::uikit::KeyUp(VK_CONTROL);
  EXPECT_EQ(pastes + 1, Reports().size());  // the paste was asked for, and refused
  EXPECT_EQ(2u, OXGetAppCountInFolder(kSystemFolderId));
  EXPECT_TRUE(clipboard->HasItems());
  // A drop between its cells from the page.
  Select({kApp1 + 11});
  IItemListCtrl* inner = impl->GetList();
  ATL::CComPtr<IOrvixItem> first;
  inner->GetItemAt(0, &first);
  EXPECT_FALSE(impl->Logic().OnDragOver(list->GetSelectSet(), first, 0));
  EXPECT_FALSE(impl->Logic().OnDrop(list->GetSelectSet(), first, 0));
  EXPECT_EQ(2u, OXGetAppCountInFolder(kSystemFolderId));
  // Reordering its own.
  ATL::CComPtr<IOrvixItem> second;
  inner->GetItemAt(1, &second);
  inner->GetSelectSet()->Clear();
  inner->GetSelectSet()->Select(second);
  EXPECT_TRUE(impl->Logic().OnDrop(inner->GetSelectSet(), first, 0));
  EXPECT_EQ((std::vector<DWORD>{kApp1 + 1, kApp1}), InFolder(kSystemFolderId));
}

// Dropped between the open folder's cells from the page: the move goes to
// the service as it is, without the limit or the notices of a drop onto a
// folder's cell; the service itself takes no folder into a folder.
TEST_F(FolderFrameTest, DropFromThePageIntoTheOpenFoldersList) {
  struct Case {
    const char* name;
    int inFolder;
    std::vector<UINT32> dragged;
    int folderAfter;
    DWORD builtInFolder;  // where the built-in is afterwards
  };
  const Case cases[] = {
      {"two into 18", 18, {kApp1, kApp1 + 1}, 20, OXAP_NONE},
      {"three into 18", 18, {kApp1, kApp1 + 1, kApp1 + 2}, 21, OXAP_NONE},
      {"a folder and an application", 3, {200001511, kApp1}, 3, OXAP_NONE},
      {"a built-in alone", 3, {200000005}, 4, kFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::shellaid::Reset();
    CloseFrame();
    if (logic) logic->UnregisterAppPosCallbacks();
    logic.reset();
    if (list) (void)list->Destroy();
    list.Release();
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedApps(3, kApp1);
    SeedApp(200000005);
    SeedFolder(200001511, {});
    SeedFolder(kFolder, SeedApps(c.inFolder, kApp1 + 100));
    MakePage();
    OpenFrame(kFolder);
    Select({});
    for (UINT32 id : c.dragged) list->GetSelectSet()->Select(Cell(id));
    ATL::CComPtr<IOrvixItem> first;
    impl->GetList()->GetItemAt(0, &first);
    EXPECT_TRUE(impl->Logic().OnDrop(list->GetSelectSet(), first, 0));
    EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
    EXPECT_EQ(static_cast<DWORD>(c.folderAfter), OXGetAppCountInFolder(kFolder));
    if (c.folderAfter > c.inFolder) EXPECT_EQ(c.dragged.front(), InFolder(kFolder).front());
    const auto page = Page();
    EXPECT_NE(page.end(), std::find(page.begin(), page.end(), DWORD{200001511}));
    EXPECT_EQ(c.builtInFolder, OXGetFolderIdOfApp(200000005));
  }
}

TEST_F(FolderFrameTest, MenusAndDragLeave) {
  SeedFolder(kFolder, SeedApps(2, kApp1));
  OpenFrame(kFolder);
  // Background: paste follows the clipboard, refresh always.
  impl->Logic().OnContextMenu(POINT{0, 0});
  auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_FALSE(items[0].enabled);
  sim::uikit::DismissMenus();
  SeedApp(kApp1 + 50);
  clipboard->SetCutItems({kApp1 + 50});
  impl->Logic().OnContextMenu(POINT{0, 0});
  items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_TRUE(items[0].enabled);
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"paste"));
  EXPECT_EQ(3u, OXGetAppCountInFolder(kFolder));
  // A focused item: the item menu of the app screen.
  ATL::CComPtr<IOrvixItem> cell;
  impl->GetList()->GetItemAt(0, &cell);
  impl->GetList()->GetSelectSet()->Select(cell);
  impl->GetList()->GetSelectSet()->SetFocusItem(cell);
  impl->Logic().OnContextMenu(POINT{0, 0});
  items = sim::uikit::OpenMenuItems();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(u"open", items[0].name);
  sim::uikit::DismissMenus();
  // A drag leaving the list hides the card's window at once.
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, popup->GetWindowHandle(&hwnd));
  ASSERT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(impl->Logic().OnDragLeave());
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // Hidden: the frame hears 924 and its list lets its cells go.
  EXPECT_EQ(0, impl->GetList()->GetItemCount());
}

TEST_F(FolderFrameTest, ResetPlaceModesExceptInTheSystemFolder) {
  for (UINT32 folder : {kFolder, kSystemFolderId}) {
    SCOPED_TRACE(folder);
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedFolder(folder, SeedApps(2, folder == kFolder ? kApp1 : kApp1 + 10));
    OpenFrame(folder);
    ATL::CComPtr<IOrvixItem> cell;
    impl->GetList()->GetItemAt(0, &cell);
    ASSERT_TRUE(cell);
    UINT32 before = 0;
    ASSERT_EQ(S_OK, cell->get_PlaceMode(&before));
    EXPECT_EQ(1u, before);  // in a folder, paged mode
    ASSERT_EQ(S_OK, frame->ResetPlaceModes());
    UINT32 after = 0;
    ASSERT_EQ(S_OK, cell->get_PlaceMode(&after));
    EXPECT_EQ(folder == kFolder ? 2u : 1u, after);
    CloseFrame();
  }
}

TEST_F(FolderFrameTest, RegisteredAsAComClass) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  const std::set<std::string> all = regdump::ClassesRoot();
  EXPECT_TRUE(all.count("FolderFrame.FolderFrame.1|@=FolderFrame Object"));
  EXPECT_TRUE(all.count("FolderFrame.FolderFrame\\CLSID|@={22116068-0C22-4138-87B0-0757F84AE1CF}"));
}

}  // namespace
}  // namespace pandrel::test
