// The local programs offered beside the web results: ids over several
// lookups, their wrap after 99, and opening an entry by id.
#include "navigate/NavLocalApps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/SingletonRegistry.h"
#include "support/PlatformFixture.h"

namespace {

using Found = std::vector<std::pair<std::u16string, std::u16string>>;

// Stands in for the start-menu search: the names are the keyword followed by a, b, c and so on, so
// a test can tell which lookup an entry came from. The count is captured by value because the
// returned function outlives this call.
NavLocalApps::StartMenuSearch Giving(size_t count) {
  return [count](const std::u16string& keyword, Found& found, size_t limit) {
    // The limit applies to the whole list, including entries that were in it before the call.
    for (size_t i = 0; i < count && found.size() < limit; ++i) {
      const std::u16string n(1, static_cast<char16_t>(u'a' + i));
      found.push_back({keyword + n, u"C:\\Menu\\" + keyword + n + u".lnk"});
    }
  };
}

TEST(NavLocalAppsTest, IdsOverThreeLookupsKeepTheNewestFive) {
  NavLocalApps apps(Giving(3));
  std::vector<NavLocalAppEntry> results;
  ASSERT_TRUE(apps.BuildLocalAppUpdate(u"one", results));
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].name, u"onea");
  EXPECT_EQ(results[2].path, u"C:\\Menu\\onec.lnk");
  apps.BuildLocalAppUpdate(u"two", results);
  // Six ids are still held here although only five remain after the next lookup, so the list can
  // be longer than five for a time.
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  apps.BuildLocalAppUpdate(u"three", results);
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{5, 6, 7, 8, 9}));
  // The results are appended to and never cleared by the lookup, so they still name entries that
  // the list itself has dropped.
  EXPECT_EQ(results.size(), 9u);
  EXPECT_EQ(apps.Find(4), nullptr);
  ASSERT_NE(apps.Find(5), nullptr);
  // The second lookup took the ids 4, 5 and 6, which makes 5 its second match.
  EXPECT_EQ(apps.Find(5)->name, u"twob");
}

TEST(NavLocalAppsTest, AfterNinetyNineTheNextIdIsZero) {
  NavLocalApps apps(Giving(1));
  std::vector<NavLocalAppEntry> results;
  // One match a lookup hands out 1 to 99 and then 0, so results[98] holds 99 and the hundredth
  // entry holds 0.
  for (int i = 0; i < 100; ++i) apps.BuildLocalAppUpdate(u"k", results);
  EXPECT_EQ(results.back().id, 0u);
  EXPECT_EQ(results[98].id, 99u);
  // Zero is an id like the others after the wrap and must not be read as "no entry".
  EXPECT_NE(apps.Find(0), nullptr);
  apps.BuildLocalAppUpdate(u"k", results);
  EXPECT_EQ(results.back().id, 1u);
  EXPECT_LE(apps.Ids().size(), 5u);
}

TEST(NavLocalAppsTest, NoMatchAddsNothingAndOpeningNeedsAKnownId) {
  std::vector<std::u16string> launched;
  // The launcher records the path instead of starting anything. It holds launched by reference, so
  // that vector has to outlive the list.
  NavLocalApps apps(Giving(2), [&](const std::u16string& path) {
    launched.push_back(path);
    return true;
  });
  std::vector<NavLocalAppEntry> results;
  apps.BuildLocalAppUpdate(u"w", results);
  EXPECT_TRUE(apps.Open(2));
  EXPECT_FALSE(apps.Open(3));
  // Only one path was recorded: the unknown id 3 failed before the launcher was called.
  EXPECT_EQ(launched, (std::vector<std::u16string>{u"C:\\Menu\\wb.lnk"}));

  NavLocalApps none(Giving(0));
  none.BuildLocalAppUpdate(u"x", results);
  EXPECT_TRUE(none.Ids().empty());
  // These are the two entries of the first list, as a lookup without a match leaves the results
  // alone.
  EXPECT_EQ(results.size(), 2u);
}

// Without a search of its own the list asks the local search manager for
// the start-menu programs, the common and the user's, three at most.
class NavLocalAppsStartMenuTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    // The search manager is shared by the whole process, so it is shut down here, ahead of the
    // platform it worked on, and the next test starts with a new one.
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
  void Put(const std::u16string& path) {
    const std::filesystem::path host = HostPath(path);
    std::filesystem::create_directories(host.parent_path());
    // The single byte is no real shortcut; the match goes by the file name. The unnamed stream
    // closes at the end of the statement, so the file is complete before a search.
    std::ofstream(host, std::ios::binary) << "l";
  }
};

TEST_F(NavLocalAppsStartMenuTest, TheManagersStartMenuProgramsMatchTheKeyword) {
  const std::u16string common = u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\";
  const std::u16string user = u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\";
  // Four of the five names begin with "not", one more than the limit of three, and they lie in
  // both folders and a subfolder. Which three are returned is left open.
  for (const std::u16string& path : {common + u"Notepad.lnk", common + u"Tools\\NoteBook.lnk", user + u"Notes.lnk",
                                     user + u"Notation.lnk", user + u"Paint.lnk"}) {
    Put(path);
  }
  NavLocalApps apps;
  std::vector<NavLocalAppEntry> results;
  ASSERT_TRUE(apps.BuildLocalAppUpdate(u"NOT", results));
  ASSERT_EQ(results.size(), 3u);
  for (const NavLocalAppEntry& entry : results) {
    SCOPED_TRACE(std::string(entry.name.begin(), entry.name.end()));
    // The match ignores case and the name comes back in lower case without its extension, while
    // the path keeps the spelling on disk.
    EXPECT_EQ(entry.name.substr(0, 3), u"not");
    EXPECT_EQ(entry.path.substr(entry.path.size() - 4), u".lnk");
  }
  results.clear();
  ASSERT_TRUE(apps.BuildLocalAppUpdate(u"book", results));
  ASSERT_EQ(results.size(), 1u);
  // Clearing the results does not restart the numbering: the first lookup used 1 to 3.
  EXPECT_EQ(results[0].id, 4u);
  EXPECT_EQ(results[0].name, u"notebook");
  EXPECT_EQ(results[0].path, common + u"Tools\\NoteBook.lnk");
  results.clear();
  // Finding nothing is not a failure, so the call still returns true.
  ASSERT_TRUE(apps.BuildLocalAppUpdate(u"zzz", results));
  EXPECT_TRUE(results.empty());
}

}  // namespace
