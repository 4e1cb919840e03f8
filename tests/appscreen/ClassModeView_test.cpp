// The category mode, hosted in a plain window under a frame that stands for
// the app screen: class ids, the five blocks, "classify_view.json" as a real
// file in the account's folder (order, saves on the virtual clock and at
// teardown, and the cases where a save must leave the file alone), live
// changes from the services and from the batch fetcher, and the blocks'
// height and visibility.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>

#include "AppListTestSupport.h"
#include "appscreen/AppClass.h"
#include "appscreen/ClassContainer.h"
#include "appscreen/ClassModeView.h"
#include "appscreen/ClassifyViewFile.h"
#include "itemgrid/ItemDragData.h"
#include "itemgrid/JointSelector.h"
#include "core/ElementTestSupport.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "winapi/file.h"
#include "winapi/shell_sim.h"
#include "winapi/shell.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

constexpr UINT32 kOtherAccount = 10002;
// The values index view->Categories(), so their order has to match the order in which the view
// holds its categories.
enum Cat { kMovie = 0, kGame = 1, kRead = 2, kLife = 3, kOther = 4 };

// The fixture nests window, host frame and screen frame but does not create the view. Each test
// first seeds applications and, where it needs one, the saved file, then calls MakeView, because
// the lists are filled from both when the view comes up. Destroying the view also saves, so
// view.reset() is a step of many tests and not just cleanup.
class ClassModeViewTest : public AppScreenFixture {
 protected:
  void SetUp() override {
    AppScreenFixture::SetUp();
    screenCtl = TestAppScreen::Make(2);
    mgr->SetOwnerScreen(screenCtl);
    window = NewShownWindow(RECT{0, 0, 1000, 700});
    ASSERT_TRUE(window);
    host = NewFrame();
    ASSERT_EQ(S_OK, host->Create(window, 0));
    ASSERT_EQ(S_OK, host->SetRect(RECT{0, 0, 1000, 700}));
    screen = NewFrame();
    ASSERT_EQ(S_OK, screen->Create(host, 0));
    ASSERT_EQ(S_OK, screen->SetRect(RECT{0, 40, 1000, 690}));
  }
  void TearDown() override {
    // The view goes first, while the frames and the window it was created in still exist; its
    // destruction also writes the file and takes back its service callbacks.
    view.reset();
    if (window) (void)window->Destroy();
    screen.Release();
    host.Release();
    window.Release();
    screenCtl.Release();
    AppScreenFixture::TearDown();
  }
  // Call this after seeding: on return the lists hold the seeded applications in the order the
  // file gives. The clipboard helper and popup are set before Create. A failed ASSERT here leaves
  // only this helper, not the calling test.
  void MakeView() {
    view = std::make_unique<CClassModeView>();
    view->SetClipBoardHelper(clipboard.get());
    view->SetFolderPopup(&popup);
    ASSERT_TRUE(view->Create(screen, mgr.get()));
    PaintWindowOf(window);
  }
  // An application with a "class" text (none when empty).
  void SeedClassed(UINT32 id, const std::string& classText) {
    SeedApp(id);
    if (!classText.empty()) sim::infohub::SetAppInfo(id, "class", classText);
  }
  ClassContainer* Container(int category) { return view->Categories()[category]->Container(); }
  ATL::CComPtr<IItemListCtrl> ListOf(int category) {
    ATL::CComPtr<IItemListCtrl> list;
    Container(category)->GetItemList(&list);
    return list;
  }
  // Only these cells selected in the category's list, the first focused.
  SelectSet* SelectIn(int category, std::initializer_list<UINT32> ids, bool clearJoint = true) {
    // The temporary list pointer is released at the end of this statement and the set is handed
    // back as a raw pointer, so callers use it only while the view exists.
    SelectSet* set = ListOf(category)->GetSelectSet();
    // Passing clearJoint as false keeps what other categories have selected, which is how a test
    // builds a selection that spans two of them.
    if (clearJoint) view->GetJointSelector()->ClearAll();
    for (UINT32 id : ids) set->Select(CellOf(id, false));
    if (ids.size() > 0) set->SetFocusItem(CellOf(*ids.begin(), false));
    return set;
  }
  static std::vector<std::string> Reports() { return sim::infohub::ButtonReports(); }

  // Copies the ids in display order. A category without a container gives an empty vector, so an
  // empty result alone does not tell whether the block is hidden; tests ask BlockHidden for that.
  ItemIdVector Ids(int category) {
    ItemIdVector ids;
    ClassContainer* container = view->Categories()[category]->Container();
    if (container != nullptr) container->GetItemIds(&ids);
    return ids;
  }
  BOOL BlockHidden(int category) {
    BOOL hidden = FALSE;
    (void)view->Categories()[category]->Container()->GetBlock()->GetHidden(&hidden);
    return hidden;
  }
  fs::path File(UINT32 account = kAccount) const {
    return HostPath(PathUtil::GetAccountDataDir(account) + ClassifyViewFile::kFileName);
  }

 public:
  // Public because a lambda in a test body calls it through a ClassModeViewTest&. The test body
  // belongs to a derived class, which may use protected members only through its own type.
  fs::path Temporary() const {
    return HostPath(ReplacingTemporaryOf(PathUtil::GetAccountDataDir(kAccount) + ClassifyViewFile::kFileName));
  }
 protected:
  void WriteFile(const std::string& text, UINT32 account = kAccount) {
    // The stream does not create missing folders, so the account's folder has to exist first.
    // Opening truncates, so an earlier file is replaced whole, and the temporary stream is closed
    // by the end of its statement.
    fs::create_directories(File(account).parent_path());
    std::ofstream(File(account), std::ios::binary) << text;
  }
  // A missing file reads as an empty string, the same as an empty one, so tests that care about
  // the difference check fs::exists first.
  std::string ReadFile(UINT32 account = kAccount) const {
    std::ifstream in(File(account), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Builds a file whose index runs through the whole list: {300000002, 300000001} gives index 0
  // and 1. The view's own saves differ, since there the index starts again at 0 in each category.
  static std::string FileOfIds(const std::vector<UINT32>& ids) {
    std::string text = "{\"classview\":[";
    for (size_t i = 0; i < ids.size(); ++i) {
      text += (i ? "," : "") + std::string("{\"id\":") + std::to_string(ids[i]) + ",\"index\":" + std::to_string(i) + "}";
    }
    return text + "]}";
  }

  ATL::CComPtr<IAppScreen> screenCtl;
  ATL::CComPtr<ILXPopupWin> window;
  ATL::CComPtr<ILXFrame> host;
  ATL::CComPtr<ILXFrame> screen;
  RecordingHolder popup;
  // Declared after popup, whose address the view is given, so that even plain member destruction
  // would end the view first.
  std::unique_ptr<CClassModeView> view;
};

TEST_F(ClassModeViewTest, ClassTextsPlaceApplicationsInTheirCategory) {
  struct Row {
    const char* text;
    int category;  // -1: not shown
  };
  // Of several numbers the first counts, and a blank or an empty first entry is passed over:
  // "[5,31]" gives 5 and "[,2,5]" gives 2. Longer classes are placed too, such as 2005 and 2999
  // with 2 and 5120 with 5, while 4100 lands in Other. Zero, negative, too large and non-numeric
  // texts are refused.
  const Row rows[] = {
      {"[5]", kMovie},     {"[31]", kMovie},   {"[5120]", kMovie}, {"[2]", kGame},      {"[2005]", kGame},
      {"[2999]", kGame},   {"[8]", kRead},     {"[17]", kRead},    {"[8400]", kRead},   {"[3]", kLife},
      {"[3600]", kLife},   {"[22]", kOther},   {"[1]", kOther},    {"[9]", kOther},     {"[4100]", kOther},
      {"[35]", kOther},    {"[5,31]", kMovie}, {"[ 8]", kRead},    {"[,2,5]", kGame},   {"[]", -1},
      {"ab", -1},          {"[0]", -1},        {"[-3]", -1},       {"[99999999999]", -1}, {"", -1},
      {"[x]", -1},
  };
  // Create is not called: the categories and FindCategory are there from construction, so the
  // mapping can be tested without a window.
  CClassModeView categories;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    int classId = 0;
    const bool shown = AppClass::ParseClassText(row.text, &classId);
    EXPECT_EQ(row.category >= 0, shown);
    if (!shown) {
      // classId starts at 0, so this shows that a refusal writes -1 instead of leaving the
      // caller's value alone.
      EXPECT_EQ(-1, classId);
      continue;
    }
    AppClass* category = categories.FindCategory(classId);
    ASSERT_NE(nullptr, category);
    EXPECT_EQ(categories.Categories()[row.category].get(), category);
  }
}

TEST_F(ClassModeViewTest, SystemIdsAreNeverShownAndBuiltInsAreOther) {
  const struct {
    UINT32 id;
    bool shown;
  } rows[] = {{0, false},         {200000003, false}, {200000005, false}, {200000106, false},
              {200000107, false}, {200000006, true},  {200001500, true},  {200000999, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    int classId = 0;
    EXPECT_EQ(row.shown, AppClass::GetAppClassId(row.id, &classId));
    // Shown ids in the 200000000 range have no class text here and still get kOtherId; hidden ones
    // get -1, as an unreadable class text does.
    EXPECT_EQ(row.shown ? AppClass::kOtherId : -1, classId);
  }
  // The full record is asked when the quick one has no class.
  sim::infohub::SetAppInfo(kApp1, "class", "[8]");
  int classId = 0;
  EXPECT_TRUE(AppClass::GetAppClassId(kApp1, &classId));
  EXPECT_EQ(8, classId);
}

TEST_F(ClassModeViewTest, BlocksFollowTheirListsAndStandTwentyEightPixelsTaller) {
  for (UINT32 i = 0; i < 3; ++i) SeedClassed(300000001 + i, "[5]");
  SeedClassed(300000010, "[3]");
  MakeView();
  EXPECT_EQ(ItemIdVector({300000001, 300000002, 300000003}), Ids(kMovie));
  EXPECT_FALSE(BlockHidden(kMovie));
  EXPECT_TRUE(BlockHidden(kGame));
  EXPECT_FALSE(BlockHidden(kLife));
  for (int c : {kMovie, kLife}) {
    SCOPED_TRACE(c);
    ClassContainer* container = view->Categories()[c]->Container();
    ATL::CComPtr<IItemListCtrl> list;
    container->GetItemList(&list);
    SIZE listSize{};
    SIZE blockSize{};
    ASSERT_EQ(S_OK, list->GetSize(&listSize));
    ASSERT_EQ(S_OK, container->GetBlock()->GetSize(&blockSize));
    // Rules out a list that has not been laid out yet, for which the height comparison below would
    // say nothing about the items.
    EXPECT_GT(listSize.cy, 0);
    EXPECT_EQ(listSize.cy + ClassContainer::kTitleHeight, blockSize.cy);
  }
  // The hidden game block takes no room: life stands right under movie.
  RECT movie{};
  RECT life{};
  view->Categories()[kMovie]->Container()->GetBlock()->GetRect(&movie);
  view->Categories()[kLife]->Container()->GetBlock()->GetRect(&life);
  // The game block lies between these two in category order, so the edges meet only if a hidden
  // block is left out of the layout.
  EXPECT_EQ(movie.bottom, life.top);

  // Growing by a row grows the block by as much.
  ClassContainer* container = view->Categories()[kMovie]->Container();
  SIZE before{};
  container->GetBlock()->GetSize(&before);
  std::vector<sim::iconplace::Item> more;
  for (UINT32 i = 0; i < 30; ++i) {
    const UINT32 id = 300000100 + i;
    // The class is set before the application is added, because the view looks it up when the
    // addition arrives; an application without one would not be shown.
    sim::infohub::SetAppInfo(id, "class", "[5]");
    more.push_back(sim::iconplace::Item{id, u"More", WriteIcon(id)});
  }
  // All 30 arrive in one call, and the movie list goes from 3 to 33 items, enough to need further
  // rows in a window 1000 wide.
  ASSERT_TRUE(sim::iconplace::AddApps(more));
  RunUntilIdle();
  ATL::CComPtr<IItemListCtrl> list;
  container->GetItemList(&list);
  SIZE listSize{};
  SIZE after{};
  list->GetSize(&listSize);
  container->GetBlock()->GetSize(&after);
  EXPECT_GT(after.cy, before.cy);
  EXPECT_EQ(listSize.cy + ClassContainer::kTitleHeight, after.cy);

  // Removing the last life application hides its block.
  sim::iconplace::RemoveItem(300000010);
  const DWORD gone = 300000010;
  // The view is told directly and the message loop is not run afterwards, so the list and the
  // block's visibility must be up to date when the call returns.
  view->RemoveApps(&gone, 1);
  EXPECT_TRUE(Ids(kLife).empty());
  EXPECT_TRUE(BlockHidden(kLife));
}

TEST_F(ClassModeViewTest, TheFileDecidesTheOrderWithinEachCategory) {
  constexpr UINT32 a = 300000001, b = 300000002, c = 300000003, g = 300000004, gone = 300000099;
  struct Case {
    const char* name;
    std::string file;
    ItemIdVector movie;
    ItemIdVector other;
  };
  // Ids named by the file come first, in its order. Applications it does not name follow by
  // ascending class, in seeding order within a class. With only b listed, b leads, then a and g
  // (both class 5), then c (class 5120). The folder 200001500 has no application behind it here
  // and appears only when the file lists it.
  const Case cases[] = {
      {"b before a, c after", FileOfIds({b, a}), {b, a, g, c}, {}},
      // g was saved among the game ones, its class is now movie.
      {"saved elsewhere joins its new category in place", FileOfIds({g, b, a}), {g, b, a, c}, {}},
      {"unlisted ids dropped, the system folder kept", FileOfIds({gone, 200001500, b}), {b, a, g, c}, {200001500}},
      {"duplicates: the first places", FileOfIds({b, a, b, 200001500, 200001500}), {b, a, g, c}, {200001500}},
      {"empty file", "", {a, g, b, c}, {}},
      {"malformed", "{\"classview\":[{\"id\":", {a, g, b, c}, {}},
      {"no array", "{\"classview\":5}", {a, g, b, c}, {}},
      {"elements without both keys are skipped",
       "{\"classview\":[{\"id\":300000003},{\"id\":300000002,\"index\":0}]}", {b, a, g, c}, {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row starts from empty positions, since the seeding order below decides how a and g
    // stand to each other.
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedClassed(a, "[5]");
    SeedClassed(g, "[5]");  // class 5 equals the category's id: grouped with the file's
    SeedClassed(b, "[31]");
    SeedClassed(c, "[5120]");
    WriteFile(row.file);
    MakeView();
    // Without a file, class 5's come first, then 31, then 5120 (ascending class).
    EXPECT_EQ(row.movie, Ids(kMovie));
    EXPECT_EQ(row.other, Ids(kOther));
    // This teardown writes the file as well; the next row's WriteFile replaces it before a new
    // view reads it.
    view.reset();
  }
}

TEST_F(ClassModeViewTest, SavesWriteRangesAndIndexEveryThirtySecondsAndAtTeardown) {
  SeedClassed(300000001, "[5]");
  SeedClassed(300000002, "[5]");
  SeedClassed(300000003, "[2]");
  MakeView();
  // Creating the view does not save by itself; the first write waits for the timer.
  EXPECT_FALSE(fs::exists(File()));
  // A local program (not written) in the movie list still counts.
  ClassContainer* movie = view->Categories()[kMovie]->Container();
  // Puts 300000002 in front of 300000001. The insertion that follows goes in front of 300000001
  // too, so the list becomes 300000002, 200001700, 300000001.
  ASSERT_TRUE(movie->MoveItemIds({300000002}, 300000001));
  ASSERT_TRUE(movie->InsertItemIds({200001700}, 300000001, false));
  // One millisecond short of the interval, so that the single millisecond after it pins the exact
  // moment of the save.
  AdvanceAndRun(CClassModeView::kSaveTimerMs - 1);
  EXPECT_FALSE(fs::exists(File()));
  AdvanceAndRun(1);
  ASSERT_TRUE(fs::exists(File()));
  ItemIdVector ids;
  ASSERT_EQ(ClassifyViewFile::ReadResult::Parsed, ClassifyViewFile::Parse(ReadFile(), &ids));
  EXPECT_EQ(ItemIdVector({300000002, 300000001, 300000003}), ids);
  // The index is the place in the displayed list, counting entries that are not written: 200001700
  // holds place 1, so 300000001 gets 2 and the file has no index 1 for movie. The game category
  // starts again at 0.
  EXPECT_NE(std::string::npos, ReadFile().find("{ \"id\": 300000001, \"index\": 2 }"));
  EXPECT_NE(std::string::npos, ReadFile().find("{ \"id\": 300000003, \"index\": 0 }"));
  // The text is written to a temporary beside the file and then takes its place, so nothing may
  // remain under the temporary name after a successful save.
  EXPECT_FALSE(fs::exists(Temporary()));

  // kNoId stands for the end of the list, where 300000001 already is, so the order expected after
  // teardown is the same as before.
  ASSERT_TRUE(movie->MoveItemIds({300000001}, appscreen::kNoId));
  view.reset();
  ids.clear();
  ASSERT_EQ(ClassifyViewFile::ReadResult::Parsed, ClassifyViewFile::Parse(ReadFile(), &ids));
  EXPECT_EQ(ItemIdVector({300000002, 300000001, 300000003}), ids);
  EXPECT_EQ(0u, sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Add));
}

// Saved every 30 s whatever the login status, into the file the lists were
// loaded for: the account's, or the per-user data folder's without an
// account. A reorder made while signed out is in the file.
TEST_F(ClassModeViewTest, SavesGoOnWhateverTheLoginStatus) {
  const fs::path perUser = HostPath(PathUtil::GetUserDataDir() + ClassifyViewFile::kFileName);
  struct Case {
    const char* name;
    // These two are in force while the lists are loaded, and the account among them settles which
    // file is used; laterStatus must not change that choice.
    DWORD status, account;  // when the view is made
    DWORD laterStatus;      // before the first save
    bool perUserFile;       // else the account's
  };
  const Case cases[] = {
      {"signed out, the account known", 0, kAccount, 0, false},
      {"offline", 4, kAccount, 4, false},
      {"logged out later", 2, kAccount, 0, false},
      {"no account: the per-user data folder", 0, 0, 0, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    std::error_code ec;
    // Both candidates are removed, because the previous row's teardown saved too and a leftover
    // would pass for this row's write.
    fs::remove(File(), ec);
    fs::remove(perUser, ec);
    // The positions are the account's: seeded once it is the current one.
    sim::infohub::SetLoginStatus(row.status, row.account);
    RunUntilIdle();
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedClassed(300000001, "[5]");
    SeedClassed(300000002, "[5]");
    SeedClassed(300000003, "[5]");
    MakeView();
    ASSERT_TRUE(Container(kMovie)->MoveItemIds({300000003}, 300000001));
    // The status changes after the lists are loaded and reordered. In the "logged out later" row
    // it goes from 2 to 0, and the account's file is still the one written.
    sim::infohub::SetLoginStatus(row.laterStatus, row.account);
    RunUntilIdle();
    const fs::path expected = row.perUserFile ? perUser : File();
    AdvanceAndRun(CClassModeView::kSaveTimerMs - 1);
    EXPECT_FALSE(fs::exists(expected));
    AdvanceAndRun(1);
    ASSERT_TRUE(fs::exists(expected));
    std::ifstream in(expected, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ItemIdVector ids;
    ASSERT_EQ(ClassifyViewFile::ReadResult::Parsed, ClassifyViewFile::Parse(text.str(), &ids));
    EXPECT_EQ(ItemIdVector({300000003, 300000001, 300000002}), ids);
    // Together with the next line this checks that exactly one of the two files exists, so a save
    // cannot go to both places.
    EXPECT_EQ(row.perUserFile, fs::exists(perUser));
    EXPECT_EQ(!row.perUserFile, fs::exists(File()));
    view.reset();
  }
  // Restores the logged-in state, since the last row leaves no current account.
  sim::infohub::SetLoginStatus(2, kAccount);
  RunUntilIdle();
}

// Without any data folder nothing is read or written, and never in the
// process's current folder.
TEST_F(ClassModeViewTest, WithoutADataFolderNothingIsSaved) {
  SeedClassed(300000001, "[5]");
  sim::winapi::SetSpecialFolder(CSIDL_PERSONAL, u"Q:\\Nowhere");
  // Both folders derive from the redirected one. If either were still found, the test would write
  // a real file and prove nothing.
  ASSERT_TRUE(PathUtil::GetUserDataDir().empty());
  ASSERT_TRUE(PathUtil::GetAccountDataDir(kAccount).empty());
  MakeView();
  // The lists still fill from the services; only the saved order is missing.
  EXPECT_EQ(ItemIdVector({300000001}), Ids(kMovie));
  EXPECT_TRUE(view->SavePath().empty());
  AdvanceAndRun(CClassModeView::kSaveTimerMs);
  view.reset();
  // With an empty folder the path would be the bare file name, which resolves against the current
  // folder. Both the simulated current folder and the host process's own are checked below.
  char16_t current[MAX_PATH] = {};
  ASSERT_NE(0u, GetCurrentDirectoryW(MAX_PATH, current));
  std::u16string inCurrent(current);
  // A drive root already ends in a backslash, other folders do not.
  if (!inCurrent.empty() && inCurrent.back() != u'\\') inCurrent += u'\\';
  EXPECT_FALSE(fs::exists(HostPath(inCurrent + ClassifyViewFile::kFileName)));
  EXPECT_FALSE(fs::exists(ClassifyViewFile::kFileName));
  // Loading, the timer and the teardown all meet the missing folder, yet it is logged once.
  EXPECT_EQ(1u, LogCount(u"AppScreen", u"classify view: no data folder"));
  sim::winapi::ResetSpecialFolders();
}

// Saves that would lose the arrangement leave the file as it was.
TEST_F(ClassModeViewTest, SavesThatWouldLoseTheArrangementLeaveTheFileAsItWas) {
  // 300000003 is seeded but not listed here, so a save that went through would add it and change
  // the text. Comparing the whole text therefore shows any write.
  const std::string saved = FileOfIds({300000002, 300000001});
  struct Case {
    const char* name;
    std::function<void(ClassModeViewTest&)> before;  // before the view is made
  };
  // In the first row the lists would be saved without the applications, wiping the order. In the
  // second a folder with something in it occupies the temporary's name, so the new text cannot be
  // written there and the old file must stay.
  const Case cases[] = {
      {"the service knows no application yet",
       [](ClassModeViewTest&) {
         for (UINT32 id : {300000001, 300000002, 300000003}) sim::iconplace::RemoveItem(id);
       }},
      {"the write fails", [](ClassModeViewTest& t) { fs::create_directories(t.Temporary() / "x"); }},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    SeedClassed(300000001, "[5]");
    SeedClassed(300000002, "[5]");
    SeedClassed(300000003, "[5]");
    WriteFile(saved);
    row.before(*this);
    RunUntilIdle();
    MakeView();
    // The timer's save and the teardown's save are both tried before the file is compared.
    AdvanceAndRun(CClassModeView::kSaveTimerMs);
    view.reset();
    EXPECT_EQ(saved, ReadFile());
    std::error_code ec;
    // The second row leaves a folder that is not empty, which fs::remove would refuse to delete.
    fs::remove_all(Temporary(), ec);
  }
}

TEST_F(ClassModeViewTest, AFileThatDoesNotParseIsKeptAsideBeforeItIsReplaced) {
  SeedClassed(300000001, "[5]");
  // Cut off in the middle of an id, as an incomplete write would leave it. The view then loads as
  // if there were no order and its teardown replaces the file.
  WriteFile("{\"classview\":[{\"id\":3000");
  MakeView();
  view.reset();
  // The copy keeps the full name with ".bad" added, and must hold the unreadable text byte for
  // byte.
  std::ifstream aside(File().string() + ".bad", std::ios::binary);
  std::stringstream s;
  s << aside.rdbuf();
  EXPECT_EQ("{\"classview\":[{\"id\":3000", s.str());
  ItemIdVector ids;
  ASSERT_EQ(ClassifyViewFile::ReadResult::Parsed, ClassifyViewFile::Parse(ReadFile(), &ids));
  EXPECT_EQ(ItemIdVector({300000001}), ids);
}

TEST_F(ClassModeViewTest, LiveChangesReachTheirCategory) {
  SeedClassed(300000001, "[5]");
  SeedClassed(300000002, "[2]");
  MakeView();
  // Added with a class: joins at the end of its block.
  sim::infohub::SetAppInfo(300000003, "class", "[33]");
  ASSERT_TRUE(sim::iconplace::AddApps({sim::iconplace::Item{300000003, u"New", WriteIcon(300000003)}}));
  RunUntilIdle();
  EXPECT_EQ(ItemIdVector({300000001, 300000003}), Ids(kMovie));
  // Added without a class: not shown until its information arrives.
  ASSERT_TRUE(sim::iconplace::AddApps({sim::iconplace::Item{300000004, u"Later", WriteIcon(300000004)}}));
  RunUntilIdle();
  EXPECT_TRUE(Ids(kLife).empty());
  sim::infohub::SetAppInfo(300000004, "class", "[3]");
  // The notice makes the view ask for the class again, and the application joins its category
  // without a reload.
  ASSERT_TRUE(sim::infohub::FireAppInfoUpdated(300000004));
  RunUntilIdle();
  EXPECT_EQ(ItemIdVector({300000004}), Ids(kLife));
  EXPECT_FALSE(BlockHidden(kLife));
  // An install that failed adds nothing; one that succeeded does.
  sim::iconplace::AddApp(300000005);
  sim::infohub::SetAppInfo(300000005, "class", "[8]");
  // The second argument is the result: 0 is a failed install, 1 a successful one. The class is
  // already known at this point, so only the result keeps the application out.
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000005, 0));
  RunUntilIdle();
  EXPECT_TRUE(Ids(kRead).empty());
  ASSERT_TRUE(sim::infohub::FireAppInstalled(300000005, 1));
  RunUntilIdle();
  EXPECT_EQ(ItemIdVector({300000005}), Ids(kRead));
  // Removed at the service: gone from its block.
  ASSERT_TRUE(OXRemoveApp(std::vector<DWORD>{300000002}.data(), 1));
  RunUntilIdle();
  EXPECT_TRUE(Ids(kGame).empty());
  EXPECT_TRUE(BlockHidden(kGame));
  // A class that changes takes effect at the next reload.
  sim::infohub::SetAppInfo(300000001, "class", "[2]");
  sim::iconplace::FireUpdate({300000001});
  RunUntilIdle();
  // An update leaves the application where it was although its class is now 2; only the reload
  // below groups it anew.
  EXPECT_EQ(ItemIdVector({300000001, 300000003}), Ids(kMovie));
  sim::iconplace::FireReload();
  RunUntilIdle();
  EXPECT_EQ(ItemIdVector({300000003}), Ids(kMovie));
  EXPECT_EQ(ItemIdVector({300000001}), Ids(kGame));
}

TEST_F(ClassModeViewTest, DropsReorderWithinTheCategoryOnly) {
  constexpr UINT32 a = 300000001, b = 300000002, c = 300000003, d = 300000004, g = 300000010;
  struct Case {
    const char* name;
    std::vector<UINT32> dragged;
    UINT32 target;  // 0: behind the last
    int mode;
    // OnDrop's return value says whether the drop was handled, not whether anything moved:
    // dropping b in front of c answers true and keeps the order.
    bool answer;
    ItemIdVector order;
  };
  // Mode 0 inserts in front of the target, or at the end without one, and mode 1 is a drop onto
  // the item. Dragged items keep their order among themselves: a and b moved to the end of a, b,
  // c, d give c, d, a, b.
  const Case cases[] = {
      {"in front of an item", {d}, b, 0, true, {a, d, b, c}},
      {"behind the last", {a}, 0, 0, true, {b, c, d, a}},
      {"two to the end", {a, b}, 0, 0, true, {c, d, a, b}},
      {"right behind itself: nothing moves", {b}, c, 0, true, {a, b, c, d}},
      {"onto an item: not handled", {a}, c, 1, false, {a, b, c, d}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(sim::iconplace::SetLayout({}));
    fs::remove(File());  // the previous row's teardown saved its order
    for (UINT32 id : {a, b, c, d}) SeedClassed(id, "[5]");
    SeedClassed(g, "[2]");
    MakeView();
    SelectSet* set = ListOf(kMovie)->GetSelectSet();
    set->Clear();
    for (UINT32 id : row.dragged) set->Select(CellOf(id, false));
    set->SetFocusItem(CellOf(row.dragged.front(), false));
    // The log keeps growing over the rows, so each row compares with the count taken just before
    // its drop.
    const size_t logged = LogCount(u"AppScreen", u"ClassContainer Drag Drop");
    ATL::CComPtr<IOrvixItem> target = row.target != 0 ? CellOf(row.target, false) : nullptr;
    EXPECT_EQ(row.answer, Container(kMovie)->OnDrop(set, target, row.mode));
    EXPECT_EQ(row.order, Ids(kMovie));
    // The line is logged only for a real change of order, so the row that is handled but moves
    // nothing expects no new entry.
    const bool moved = row.order != ItemIdVector({a, b, c, d});
    EXPECT_EQ(logged + (moved ? 1 : 0), LogCount(u"AppScreen", u"ClassContainer Drag Drop"));
    view.reset();
  }
  // From another category, or a selection over two: refused.
  fs::remove(File());
  // The applications of the last row are still seeded, and with the file gone they come up in
  // their seeding order.
  MakeView();
  ItemDragData fromGame;
  fromGame.source = SelectIn(kGame, {g});
  fromGame.sourceLogic = Container(kGame);
  EXPECT_FALSE(Container(kMovie)->CanDropAt(&fromGame));
  ItemDragData own;
  own.source = SelectIn(kMovie, {a});
  own.sourceLogic = Container(kMovie);
  EXPECT_TRUE(Container(kMovie)->CanDropAt(&own));
  EXPECT_FALSE(Container(kMovie)->CanDropAt(nullptr));
  SelectSet* spread = SelectIn(kMovie, {b});
  (void)SelectIn(kGame, {g}, false);
  own.source = spread;
  EXPECT_FALSE(Container(kMovie)->CanDropAt(&own));
  // OnDrop refuses the spread selection by itself, so the rule holds even for a caller that did
  // not ask CanDropAt first.
  EXPECT_FALSE(Container(kMovie)->OnDrop(spread, CellOf(a, false), 0));
  EXPECT_EQ(ItemIdVector({a, b, c, d}), Ids(kMovie));
  // The end of a drag that began here is reported.
  EXPECT_TRUE(Container(kMovie)->OnDragEnd(spread, 0, 0));
  EXPECT_EQ("0x8001e0f", Reports().back());
}

TEST_F(ClassModeViewTest, TheBlocksMenusOfferTheCategoryEntries) {
  SeedClassed(kApp1, "[5]");
  SeedClassed(kApp1 + 1, "[5]");
  SeedApp(200000006);
  // Listing the folder in the file is what makes it appear in Other, where the folder row needs
  // it.
  WriteFile(FileOfIds({200001500}));
  MakeView();
  // An empty name marks a separator; the loop below checks only the separator flag for such
  // entries.
  const std::pair<std::u16string, bool> sep{u"", true};
  struct Case {
    const char* name;
    int category;
    UINT32 id;
    std::vector<std::pair<std::u16string, bool>> entries;
    const char* report;
  };
  const Case cases[] = {
      {"application", kMovie, kApp1,
       {{u"open", true}, {u"shareapp", true}, {u"remove", true}, sep, {u"refresh", true}}, "0x8001c8a"},
      {"built-in", kOther, 200000006,
       {{u"open", true}, {u"shareapp", false}, {u"remove", false}, {u"cut", false}, sep, {u"refresh", true}},
       nullptr},
      {"folder", kOther, 200001500, {}, nullptr},
  };
  // Offline as logged in: the blocks' menus do not ask the status.
  sim::infohub::SetLoginStatus(1, kAccount);
  RunUntilIdle();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    (void)SelectIn(row.category, {row.id});
    // Reports accumulate over the test, so a row is judged by the increase: one more where it
    // names a code, none where it has nullptr.
    const size_t reports = Reports().size();
    Container(row.category)->ShowItemMenu();
    const auto items = sim::uikit::OpenMenuItems();
    // The folder row expects no entries at all, so no menu may open for it. The ASSERT also keeps
    // the loop from reading past the row's entries.
    ASSERT_EQ(row.entries.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      if (row.entries[i].first.empty()) {
        EXPECT_TRUE(items[i].separator) << i;
        continue;
      }
      EXPECT_EQ(row.entries[i].first, items[i].name) << i;
      EXPECT_EQ(row.entries[i].second, items[i].enabled) << i;
    }
    EXPECT_EQ(reports + (row.report ? 1 : 0), Reports().size());
    // The menu is closed before the next row, whose OpenMenuItems call must see only its own menu.
    sim::uikit::DismissMenus();
  }
  struct Selection {
    const char* name;
    int category;
    std::initializer_list<UINT32> ids;
    bool removable;
  };
  // One item that cannot be removed disables "remove" for the whole selection, but the entry stays
  // in the menu, so both rows have three items.
  const Selection selections[] = {{"two applications", kMovie, {kApp1, kApp1 + 1}, true},
                                  {"a built-in among them", kOther, {200000006, 200001500}, false}};
  for (const Selection& row : selections) {
    SCOPED_TRACE(row.name);
    (void)SelectIn(row.category, row.ids);
    Container(row.category)->ShowSelectionMenu();
    const auto items = sim::uikit::OpenMenuItems();
    ASSERT_EQ(3u, items.size());
    EXPECT_EQ(u"remove", items[0].name);
    EXPECT_EQ(row.removable, items[0].enabled);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(u"refresh", items[2].name);
    sim::uikit::DismissMenus();
  }
  // "refresh" plays the block's items and is reported.
  Container(kMovie)->RefreshView();
  EXPECT_EQ("0x8001e10", Reports().back());
}

TEST_F(ClassModeViewTest, TeardownLeavesNoCallbackOrTimer) {
  SeedClassed(300000001, "[5]");
  MakeView();
  // Shows that the view does register while it lives, which gives the zero counts after teardown
  // their meaning.
  EXPECT_EQ(1u, sim::iconplace::CallbackCount(sim::iconplace::CallbackKind::Reload));
  view.reset();
  for (auto kind : {sim::iconplace::CallbackKind::Add, sim::iconplace::CallbackKind::Remove,
                    sim::iconplace::CallbackKind::Reload, sim::iconplace::CallbackKind::Update}) {
    EXPECT_EQ(0u, sim::iconplace::CallbackCount(kind));
  }
  // No save after teardown.
  fs::remove(File());
  // The file saved by the teardown has just been deleted, so a timer still running would bring it
  // back within these two intervals.
  AdvanceAndRun(CClassModeView::kSaveTimerMs * 2);
  EXPECT_FALSE(fs::exists(File()));
}

}  // namespace
}  // namespace pandrel::test
