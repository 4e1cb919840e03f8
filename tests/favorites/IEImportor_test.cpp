// The browser importer over a Favorites folder the tests lay out: ids, totals
// and progress, the shortcut files in both encodings, icon addresses, the URL
// cache, cancelling, and a walk that stays inside the tree.
#include "favorites/IEImportor.h"

#include <gmock/gmock.h>

#include "FavoritesTestSupport.h"
#include "favorites/FavoritesPaths.h"
#include "winapi/shell_sim.h"
#include "winapi/urlcache_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

// The trailing backslash matters: icon file names are appended to this text directly.
constexpr const char16_t* kIcons = u"C:\\Icons\\";

// The importer reads a Favorites folder laid out on disk by each test, and RecordingCallback keeps
// its reports as text in the order they came.
class IEImportorTest : public FavoritesFixture {
 protected:
  void SetUp() override {
    FavoritesFixture::SetUp();
    // The icon folder is made beforehand so that a cached icon has somewhere to be copied to.
    fs::create_directories(HostPath(kIcons));
  }
  // Each run uses a new importer but the same callback, which keeps adding to its record. Tests
  // that run more than once replace the callback themselves.
  ImportResult Run() {
    IEImportor importor(&m_callback, kIcons);
    m_result = importor.Import(&m_root, &m_counter, &m_links);
    return m_result;
  }
  std::u16string Tree() const { return Describe(m_root.get()); }

  RecordingCallback m_callback;
  std::unique_ptr<FavoritesNode> m_root;
  // The odd start value shows whether the importer wrote to the counters at all; 0 or 1 could be a
  // real result.
  int32_t m_counter = -7;
  int32_t m_links = -7;
  ImportResult m_result = ImportResult::SourceMissing;
};

// In the tree text F is a folder and L a link, followed by the id, with + for open and - for
// closed. A takes 1 and its link 2 before B gets 3, and the link y comes last with 4 although it
// lies at the top level.
TEST_F(IEImportorTest, FoldersComeBeforeLinksAndIdsRunDepthFirst) {
  MakeFolder(u"B");
  WriteLink(u"A\\x.url", u"http://x.example/");
  WriteLink(u"y.url", u"http://y.example/page");

  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:收藏夹+[F1:A-[L2:x] F3:B-[] L4:y]");
  // The counter is the next free id. Ids run from 0 without gaps, so it is also the number of
  // nodes including the root, and equals the announced total.
  EXPECT_EQ(m_counter, 5);
  EXPECT_EQ(m_links, 2);
  EXPECT_THAT(m_callback.Only("total"), ElementsAre("total 5"));
  // Progress starts at 2 because the root already counts as the first of the five.
  EXPECT_THAT(m_callback.Only("progress"), ElementsAre("progress 2", "progress 3", "progress 4", "progress 5"));
  // A folder is reported before its contents, a link's record before its node.
  EXPECT_THAT(m_callback.Only("node"), ElementsAre("node 1", "node 2", "node 3", "node 4"));
  const auto& calls = m_callback.calls;
  EXPECT_LT(std::find(calls.begin(), calls.end(), "url 2"), std::find(calls.begin(), calls.end(), "node 2"));
  EXPECT_EQ(m_callback.calls.front(), "total 5");

  const FavoritesNode* a = m_root->firstChild;
  // Depth starts at 0 for the children of the root, which itself has -1.
  EXPECT_EQ(a->depth, 0);
  EXPECT_EQ(a->parent, m_root.get());
  EXPECT_EQ(a->firstChild->depth, 1);
  EXPECT_EQ(a->firstChild->kind, FavoritesKind::Link);
  ASSERT_NE(m_callback.Link(4), nullptr);
  EXPECT_EQ(m_callback.Link(4)->url, u"http://y.example/page");
  EXPECT_EQ(m_callback.Link(4)->name, u"y");
}

// The root is still created, and the total of 1 is the root alone. The link count is written only
// when there is something to read.
TEST_F(IEImportorTest, AnEmptyFolderGivesNothingButARoot) {
  EXPECT_EQ(Run(), ImportResult::Nothing);
  EXPECT_EQ(Tree(), u"F0:收藏夹+[]");
  EXPECT_EQ(m_root->depth, -1);
  EXPECT_EQ(m_counter, 1);
  EXPECT_EQ(m_links, -7);  // untouched
  EXPECT_THAT(m_callback.calls, ElementsAre("total 1"));
}

// What counts is that the entry is a folder, not how its name ends, and the folder keeps the
// ending that a link would lose.
TEST_F(IEImportorTest, AFolderNamedLikeAShortcutIsAFolder) {
  WriteLink(u"x.url\\inner.url", u"http://inner.example/");
  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:收藏夹+[F1:x.url-[L2:inner]]");
  EXPECT_EQ(m_links, 1);
}

// URL wins over BASEURL, which is used only when URL is missing. IconFile wins over the address
// made from the host. A shortcut with neither address still becomes a link, with empty url and
// icon.
TEST_F(IEImportorTest, ShortcutFilesInBothEncodings) {
  struct Row {
    const char16_t* file;
    ShortcutEncoding encoding;
    const char16_t* body;
    const char16_t* url;
    const char16_t* icon;
  } rows[] = {
      {u"新闻.url", ShortcutEncoding::Ansi, u"[InternetShortcut]\r\nURL=http://news.example/首页\r\n",
       u"http://news.example/首页", u"http://news.example/favicon.ico"},
      {u"한국.url", ShortcutEncoding::Utf16, u"[InternetShortcut]\r\nURL=http://kr.example/한국\r\n",
       u"http://kr.example/한국", u"http://kr.example/favicon.ico"},
      {u"base.url", ShortcutEncoding::Ansi, u"[DEFAULT]\r\nBASEURL=http://base.example/a\r\n[InternetShortcut]\r\n",
       u"http://base.example/a", u"http://base.example/favicon.ico"},
      {u"both.url", ShortcutEncoding::Utf16,
       u"[DEFAULT]\r\nBASEURL=http://base.example/\r\n[InternetShortcut]\r\nURL=http://url.example/\r\n",
       u"http://url.example/", u"http://url.example/favicon.ico"},
      {u"icon.url", ShortcutEncoding::Ansi,
       u"[InternetShortcut]\r\nURL=http://site.example/\r\nIconFile=http://cdn.example/i.png?v=2\r\nIconIndex=1\r\n",
       u"http://site.example/", u"http://cdn.example/i.png?v=2"},
      {u"none.url", ShortcutEncoding::Ansi, u"[InternetShortcut]\r\n", u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.file));
    // The folder is emptied for each row, so the single shortcut always gets id 1.
    fs::remove_all(HostPath(kFavoritesFolder));
    MakeFolder(u"");
    m_callback = RecordingCallback();
    WriteShortcut(row.file, row.body, row.encoding);
    ASSERT_EQ(Run(), ImportResult::Read);
    const FavoritesLink* link = m_callback.Link(1);
    ASSERT_NE(link, nullptr);
    const std::u16string name(row.file);
    // The link's name is the file name without its four characters ".url".
    EXPECT_EQ(link->name, name.substr(0, name.size() - 4));
    EXPECT_EQ(link->url, row.url);
    EXPECT_EQ(link->icon, row.icon);
    EXPECT_EQ(m_root->firstChild->name, link->name);
    EXPECT_EQ(m_root->firstChild->icon, row.icon);
  }
}

TEST_F(IEImportorTest, FaviconAddressesOfLinkAddresses) {
  struct Row {
    const char16_t* url;
    const char16_t* icon;
  } rows[] = {
      {u"http://host.example/path/page.html", u"http://host.example/favicon.ico"},
      {u"https://host.example/a?b=/c", u"https://host.example/favicon.ico"},
      {u"http://host.example?q=1", u"http://host.example/favicon.ico"},
      {u"http://host.example", u"http://host.example/favicon.ico"},
      {u"about:blank", u"about:blank"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.url));
    EXPECT_EQ(IEImportor::FaviconAddressOf(row.url), row.icon);
  }
  // And through a shortcut file.
  WriteLink(u"q.url", u"http://query.example?x=1");
  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(m_callback.Link(1)->icon, u"http://query.example/favicon.ico");
}

// Of three links only the first has a usable cache entry. Its icon is copied without a request, so
// the list of requests starts with id 2.
TEST_F(IEImportorTest, ACachedIconIsCopiedAndAMissIsRequested) {
  WriteLink(u"a.url", u"http://cached.example/");
  WriteLink(u"b.url", u"http://missed.example/");
  WriteLink(u"c.url", u"http://gone.example/");
  const std::u16string cacheFile = u"C:\\Users\\user\\AppData\\Local\\INetCache\\favicon[1].ico";
  WriteFile(cacheFile, "CACHED-ICON");
  // The cache is searched by the address of the icon, not by the address of the link.
  sim::winapi::AddUrlCacheEntry(u"http://cached.example/favicon.ico", cacheFile);
  // An entry whose file is gone cannot be copied: the icon is requested.
  sim::winapi::AddUrlCacheEntry(u"http://gone.example/favicon.ico", u"C:\\nowhere\\favicon.ico");

  ASSERT_EQ(Run(), ImportResult::Read);
  const std::u16string cachedFile = FavoritesPaths::IconFileOf(kIcons, u"http://cached.example/favicon.ico");
  EXPECT_EQ(ReadFile(cachedFile), "CACHED-ICON");
  // The failed copy for the third link leads to the same request as no entry at all, with the
  // link's own id.
  ASSERT_EQ(m_callback.icons.size(), 2u);
  EXPECT_EQ(m_callback.icons[0].url, u"http://missed.example/favicon.ico");
  EXPECT_EQ(m_callback.icons[0].iconFile, FavoritesPaths::IconFileOf(kIcons, u"http://missed.example/favicon.ico"));
  EXPECT_EQ(m_callback.icons[0].id, 2);
  EXPECT_EQ(m_callback.icons[1].url, u"http://gone.example/favicon.ico");
  EXPECT_EQ(m_callback.icons[1].id, 3);
}

// The scheme is compared without regard to case, so HTTPS passes. For about:blank the icon address
// is about:blank itself and is turned down like a local path, and an empty address is turned down
// and logged too.
TEST_F(IEImportorTest, OnlyWebIconAddressesAreRequested) {
  struct Row {
    const char16_t* file;
    const char16_t* body;
    bool requested;
  } rows[] = {
      {u"web.url", u"[InternetShortcut]\r\nURL=HTTPS://web.example/\r\n", true},
      {u"local.url", u"[InternetShortcut]\r\nURL=http://l.example/\r\nIconFile=C:\\Windows\\evil.ico\r\n", false},
      {u"file.url", u"[InternetShortcut]\r\nURL=http://f.example/\r\nIconFile=file:///C:/x.ico\r\n", false},
      {u"about.url", u"[InternetShortcut]\r\nURL=about:blank\r\n", false},
      {u"empty.url", u"[InternetShortcut]\r\n", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.file));
    fs::remove_all(HostPath(kFavoritesFolder));
    MakeFolder(u"");
    m_callback = RecordingCallback();
    sim::sharedkit::ClearLog();
    WriteShortcut(row.file, row.body);
    ASSERT_EQ(Run(), ImportResult::Read);
    EXPECT_EQ(m_callback.icons.size(), row.requested ? 1u : 0u);
    EXPECT_EQ(LogHas(u"icon address is not a web address"), !row.requested);
  }
}

TEST_F(IEImportorTest, CancellingWhileCountingReportsTheTotalAndTakesNothing) {
  MakeFolder(u"A\\B");
  WriteLink(u"A\\x.url", u"http://x.example/");
  WriteLink(u"y.url", u"http://y.example/");
  // The importer walks the folder once to count and once to build. Cancelling in the first walk
  // still reports a total, but the second adds no nodes, so only the root remains.
  m_callback.cancelFromCall = 3;  // inside the counting pass
  EXPECT_EQ(Run(), ImportResult::Nothing);
  ASSERT_EQ(m_callback.Only("total").size(), 1u);
  EXPECT_TRUE(m_callback.Only("progress").empty());
  EXPECT_TRUE(m_callback.Only("node").empty());
  EXPECT_EQ(Tree(), u"F0:收藏夹+[]");
}

// The missing folder is found before anything else happens: no root, no callback and no change to
// the counters.
TEST_F(IEImportorTest, WithoutAFavoritesFolderNothingIsCreated) {
  fs::remove_all(HostPath(kFavoritesFolder));
  EXPECT_EQ(Run(), ImportResult::SourceMissing);
  EXPECT_EQ(m_root, nullptr);
  EXPECT_TRUE(m_callback.calls.empty());
  EXPECT_EQ(m_counter, -7);
  // The log text is compared letter by letter, including its spelling and line break, so a change
  // to the message must be made here as well.
  EXPECT_TRUE(LogHas(u"SHGetSpecialFoldrePath failed.\n"));
}

// Windows' MAX_PATH is 260 characters including the closing null. The deep folder has 23 + 1 + 60
// + 1 + 60 + 1 + 60 = 206 characters; a backslash, 40 letters and ".url" make 251, which fits,
// while 60 letters make 271.
TEST_F(IEImportorTest, PathsOfMaxPathOrMoreAreSkipped) {
  // The Favorites folder is 23 characters; three folders of 60 reach 206.
  const std::u16string deep = std::u16string(60, u'a') + u"\\" + std::u16string(60, u'b') + u"\\" +
                              std::u16string(60, u'c');
  WriteLink(deep + u"\\" + std::u16string(40, u'k') + u".url", u"http://fits.example/");   // 251
  WriteLink(deep + u"\\" + std::u16string(60, u'l') + u".url", u"http://long.example/");   // 271
  MakeFolder(deep + u"\\" + std::u16string(60, u'd'));                                      // 267
  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(m_links, 1);
  // Skipped entries are not counted: the root, three folders and one link make 5.
  EXPECT_EQ(m_counter, 5);
  ASSERT_EQ(m_callback.links.size(), 1u);
  EXPECT_EQ(m_callback.links[0].second->url, u"http://fits.example/");
  EXPECT_TRUE(LogHas(u"shortcut path too long, skipped"));
  EXPECT_TRUE(LogHas(u"folder path of 267 characters skipped"));
}

// Entering the link "up" would lead back to the Favorites folder and round again without end, and
// "sideways" would read A a second time. Neither gets a node or an id, so the counter stays at 3.
TEST_F(IEImportorTest, ALinkToAFolderIsNotEntered) {
  WriteLink(u"A\\x.url", u"http://x.example/");
  // A relative target is resolved from the folder holding the link, so ".." inside A means the
  // Favorites folder.
  fs::create_directory_symlink("..", FavoritesHost(u"A\\up"));
  fs::create_directory_symlink("A", FavoritesHost(u"sideways"));
  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:收藏夹+[F1:A-[L2:x]]");
  EXPECT_EQ(m_counter, 3);
  EXPECT_TRUE(LogHas(u"linked folder not entered"));
}

TEST_F(IEImportorTest, FoldersDeeperThanTheBoundAreSkipped) {
  std::u16string path;
  // Builds three folder levels more than are allowed, one inside the other, with a backslash
  // before each but the first.
  for (int level = 0; level < kFavoritesMaxFolderDepth + 3; ++level) path += (level ? u"\\" : u"") + std::u16string(1, u'f');
  WriteLink(path + u"\\deep.url", u"http://deep.example/");
  WriteLink(u"top.url", u"http://top.example/");
  ASSERT_EQ(Run(), ImportResult::Read);
  EXPECT_EQ(m_counter, kFavoritesMaxFolderDepth + 2);  // the root, the folders kept, the top link
  // The link at the bottom is lost together with the folders that are too deep, but the walk goes
  // on and still finds the one at the top.
  EXPECT_EQ(m_links, 1);
  int depth = 0;
  const FavoritesNode* node = m_root->firstChild;
  while (node->firstChild) {
    EXPECT_EQ(node->depth, depth++);
    node = node->firstChild;
  }
  // The loop stops at the innermost kept folder without counting it. With 64 folders kept, depths
  // 0 to 62 are compared and the variable ends at 63.
  EXPECT_EQ(depth, kFavoritesMaxFolderDepth - 1);
  EXPECT_TRUE(LogHas(u"folder deeper than 64 levels skipped"));
}

// Existing icon files are found again by these names, so the results are fixed. The two Korean
// addresses differ only in their last symbol, which code page 936 cannot hold. Hashing a form with
// replacement characters would give both the same name, so their UTF-8 bytes are used instead.
TEST_F(IEImportorTest, IconFileNamesHashTheAnsiFormWhenItIsExact) {
  struct Row {
    const char16_t* address;
    const char16_t* name;
  } rows[] = {
      {u"http://www.example.com/favicon.ico", u"EAF1B1F0B90D08C45579208ECE23A6D7"},
      {u"http://例子.cn/favicon.ico", u"2617A1B7AB8E433AA13773E0F09F7A41"},  // its code page 936 bytes
      {u"http://한국.kr/😀.ico", u"9661E633DA67A7A1EDD3D710151CF1A3"},     // its UTF-8 bytes
      {u"http://한국.kr/😁.ico", u"B06048D9E63451F07D687F0FFF7CC39C"},
      {u"", u"D41D8CD98F00B204E9800998ECF8427E"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.address));
    EXPECT_EQ(FavoritesPaths::IconFileOf(kIcons, row.address), std::u16string(kIcons) + row.name + u".ico");
  }
}

}  // namespace
}  // namespace pandrel::test
