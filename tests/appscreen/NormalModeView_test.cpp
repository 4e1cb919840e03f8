// The paged view, hosted in a plain window under a frame that stands for
// the app screen: its page list over the service, the scroll bar on leaving
// and entering, the list's minimum height following the view, "refresh",
// the background menu only without a focus item, showing and hiding, and a
// picture of the page with a folder card open.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppListTestSupport.h"
#include "appscreen/FolderFrame.h"
#include "appscreen/FolderPopupWin.h"
#include "appscreen/NormalModeView.h"
#include "core/ElementTestSupport.h"
#include "core/LXElementCreate.h"
#include "uikit/uikit_render_sim.h"
#include "itemgrid/RightButtonMenu.h"
#include "uikit/LXScrollView.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFolder = 200001510;

class NormalModeViewTest : public AppScreenFixture {
 protected:
  void SetUp() override {
    AppScreenFixture::SetUp();
    screenCtl = TestAppScreen::Make(1);
    mgr->SetOwnerScreen(screenCtl);
    window = NewShownWindow(RECT{0, 0, 1000, 700});
    ASSERT_TRUE(window);
    host = NewFrame();
    ASSERT_EQ(S_OK, host->Create(window, 0));
    ASSERT_EQ(S_OK, host->SetRect(RECT{0, 0, 1000, 700}));
    screen = NewFrame();
    ASSERT_EQ(S_OK, screen->Create(host, 0));
    ASSERT_EQ(S_OK, screen->SetRect(RECT{0, 40, 1000, 440}));
  }
  // As the screen's teardown: callbacks off, then the view and its element.
  void DropView() {
    if (!view) return;
    view->Logic().UnregisterAppPosCallbacks();
    ATL::CComPtr<ILXFrame> element(view->GetElement());
    ATL::CComPtr<IItemListCtrl> list(view->GetList());
    view.reset();
    if (list) (void)list->Destroy();
    if (element) (void)element->Destroy();
  }
  void TearDown() override {
    DropView();
    if (popupHolder) popupHolder->Close();
    popupHolder.reset();
    if (window) (void)window->Destroy();
    screen.Release();
    host.Release();
    window.Release();
    screenCtl.Release();
    AppScreenFixture::TearDown();
  }
  void MakeView() {
    view = std::make_unique<CNormalModeView>();
    popupHolder = std::make_unique<FolderPopupHolder>();
    popupHolder->SetClipBoardHelper(clipboard.get());
    popupHolder->SetItemMgr(mgr.get());
    view->SetClipBoardHelper(clipboard.get());
    view->SetFolderPopup(popupHolder.get());
    ASSERT_TRUE(view->Create(screen, mgr.get()));
    Paint();
  }
  void Paint() { PaintWindowOf(window); }
  ATL::CComPtr<ILXScrollView> Scroll() {
    ATL::CComPtr<ILXScrollView> scroll;
    EXPECT_TRUE(GetChildScrollView(view->GetElement(), u"NormalModeScrollView", &scroll));
    return scroll;
  }
  BOOL BarHidden() {
    ATL::CComPtr<ILXScrollBar> bar;
    EXPECT_EQ(S_OK, Scroll()->GetVScrollBar(&bar));
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, bar->GetHidden(&hidden));
    return hidden;
  }
  LONG ListHeight() {
    SIZE size{};
    EXPECT_EQ(S_OK, view->GetList()->GetSize(&size));
    return size.cy;
  }
  ItemIdVector Listed() {
    ItemIdVector ids;
    view->Logic().GetItemIds(&ids);
    return ids;
  }

  ATL::CComPtr<IAppScreen> screenCtl;
  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXFrame> host;
  ATL::CComPtr<ILXFrame> screen;
  std::unique_ptr<CNormalModeView> view;
  std::unique_ptr<FolderPopupHolder> popupHolder;
};

TEST_F(NormalModeViewTest, CreatesThePageListOverTheService) {
  SeedApps(3, kApp1);
  SeedFolder(kFolder, {kApp1 + 1});
  MakeView();
  EXPECT_EQ((ItemIdVector{kApp1, kApp1 + 2, kFolder}), Listed());
  EXPECT_EQ(3, view->GetList()->GetItemCount());
  EXPECT_EQ(400, ListHeight());  // at least the view's height
  ASSERT_NE(nullptr, view->GetJointSelector());
  EXPECT_EQ(1u, view->GetJointSelector()->GetListCount());
  // Nothing without a parent or a manager.
  CNormalModeView bare;
  EXPECT_FALSE(bare.Create(nullptr, mgr.get()));
  EXPECT_FALSE(bare.Create(screen, nullptr));
}

TEST_F(NormalModeViewTest, ScrollBarOnLeaveAndEnter) {
  struct Case {
    int apps;
    BOOL hiddenOnEnter;
  };
  for (const Case& c : {Case{3, TRUE}, Case{40, FALSE}}) {
    SCOPED_TRACE(c.apps);
    DropView();
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedApps(c.apps, kApp1);
    MakeView();
    view->UpdateScrollBar(1);  // leaving the screen
    EXPECT_TRUE(BarHidden());
    view->UpdateScrollBar(0);  // entering again
    EXPECT_EQ(c.hiddenOnEnter, BarHidden());
  }
}

// The view grows: the scroll view sends 1101 with its old and new size and
// the list's minimum height follows.
TEST_F(NormalModeViewTest, TheListsMinimumHeightFollowsTheView) {
  SeedApps(3, kApp1);
  MakeView();
  EXPECT_EQ(400, ListHeight());
  ASSERT_EQ(S_OK, screen->SetRect(RECT{0, 40, 1000, 640}));
  EXPECT_EQ(600, ListHeight());
  // A point below the last row, low in the grown view, is still the list's.
  ATL::CComPtr<ILXElement> hit;
  ASSERT_EQ(S_OK, window->HitTest(POINT{500, 40 + 560}, &hit));
  EXPECT_TRUE(hit.IsEqualObject(view->GetList()));
}

TEST_F(NormalModeViewTest, BackgroundMenuOnlyWithoutAFocusItemAndRefresh) {
  SeedApps(3, kApp1);
  MakeView();
  EXPECT_TRUE(view->IsBackgroundMenuAllowed());
  RightButtonMenu menu;
  view->PrepareBackgroundMenu(&menu);  // adds nothing
  IOrvixItem* cell = nullptr;
  {
    ATL::CComPtr<IOrvixItem> first;
    view->GetList()->GetItemAt(0, &first);
    cell = first;
  }
  view->GetList()->GetSelectSet()->SetFocusItem(cell);
  EXPECT_FALSE(view->IsBackgroundMenuAllowed());
  view->GetList()->GetSelectSet()->SetFocusItem(nullptr);
  // "refresh" plays the cells' effect: each fades in from nothing, and
  // nothing else changes.
  const auto alphas = [&] {
    std::vector<LONG> values;
    for (int i = 0; i < 3; ++i) {
      ATL::CComPtr<IOrvixItem> item;
      view->GetList()->GetItemAt(i, &item);
      LONG alpha = -1;
      if (item) (void)item->GetAlpha(&alpha);
      values.push_back(alpha);
    }
    return values;
  };
  EXPECT_EQ((std::vector<LONG>{255, 255, 255}), alphas());
  EXPECT_TRUE(view->OnBackgroundMenuCommand(RightButtonMenu::kRefresh, POINT{0, 0}));
  EXPECT_EQ((std::vector<LONG>{0, 0, 0}), alphas());
  AdvanceAndRun(1000);
  EXPECT_EQ((std::vector<LONG>{255, 255, 255}), alphas());
  EXPECT_EQ((ItemIdVector{kApp1, kApp1 + 1, kApp1 + 2}), Listed());
  // "paste" goes to the list's paste.
  clipboard->SetCutItems({kApp1 + 2});
  RECT first{};
  ASSERT_EQ(S_OK, cell->GetScreenRect(&first));
  EXPECT_TRUE(view->OnBackgroundMenuCommand(RightButtonMenu::kPaste, POINT{first.left + 10, first.top + 10}));
  EXPECT_EQ((ItemIdVector{kApp1 + 2, kApp1, kApp1 + 1}), Listed());
}

TEST_F(NormalModeViewTest, ShowAndHideSwitchTheJointSelector) {
  SeedApps(2, kApp1);
  MakeView();
  struct Case {
    int animate;
    BOOL hiddenAfterShow;
  };
  for (const Case& c : {Case{0, FALSE}, Case{1, FALSE}, Case{5, TRUE}}) {
    SCOPED_TRACE(c.animate);
    ASSERT_EQ(S_OK, view->GetElement()->SetHidden(TRUE));
    view->Hide(0);
    EXPECT_FALSE(view->GetJointSelector()->IsEnabled());
    view->Show(c.animate);
    EXPECT_TRUE(view->GetJointSelector()->IsEnabled());
    BOOL hidden = FALSE;
    ASSERT_EQ(S_OK, view->GetElement()->GetHidden(&hidden));
    EXPECT_EQ(c.hiddenAfterShow, hidden);
  }
}

// The page with a folder's card open, written as a picture of the screen.
TEST_F(NormalModeViewTest, APictureOfThePageWithAFolderCardOpen) {
  sim::uikit::SetDesktopColor(0xFF203040);
  for (UINT32 i = 0; i < 14; ++i) SeedApp(kApp1 + i);
  SeedFolder(kFolder, {kApp1 + 20, kApp1 + 21, kApp1 + 22});
  for (UINT32 id : {kApp1 + 20, kApp1 + 21, kApp1 + 22}) {
    sim::iconplace::Item item{id, U16("App " + std::to_string(id)), WriteIcon(id, 0xFFC06030)};
    ASSERT_TRUE(sim::iconplace::UpdateItem(item));
  }
  sim::iconplace::Item folderItem{kFolder, u"Games"};
  ASSERT_TRUE(sim::iconplace::UpdateItem(folderItem));
  MakeView();
  ATL::CComPtr<IOrvixItem> folderCell;
  mgr->GetItem(kFolder, &folderCell, false);
  ASSERT_TRUE(folderCell);
  view->GetList()->GetSelectSet()->SetFocusItem(folderCell);
  POINT mouse{-1, -1};
  view->Logic().OnMenuCommand(RightButtonMenu::kOpen, &mouse);
  AdvanceAndRun(1000);
  HWND card = nullptr;
  ASSERT_EQ(S_OK, popupHolder->GetPopup()->GetWindowHandle(&card));
  ASSERT_TRUE(IsWindowVisible(card));
  PaintWindowOf(popupHolder->GetPopup());
  AdvanceAndRun(100);
  const auto png = BuildBinDir().parent_path() / "test-pictures" / "appscreen-paged-folder.png";
  std::filesystem::create_directories(png.parent_path());
  ASSERT_TRUE(sim::uikit::WriteScreenPng(png));
  HTEXTURE shot = sim::pixmill::ReadPngTexture(png);
  ASSERT_NE(nullptr, shot);
  // The card's plate is drawn under its folder's cell.
  RECT cardRect{};
  ASSERT_TRUE(GetWindowRect(card, &cardRect));
  RECT cellRect{};
  ASSERT_EQ(S_OK, folderCell->GetScreenRect(&cellRect));
  EXPECT_EQ(cellRect.bottom, cardRect.top);
  const uint32_t plate = sim::pixmill::TexturePixel(shot, cardRect.left + 250, cardRect.bottom - 8);
  EXPECT_NE(0xFF203040u, plate);
  (void)DeleteTexture(shot);
}

}  // namespace
}  // namespace pandrel::test
