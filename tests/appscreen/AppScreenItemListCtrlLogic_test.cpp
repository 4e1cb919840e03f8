// The app screen's list logic: opening applications, built-ins and folders
// with their reports and starts, the menus by kind, removal with its
// confirmations, new folders within the limit, sharing, cut and paste, the
// drop rules with the folder limit, and the service's callbacks.
#include <gtest/gtest.h>

#include "AppListTestSupport.h"
#include "itemgrid/RightButtonMenu.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFolder = 200001510;
constexpr UINT32 kOtherFolder = 200001511;
constexpr UINT32 kBuiltIn = 200000005;
// The point given with an open command tells how it was made: with {-1, -1} the logic adds the
// mouse-open report, with a real point such as kMenu it does not.
constexpr POINT kMouse{-1, -1};
constexpr POINT kMenu{5, 5};

class AppListTest : public AppListFixture {};

// kApp1 + 1 is seeded on the page and then put into the folder, which takes it off the page. Two
// applications, the folder and the built-in remain, hence the count of 4.
TEST_F(AppListTest, ThePageLoadsInTheServicesOrder) {
  SeedApps(3, kApp1);
  SeedFolder(kFolder, {kApp1 + 1});
  SeedApp(kBuiltIn);
  MakePage();
  EXPECT_EQ((std::vector<UINT32>{kApp1, kApp1 + 2, kFolder, kBuiltIn}), ListedIds());
  EXPECT_EQ(1u, LogCount(u"AppScreen", u"App count in page, Count = 4"));
  using Kind = sim::iconplace::CallbackKind;
  // Reload and update are the list's alone; the cells follow add, remove and move too.
  for (Kind kind : {Kind::Reload, Kind::Update}) EXPECT_EQ(1u, sim::iconplace::CallbackCount(kind));
  // Cells register for adds as well, so the total is not zero after the logic leaves; the test
  // looks for a drop of exactly one.
  const size_t adds = sim::iconplace::CallbackCount(Kind::Add);
  logic->UnregisterAppPosCallbacks();
  for (Kind kind : {Kind::Reload, Kind::Update}) EXPECT_EQ(0u, sim::iconplace::CallbackCount(kind));
  EXPECT_EQ(adds - 1, sim::iconplace::CallbackCount(Kind::Add));
  // TearDown unregisters once more, and this gives it a registration to remove.
  logic->RegisterAppPosCallbacks();
}

TEST_F(AppListTest, OpeningAnApplicationReportsStartsAndLogs) {
  SeedApp(kApp1);
  // The false seeds an application without a run address, for the second half of the test.
  SeedApp(kApp1 + 1, OXAP_NONE, false);
  sim::notifybridge::SetUnreadCount(kApp1, 3);
  MakePage();
  Focus(kApp1);
  // The cast is needed because the command takes a pointer to non-const data.
  logic->OnMenuCommand(RightButtonMenu::kOpen, const_cast<POINT*>(&kMouse));
  const auto clicks = sim::infohub::AppClickReports();
  ASSERT_EQ(1u, clicks.size());
  // The 3 is the unread count set for kApp1 above.
  EXPECT_EQ((sim::infohub::AppClickReport{kApp1, 0, 0, 3, 0, 1}), clicks[0]);
  const auto starts = sim::orvixcore::Starts();
  ASSERT_EQ(1u, starts.size());
  EXPECT_EQ(kApp1, starts[0].appId);
  EXPECT_EQ(u"startSource=app_screen", starts[0].text);
  // The log line carries kApp1 as a decimal literal, so it has to change together with that
  // constant.
  EXPECT_EQ(1u, LogCount(u"appscreen", u"Open App ID = 300000001"));
  EXPECT_TRUE(Reported("0x8001c70"));
  // Opening clears the selection, which is why the next open focuses its cell first.
  EXPECT_EQ(0, list->GetSelectSet()->GetCount());
  // No run address: nothing is started or reported as a launch.
  Focus(kApp1 + 1);
  logic->OnMenuCommand(RightButtonMenu::kOpen, const_cast<POINT*>(&kMenu));
  EXPECT_EQ(1u, sim::orvixcore::Starts().size());
  EXPECT_EQ(1u, sim::infohub::AppClickReports().size());
}

// Runs the same application with both kinds of point, so the missing report in the last row can
// only come from the point. The downloaded application gets a report id of its own.
TEST_F(AppListTest, TheOpenReportOnlyForMouseOpens) {
  SeedApp(kApp1);
  SeedApp(kApp1 + 1);
  sim::infohub::SetAppDownloaded(kApp1 + 1, true);
  MakePage();
  struct Case {
    UINT32 id;
    POINT point;
    const char* report;
  };
  const Case cases[] = {{kApp1, kMouse, "0x8001c70"}, {kApp1 + 1, kMouse, "0x8001e72"}, {kApp1, kMenu, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Reports pile up over the cases, so each case compares with the count taken just before its
    // own open.
    const size_t before = Reports().size();
    Focus(c.id);
    POINT point = c.point;
    EXPECT_TRUE(logic->OnMenuCommand(RightButtonMenu::kOpen, &point));
    const auto reports = Reports();
    if (c.report == nullptr) {
      EXPECT_EQ(before, reports.size());
    } else {
      ASSERT_EQ(before + 1, reports.size());
      EXPECT_EQ(c.report, reports.back());
    }
  }
}

// Each row opens one built-in with a menu point and checks the start parameter it is given. Two of
// them also make a report of their own, although the open did not come from the mouse.
TEST_F(AppListTest, BuiltInApplicationsStartWithTheirOwnParameters) {
  struct Case {
    UINT32 id;
    const char16_t* parameter;
    const char* report;
  };
  const Case cases[] = {{200000002, u"mode=app", nullptr},
                        {200000006, u"startSource=app_screen", nullptr},
                        {200000005, u"startSource=desktop", "0x8001caa"},
                        {200000003, u"startSource=desktop", "0x8001cab"},
                        {200000010, u"startSource=desktop", nullptr}};
  for (const Case& c : cases) SeedApp(c.id);
  MakePage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const size_t reports = Reports().size();
    Focus(c.id);
    POINT point = kMenu;
    logic->OnMenuCommand(RightButtonMenu::kOpen, &point);
    // The starts of earlier cases are still listed; the newest one belongs to this case.
    const auto starts = sim::orvixcore::Starts();
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(c.id, starts.back().appId);
    EXPECT_EQ(c.parameter, starts.back().text);
    EXPECT_EQ(reports + (c.report != nullptr ? 1 : 0), Reports().size());
    if (c.report != nullptr) EXPECT_EQ(c.report, Reports().back());
  }
  // Unlike ordinary applications, built-ins leave no click report.
  EXPECT_TRUE(sim::infohub::AppClickReports().empty());
}

// Opening a folder hands its cell's rectangle to the popup holder and starts a watch on the cell.
// Any move of the cell would leave the card at the wrong place, so the first move hides it and
// ends the watch.
TEST_F(AppListTest, OpeningAFolderOpensTheCardAndItsCellsMessageClosesIt) {
  SeedApp(kApp1);
  SeedFolder(kFolder, {kApp1});
  MakePage();
  Focus(kFolder);
  POINT point = kMouse;
  logic->OnMenuCommand(RightButtonMenu::kOpen, &point);
  ASSERT_EQ(1u, holder->opened.size());
  RECT cellRect{};
  ASSERT_EQ(S_OK, Cell(kFolder)->GetScreenRect(&cellRect));
  EXPECT_EQ(kFolder, holder->opened[0].folderId);
  EXPECT_TRUE(holder->opened[0].flag);
  EXPECT_EQ(cellRect.left, holder->opened[0].anchor.left);
  EXPECT_EQ(cellRect.bottom, holder->opened[0].anchor.bottom);
  EXPECT_TRUE(logic->IsWatchingFolderCell());
  // The cell moves: the framework raises 1102 on it, and the card hides once.
  ASSERT_EQ(S_OK, Cell(kFolder)->SetPosition(cellRect.left + 1, 40));
  EXPECT_EQ(1, holder->hides);
  EXPECT_FALSE(logic->IsWatchingFolderCell());
  // A second move finds no watch, so the hide count stays at 1.
  ASSERT_EQ(S_OK, Cell(kFolder)->SetPosition(cellRect.left + 5, 40));
  EXPECT_EQ(1, holder->hides);
}

TEST_F(AppListTest, MenusByKind) {
  SeedApp(kApp1);
  SeedApp(kBuiltIn);
  SeedFolder(kFolder, {});
  SeedFolder(kSystemFolderId, {kApp1 + 5});
  sim::infohub::SetAppInfo(kApp1 + 5, "name", "in toolbox");
  MakePage();
  struct Case {
    const char* name;
    UINT32 id;
    UINT32 container;
    // Name and enabled state of each menu line in order; an empty name stands for a separator.
    std::vector<std::pair<std::u16string, bool>> entries;
    const char* report;
  };
  const std::pair<std::u16string, bool> sep{u"", true};
  // A kind that forbids an action greys its entry instead of dropping it, so built-in and
  // application menus have the same six lines. The last row shows kApp1 again with only the
  // container changed, and that alone greys cut.
  const Case cases[] = {
      {"application", kApp1, OXAP_NONE,
       {{u"open", true}, {u"shareapp", true}, {u"remove", true}, {u"cut", true}, sep, {u"refresh", true}},
       "0x8001c8a"},
      {"folder", kFolder, OXAP_NONE,
       {{u"open", true}, {u"rename", true}, {u"remove", true}, sep, {u"cut", true}}, "0x8001c81"},
      {"built-in", kBuiltIn, OXAP_NONE,
       {{u"open", true}, {u"shareapp", false}, {u"remove", false}, {u"cut", true}, sep, {u"refresh", true}},
       nullptr},
      {"system folder", kSystemFolderId, OXAP_NONE,
       {{u"open", true}, {u"rename", false}, {u"remove", false}, sep, {u"cut", true}}, "0x8001c81"},
      {"inside the system folder", kApp1, kSystemFolderId,
       {{u"open", true}, {u"shareapp", true}, {u"remove", true}, {u"cut", false}, sep, {u"refresh", true}},
       "0x8001c8a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cell stays on the page; only the logic is told that its list belongs to another
    // container.
    logic->SetContainerId(c.container);
    Focus(c.id);
    const size_t reports = Reports().size();
    logic->ShowItemMenu();
    const auto items = sim::uikit::OpenMenuItems();
    // Must stop the test on a mismatch, since the loop below indexes both lists with one counter.
    ASSERT_EQ(c.entries.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      if (c.entries[i].first.empty()) {
        EXPECT_TRUE(items[i].separator) << i;
        continue;
      }
      EXPECT_EQ(c.entries[i].first, items[i].name) << i;
      EXPECT_EQ(c.entries[i].second, items[i].enabled) << i;
    }
    EXPECT_EQ(reports + (c.report != nullptr ? 1 : 0), Reports().size());
    if (c.report != nullptr) EXPECT_EQ(c.report, Reports().back());
    // Closed before the next case, so that OpenMenuItems reads a new menu.
    sim::uikit::DismissMenus();
  }
  // Undoes the last row's container before the selection menu is tried.
  logic->SetContainerId(OXAP_NONE);
  // Several: remove greyed when all are protected.
  Select({kBuiltIn, kSystemFolderId});
  logic->ShowSelectionMenu();
  auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ(u"remove", items[0].name);
  EXPECT_FALSE(items[0].enabled);
  EXPECT_TRUE(items[1].enabled);
  sim::uikit::DismissMenus();
  // Neither logged in nor offline: no menu at all.
  for (DWORD status : {0u, 1u}) {
    SCOPED_TRACE(status);
    sim::infohub::SetLoginStatus(status, kAccount);
    RunUntilIdle();
    Focus(kApp1);
    logic->ShowItemMenu();
    logic->ShowSelectionMenu();
    EXPECT_FALSE(sim::uikit::IsMenuOpen());
  }
}

TEST_F(AppListTest, RemovalAsksAndRemovesByKind) {
  // Answers are the standard message box results, 1 for OK and 2 for Cancel. Box type 0x31 is the
  // warning icon with OK and Cancel, 0x30 the same icon with OK alone, so the type tells a
  // question from a notice.
  struct Case {
    const char* name;
    std::vector<UINT32> selected;
    std::vector<int> answers;
    size_t boxes;
    UINT boxType;
    std::string boxText;
    std::vector<UINT32> gone;
  };
  // All cases run on this one page, and removals last. The order of the rows therefore matters:
  // kApp1 survives the cancelled case and is gone after the next, and later rows use other ids.
  SeedApps(3, kApp1);
  SeedApp(kBuiltIn);
  SeedFolder(kFolder, {});
  SeedFolder(kOtherFolder, {kApp1 + 9});
  const std::string builtInName = "App " + std::to_string(kBuiltIn);
  MakePage();
  const Case cases[] = {
      {"one application, cancel", {kApp1}, {2}, 1, 0x31, Utf8(u"DESKTOP_ALERT_REMOVE_APP"), {}},
      {"one application, OK", {kApp1}, {1}, 1, 0x31, Utf8(u"DESKTOP_ALERT_REMOVE_APP"), {kApp1}},
      {"built-in: a notice only", {kBuiltIn}, {1}, 1, 0x30,
       Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + builtInName + Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"), {}},
      {"empty user folder unasked", {kFolder}, {}, 0, 0, "", {kFolder}},
      {"folder with applications", {kOtherFolder}, {1}, 1, 0x31, Utf8(u"DESKTOP_ALERT_REMOVE_FOLDER"),
       {kOtherFolder, kApp1 + 9}},
      {"three with a built-in", {kApp1 + 1, kBuiltIn, kApp1 + 2}, {1}, 1, 0x31,
       Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_PREFIX") + builtInName + Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SYS_SUFFIX"),
       {kApp1 + 1, kApp1 + 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the boxes and scripted answers of the previous case, so boxes[0] is this case's first.
    sim::shellaid::Reset();
    for (int answer : c.answers) sim::shellaid::ScriptMessageBox(answer);
    // Applications and folders are counted together. Removing kOtherFolder also removes kApp1 + 9
    // inside it, so the sum falls by 2, the size of that row's gone list.
    const size_t before = OXGetAllAppCount() + OXGetFolderCount();
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (UINT32 id : c.selected) set->Select(Cell(id));
    set->SetFocusItem(Cell(c.selected.front()));
    logic->OnMenuCommand(RightButtonMenu::kRemove, const_cast<POINT*>(&kMenu));
    const auto boxes = sim::shellaid::MessageBoxes();
    ASSERT_EQ(c.boxes, boxes.size());
    if (!boxes.empty()) {
      EXPECT_EQ(c.boxType, boxes[0].type);
      EXPECT_EQ(c.boxText, boxes[0].text);
      EXPECT_EQ(Utf8(u"OD_TIP"), boxes[0].caption);
    }
    for (UINT32 id : c.gone) EXPECT_FALSE(OXIsExist(id)) << id;
    EXPECT_EQ(before - c.gone.size(), OXGetAllAppCount() + OXGetFolderCount());
    for (UINT32 id : c.gone) EXPECT_EQ(nullptr, Cell(id)) << id;
    // The selection is cleared whatever the outcome, after a cancel or a notice too.
    EXPECT_EQ(0, set->GetCount());
  }
}

// Three refusals in a row, each leaving the item in place. The first shows a box, the other two
// must not remove anything even though nobody pressed Cancel.
TEST_F(AppListTest, RemovalRefusedBySystemFolderOfflineLogicOrMissingLibrary) {
  SeedFolder(kSystemFolderId, {kApp1});
  SeedApp(kApp1 + 1);
  MakePage();
  // The system folder: its message whatever the answer, nothing removed.
  sim::shellaid::ScriptMessageBox(1);
  Focus(kSystemFolderId);
  logic->RemoveSelected();
  ASSERT_EQ(1u, sim::shellaid::MessageBoxes().size());
  // The box offers OK and Cancel although OK, scripted above, changes nothing.
  EXPECT_EQ(0x31u, sim::shellaid::MessageBoxes()[0].type);
  EXPECT_TRUE(OXIsExist(kSystemFolderId));
  // The offline logic says no: no box, nothing removed.
  sim::shellaid::Reset();
  // An answer of 0 stops the removal before the user is asked.
  sim::shellaid::SetOfflineLogicAnswer(0);
  Focus(kApp1 + 1);
  logic->RemoveSelected();
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
  EXPECT_TRUE(OXIsExist(kApp1 + 1));
  // Without shellaid.dll the offline logic answers 0: cancelled.
  sim::shellaid::Reset();
  // The binding has to be dropped before the file is deleted, otherwise the loaded library would
  // go on answering.
  ShellAidBinding::Unload();
  RemoveBinFile("shellaid.dll");
  // An OK is waiting, so a removal that did reach its question would go through and fail the check
  // below.
  sim::shellaid::ScriptMessageBox(1);
  Focus(kApp1 + 1);
  logic->RemoveSelected();
  EXPECT_TRUE(OXIsExist(kApp1 + 1));
}

// Starts one folder below the limit of 50: the first request succeeds, the second is refused with
// a notice. The end of the test checks that the rename command works on a folder and ignores an
// application.
TEST_F(AppListTest, NewFolderWithinTheLimitStartsItsRename) {
  SeedApps(2, kApp1);
  // Takes the ids 200001501 to 200001549, so the folder made next is expected at 200001550.
  for (UINT32 i = 0; i < 49; ++i) SeedFolder(200001501 + i, {});
  MakePage();
  ASSERT_EQ(49u, OXGetFolderCount());
  // Taken before the new folder shifts the cells; the point over the second cell decides where the
  // folder goes.
  POINT onSecond = Center(Cell(kApp1 + 1));
  logic->OnMenuCommand(RightButtonMenu::kNewFolder, &onSecond);
  ASSERT_EQ(50u, OXGetFolderCount());
  const UINT32 made = 200001550;
  EXPECT_TRUE(OXIsExist(made));
  const auto page = Page();
  // The order becomes kApp1, the new folder, kApp1 + 1.
  EXPECT_EQ(made, page[1]);  // before the cell under the point
  ASSERT_EQ(1u, ctrl->renames.size());
  EXPECT_EQ(made, ctrl->renames[0].first);
  // OXGetName hands over a string that the caller has to free, done below once it has been
  // compared.
  BSTR name = nullptr;
  ASSERT_TRUE(OXGetName(made, &name));
  EXPECT_EQ(std::u16string(name), ctrl->renames[0].second);
  SysFreeString(name);
  EXPECT_TRUE(Reported("0x8001c7d"));
  // At 50: the notice, and the service is not asked.
  logic->OnMenuCommand(RightButtonMenu::kNewFolder, &onSecond);
  EXPECT_EQ(50u, OXGetFolderCount());
  ASSERT_EQ(1u, sim::shellaid::MessageBoxes().size());
  EXPECT_EQ(WideToUtf8(u"文件夹数目已达上限"), sim::shellaid::MessageBoxes()[0].text);
  EXPECT_EQ(WideToUtf8(u"添加失败"), sim::shellaid::MessageBoxes()[0].caption);
  EXPECT_EQ(0x30u, sim::shellaid::MessageBoxes()[0].type);
  // The refused folder has started no rename.
  EXPECT_EQ(1u, ctrl->renames.size());
  // Rename asks only for folders.
  Focus(kApp1);
  logic->OnMenuCommand(RightButtonMenu::kRename, const_cast<POINT*>(&kMenu));
  EXPECT_EQ(1u, ctrl->renames.size());
  Focus(made);
  logic->OnMenuCommand(RightButtonMenu::kRename, const_cast<POINT*>(&kMenu));
  EXPECT_EQ(2u, ctrl->renames.size());
}

// The whole 820-byte record is compared: the id in the first four bytes, 1 in the fifth and zeros
// in the rest. A stray byte anywhere in it fails the test, so the logic has to clear the record
// before filling it.
TEST_F(AppListTest, ShareSendsTheRecordsBytes) {
  SeedApp(kApp1);
  MakePage();
  Focus(kApp1);
  logic->OnMenuCommand(RightButtonMenu::kShareApp, const_cast<POINT*>(&kMenu));
  const auto calls = sim::sharebroker::ShareCalls();
  ASSERT_EQ(1u, calls.size());
  std::array<uint8_t, 820> expected{};
  std::memcpy(expected.data(), &kApp1, 4);
  expected[4] = 1;
  EXPECT_EQ(expected, calls[0].bytes);
  EXPECT_EQ(0u, calls[0].first);
  EXPECT_EQ(0u, calls[0].second);
  EXPECT_EQ(1u, calls[0].third);
  // Without the library nothing happens.
  ShareBroker::Unload();
  RemoveBinFile("sharebroker.dll");
  logic->ShareSelected();
  EXPECT_EQ(1u, sim::sharebroker::ShareCalls().size());
}

TEST_F(AppListTest, CutAndPasteOnThePage) {
  SeedApps(4, kApp1);
  MakePage();
  // Selected in reverse on purpose of the check below: the clipboard holds the ids as they stand
  // in the list, not as they were picked.
  Select({kApp1 + 2, kApp1});
  logic->OnCut();
  CClipBoardHelper::IdVector held;
  clipboard->GetItems(&held);
  EXPECT_EQ((CClipBoardHelper::IdVector{kApp1, kApp1 + 2}), held);  // list order
  EXPECT_EQ(1, CutOf(kApp1));
  EXPECT_TRUE(Reported("0x8001dd6"));
  // Pasting onto a cut item empties the clipboard and moves nothing.
  POINT onCut = Center(Cell(kApp1 + 2));
  logic->OnPaste(onCut);
  EXPECT_FALSE(clipboard->HasItems());
  EXPECT_EQ(0, CutOf(kApp1));
  EXPECT_EQ((std::vector<DWORD>{kApp1, kApp1 + 1, kApp1 + 2, kApp1 + 3}), Page());
  // Pasted before the item under the point.
  Select({kApp1 + 3});
  logic->OnCut();
  POINT onFirst = Center(Cell(kApp1));
  logic->OnPaste(onFirst);
  // kApp1 + 3 lands before the cell under the point, kApp1, and the others move back by one. The
  // service's page and the list's own ids are checked separately, because the list changes only by
  // following the service.
  EXPECT_EQ((std::vector<DWORD>{kApp1 + 3, kApp1, kApp1 + 1, kApp1 + 2}), Page());
  EXPECT_EQ((std::vector<UINT32>{kApp1 + 3, kApp1, kApp1 + 1, kApp1 + 2}), ListedIds());
  EXPECT_FALSE(clipboard->HasItems());
}

// Drag over: dropping between cells is always allowed; onto a folder by
// what is dragged.
TEST_F(AppListTest, DragOverTable) {
  SeedApps(2, kApp1);
  SeedApp(kBuiltIn);
  SeedFolder(kFolder, {});
  SeedFolder(kOtherFolder, {});
  SeedFolder(kSystemFolderId, {});
  MakePage();
  struct Case {
    const char* name;
    std::vector<UINT32> dragged;
    UINT32 over;
    // 0 asks about the gap beside the cell, 1 about the cell itself.
    int intoCell;
    bool allowed;
  };
  const Case cases[] = {
      {"between cells", {kOtherFolder}, kFolder, 0, true},
      {"onto an application", {kApp1}, kApp1 + 1, 1, true},
      {"onto the system folder", {kApp1}, kSystemFolderId, 1, false},
      {"a folder alone", {kOtherFolder}, kFolder, 1, false},
      {"a built-in alone", {kBuiltIn}, kFolder, 1, false},
      {"an application", {kApp1}, kFolder, 1, true},
      {"a folder with an application", {kOtherFolder, kApp1}, kFolder, 1, true},
      {"a folder with a built-in", {kOtherFolder, kBuiltIn}, kFolder, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (UINT32 id : c.dragged) set->Select(Cell(id));
    // Only the question is asked and nothing moves, so one page serves all the cases.
    EXPECT_EQ(c.allowed, logic->OnDragOver(set, Cell(c.over), c.intoCell));
  }
  // The selection is still the last row's, a folder and a built-in, which OnDragOver refused for
  // this very cell. CanDropOn accepts it, so it judges the target and not what is dragged.
  EXPECT_TRUE(logic->CanDropOn(list->GetSelectSet(), Cell(kFolder)));
  EXPECT_FALSE(logic->CanDropOn(list->GetSelectSet(), Cell(kApp1)));
}

// Each row drops a selection on a freshly built page and checks the answer, the notices shown and
// the number of applications in kFolder afterwards. Items that may not enter a folder stay behind
// with a notice, while the rest still go in.
TEST_F(AppListTest, DropTable) {
  struct Case {
    const char* name;
    int inFolder;                 // applications already in kFolder
    std::vector<UINT32> dragged;  // from the page
    bool fromFolder;              // one more dragged: the folder's first application
    UINT32 target;                // a cell id; 0 none
    // 1 drops into the target cell, 0 between cells, before the target.
    int mode;
    bool answer;
    // Each entry is a configuration key, except the two "protected" markers, whose text is put
    // together from the names of the built-ins.
    std::vector<std::string> notices;
    int folderAfter;
  };
  const std::string folderNotice = "APP_SCREEN_DRAG_FOLDER_INTO_FOLDER";
  const std::string capacity = "DESKTOP_ALERT_FOLDER_ITEM_EXCEED";
  const std::string protectedNotice = "protected";
  // The limit shows at 20: 19 + 1 = 20 goes in, 19 + 2 = 21 is refused as a whole and leaves 19.
  // With the built-in row the dragged two count as one, so 19 + 1 passes. Where the limit is not
  // tested, 20 + 5 gives 25.
  const Case cases[] = {
      {"one into 19", 19, {kApp1}, false, kFolder, 1, true, {}, 20},
      {"two into 19", 19, {kApp1, kApp1 + 1}, false, kFolder, 1, false, {capacity}, 19},
      // The folder's own application comes first (it is not in the page's
      // list): the limit is not tested.
      {"one of a full folder first, with five", 20, {kApp1, kApp1 + 1, kApp1 + 2, kApp1 + 3, kApp1 + 4}, true, kFolder,
       1, true, {}, 25},
      {"a built-in and one into 19: only what moves counts", 19, {200000005, kApp1}, false, kFolder, 1, true,
       {"protected one"}, 20},
      {"a folder with an application", 0, {kOtherFolder, kApp1}, false, kFolder, 1, true, {folderNotice}, 1},
      {"two built-ins and an application", 0, {200000005, 200000003, kApp1}, false, kFolder, 1, true,
       {protectedNotice}, 1},
      {"onto a dragged cell", 0, {kApp1, kApp1 + 1}, false, kApp1 + 1, 1, false, {}, 0},
      {"onto the system folder", 0, {kApp1}, false, kSystemFolderId, 1, false, {}, 0},
      {"right behind themselves", 0, {kApp1}, false, kApp1 + 1, 0, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::shellaid::Reset();
    // Takes the previous case's page down before the layout is emptied, so that the change reaches
    // no logic that is about to go. In the first case both are still null.
    if (logic) logic->UnregisterAppPosCallbacks();
    logic.reset();
    if (list) (void)list->Destroy();
    list.Release();
    // Without an empty layout, folder contents of the previous case would be counted again.
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedApps(5, kApp1);
    SeedApp(200000005);
    SeedApp(200000003);
    SeedFolder(kOtherFolder, {});
    SeedFolder(kSystemFolderId, {});
    // The folder's applications are numbered from kApp1 + 100, clear of the five on the page.
    SeedFolder(kFolder, SeedApps(c.inFolder, kApp1 + 100));
    MakePage();
    const auto pageBefore = Page();
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (UINT32 id : c.dragged) set->Select(Cell(id));
    // One of the folder's own applications rides along in the same selection.
    if (c.fromFolder) set->Select(CellOf(kApp1 + 100));
    IOrvixItem* target = c.target != 0 ? Cell(c.target) : nullptr;
    EXPECT_EQ(c.answer, logic->OnDrop(set, target, c.mode));
    const auto boxes = sim::shellaid::MessageBoxes();
    // Stops here on a mismatch, because the loop reads both lists by one index.
    ASSERT_EQ(c.notices.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (c.notices[i] == "protected one") {
        EXPECT_EQ(Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + "App 200000005" +
                      Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"),
                  boxes[i].text);
      } else if (c.notices[i] == protectedNotice) {
        // Two built-ins share one notice, their names joined by the ideographic comma U+3001.
        EXPECT_EQ(Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_PREFIX") + "App 200000005" + WideToUtf8(u"\u3001") + "App 200000003" +
                      Utf8(u"DESKTOP_ALERT_CANNOT_REMOVE_SUFFIX"),
                  boxes[i].text);
      } else {
        EXPECT_EQ(Utf8(U16(c.notices[i]).c_str()), boxes[i].text);
      }
      EXPECT_EQ(0x30u, boxes[i].type);
    }
    EXPECT_EQ(static_cast<DWORD>(c.folderAfter), OXGetAppCountInFolder(kFolder));
    // kApp1 dropped before kApp1 + 1 is already there: the drop is accepted and the order stays.
    if (c.mode == 0) EXPECT_EQ(pageBefore, Page());
  }
}

// Moving the last of four before the second turns 0, 1, 2, 3 into 0, 3, 1, 2, counted from kApp1.
// The drop does the move; OnDragEnd afterwards adds its own report.
TEST_F(AppListTest, DropBetweenCellsMovesOnThePage) {
  SeedApps(4, kApp1);
  MakePage();
  Select({kApp1 + 3});
  EXPECT_TRUE(logic->OnDrop(list->GetSelectSet(), Cell(kApp1 + 1), 0));
  EXPECT_EQ((std::vector<DWORD>{kApp1, kApp1 + 3, kApp1 + 1, kApp1 + 2}), Page());
  EXPECT_EQ((std::vector<UINT32>{kApp1, kApp1 + 3, kApp1 + 1, kApp1 + 2}), ListedIds());
  EXPECT_TRUE(logic->OnDragEnd(list->GetSelectSet(), 0, 0));
  EXPECT_EQ("0x8001c76", Reports().back());
}

// The list follows the service: a change reaches only the list whose
// container is named.
TEST_F(AppListTest, ServiceCallbacksChangeOnlyTheNamedList) {
  SeedApps(2, kApp1);
  SeedFolder(kFolder, {kApp1 + 5});
  MakePage();
  // Declared before folderRef, so the list lets go of its reference before the logic it points to
  // is destroyed.
  AppScreenItemListCtrlLogic folderLogic;
  ATL::CComObject<RecordingList>* folderList = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<RecordingList>::CreateInstance(&folderList));
  ATL::CComPtr<IItemListCtrl> folderRef(folderList);
  ASSERT_EQ(S_OK, folderRef->Create(window, 0));
  folderRef->SetLogic(&folderLogic);
  folderLogic.SetItemList(folderRef);
  folderLogic.SetItemMgr(mgr.get());
  // Callbacks are matched against this id, so it is set before the logic registers.
  folderLogic.SetContainerId(kFolder);
  folderLogic.RegisterAppPosCallbacks();
  // This second list is filled by hand with what the folder holds, since LoadPage is not called
  // for it.
  ASSERT_TRUE(folderLogic.InsertItemIds({kApp1 + 5}, OXAP_NONE, false));

  // The addition names kFolder, so the folder's list grows and the page's three ids stay as they
  // were.
  ASSERT_TRUE(sim::iconplace::AddApps({{kApp1 + 7, u"new"}}, kFolder));
  ItemIdVector inFolder;
  folderLogic.GetItemIds(&inFolder);
  EXPECT_EQ((ItemIdVector{kApp1 + 5, kApp1 + 7}), inFolder);
  EXPECT_EQ((std::vector<UINT32>{kApp1, kApp1 + 1, kFolder}), ListedIds());
  const DWORD moved[] = {kApp1 + 1};
  ASSERT_TRUE(OXMoveToPage(moved, 1, kApp1));
  // The page list follows the move; kApp1 + 1 now stands before kApp1.
  EXPECT_EQ((std::vector<UINT32>{kApp1 + 1, kApp1, kFolder}), ListedIds());
  const DWORD gone[] = {kApp1 + 7};
  ASSERT_TRUE(OXRemoveApp(gone, 1));
  inFolder.clear();
  folderLogic.GetItemIds(&inFolder);
  EXPECT_EQ((ItemIdVector{kApp1 + 5}), inFolder);
  EXPECT_EQ(3u, ListedIds().size());
  // Reload: each list starts over from its own container.
  sim::iconplace::FireReload();
  // The reload keeps the moved order, because that order is held by the service and not by the
  // list.
  EXPECT_EQ((std::vector<UINT32>{kApp1 + 1, kApp1, kFolder}), ListedIds());
  inFolder.clear();
  folderLogic.GetItemIds(&inFolder);
  EXPECT_EQ((ItemIdVector{kApp1 + 5}), inFolder);

  // The logic is a local object, so it must be unregistered before the test returns. The one
  // reload callback left is the page logic's, which TearDown removes.
  folderLogic.UnregisterAppPosCallbacks();
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Reload));
  (void)folderRef->Destroy();
}

}  // namespace
}  // namespace pandrel::test

namespace pandrel::test {
namespace {

// A real drag through the framework's engine: an application pressed on
// the page and released on a folder's cell goes into the folder.
TEST_F(AppListTest, ARealDragFromThePageIntoAFolderCell) {
  SeedApps(3, kApp1);
  SeedFolder(kFolder, {});
  MakePage();
  RECT from{};
  ASSERT_EQ(S_OK, Cell(kApp1 + 1)->GetScreenRect(&from));
  RECT to{};
  ASSERT_EQ(S_OK, Cell(kFolder)->GetScreenRect(&to));
  // Points halfway across each cell and 30 pixels below its top, well inside the cell.
  const POINT at{(from.left + from.right) / 2, from.top + 30};
  const POINT onFolder{(to.left + to.right) / 2, to.top + 30};
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  ASSERT_TRUE(sim::uikit::LeftDown(at, 0));
  // Ten pixels each way are enough to turn the press into a drag; live drag data proves that it
  // has begun.
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 10, at.y + 10}));
  ASSERT_NE(nullptr, ItemListCtrl::LiveDragData());
  ASSERT_TRUE(sim::uikit::MouseMove(onFolder));
  ASSERT_TRUE(sim::uikit::LeftUp(onFolder));
  // Lets pending messages finish before the outcome is checked.
  RunUntilIdle();
  EXPECT_EQ((std::vector<DWORD>{kApp1 + 1}), InFolder(kFolder));
  // The dragged application has left the page, and the other cells keep their order.
  EXPECT_EQ((std::vector<UINT32>{kApp1, kApp1 + 2, kFolder}), ListedIds());
  EXPECT_TRUE(Reported("0x8001c73"));
  EXPECT_TRUE(Reported("0x8001c76"));
  // The drag data must not outlive the drag.
  EXPECT_EQ(nullptr, ItemListCtrl::LiveDragData());
}

}  // namespace
}  // namespace pandrel::test
