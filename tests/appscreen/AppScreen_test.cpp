// The app screen control under a plain window: the saved mode builds only
// its view, the background menu per mode (also from a right click at a
// screen point), the focus handed to the list, Ctrl+X/C/V, the work area, the
// install limit, the login guide with its flag in "MiscConfig.db", and a
// destroy that leaves nothing registered. The addin's count reports too.
#include <gtest/gtest.h>

#include <algorithm>

#include "AppListTestSupport.h"
#include "appscreen/AppAddin.h"
#include "appscreen/AppScreen.h"
#include "appscreen/ClassContainer.h"
#include "appscreen/ClassModeView.h"
#include "appscreen/NormalModeView.h"
#include "core/ConfigInfoRegister.h"
#include "core/ElementTestSupport.h"
#include "core/EventBus.h"
#include "core/PathUtil.h"
#include "deployer/deployer_sim.h"
#include "itemgrid/RightButtonMenu.h"
#include "winapi/input.h"
#include "pairvault/pairvault.h"
#include "prefsync/prefsync_sim.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

// Keeps a CAppScreen under a shown window on top of the base fixture's simulated services. SetUp
// makes only the window; each test seeds applications, stored mode, login state or screen size
// first and then calls Make, because the control reads them while it is being created. Drop
// destroys the control but leaves the window and the stored settings, so Drop followed by Make
// acts as closing and reopening the screen. TearDown calls Drop as well, so a test may end with
// the screen still alive.
class AppScreenTest : public AppScreenFixture {
 protected:
  void SetUp() override {
    AppScreenFixture::SetUp();
    window = NewShownWindow(RECT{0, 0, 1000, 700});
    ASSERT_TRUE(window);
  }
  void TearDown() override {
    // The screen goes before its parent window, and both go before the base teardown, which
    // revokes the class objects, shuts the singletons down and unloads the bindings that the
    // control still needs in its Destroy.
    Drop();
    if (window) (void)window->Destroy();
    window.Release();
    AppScreenFixture::TearDown();
  }
  // CreateInstance hands back an object with no reference yet; the assignment to screen takes the
  // first one, and impl only borrows the same object. Call Drop before a second Make, or the old
  // control is released without its Destroy. A failed ASSERT here leaves only Make, not the test
  // that called it.
  void Make() {
    ATL::CComObject<CAppScreen>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CAppScreen>::CreateInstance(&object));
    screen = object;
    impl = object;
    ASSERT_EQ(S_OK, screen->Create(window, 0));
  }
  // Does nothing without a screen, so TearDown can follow a test that has already dropped it. impl
  // is cleared too, since it holds no reference and would dangle after the release.
  void Drop() {
    if (!screen) return;
    (void)screen->Destroy();
    screen.Release();
    impl = nullptr;
  }
  // Opens the database itself instead of asking the control, so it shows what was really stored.
  // The results of the calls are ignored and value starts at 0, so a read that leaves value alone
  // counts as 0.
  static DWORD StoredFirstOpen() {
    const DWORD store = OpenKeyValueStorage((PathUtil::GetAllUsersDataDirA() + "MiscConfig.db").c_str());
    DWORD value = 0;
    (void)GetDword(store, CAppScreen::kFirstOpenKey, &value);
    (void)CloseKeyValueStorage(store);
    return value;
  }
  // Opens the menu through the screen and returns its entries in order as name and enabled flag,
  // with "-" for a separator. An empty result means that no menu opened. The menu is dismissed
  // before returning, so the next call doesn't read leftovers.
  std::vector<std::pair<std::u16string, bool>> BackgroundMenu() {
    (void)screen->ShowBackgroundMenu(nullptr, nullptr, 0, 0, nullptr);
    std::vector<std::pair<std::u16string, bool>> entries;
    for (const auto& item : sim::uikit::OpenMenuItems()) {
      entries.emplace_back(item.separator ? u"-" : item.name, item.enabled);
    }
    sim::uikit::DismissMenus();
    return entries;
  }

  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<IAppScreen> screen;
  CAppScreen* impl = nullptr;
};

TEST_F(AppScreenTest, TheSavedModeBuildsOnlyItsViewAndUnknownModesChangeNothing) {
  SeedApp(kApp1);
  sim::infohub::SetAppInfo(kApp1, "class", "[5]");
  // Stored before Make, because the mode is picked up when the control is created.
  ASSERT_TRUE(ConfigInfoRegister::Instance()->SetAppScreenMode(2));
  Make();
  EXPECT_EQ(2, screen->GetMode());
  EXPECT_NE(nullptr, impl->GetCategoryView());
  EXPECT_EQ(nullptr, impl->GetPagedView());
  // LogCount looks for this text as a substring, so its spelling must match the logged text
  // exactly. One record is expected for opening in mode 2.
  EXPECT_EQ(1u, LogCount(u"PerfStand.AppScreen", u"First Run App Classsify"));
  // A mode without a view is refused and not stored.
  EXPECT_EQ(E_INVALIDARG, screen->SetMode(7, 0));
  EXPECT_EQ(2, screen->GetMode());
  EXPECT_EQ(2u, ConfigInfoRegister::Instance()->GetAppScreenMode());
  // From 2 the toggle goes to 1. The paged view, null until now, is built by this switch, and the
  // new mode is stored as well.
  ASSERT_EQ(S_OK, screen->ToggleMode());
  EXPECT_EQ(1, screen->GetMode());
  EXPECT_NE(nullptr, impl->GetPagedView());
  EXPECT_EQ(1u, ConfigInfoRegister::Instance()->GetAppScreenMode());
  Drop();
  // A stored value that shows no view opens in pages.
  ASSERT_TRUE(ConfigInfoRegister::Instance()->SetAppScreenMode(9));
  Make();
  EXPECT_EQ(1, screen->GetMode());
  EXPECT_NE(nullptr, impl->GetActiveView());
}

TEST_F(AppScreenTest, TheFrameContainerFollowsTheWorkArea) {
  sim::desktop::SetScreenSize(1920, 1040);
  Make();
  // For 1920 by 1040 the container spans 0,28 to 1910,1010: it starts at the logged offset {0, 28}
  // and ends 10 short of the width and 30 short of the height, which leaves 1910 by 982.
  ASSERT_TRUE(impl->OnResolutionChange(1920, 1040));
  RECT rect{};
  ASSERT_EQ(S_OK, impl->GetFrameContainer()->GetRect(&rect));
  EXPECT_EQ(0, rect.left);
  EXPECT_EQ(28, rect.top);
  EXPECT_EQ(1910, rect.right);
  EXPECT_EQ(1010, rect.bottom);
  EXPECT_EQ(1u, LogCount(u"appscreen", u"resolution change, 1920, 1040, {0, 28}"));
}

TEST_F(AppScreenTest, TheBackgroundMenuFollowsTheModeAndTheLogin) {
  SeedApp(kApp1);
  Make();
  // The whole vector is compared, so order, separators and enabled flags all count. Paste is the
  // one disabled entry, as nothing has been cut in this test.
  const std::vector<std::pair<std::u16string, bool>> paged = {
      {u"sort", true},    {u"refresh", true},   {u"-", true},        {u"paste", false}, {u"-", true},
      {u"newfolder", true}, {u"-", true}, {u"msgcenter", true}, {u"changebk", true}};
  EXPECT_EQ(paged, BackgroundMenu());
  EXPECT_EQ("0x8001c7c", sim::infohub::ButtonReports().back());
  ASSERT_EQ(S_OK, screen->SetMode(2, 0));
  const std::vector<std::pair<std::u16string, bool>> category = {
      {u"cancelsort", true}, {u"refresh", true}, {u"-", true}, {u"msgcenter", true}, {u"changebk", true}};
  EXPECT_EQ(category, BackgroundMenu());
  // The fixture logs in with status 2; neither of the other two statuses tried here may give a
  // menu, even though the screen stays in mode 2.
  for (DWORD status : {0u, 1u}) {
    SCOPED_TRACE(status);
    sim::infohub::SetLoginStatus(status, kAccount);
    RunUntilIdle();
    EXPECT_TRUE(BackgroundMenu().empty());
  }
  // The menu's mode commands switch and report.
  sim::infohub::SetLoginStatus(2, kAccount);
  RunUntilIdle();
  POINT at{0, 0};
  // Cancel comes first because the screen is still in mode 2 from above: it leads to 1, and the
  // sort command then leads back to 2. Each command is checked by its own report, the latest in
  // the list.
  EXPECT_TRUE(impl->OnMenuCommand(RightButtonMenu::kCancelSort, &at));
  EXPECT_EQ(1, screen->GetMode());
  EXPECT_EQ("0x8001dde", sim::infohub::ButtonReports().back());
  EXPECT_TRUE(impl->OnMenuCommand(RightButtonMenu::kSort, &at));
  EXPECT_EQ(2, screen->GetMode());
  EXPECT_EQ("0x8001dd3", sim::infohub::ButtonReports().back());
}

// A right click raised at a screen point, as the user gives it: on an empty
// place of the paged list and of a category block's list the list lets its
// focus item go and the screen opens its background menu; on a cell the
// list's own item menu opens and the screen's does not.
TEST_F(AppScreenTest, ARightClickOnAnEmptyPlaceOfAListOpensTheBackgroundMenu) {
  SeedApps(3, kApp1);
  for (UINT32 id : {kApp1, kApp1 + 1, kApp1 + 2}) sim::infohub::SetAppInfo(id, "class", "[5]");
  Make();
  // Call this only after SetMode has switched to the mode, since a view that was never shown is
  // null. For categories it takes the first block, where the applications seeded with class "[5]"
  // appear.
  const auto listOf = [&](int mode) {
    ATL::CComPtr<IItemListCtrl> list;
    if (mode == 1) {
      list = impl->GetPagedView()->GetList();
    } else {
      impl->GetCategoryView()->Categories()[0]->Container()->GetItemList(&list);
    }
    return list;
  };
  // Dismisses the menu after reading it, so that the entries of the second right click are not
  // mixed with those of the first.
  const auto names = [] {
    std::vector<std::u16string> entries;
    for (const auto& item : sim::uikit::OpenMenuItems()) entries.push_back(item.separator ? u"-" : item.name);
    sim::uikit::DismissMenus();
    return entries;
  };
  // Counts the screen's menu reports instead of looking at the last one. That way the same before
  // + 1 can be checked after both clicks: one more for the empty place, none for the cell.
  const auto backgroundReports = [] {
    const auto reports = sim::infohub::ButtonReports();
    return std::count(reports.begin(), reports.end(), std::string("0x8001c7c"));
  };
  struct Case {
    int mode;
    std::vector<std::u16string> menu;
  };
  const Case cases[] = {
      {1, {u"sort", u"refresh", u"-", u"paste", u"-", u"newfolder", u"-", u"msgcenter", u"changebk"}},
      {2, {u"cancelsort", u"refresh", u"-", u"msgcenter", u"changebk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(S_OK, screen->SetMode(c.mode, 0));
    // Cells are made when the list is painted, so without this there would be no first cell to ask
    // for its screen rectangle.
    PaintWindowOf(impl->GetFrameContainer());
    ATL::CComPtr<IItemListCtrl> list = listOf(c.mode);
    ASSERT_TRUE(list);
    ATL::CComPtr<IOrvixItem> first;
    list->GetItemAt(0, &first);
    ASSERT_TRUE(first);
    RECT cell{};
    RECT area{};
    ASSERT_EQ(S_OK, first->GetScreenRect(&cell));
    ASSERT_EQ(S_OK, list->GetScreenRect(&area));
    // Right of the row's three cells, on the list.
    const POINT empty{cell.left + 500, (cell.top + cell.bottom) / 2};
    // Makes sure that the point 500 to the right of the first cell's left edge still lies on the
    // list; otherwise the click would test some other element.
    ASSERT_TRUE(PtInRect(&area, empty));
    // A focus item would keep the menu away: the click on the empty place
    // lets it go first.
    list->GetSelectSet()->SetFocusItem(first);
    // Proves that the focus item really blocks the menu at this moment, so the menu after the
    // click can only come from the list letting it go.
    ASSERT_FALSE(impl->GetActiveView()->IsBackgroundMenuAllowed());
    const auto before = backgroundReports();
    ASSERT_TRUE(sim::uikit::RightClick(empty));
    EXPECT_EQ(c.menu, names());
    EXPECT_EQ(before + 1, backgroundReports());
    EXPECT_EQ(nullptr, list->GetSelectSet()->GetFocusItem());
    // On a cell: the item menu alone.
    ASSERT_TRUE(sim::uikit::RightClick(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
    const auto itemMenu = names();
    ASSERT_FALSE(itemMenu.empty());
    EXPECT_EQ(u"open", itemMenu.front());
    EXPECT_EQ(before + 1, backgroundReports());
  }
}

// A right click on an application that is not selected, then its menu's
// "remove" answered with OK: that application goes, the others stay.
TEST_F(AppScreenTest, TheRemoveOfAnApplicationsMenuRemovesTheApplicationRightClicked) {
  SeedApps(3, kApp1);
  Make();
  ATL::CComPtr<IItemListCtrl> paged(impl->GetPagedView()->GetList());
  PaintWindowOf(impl->GetFrameContainer());
  ATL::CComPtr<IOrvixItem> second;
  paged->GetItemAt(1, &second);
  ASSERT_TRUE(second);
  // The id is read from the cell instead of being taken as kApp1 + 1, so the checks below hold
  // whatever order the page shows.
  UINT32 id = 0;
  ASSERT_EQ(S_OK, second->get_Id(&id));
  RECT cell{};
  ASSERT_EQ(S_OK, second->GetScreenRect(&cell));
  ASSERT_TRUE(sim::uikit::RightClick(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
  // The right click selects nothing, so the removal has to work from the clicked application and
  // not from the selection.
  EXPECT_EQ(0, paged->GetSelectSet()->GetCount());
  // The answer is queued before the command is chosen, because the message box comes up while the
  // command runs.
  sim::shellaid::ScriptMessageBox(1);  // OK
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"remove"));
  sim::uikit::DismissMenus();
  EXPECT_FALSE(OXIsExist(id));
  for (UINT32 other : {kApp1, kApp1 + 1, kApp1 + 2}) {
    if (other != id) {
      EXPECT_TRUE(OXIsExist(other)) << other;
    }
  }
}

// The screen's focus goes on to the active view's list, so the keys the user
// types reach the list: Ctrl+V pastes the cut application onto the page.
TEST_F(AppScreenTest, TheFocusGoesOnToTheActiveViewsList) {
  SeedApps(3, kApp1);
  sim::infohub::SetAppInfo(kApp1, "class", "[5]");
  Make();
  ATL::CComPtr<IItemListCtrl> paged(impl->GetPagedView()->GetList());
  ASSERT_EQ(S_OK, screen->SetFocus());
  BOOL focused = FALSE;
  ASSERT_EQ(S_OK, paged->HasFocus(&focused));
  EXPECT_TRUE(focused);
  // Fills the clipboard directly, so only the paste depends on the keyboard. The key events below
  // name no target and reach the list through the focus alone.
  impl->ClipBoard().SetCutItems({kApp1});
  ASSERT_TRUE(sim::uikit::KeyDown(VK_CONTROL));
  ASSERT_TRUE(sim::uikit::KeyDown('V'));
  ASSERT_TRUE(sim::uikit::KeyUp('V'));
  ASSERT_TRUE(sim::uikit::KeyUp(VK_CONTROL));
  // The cut application moves to the end of the page: first, second, third becomes second, third,
  // first. The paste also empties the clipboard.
  EXPECT_EQ((std::vector<DWORD>{kApp1 + 1, kApp1 + 2, kApp1}), Page());
  EXPECT_FALSE(impl->ClipBoard().HasItems());
  // In categories: the list of the block that shows applications.
  ASSERT_EQ(S_OK, screen->SetMode(2, 0));
  ATL::CComPtr<IItemListCtrl> movie;
  impl->GetCategoryView()->Categories()[0]->Container()->GetItemList(&movie);
  ASSERT_TRUE(movie);
  ASSERT_EQ(S_OK, screen->SetFocus());
  focused = FALSE;
  ASSERT_EQ(S_OK, movie->HasFocus(&focused));
  EXPECT_TRUE(focused);
}

class EventCounter {
 public:
  bool On() {
    ++count;
    return true;
  }
  int count = 0;
};

TEST_F(AppScreenTest, CtrlXCAndVFireTheScreensEvents) {
  Make();
  ASSERT_EQ(S_OK, screen->SetFocus());
  EventCounter x, c, v;
  // The ids are kept because the counters are locals: the handlers must be removed before the test
  // returns, or the bus would keep pointers to dead objects.
  const EventBus::HandlerId ids[] = {AddEventHandler(0x20001, &x, &EventCounter::On),
                                     AddEventHandler(0x20002, &c, &EventCounter::On),
                                     AddEventHandler(0x20003, &v, &EventCounter::On)};
  struct Row {
    std::vector<UINT> held;
    char16_t key;
    int x, c, v;
  };
  // Only Ctrl by itself with X, C or V may fire, and then just the matching event. Adding Shift or
  // Alt, leaving Ctrl out or pressing another letter must leave all three counts at 0.
  const Row rows[] = {
      {{VK_CONTROL}, u'X', 1, 0, 0},          {{VK_CONTROL}, u'C', 0, 1, 0}, {{VK_CONTROL}, u'V', 0, 0, 1},
      {{VK_CONTROL, VK_SHIFT}, u'V', 0, 0, 0}, {{VK_MENU, VK_CONTROL}, u'C', 0, 0, 0},
      {{}, u'X', 0, 0, 0},                    {{VK_CONTROL}, u'A', 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<char>(row.key));
    x.count = c.count = v.count = 0;
    // The modifiers are pressed in the simulated keyboard because the message built below carries
    // just the message number and the key, not the state of Ctrl, Shift or Alt.
    for (UINT vk : row.held) ASSERT_TRUE(sim::uikit::KeyDown(vk));
    LXMessage message{};
    message.words[0] = LXM_KEYDOWN;
    message.words[4] = row.key;
    BOOL handled = FALSE;
    LXWORD result = 0;
    ATL::CComPtr<ILXElement> self;
    (void)screen->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&self));
    (void)impl->HandleMessage(self, &message, &handled, &result, 0);
    for (UINT vk : row.held) ASSERT_TRUE(sim::uikit::KeyUp(vk));
    EXPECT_EQ(row.x, x.count);
    EXPECT_EQ(row.c, c.count);
    EXPECT_EQ(row.v, v.count);
  }
  for (auto id : ids) EventBus::RemoveHandlerById(id);
}

TEST_F(AppScreenTest, InstallsStopAtFiveHundredUnlessRoamingAllowsMore) {
  Make();
  // 499 applications are one below the limit, so the next install is allowed without a message
  // box. The one added afterwards, 300000500, is the 500th.
  for (UINT32 i = 0; i < 499; ++i) sim::iconplace::AddApp(300000001 + i);
  EXPECT_TRUE(sim::deployer::AskBeforeInstall(400000001));
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
  sim::iconplace::AddApp(300000500);
  struct Row {
    const char* name;
    bool dllPresent;
    bool allow;
    bool answer;
  };
  const Row rows[] = {{"slot 33 true", true, true, true}, {"slot 33 false", true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (!row.dllPresent) RemoveBinFile("prefsync.dll");
    sim::prefsync::SetAllowBeyondLimit(row.allow);
    const size_t boxes = sim::shellaid::MessageBoxes().size();
    EXPECT_EQ(row.answer, sim::deployer::AskBeforeInstall(400000001));
    // A refusal shows exactly one more box and a permitted install none, so the count is compared
    // with the one taken just before the question.
    EXPECT_EQ(boxes + (row.answer ? 0 : 1), sim::shellaid::MessageBoxes().size());
    if (!row.answer) EXPECT_EQ(0x30u, sim::shellaid::MessageBoxes().back().type);
  }
}

TEST_F(AppScreenTest, WithoutTheRoamingLibraryTheLimitHoldsAtFiveHundred) {
  RemoveBinFile("prefsync.dll");
  // Roaming would allow more if it could be asked; with the library removed before Make, the 500
  // applications still lead to a refusal and one box.
  sim::prefsync::SetAllowBeyondLimit(true);
  Make();
  for (UINT32 i = 0; i < 500; ++i) sim::iconplace::AddApp(300000001 + i);
  EXPECT_FALSE(sim::deployer::AskBeforeInstall(400000001));
  ASSERT_EQ(1u, sim::shellaid::MessageBoxes().size());
}

TEST_F(AppScreenTest, TheLoginGuideWaitsForItsAnchorAndItsRemovalIsStored) {
  sim::infohub::SetLoginStatus(0, 0);
  RunUntilIdle();
  Make();
  ASSERT_TRUE(impl->IsFirstOpen());
  ASSERT_NE(nullptr, impl->GetLoginGuide());
  BOOL hidden = FALSE;
  impl->GetLoginGuide()->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
  // Without the toolbar element the checks stop after ten seconds.
  const size_t waiting = sim::sharedkit::PendingTimerCount();
  // Two periods more than the number of checks, so the guide's timer has certainly run out.
  // Exactly one pending timer fewer shows that it stopped by itself.
  AdvanceAndRun(CAppScreen::kGuideTimerMs * (CAppScreen::kGuideChecks + 2));
  EXPECT_EQ(waiting - 1, sim::sharedkit::PendingTimerCount());
  // Entering the screen checks again.
  ASSERT_EQ(S_OK, screen->UpdateLoginGuide());
  EXPECT_EQ(waiting, sim::sharedkit::PendingTimerCount());
  // Neither the expired checks nor the new round store anything; only the dismissal writes the
  // flag, which the screen made after Drop then reads.
  EXPECT_EQ(0u, StoredFirstOpen());
  ASSERT_EQ(S_OK, screen->DismissLoginGuide());
  EXPECT_EQ(nullptr, impl->GetLoginGuide());
  EXPECT_EQ(1u, StoredFirstOpen());
  Drop();
  Make();
  EXPECT_FALSE(impl->IsFirstOpen());
  EXPECT_EQ(nullptr, impl->GetLoginGuide());
}

TEST_F(AppScreenTest, EachCellStaysInTheListOnScreen) {
  SeedApp(kApp1);
  sim::infohub::SetAppInfo(kApp1, "class", "[5]");
  Make();
  // Going to categories and back builds both views and leaves the pages showing, with the block's
  // list present but hidden.
  ASSERT_EQ(S_OK, screen->SetMode(2, 0));
  ASSERT_EQ(S_OK, screen->SetMode(1, 0));
  ATL::CComPtr<IItemListCtrl> paged(impl->GetPagedView()->GetList());
  ATL::CComPtr<IItemListCtrl> movie;
  impl->GetCategoryView()->Categories()[0]->Container()->GetItemList(&movie);
  // Asks the manager with create set to false, so the check itself never makes a cell. An id
  // without a cell counts as not held.
  auto holds = [](IItemListCtrl* list, UINT32 id, AppScreenItemMgr& mgr) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr.GetItem(id, &cell, false);
    return cell && list->GetItemIndex(cell) >= 0;
  };
  PaintWindowOf(impl->GetFrameContainer());
  EXPECT_TRUE(holds(paged, kApp1, impl->ItemMgr()));
  // Installed while the pages show: its cell is the paged list's, not the
  // hidden block's.
  sim::infohub::SetAppInfo(kApp1 + 1, "class", "[5]");
  // The class is set before the application is added, so it already belongs to the hidden block
  // when the notice arrives. Otherwise its absence from that list would prove nothing.
  ASSERT_TRUE(sim::iconplace::AddApps({sim::iconplace::Item{kApp1 + 1, u"New", WriteIcon(kApp1 + 1)}}));
  RunUntilIdle();
  PaintWindowOf(impl->GetFrameContainer());
  EXPECT_TRUE(holds(paged, kApp1 + 1, impl->ItemMgr()));
  EXPECT_FALSE(holds(movie, kApp1 + 1, impl->ItemMgr()));
  // The switch gives the shown block its cells back, and the switch back the pages.
  ASSERT_EQ(S_OK, screen->SetMode(2, 0));
  PaintWindowOf(impl->GetFrameContainer());
  EXPECT_TRUE(holds(movie, kApp1, impl->ItemMgr()));
  EXPECT_TRUE(holds(movie, kApp1 + 1, impl->ItemMgr()));
  ASSERT_EQ(S_OK, screen->SetMode(1, 0));
  PaintWindowOf(impl->GetFrameContainer());
  EXPECT_TRUE(holds(paged, kApp1, impl->ItemMgr()));
  EXPECT_TRUE(holds(paged, kApp1 + 1, impl->ItemMgr()));
}

TEST_F(AppScreenTest, DestroyLeavesNothingRegistered) {
  SeedApp(kApp1);
  sim::infohub::SetAppInfo(kApp1, "class", "[5]");
  Make();
  ASSERT_EQ(S_OK, screen->SetMode(2, 0));
  // The counts of one before Drop give the zeros after it their meaning: something was registered
  // and has been taken away. The switch to mode 2 above makes sure that both views have existed.
  EXPECT_EQ(1u, sim::deployer::CallbackCount());
  EXPECT_EQ(1u, EventBus::Instance()->HandlerCount(0x10001));
  Drop();
  EXPECT_EQ(0u, sim::deployer::CallbackCount());
  EXPECT_EQ(0u, EventBus::Instance()->HandlerCount(0x10001));
  for (auto kind : {sim::iconplace::CallbackKind::Add, sim::iconplace::CallbackKind::Remove,
                    sim::iconplace::CallbackKind::Reload, sim::iconplace::CallbackKind::Update}) {
    EXPECT_EQ(0u, sim::iconplace::CallbackCount(kind));
  }
}

TEST_F(AppScreenTest, TheAddinsCountReportsAreBigEndianAndNeverNegative) {
  // One folder with three applications takes both sums to their lower end: 1 - 1 is 0, and 3 - 6
  // would be -3 but is reported as 0.
  SeedFolder(200001510, {kApp1, kApp1 + 1, kApp1 + 2});
  CAppAddin::ReportCounts();
  const auto folders = sim::infohub::ReportBuf(0x8001C71, 0x1000000, 1);
  const auto inFolders = sim::infohub::ReportBuf(0x8001C72, 0x1000000, 1);
  ASSERT_TRUE(folders && inFolders);
  EXPECT_EQ(std::vector<uint8_t>({0, 0}), *folders);    // one folder less one
  EXPECT_EQ(std::vector<uint8_t>({0, 0}), *inFolders);  // three less six
  std::vector<DWORD> many;
  // The ids start at kApp1 + 10 to stay clear of the three in the first folder. Together that
  // makes 303 in folders, and 303 - 6 is 297, or 0x0129. Being above 255, it fills both bytes and
  // so shows that the high one comes first.
  for (UINT32 i = 0; i < 300; ++i) many.push_back(kApp1 + 10 + i);
  SeedFolder(200001511, many);
  CAppAddin::ReportCounts();
  EXPECT_EQ(std::vector<uint8_t>({0x01, 0x29}), *sim::infohub::ReportBuf(0x8001C72, 0x1000000, 1));  // 297
}

}  // namespace
}  // namespace pandrel::test
