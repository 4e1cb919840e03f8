// The favorites manager on the UI thread: load states by source and result,
// the backup, the load messages, the favorites file across save and load
// (encodings, ids, nesting, the backup file, failures), the panel size and
// the files of a user whose name the ANSI code page cannot hold.
#include "favorites/FavoritesMgr.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "FavoritesTestSupport.h"
#include "core/ReplaceFile.h"
#include "imgmill/ximage.h"
#include "winapi/ini.h"
#include "winapi/root_sim.h"
#include "winapi/thread.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// Load hands this to Import, and the tests expect it back unchanged as the lParam of the messages,
// so messages of one load can be told by it.
constexpr LPARAM kContext = 77;
// The trailing backslash lets file and folder names be appended directly, as the icon folder,
// panel size and user name tests do.
constexpr const char16_t* kNavigate = u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\Navigate\\";
constexpr const char16_t* kFile = u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\Navigate\\user_favorites.json";

// Written as the manager writes: json-c's plain form.
constexpr const char* kTreeA =
    R"([6,{"fd":"收藏夹","Expanded":1,"1":{"fd":"News","Expanded":0,"2":{"nm":"新闻","uri":"http:\/\/news.example\/","icon":"http:\/\/news.example\/favicon.ico"},"3":{}},"4":{"fd":"Empty","Expanded":1},"5":{"nm":"Mail","uri":"http:\/\/mail.example\/?u=1","icon":""}},"utf-8"])";
// The notation of Describe: F is a folder and L a link, followed by id and name; + or - is the
// Expanded flag, brackets hold the children, and U3 is the empty object under key 3. Addresses and
// icons do not show here, so a test that cares about them asks GetLink or reads the file.
constexpr const char16_t* kTreeADescribed = u"F0:收藏夹+[F1:News-[L2:新闻 U3] F4:Empty+[] L5:Mail]";

// Tests make their managers themselves, often a second one named again: it shares no memory with
// the first, so what it loads must have come from disk.
class FavoritesMgrTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    m_window = std::make_unique<MessageRecorder>();
  }
  void TearDown() override {
    m_window.reset();
    FavoritesFixture::TearDown();
  }
  // Without an argument the manager gets a null fetcher. Several tests import browser links that
  // way, so an import has to work with nobody to take its icon requests.
  std::unique_ptr<FavoritesMgr> Make(IKtAsyncFuncInterface* icons = nullptr) {
    return std::make_unique<FavoritesMgr>(icons);
  }
  // Runs an import on this (the UI) thread and dispatches its messages.
  void Load(FavoritesMgr& mgr, FavoritesSource source, HANDLE cancel = nullptr) {
    // The recorder serves several loads in one test. Dropping the earlier messages makes front(),
    // back() and Names() speak of this import alone.
    m_window->messages.clear();
    mgr.Import(cancel, m_window->Window(), kContext, source);
    RunUntilIdle();
  }
  void LinkInBrowser(const std::u16string& name) { WriteLink(name + u".url", u"http://" + name + u".example/"); }

  std::unique_ptr<MessageRecorder> m_window;
};

// State and root are separate answers. A file that parses counts as FromFile even when it holds no
// tree, and an empty browser folder still yields a root, while a missing folder yields none.
TEST_F(FavoritesMgrTest, LoadStatesBySourceAndResult) {
  enum class Lay { TreeFile, FileWithoutTree, NoFile, BadFile, BrowserLink, EmptyBrowser, NoBrowser };
  struct Row {
    const char* name;
    FavoritesSource source;
    Lay lay;
    FavoritesState state;
    bool root;
  } rows[] = {
      {"the file", FavoritesSource::File, Lay::TreeFile, FavoritesState::FromFile, true},
      {"a file without a tree", FavoritesSource::File, Lay::FileWithoutTree, FavoritesState::FromFile, false},
      {"no file", FavoritesSource::File, Lay::NoFile, FavoritesState::Empty, false},
      {"a file that is not JSON", FavoritesSource::File, Lay::BadFile, FavoritesState::Empty, false},
      {"the browser", FavoritesSource::Browser, Lay::BrowserLink, FavoritesState::FromBrowser, true},
      {"an empty browser folder", FavoritesSource::Browser, Lay::EmptyBrowser, FavoritesState::BrowserEmpty, true},
      {"no browser folder", FavoritesSource::Browser, Lay::NoBrowser, FavoritesState::BrowserMissing, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one disk, so each starts with an empty browser folder and no favorites file.
    // No row saves, so no backup file arises that the missing or broken file could be replaced by.
    fs::remove_all(HostPath(kFavoritesFolder));
    MakeFolder(u"");
    fs::remove(HostPath(kFile));
    switch (row.lay) {
      case Lay::TreeFile: WriteFile(kFile, kTreeA); break;
      // This is valid JSON, an array with a number and no tree after it, so the load succeeds with
      // a null root. The text of BadFile breaks off inside an object and fails to parse.
      case Lay::FileWithoutTree: WriteFile(kFile, "[3]"); break;
      case Lay::BadFile: WriteFile(kFile, "[1,{"); break;
      case Lay::BrowserLink: LinkInBrowser(u"a"); break;
      case Lay::NoBrowser: fs::remove_all(HostPath(kFavoritesFolder)); break;
      // The reset above has already produced both layouts; only the source of the row tells them
      // apart.
      case Lay::NoFile:
      case Lay::EmptyBrowser: break;
    }
    auto mgr = Make();
    EXPECT_EQ(mgr->GetState(), FavoritesState::Empty);
    Load(*mgr, row.source);
    EXPECT_EQ(mgr->GetState(), row.state);
    EXPECT_EQ(mgr->Current().Root() != nullptr, row.root);
    // This has to be an ASSERT, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(m_window->messages.empty());
    EXPECT_EQ(m_window->messages.front().message, kFavoritesLoadStartMsg);
    EXPECT_EQ(m_window->messages.back().message, kFavoritesLoadEndMsg);
    for (const auto& message : m_window->messages) EXPECT_EQ(message.lParam, kContext);
  }
}

TEST_F(FavoritesMgrTest, TheLoadMessagesCarryTheWordingTotalAndProgress) {
  MakeFolder(u"B");
  WriteLink(u"A\\x.url", u"http://x.example/");
  WriteLink(u"y.url", u"http://y.example/");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::Browser);
  // Five nodes: the root, folders A and B, links x and y. The total of 5 counts the root, but no
  // progress message comes for it, so a browser import reports 2 to 5.
  EXPECT_THAT(m_window->Names(),
              ElementsAre("1025:2", "1026:5", "1027:2", "1027:3", "1027:4", "1027:5", "1028:0"));
  EXPECT_EQ(mgr->Counter(), 5);

  // Now that browser data are shown, the next browser import is a sync.
  Load(*mgr, FavoritesSource::Browser);
  EXPECT_EQ(m_window->Names().front(), "1025:1");
  WriteFile(kFile, kTreeA);
  Load(*mgr, FavoritesSource::File);
  // A file import does report its root, so progress starts at 1. The six nodes are ids 0 to 5,
  // with the empty entry 3 counted like the others.
  EXPECT_THAT(m_window->Names(), ElementsAre("1025:0", "1026:6", "1027:1", "1027:2", "1027:3", "1027:4", "1027:5",
                                              "1027:6", "1028:0"));

  // The index is the number that the 1025 message carries: 0 for reading the file, 1 for a sync, 2
  // for a first import from the browser. Reordering the wording table would put the wrong text
  // beside a running load.
  struct Row {
    WPARAM index;
    const char16_t* status;
    const char16_t* cancel;
  } rows[] = {{0, u"正在读取书签...", u"取消读取"}, {1, u"正在同步书签...", u"取消同步"},
              {2, u"正在导入书签...", u"取消导入"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    const FavoritesWording* wording = FavoritesLoadingWording(row.index);
    ASSERT_NE(wording, nullptr);
    EXPECT_EQ(std::u16string(wording->status), row.status);
    EXPECT_EQ(std::u16string(wording->cancel), row.cancel);
  }
  EXPECT_EQ(FavoritesLoadingWording(3), nullptr);
  // WPARAM is unsigned, so -1 arrives as its largest value and has to be turned down like any
  // index past the end.
  EXPECT_EQ(FavoritesLoadingWording(static_cast<WPARAM>(-1)), nullptr);
}

// An import first moves the loaded tree into the single backup slot. The first load finds nothing
// to move, the second moves the file's tree there, and the third overwrites that with the
// browser's tree.
TEST_F(FavoritesMgrTest, TwoImportsKeepOnlyTheLatestLoadedTreeAsBackup) {
  WriteFile(kFile, kTreeA);
  LinkInBrowser(u"b");
  auto mgr = Make();
  EXPECT_FALSE(mgr->HasBackup());
  Load(*mgr, FavoritesSource::File);
  EXPECT_FALSE(mgr->HasBackup());

  Load(*mgr, FavoritesSource::Browser);
  EXPECT_EQ(mgr->GetState(), FavoritesState::FromBrowser);
  EXPECT_EQ(Describe(mgr->Current().Root()), u"F0:收藏夹+[L1:b]");
  ASSERT_TRUE(mgr->HasBackup());
  EXPECT_EQ(Describe(mgr->Backup().Root()), kTreeADescribed);
  EXPECT_EQ(mgr->Backup().State(), FavoritesState::FromFile);

  Load(*mgr, FavoritesSource::File);
  EXPECT_EQ(Describe(mgr->Current().Root()), kTreeADescribed);
  EXPECT_EQ(Describe(mgr->Backup().Root()), u"F0:收藏夹+[L1:b]");
  // A backup always reads as loaded from the file.
  EXPECT_EQ(mgr->Backup().State(), FavoritesState::FromFile);
  // Nodes() leaves out the root: the browser tree has one entry, its link, and the file's tree has
  // ids 1 to 5. The empty entry 3 is among the nodes but not among the links, which are 2 and 5.
  EXPECT_EQ(mgr->Backup().Nodes().size(), 1u);
  EXPECT_EQ(mgr->Current().Nodes().size(), 5u);
  EXPECT_EQ(mgr->Current().Links().size(), 2u);
}

// BrowserEmpty comes with a root, yet it does not count as loaded data. The next import therefore
// has nothing to keep, and a backup made merely because a root exists would fail here.
TEST_F(FavoritesMgrTest, AFailedLoadLeavesNoBackupBehind) {
  auto mgr = Make();
  Load(*mgr, FavoritesSource::Browser);  // nothing found: 129
  EXPECT_EQ(mgr->GetState(), FavoritesState::BrowserEmpty);
  WriteFile(kFile, kTreeA);
  Load(*mgr, FavoritesSource::File);
  EXPECT_FALSE(mgr->HasBackup());
  EXPECT_EQ(mgr->Backup().Root(), nullptr);
}

TEST_F(FavoritesMgrTest, ACancelledBrowserImportClearsTheDataAndKeepsTheBackup) {
  WriteFile(kFile, kTreeA);
  LinkInBrowser(u"b");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  // A count of 6 before the cancelled import makes the later 0 a real reset and not a leftover
  // initial value.
  ASSERT_EQ(mgr->Counter(), 6);

  // The event is manual-reset and set from the start, so the import finds itself cancelled at its
  // first check and at later ones too. By then the file's tree has already moved to the backup,
  // which is why that survives while the current data are cleared.
  HANDLE cancel = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  Load(*mgr, FavoritesSource::Browser, cancel);
  CloseHandle(cancel);
  EXPECT_EQ(mgr->GetState(), FavoritesState::Empty);
  EXPECT_EQ(mgr->Current().Root(), nullptr);
  EXPECT_TRUE(mgr->Current().Nodes().empty());
  EXPECT_TRUE(mgr->Current().Links().empty());
  EXPECT_EQ(mgr->Counter(), 0);
  ASSERT_TRUE(mgr->HasBackup());
  EXPECT_EQ(Describe(mgr->Backup().Root()), kTreeADescribed);
  EXPECT_EQ(m_window->Names().back(), "1028:0");
  EXPECT_TRUE(mgr->IsCancelled());  // no import runs
}

// UseBackup is a swap, so calling it twice restores the starting point. Id 5 shows which tree is
// current, since the browser's tree holds only id 1.
TEST_F(FavoritesMgrTest, UseBackupSwapsTheDataWithTheirStates) {
  WriteFile(kFile, kTreeA);
  LinkInBrowser(u"b");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  Load(*mgr, FavoritesSource::Browser);
  mgr->UseBackup();
  EXPECT_EQ(mgr->GetState(), FavoritesState::FromFile);
  EXPECT_EQ(Describe(mgr->Current().Root()), kTreeADescribed);
  // An import marks what it backs up as FromFile, but a swap carries the real states across, so
  // here the backup reads FromBrowser.
  EXPECT_EQ(mgr->Backup().State(), FavoritesState::FromBrowser);
  EXPECT_TRUE(mgr->HasBackup());
  ASSERT_NE(mgr->GetLink(5), nullptr);
  EXPECT_EQ(mgr->GetLink(5)->url, u"http://mail.example/?u=1");
  mgr->UseBackup();
  EXPECT_EQ(mgr->GetState(), FavoritesState::FromBrowser);
  EXPECT_EQ(mgr->GetLink(5), nullptr);
}

// The icon requests of an import, with what the manager answers meanwhile.
class IconRequests : public IKtAsyncFuncInterface {
 public:
  void AddRequest(const std::u16string& url, const std::u16string& iconFile, int32_t id) override {
    // The throw comes before anything is recorded, so it acts as a fetcher that fails inside the
    // manager's import.
    if (throwOnRequest) throw std::runtime_error("out of icons");
    requests.push_back({url, iconFile, id});
    // The manager is asked from within its own import. It must answer GetState and GetLink at this
    // point without waiting for the import to finish, or this call would hang.
    if (mgr) {
      statesSeen.push_back(mgr->GetState());
      linkSeen.push_back(mgr->GetLink(id));
    }
  }
  struct Request {
    std::u16string url, iconFile;
    int32_t id;
  };
  // Set after construction, because the manager needs this object first. While it is null,
  // requests are recorded without asking anything back.
  FavoritesMgr* mgr = nullptr;
  bool throwOnRequest = false;
  std::vector<Request> requests;
  std::vector<FavoritesState> statesSeen;
  std::vector<const FavoritesLink*> linkSeen;
};

TEST_F(FavoritesMgrTest, IconRequestsReachTheFetcherAndLinksWaitForTheLoadsEnd) {
  LinkInBrowser(u"a");
  IconRequests icons;
  auto mgr = Make(&icons);
  icons.mgr = mgr.get();
  Load(*mgr, FavoritesSource::Browser);
  ASSERT_EQ(icons.requests.size(), 1u);
  EXPECT_EQ(icons.requests[0].url, u"http://a.example/favicon.ico");
  EXPECT_EQ(icons.requests[0].iconFile,
            FavoritesPaths::IconFileOf(mgr->Paths().IconFolder(), u"http://a.example/favicon.ico"));
  EXPECT_EQ(icons.requests[0].id, 1);
  // During the request the link with id 1 is already known to the import, but GetLink still gives
  // null. Links become visible only once the load has ended, so other callers do not see a
  // half-built tree.
  EXPECT_THAT(icons.statesSeen, ElementsAre(FavoritesState::Loading));
  EXPECT_THAT(icons.linkSeen, ElementsAre(nullptr));
  ASSERT_NE(mgr->GetLink(1), nullptr);
  EXPECT_EQ(mgr->GetLink(1)->url, u"http://a.example/");
  EXPECT_EQ(mgr->Paths().IconFolder(), std::u16string(kNavigate) + u"FavIcons\\");
  // This fetcher downloads nothing, so the folder must have been created by the manager itself.
  EXPECT_TRUE(fs::is_directory(HostPath(mgr->Paths().IconFolder())));
}

TEST_F(FavoritesMgrTest, AnImportThatFailsStillEndsAndDropsItsData) {
  WriteFile(kFile, kTreeA);
  LinkInBrowser(u"a");
  IconRequests icons;
  icons.throwOnRequest = true;
  auto mgr = Make(&icons);
  // This load has to succeed although requests already throw, since its tree is the backup
  // expected at the end.
  Load(*mgr, FavoritesSource::File);
  Load(*mgr, FavoritesSource::Browser);
  EXPECT_EQ(mgr->GetState(), FavoritesState::Empty);
  EXPECT_EQ(mgr->Current().Root(), nullptr);
  EXPECT_EQ(mgr->Counter(), 0);
  // The exception stays inside Import and the end message still goes out, so a window waiting for
  // it is not left waiting.
  EXPECT_EQ(m_window->Names().back(), "1028:0");
  EXPECT_TRUE(LogHas(u"the import failed, its data are dropped: out of icons"));
  EXPECT_TRUE(mgr->HasBackup());
}

TEST_F(FavoritesMgrTest, SavingGivesBackTheFileItLoaded) {
  WriteFile(kFile, kTreeA);
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  ASSERT_EQ(Describe(mgr->Current().Root()), kTreeADescribed);
  mgr->SaveFavorites();
  // The comparison is byte for byte. It holds because kTreeA is in the writer's own form, escaped
  // slashes and the empty entry included; another spacing or key order would fail it.
  EXPECT_EQ(ReadFile(kFile), kTreeA);
  EXPECT_EQ(ReadFile(std::u16string(kFile) + u".bak"), kTreeA);
  EXPECT_FALSE(Exists(ReplacingTemporaryOf(kFile)));

  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(Describe(again->Current().Root()), kTreeADescribed);
  EXPECT_EQ(again->Counter(), 6);
}

TEST_F(FavoritesMgrTest, EachSaveKeepsThePreviousFileAsTheBackup) {
  LinkInBrowser(u"first");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::Browser);
  mgr->SaveFavorites();
  const std::string first = ReadFile(kFile);
  // The first save finds no earlier file, so there is nothing to keep yet.
  EXPECT_FALSE(Exists(std::u16string(kFile) + u".bak"));
  LinkInBrowser(u"second");
  // The tree does not follow the disk: without another import the second save would write the
  // first tree again.
  Load(*mgr, FavoritesSource::Browser);
  mgr->SaveFavorites();
  EXPECT_EQ(ReadFile(std::u16string(kFile) + u".bak"), first);
  EXPECT_NE(ReadFile(kFile), first);

  // A file spoilt later still loads: from the backup.
  WriteFile(kFile, "{\"fd\"");
  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(again->GetState(), FavoritesState::FromFile);
  // The backup is one save older than the file, so the link named second is gone, though the state
  // still says FromFile.
  EXPECT_EQ(Describe(again->Current().Root()), u"F0:收藏夹+[L1:first]");
  // Saving then keeps the good backup rather than the spoilt file.
  again->SaveFavorites();
  EXPECT_EQ(ReadFile(std::u16string(kFile) + u".bak"), first);
  EXPECT_EQ(ReadFile(kFile), first);
}

// There are two ways to have no root: nothing loaded yet, and a file loaded that has no tree. The
// state is FromFile in the second case, so the save has to look at the root, or it would replace
// the user's file with nothing.
TEST_F(FavoritesMgrTest, SavingWithoutARootLeavesTheFileUntouched) {
  WriteFile(kFile, "[3]");
  auto mgr = Make();
  mgr->SaveFavorites();
  EXPECT_EQ(ReadFile(kFile), "[3]");
  Load(*mgr, FavoritesSource::File);
  ASSERT_EQ(mgr->GetState(), FavoritesState::FromFile);
  mgr->SaveFavorites();
  EXPECT_EQ(ReadFile(kFile), "[3]");
  EXPECT_FALSE(Exists(std::u16string(kFile) + u".bak"));
}

TEST_F(FavoritesMgrTest, AFailedSaveIsLoggedAndTheOldFileStands) {
  WriteFile(kFile, kTreeA);
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  // A directory in the place of the temporary file keeps it from being written, so the save fails
  // before the old file is touched.
  fs::create_directories(HostPath(ReplacingTemporaryOf(kFile)));
  mgr->SaveFavorites();
  EXPECT_EQ(ReadFile(kFile), kTreeA);
  EXPECT_TRUE(LogHas(u"the favorites were not saved"));
}

TEST_F(FavoritesMgrTest, NamesOutsideTheAnsiCodePageSurviveSaveAndLoad) {
  // The title comes from the file name and the address from the text inside, so both routes carry
  // letters beyond the code page. The emoji is a surrogate pair in UTF-16 and has to become one
  // four-byte sequence in the saved file.
  WriteShortcut(u"한국 😀.url", u"[InternetShortcut]\r\nURL=http://kr.example/ไทย\r\n", ShortcutEncoding::Utf16);
  MakeFolder(u"Ἑλλάς ไทย");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::Browser);
  const std::u16string tree = Describe(mgr->Current().Root());
  EXPECT_EQ(tree, u"F0:收藏夹+[F1:Ἑλλάς ไทย-[] L2:한국 😀]");
  mgr->SaveFavorites();
  EXPECT_NE(ReadFile(kFile).find("\"nm\":\"한국 😀\""), std::string::npos);
  EXPECT_NE(ReadFile(kFile).find(",\"utf-8\"]"), std::string::npos);

  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(Describe(again->Current().Root()), tree);
  EXPECT_EQ(again->GetLink(2)->url, u"http://kr.example/ไทย");
}

TEST_F(FavoritesMgrTest, AnOldCodePage936FileLoadsAndIsSavedAsUtf8) {
  // The old form has GBK bytes for its names and no third array element. The save writes UTF-8 and
  // adds the "utf-8" element, and the second load must then give the same names, so nothing is
  // converted twice.
  WriteFile(kFile, "[3,{\"fd\":\"" + Gbk(u"收藏夹") + "\",\"Expanded\":1,\"1\":{\"fd\":\"" + Gbk(u"新闻") +
                       "\",\"Expanded\":1,\"2\":{\"nm\":\"" + Gbk(u"体育") +
                       "\",\"uri\":\"http:\\/\\/sports.example\\/\",\"icon\":\"\"}}}]");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  EXPECT_EQ(Describe(mgr->Current().Root()), u"F0:收藏夹+[F1:新闻+[L2:体育]]");
  mgr->SaveFavorites();
  EXPECT_EQ(ReadFile(kFile),
            R"([3,{"fd":"收藏夹","Expanded":1,"1":{"fd":"新闻","Expanded":1,"2":{"nm":"体育","uri":"http:\/\/sports.example\/","icon":""}}},"utf-8"])");
  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(Describe(again->Current().Root()), u"F0:收藏夹+[F1:新闻+[L2:体育]]");
}

TEST_F(FavoritesMgrTest, RepeatedIdsAreMendedSoNothingIsLostOnSave) {
  // The keys 2 and 02 are different to JSON but the same number, and folder 3 uses 2 once more.
  // The first keeps its id; the others get 4 and 5, past the highest id in the file, so folder 3
  // keeps its own. Unmended, they would share one entry by id.
  WriteFile(kFile, R"([3,{"fd":"R","Expanded":1,"1":{"fd":"A","Expanded":1,"2":{"nm":"a","uri":"http://a/"},"02":{"nm":"b","uri":"http://b/"}},)"
                   R"("3":{"fd":"B","Expanded":0,"2":{"nm":"c","uri":"http://c/"}}}])");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::File);
  const std::u16string tree = Describe(mgr->Current().Root());
  EXPECT_EQ(tree, u"F0:R+[F1:A+[L2:a L4:b] F3:B-[L5:c]]");
  EXPECT_EQ(mgr->Current().Nodes().size(), 5u);
  EXPECT_EQ(mgr->Current().Links().size(), 3u);
  EXPECT_EQ(mgr->GetLink(5)->url, u"http://c/");
  mgr->SaveFavorites();
  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(Describe(again->Current().Root()), tree);
  EXPECT_EQ(again->Counter(), 6);
}

TEST_F(FavoritesMgrTest, TheDeepestBrowserTreeLoadsAgainOnceSaved) {
  std::u16string path;
  // Builds d\d\...\d with one folder per level; the separator is left out before the first.
  for (int level = 0; level < kFavoritesMaxFolderDepth; ++level) path += (level ? u"\\" : u"") + std::u16string(1, u'd');
  WriteLink(path + u"\\leaf.url", u"http://leaf.example/");
  auto mgr = Make();
  Load(*mgr, FavoritesSource::Browser);
  const std::u16string tree = Describe(mgr->Current().Root());
  // Root 0, folders 1 to 64 and then the leaf give id 65, so this text is tied to a maximum depth
  // of 64 and has to change with it.
  EXPECT_NE(tree.find(u"L65:leaf"), std::u16string::npos);
  // The saved file nests 67 deep: the array, the root, 64 folders and the link. That is beyond
  // json-c's default limit of 32, so the reader has to allow more.
  mgr->SaveFavorites();
  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(again->GetState(), FavoritesState::FromFile);
  EXPECT_EQ(Describe(again->Current().Root()), tree);
}

// Without the key the size is 250 by 400. A value lacking two numbers gives 0,0 as a whole, so
// "300" does not become 300,0. Anything after the second number is ignored, and negative numbers
// come back as stored.
TEST_F(FavoritesMgrTest, ThePanelSize) {
  auto mgr = Make();
  struct Row {
    const char16_t* stored;  // null: no key
    int width, height;
  } rows[] = {{nullptr, 250, 400}, {u"320,480", 320, 480}, {u"-5,7", -5, 7},  {u"abc", 0, 0},
              {u"300", 0, 0},      {u"300,x", 0, 0},       {u"", 0, 0},      {u"1,2,3", 1, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored ? WideToUtf8(row.stored) : "absent");
    // A null value makes this call delete the key, which is how the first row gets its missing
    // entry.
    ASSERT_TRUE(WritePrivateProfileStringW(u"OrvixFavoritesManager", u"FrameSize", row.stored,
                                           mgr->Paths().FrameSizeFile().c_str()));
    // No row expects -1, so an output that LoadFrameSize leaves untouched shows up as a failure.
    int width = -1;
    int height = -1;
    mgr->LoadFrameSize(&width, &height);
    EXPECT_EQ(width, row.width);
    EXPECT_EQ(height, row.height);
  }
  mgr->SaveFrameSize(333, 444);
  int width = 0;
  int height = 0;
  // A new manager does the reading, so the size has to come from the file and not from memory.
  Make()->LoadFrameSize(&width, &height);
  EXPECT_EQ(width, 333);
  EXPECT_EQ(height, 444);
  EXPECT_EQ(mgr->Paths().FrameSizeFile(), std::u16string(kNavigate) + u"user_framesize.ini");
}

TEST_F(FavoritesMgrTest, AUserOutsideTheAnsiCodePageHasFilesOfHisOwn) {
  sim::winapi::SetUserName(u"한국");
  LinkInBrowser(u"a");
  auto mgr = Make();
  EXPECT_EQ(mgr->Paths().FavoritesFile(), std::u16string(kNavigate) + u"한국_favorites.json");
  Load(*mgr, FavoritesSource::Browser);
  mgr->SaveFavorites();
  mgr->SaveFrameSize(1, 2);
  // The path is built here from the UTF-8 name instead of asking the manager, so a name garbled
  // alike on writing and reading would still be noticed.
  EXPECT_TRUE(fs::exists(HostPath(kNavigate) / "한국_favorites.json"));
  EXPECT_TRUE(fs::exists(HostPath(kNavigate) / "한국_framesize.ini"));
  EXPECT_FALSE(Exists(kFile));
  auto again = Make();
  Load(*again, FavoritesSource::File);
  EXPECT_EQ(Describe(again->Current().Root()), u"F0:收藏夹+[L1:a]");

  // Without a name the files are the default user's.
  sim::winapi::SetUserName(u"");
  EXPECT_EQ(Make()->Paths().FavoritesFile(), kFile);
}

TEST_F(FavoritesMgrTest, ThePicturesLoadWhenTheirFilesExist) {
  CxImage picture;
  picture.Create(4, 4, 24);
  fs::create_directories(HostPath(u"C:\\Orvix\\1.0.0\\Data\\Favorites"));
  ASSERT_TRUE(picture.Save(u"C:\\Orvix\\1.0.0\\Data\\Favorites\\folder.png", CXIMAGE_FORMAT_PNG));
  auto mgr = Make();
  EXPECT_EQ(mgr->Paths().FolderImagePath(), u"C:\\Orvix\\1.0.0\\Data\\Favorites\\folder.png");
  ASSERT_NE(mgr->Paths().FolderImage(), nullptr);
  ASSERT_NE(mgr->Paths().DefaultLinkImage(), nullptr);
  // The variable starts as FALSE and is TRUE before the second call, so both answers must have
  // been written by IsLoaded. A missing picture still gives an image object, just one that is not
  // loaded.
  BOOL loaded = FALSE;
  mgr->Paths().FolderImage()->IsLoaded(&loaded);
  EXPECT_TRUE(loaded);
  mgr->Paths().DefaultLinkImage()->IsLoaded(&loaded);
  EXPECT_FALSE(loaded);
}

}  // namespace
}  // namespace pandrel::test
