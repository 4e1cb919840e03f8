// The folder card: its placement by the cell's centre (side, left edge,
// picture), following its frame's growth at once, a second folder
// replacing the first (whose frame is freed and hears the service no more),
// hiding that resets place modes, and opening from the page's list.
#include <gtest/gtest.h>

#include "AppListTestSupport.h"
#include "appscreen/AppScreenPopupCard.h"
#include "appscreen/FolderFrame.h"
#include "appscreen/FolderPopupWin.h"
#include "itemgrid/RightButtonMenu.h"
#include "winapi/sysmetrics.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFolder = 200001510;
constexpr UINT32 kOtherFolder = 200001511;

RECT WorkArea() {
  RECT work{};
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  return work;
}

// A 76 x 80 cell whose centre is at (x, y).
RECT AnchorAt(LONG x, LONG y) { return RECT{x - 38, y - 40, x + 38, y + 40}; }

TEST(FolderCardPlacementTest, ByTheCellsCentre) {
  const RECT work{0, 0, 1920, 1040};
  const LONG wc = 520;
  const SIZE size{500, 228};
  struct Case {
    const char* name;
    LONG x;
    LONG y;
    bool upwards;
    LONG left;
    const char16_t* picture;
  };
  const Case cases[] = {
      {"centre line", 960, wc, false, 960 - 243, u"folder_frame_bkg_up_mid"},
      {"lower half", 960, wc + 1, true, 960 - 243, u"folder_frame_bkg_down_mid"},
      {"54 px from the left", 54, 200, false, 0, nullptr},
      {"54 px from the right", 1920 - 54, 200, false, 0, nullptr},
      {"100 px from the left", 100, 200, false, 100 - 55, u"folder_frame_bkg_up_max_high"},
      {"200 px from the left", 200, 900, true, 200 - 149, u"folder_frame_bkg_down_top"},
      {"300 px from the right", 1920 - 300, 200, false, 1920 - 300 - 351, u"folder_frame_bkg_up_bottom"},
      {"100 px from the right", 1920 - 100, 900, true, 1920 - 100 - 445, u"folder_frame_bkg_down_max_low"},
      {"middle", 700, 300, false, 700 - 243, u"folder_frame_bkg_up_mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT anchor = AnchorAt(c.x, c.y);
    const FolderCardPlacement p = PlaceFolderCard(anchor, size, work);
    ASSERT_TRUE(p.placed);
    EXPECT_EQ(c.upwards, p.upwards);
    EXPECT_EQ(c.left, p.rect.left);
    EXPECT_EQ(c.left + size.cx, p.rect.right);
    // Opening upwards the card's bottom touches the cell's top.
    EXPECT_EQ(c.upwards ? anchor.top : anchor.bottom + size.cy, p.rect.bottom);
    if (c.picture == nullptr) {
      EXPECT_EQ(nullptr, p.picture);
    } else {
      ASSERT_NE(nullptr, p.picture);
      EXPECT_EQ(std::u16string(c.picture), std::u16string(p.picture));
    }
  }
  // Narrow cards choose by their width; an empty work area places nothing.
  EXPECT_EQ(FolderCardSpot::MaxHigh, SelectFolderCardSpot(200, work, 168));
  EXPECT_EQ(FolderCardSpot::Top, SelectFolderCardSpot(700, work, 300));
  EXPECT_EQ(FolderCardSpot::MaxLow, SelectFolderCardSpot(1920 - 300, work, 100));
  EXPECT_FALSE(PlaceFolderCard(AnchorAt(700, 300), size, RECT{0, 0, 0, 0}).placed);
}

class FolderPopupTest : public AppListFixture {
 protected:
  void TearDown() override {
    if (popupHolder) popupHolder->Close();
    popupHolder.reset();
    AppListFixture::TearDown();
  }
  void MakeHolder() {
    popupHolder = std::make_unique<FolderPopupHolder>();
    popupHolder->SetClipBoardHelper(clipboard.get());
    popupHolder->SetItemMgr(mgr.get());
    ASSERT_NE(nullptr, popupHolder->GetPopup());
  }
  FolderPopupWin* Popup() { return popupHolder->GetPopup(); }
  FolderFrame* Content() {
    ATL::CComQIPtr<IFolderFrame> frame(Popup()->GetContentElement());
    return static_cast<FolderFrame*>(frame.p);
  }
  RECT PopupRect() {
    RECT r{};
    EXPECT_EQ(S_OK, Popup()->GetRect(&r));
    return r;
  }
  // The host paints the card: its list makes the cells in view.
  void PaintCard() { PaintWindowOf(Popup()); }
  LONG ChildCount() {
    LONG n = 0;
    EXPECT_EQ(S_OK, Popup()->GetChildCount(&n));
    return n;
  }
  std::unique_ptr<FolderPopupHolder> popupHolder;
};

TEST_F(FolderPopupTest, OpensBesideTheCellAndFollowsItsListsGrowth) {
  SeedFolder(kFolder, SeedApps(5, kApp1));
  SeedApp(kApp1 + 50);
  MakeHolder();
  const RECT work = WorkArea();
  const RECT anchor = AnchorAt(700, 200);
  ASSERT_TRUE(popupHolder->Open(&anchor, kFolder, true));
  AdvanceAndRun(1000);
  const RECT shown = PopupRect();
  EXPECT_EQ(700 - 243, shown.left);
  EXPECT_EQ(anchor.bottom, shown.top);
  EXPECT_EQ(500, shown.right - shown.left);
  EXPECT_EQ(204, shown.bottom - shown.top);
  ASSERT_NE(nullptr, Content());
  EXPECT_EQ(kFolder, Content()->GetFolderId());
  ATL::CComPtr<IUnknown> background;
  ASSERT_EQ(S_OK, Content()->GetBackground(&background));
  ATL::CComQIPtr<ILXImageFill> fill(background);
  ASSERT_TRUE(fill);
  // A sixth application: the list grows a row and the card follows at once.
  clipboard->SetCutItems({kApp1 + 50});
  Content()->Logic().OnPaste(POINT{-1, -1});
  EXPECT_EQ(6u, OXGetAppCountInFolder(kFolder));
  EXPECT_EQ(228 - 4, PopupRect().bottom - PopupRect().top);
  (void)work;
}

// A second folder replaces the first: the first frame is destroyed and
// freed, and an add for its folder reaches no list.
TEST_F(FolderPopupTest, ASecondFolderFreesTheFirstFrame) {
  SeedFolder(kFolder, SeedApps(2, kApp1));
  SeedFolder(kOtherFolder, SeedApps(2, kApp1 + 10));
  MakeHolder();
  const RECT anchor = AnchorAt(700, 200);
  ASSERT_TRUE(popupHolder->Open(&anchor, kFolder, true));
  AdvanceAndRun(1000);
  const size_t liveWithOne = sim::uikit::LiveElementCount();
  const size_t addsWithOne = sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Add);
  ATL::CComPtr<IFolderFrame> first(Content());
  ASSERT_TRUE(first);
  FolderFrame* firstImpl = static_cast<FolderFrame*>(first.p);
  first.Release();
  ASSERT_TRUE(popupHolder->Open(&anchor, kOtherFolder, true));
  AdvanceAndRun(1000);
  EXPECT_EQ(1, ChildCount());
  EXPECT_EQ(kOtherFolder, Content()->GetFolderId());
  EXPECT_NE(firstImpl, Content());
  // Only the second frame's registrations remain, and its elements in place of the first's.
  EXPECT_EQ(addsWithOne, sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Add));
  EXPECT_LE(sim::uikit::LiveElementCount(), liveWithOne);
  ASSERT_TRUE(sim::iconplace::AddApps({{kApp1 + 30, u"late"}}, kFolder));
  EXPECT_EQ(2, Content()->GetList()->GetLayoutItemCount());
  // The card animates from a zero-height strip again.
  EXPECT_FALSE(Popup()->IsShowing());
}

TEST_F(FolderPopupTest, HidingResetsPlaceModesAndEmptiesTheList) {
  SeedFolder(kFolder, SeedApps(3, kApp1));
  MakeHolder();
  const RECT anchor = AnchorAt(700, 200);
  ASSERT_TRUE(popupHolder->Open(&anchor, kFolder, true));
  AdvanceAndRun(1000);
  ATL::CComPtr<IFolderFrame> frame(Content());
  FolderFrame* impl = static_cast<FolderFrame*>(frame.p);
  PaintCard();
  ATL::CComPtr<IOrvixItem> cell;
  impl->GetList()->GetItemAt(0, &cell);
  ASSERT_TRUE(cell);
  popupHolder->HidePopup();
  UINT32 mode = 0;
  ASSERT_EQ(S_OK, cell->get_PlaceMode(&mode));
  EXPECT_EQ(2u, mode);
  EXPECT_EQ(nullptr, Popup()->GetContentElement());
  AdvanceAndRun(1000);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Popup()->GetWindowHandle(&hwnd));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_EQ(0, impl->GetList()->GetItemCount());
}

// A press outside the open card folds it away through its own hide.
TEST_F(FolderPopupTest, APressOutsideHidesTheCardThroughItsOwnHide) {
  SeedFolder(kFolder, SeedApps(2, kApp1));
  SeedApps(2, kApp1 + 10);
  MakeHolder();
  MakePage();
  const RECT anchor = AnchorAt(700, 200);
  ASSERT_TRUE(popupHolder->Open(&anchor, kFolder, true));
  AdvanceAndRun(1000);
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Popup()->GetWindowHandle(&hwnd));
  ASSERT_TRUE(IsWindowVisible(hwnd));
  ASSERT_TRUE(sim::uikit::LeftDown(POINT{kPageX + 5, kPageY + kPageHeight - 5}, 0));
  (void)sim::uikit::LeftUp(POINT{kPageX + 5, kPageY + kPageHeight - 5});
  EXPECT_TRUE(Popup()->IsHiding());
  EXPECT_EQ(nullptr, Popup()->GetContentElement());
  AdvanceAndRun(1000);
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

// From the page: the folder's cell opens the card; moving the cell closes it.
TEST_F(FolderPopupTest, OpenedFromThePageAndClosedWhenTheCellMoves) {
  SeedApp(kApp1);
  SeedFolder(kFolder, {kApp1 + 1, kApp1 + 2});
  MakeHolder();
  MakePage();
  logic->SetFolderPopup(popupHolder.get());
  Focus(kFolder);
  POINT point{-1, -1};
  logic->OnMenuCommand(RightButtonMenu::kOpen, &point);
  AdvanceAndRun(1000);
  ASSERT_NE(nullptr, Content());
  EXPECT_EQ(kFolder, Content()->GetFolderId());
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, Popup()->GetWindowHandle(&hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT cell{};
  ASSERT_EQ(S_OK, Cell(kFolder)->GetRect(&cell));
  ASSERT_EQ(S_OK, Cell(kFolder)->SetPosition(cell.left + 3, cell.top));
  AdvanceAndRun(1000);
  EXPECT_FALSE(IsWindowVisible(hwnd));
}

}  // namespace
}  // namespace pandrel::test
