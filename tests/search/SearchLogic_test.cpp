/*
 * Runs CSearchLogic against a simulated platform: the tests set up roamed and system applications,
 * the login and the Documents folder, then check search results, the application list, the log and
 * the bytes of SearchHistory.js. The fixture logs an account in before a test makes its
 * CSearchLogic, because both the history path and the application sources depend on the simulated
 * state. UseApps numbers applications by their place in the list, so expected ids can be read off
 * the names. WriteHistory and ReadHistory go to the file directly, past the logic, so what it
 * loads and what it saves are checked apart from each other.
 */
#include "search/SearchLogic.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/SingletonRegistry.h"
#include "core/TextConv.h"
#include "infohub/infohub_sim.h"
#include "prefsync/prefsync_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

// The account's number is also the folder name inside HistoryPath, so the two have to change
// together.
constexpr DWORD kAccount = 10001;

class SearchLogicTest : public pandrel::test::PlatformFixture {
 protected:
  // The platform comes up first, since the login is set on its simulation. Singletons left by an
  // earlier test are dropped before the login, so that none of them carries state over into this
  // test.
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
  }
  // Reverse of SetUp: the singletons go while the platform they were made on is still there.
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }

  // Roamed applications with these names, ids from 1 up in order.
  void UseApps(const std::vector<std::u16string>& names) {
    // The index plus one is the id, so the first name gets 1 and a failed comparison of ids points
    // straight at a name.
    std::vector<DWORD> ids;
    for (size_t i = 0; i < names.size(); ++i) {
      ids.push_back(static_cast<DWORD>(i + 1));
      sim::infohub::SetQuickAppInfo(ids.back(), "name", WideToUtf8(names[i]));
    }
    sim::prefsync::SetRoamedApps(ids);
  }

  // The host file behind the Windows path. The tests use it to plant, read, remove or block the
  // file the logic works with.
  fs::path HistoryPath() const {
    return HostPath(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\10001\\SearchHistory.js");
  }
  // Makes the account folder first, since a stream does not create folders. The stream is a
  // temporary that closes at the end of its statement, so the text is on disk before a
  // CSearchLogic reads it.
  void WriteHistory(const std::string& text) {
    fs::create_directories(HistoryPath().parent_path());
    std::ofstream(HistoryPath(), std::ios::binary) << text;
  }
  // A missing file gives an empty string here, the same as an empty one; tests that care about the
  // difference ask fs::exists.
  std::string ReadHistory() const {
    std::ifstream in(HistoryPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Keeps the order of the results, so comparing the ids checks the ranking as well as the
  // matches.
  static std::vector<DWORD> Ids(const std::vector<AppSearchItem>& items) {
    std::vector<DWORD> ids;
    for (const auto& item : items) ids.push_back(item.id);
    return ids;
  }
  static std::vector<std::u16string> Names(const std::list<AppSearchItem>& items) {
    std::vector<std::u16string> names;
    for (const auto& item : items) names.push_back(item.name.GetString());
    return names;
  }
};

// A score is the field's base, 4000000 for the name, 3000000 for the initials and 2000000 for the
// spelling, less (1000 * position - length of the text + length of the field). For "yh" in CQYH
// that is 3000000 - (2000 - 2 + 4) = 2997998. An earlier position outweighs a length difference
// below 1000, and a field's base outweighs both for names of this size.
TEST_F(SearchLogicTest, ScoresTheFirstFieldThatHoldsTheText) {
  UseApps({u"Calendar", u"xAbc", u"银行", u"中国银行", u"重庆银行", u"Music", u"Pal"});
  CSearchLogic logic;
  struct Row {
    std::u16string text;
    std::vector<std::pair<DWORD, int>> results;  // id, score
  };
  const Row rows[] = {
      // Name at 0: 4000000 - (0 - 3 + 8); "cal" is nowhere else.
      {u"cal", {{1, 3999995}}},
      // Case does not matter; position 1 weighs 1000.
      {u"abc", {{2, 4000000 - (1000 - 3 + 4)}}},
      // Initials: YH in YH, ZGYH, CQYH.
      {u"yh", {{3, 3000000 - (0 - 2 + 2)}, {5, 3000000 - (2000 - 2 + 4)}, {4, 3000000 - (2000 - 2 + 4)}}},
      // Spelling: YINHANG in ZHONGGUOYINHANG at 8, in CHONGQINGYINHANG at 9.
      {u"yinhang",
       {{3, 2000000 - (0 - 7 + 7)}, {4, 2000000 - (8000 - 7 + 15)}, {5, 2000000 - (9000 - 7 + 16)}}},
      {u"银行", {{3, 4000000 - (0 - 2 + 2)}, {5, 4000000 - (2000 - 2 + 4)}, {4, 4000000 - (2000 - 2 + 4)}}},
      // "PA" in the name beats "PA" nowhere else; "AL" is in Calendar and Pal.
      {u"al", {{7, 4000000 - (1000 - 2 + 3)}, {1, 4000000 - (1000 - 2 + 8)}}},
      {u"zzz", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(WideToUtf8(row.text));
    // The stale entry shows that a search replaces what the vector held. The row for "zzz" needs
    // it most: no match must give an empty vector, and the call still answers true.
    std::vector<AppSearchItem> results{{99, u"stale", 1}};
    EXPECT_TRUE(logic.SearchApp(row.text.c_str(), results));
    std::vector<std::pair<DWORD, int>> got;
    for (const auto& item : results) got.emplace_back(item.id, item.score);
    // Equal scores: the later application first.
    EXPECT_EQ(got, row.results);
  }
}

// For "ab" the name "ab" scores 4000000, the three names of length 4 that start with it 3999998,
// and "xabx" 4000000 - (1000 - 2 + 4) = 3998998. Ids 1, 4 and 5 share one score and come out as 5,
// 4, 1.
TEST_F(SearchLogicTest, TiesGoByPositionLengthAndListOrder) {
  UseApps({u"abxx", u"xabx", u"ab", u"abyy", u"abzz"});
  CSearchLogic logic;
  std::vector<AppSearchItem> results;
  logic.SearchApp(u"ab", results);
  // "ab" is shortest; the three of length 4 at 0 tie: last listed first; at 1 last.
  EXPECT_EQ(Ids(results), (std::vector<DWORD>{3, 5, 4, 1, 2}));
  // The result carries the name as listed, in lower case, although the comparison ignores case.
  EXPECT_EQ(results.front().name, CZRStringW(u"ab"));
}

// The names run from "Tool" to "Tool" with nine x's, and each x costs one point: id 1 scores
// 4000000, id 7 3999994. Ids 8 to 10 match too but fall behind the limit of seven.
TEST_F(SearchLogicTest, TenMatchesGiveSeven) {
  std::vector<std::u16string> names;
  for (int i = 0; i < 10; ++i) names.push_back(u"Tool" + std::u16string(static_cast<size_t>(i), u'x'));
  UseApps(names);
  CSearchLogic logic;
  std::vector<AppSearchItem> results;
  logic.SearchApp(u"tool", results);
  // The shortest names score highest.
  EXPECT_EQ(Ids(results), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7}));
}

// Blanks around a name are cut before it is stored. Each Chinese character gives its full spelling
// and one initial, while a run of Latin letters stays whole in the spelling and gives a single
// initial: "QQ音乐" becomes QQYINYUE and QYY.
TEST_F(SearchLogicTest, NamesCarryTheirSpellCodes) {
  UseApps({u"  俄罗斯方块 ", u"QQ音乐", u"Notepad", u"한글"});
  CSearchLogic logic;
  const auto& list = logic.AppList();
  // Has to stop the test on failure, because the loop below indexes the list by row.
  ASSERT_EQ(list.size(), 4u);
  struct Row {
    const char16_t* name;
    const char16_t* spell;
    const char16_t* initials;
  };
  const Row rows[] = {{u"俄罗斯方块", u"ELUOSIFANGKUAI", u"ELSFK"},
                      {u"QQ音乐", u"QQYINYUE", u"QYY"},
                      {u"Notepad", u"NOTEPAD", u"N"},
                      {u"한글", u"", u""}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].m_strName, CZRStringW(rows[i].name));
    EXPECT_EQ(list[i].m_strSpell, CZRStringW(rows[i].spell));
    EXPECT_EQ(list[i].m_strFirstLetter, CZRStringW(rows[i].initials));
  }
  // A name outside code page 936 is still found by its name.
  std::vector<AppSearchItem> results;
  logic.SearchApp(u"글", results);
  EXPECT_EQ(Ids(results), std::vector<DWORD>{4});
  logic.SearchApp(u"elsfk", results);
  EXPECT_EQ(Ids(results), std::vector<DWORD>{1});
}

TEST_F(SearchLogicTest, TheListSkipsBuiltInsAndUnsearchableSystemApps) {
  // Names everything used below except 77, which is roamed without a name and so has to be left
  // out.
  for (DWORD id : {5u, 199999999u, 200000000u, 200000500u, 200000999u, 200001000u, 300u, 301u, 302u, 303u}) {
    sim::infohub::SetQuickAppInfo(id, "name", "app" + std::to_string(id));
  }
  // The numbers sit on both sides of the skipped range: 199999999 and 200001000 stay, while
  // 200000000, 200000500 and 200000999 go.
  sim::prefsync::SetRoamedApps(std::vector<DWORD>{5, 199999999, 200000000, 200000500, 200000999, 200001000, 77});
  sim::infohub::SetQuickAppInfo(300, "can_be_search", "0");
  sim::infohub::SetQuickAppInfo(301, "can_be_search", "1");
  sim::infohub::SetQuickAppInfo(302, "can_be_search", "yes");  // atoi 0: skipped
  sim::infohub::SetSysAppIds(std::vector<DWORD>{300, 301, 302, 303, 5});
  CSearchLogic logic;
  std::vector<DWORD> ids;
  for (const auto& entry : logic.AppList()) ids.push_back(entry.id);
  // 77 has no name; 303 has no "can_be_search"; 5 comes from both sources.
  EXPECT_EQ(ids, (std::vector<DWORD>{5, 199999999, 200001000, 301, 303, 5}));
}

TEST_F(SearchLogicTest, EachSourceMayBeMissing) {
  sim::infohub::SetQuickAppInfo(1, "name", "Roamed");
  sim::infohub::SetQuickAppInfo(2, "name", "System");
  struct Row {
    const char* what;
    bool roamKnown;
    bool roamSlot;
    bool prefsyncThere;
    bool sysKnown;
    std::vector<DWORD> ids;
  };
  const Row rows[] = {
      {"both", true, true, true, true, {1, 2}},
      {"roamed list unknown", false, true, true, true, {2}},
      {"roam slot off", true, false, true, true, {2}},
      {"no prefsync.dll", true, true, false, true, {2}},
      {"no system table", true, true, true, false, {1}},
      {"neither", false, true, true, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Drops the singletons of the row before, so that the logic made below meets the sources as
    // this row sets them.
    SingletonRegistry::Shutdown();
    // An empty optional means the list is not known at all, which is a different state from a
    // known list with nothing in it.
    sim::prefsync::SetRoamedApps(row.roamKnown ? std::optional<std::vector<DWORD>>(std::vector<DWORD>{1}) : std::nullopt);
    sim::prefsync::SetEntryEnabled(31, row.roamSlot);
    if (!row.prefsyncThere) RemoveBinFile("prefsync.dll");
    sim::infohub::SetSysAppIds(row.sysKnown ? std::optional<std::vector<DWORD>>(std::vector<DWORD>{2}) : std::nullopt);
    CSearchLogic logic;
    std::vector<DWORD> ids;
    for (const auto& entry : logic.AppList()) ids.push_back(entry.id);
    EXPECT_EQ(ids, row.ids);
    if (!row.prefsyncThere) {
      // Puts the library back for the rows that follow. Without it "no system table" would find no
      // roamed application either and fail for the wrong reason.
      fs::create_symlink(pandrel::test::BuildBinDir() / "prefsync.dll",
                         HostPath(u"C:\\Orvix\\1.0.0\\bin\\prefsync.dll"));
    }
  }
}

TEST_F(SearchLogicTest, HistoryRoundTripsMostRecentFirstOnePerName) {
  CSearchLogic logic;
  EXPECT_FALSE(logic.HistoryFile().IsEmpty());
  const AppSearchItem a{1, u"Alpha", 10}, b{2, u"银行", 20}, aAgain{3, u"Alpha", 30};
  EXPECT_TRUE(logic.AddToHistory(&a));
  EXPECT_TRUE(logic.AddToHistory(&b));
  EXPECT_EQ(ReadHistory(), "[{\"name\":\"银行\",\"appid\":2},{\"name\":\"Alpha\",\"appid\":1}]");
  // The same name again moves to the front with the new id.
  EXPECT_TRUE(logic.AddToHistory(&aAgain));
  EXPECT_EQ(Names(logic.GetHistory()), (std::vector<std::u16string>{u"Alpha", u"银行"}));
  EXPECT_EQ(logic.GetHistory().front().id, 3u);

  // A second object has to get its history from the file. It brings back name and id, but the
  // score comes back as 0, because the file holds no score.
  CSearchLogic reread;
  EXPECT_EQ(Names(reread.GetHistory()), (std::vector<std::u16string>{u"Alpha", u"银行"}));
  EXPECT_EQ(reread.GetHistory().front().id, 3u);
  EXPECT_EQ(reread.GetHistory().front().score, 0);

  // Removing a name that is not there still rewrites the file.
  fs::remove(HistoryPath());
  // The file was removed just above while the two entries stay in memory, so the rewrite brings it
  // back with both of them. The next removal then leaves Alpha alone, which shows nothing was
  // lost.
  const AppSearchItem absent{9, u"Nothing", 0};
  EXPECT_TRUE(reread.RemoveFromHistory(&absent));
  EXPECT_TRUE(fs::exists(HistoryPath()));
  EXPECT_TRUE(reread.RemoveFromHistory(&b));
  EXPECT_EQ(ReadHistory(), "[{\"name\":\"Alpha\",\"appid\":3}]");
  EXPECT_FALSE(reread.AddToHistory(nullptr));
  EXPECT_FALSE(reread.RemoveFromHistory(nullptr));
}

TEST_F(SearchLogicTest, TheEighthNamePushesTheOldestOut) {
  CSearchLogic logic;
  for (DWORD i = 1; i <= 8; ++i) {
    const AppSearchItem item{i, CZRStringW(u"app" + std::u16string(1, static_cast<char16_t>(u'0' + i))), 0};
    ASSERT_TRUE(logic.AddToHistory(&item));
  }
  const auto names = Names(logic.GetHistory());
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names.front(), u"app8");
  EXPECT_EQ(names.back(), u"app2");
}

// The limit of seven applies when an entry is added, not when the file is read: ten entries load,
// and the next add keeps the new one and n1 to n6.
TEST_F(SearchLogicTest, AFileOfTenLoadsTenAndTheNextAddCutsToSeven) {
  std::string text = "[";
  for (int i = 1; i <= 10; ++i) text += (i > 1 ? "," : "") + ("{\"name\":\"n" + std::to_string(i) + "\",\"appid\":" + std::to_string(i) + "}");
  WriteHistory(text + "]");
  CSearchLogic logic;
  EXPECT_EQ(logic.GetHistory().size(), 10u);
  const AppSearchItem item{50, u"new", 0};
  ASSERT_TRUE(logic.AddToHistory(&item));
  const auto names = Names(logic.GetHistory());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"new", u"n1", u"n2", u"n3", u"n4", u"n5", u"n6"}));
}

// An element counts when it is an object with a non-empty name and a nonzero appid; the others are
// passed over without giving up the rest. Loading does not merge equal names, so both "dup"
// entries stay.
TEST_F(SearchLogicTest, BadElementsAreSkipped) {
  WriteHistory(R"([1, "x", {"name":"ok","appid":5}, {"name":"noid"}, {"appid":6}, {"name":"","appid":7},
                  {"name":"zero","appid":0}, null, {"name":"dup","appid":8}, {"name":"dup","appid":9}])");
  CSearchLogic logic;
  EXPECT_EQ(Names(logic.GetHistory()), (std::vector<std::u16string>{u"ok", u"dup", u"dup"}));
}

TEST_F(SearchLogicTest, AMalformedFileGivesAnEmptyHistoryAndTheNextSaveReplacesIt) {
  // The second text is valid JSON but an object where an array is expected, and it is turned down
  // like the broken ones.
  const char* bad[] = {"{not json", "{\"name\":\"x\",\"appid\":1}", "", "\xff\xfe"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    WriteHistory(text);
    CSearchLogic logic;
    EXPECT_TRUE(logic.GetHistory().empty());
    const AppSearchItem item{4, u"Four", 0};
    ASSERT_TRUE(logic.AddToHistory(&item));
    EXPECT_EQ(ReadHistory(), "[{\"name\":\"Four\",\"appid\":4}]");
  }
}

// The caller is told the history was saved also when the write fails: the
// failure is only logged, the old file stays whole.
TEST_F(SearchLogicTest, AFailedWriteStillAnswersTrueLogsAndKeepsTheOldFile) {
  CSearchLogic logic;
  // A folder where the file would go: the rename over it fails.
  fs::create_directories(HistoryPath());
  const AppSearchItem item{4, u"Four", 0};
  sim::sharedkit::ClearLog();
  EXPECT_TRUE(logic.AddToHistory(&item));
  EXPECT_TRUE(logic.RemoveFromHistory(&item));
  EXPECT_TRUE(fs::is_directory(HistoryPath()));
  // The new text goes to a file beside the target first; after the failed rename that file must
  // not be left lying around.
  EXPECT_FALSE(fs::exists(HistoryPath().string() + ".new"));
  size_t failures = 0;
  // Adds one for each matching record. Two are expected, one for the add and one for the removal,
  // so neither failure goes unlogged or is logged twice.
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    failures += record.tag == u"Search" && record.text.ends_with(u"SearchHistory.js cannot be written");
  }
  EXPECT_EQ(failures, 2u);
  // The history in memory still changed.
  EXPECT_TRUE(logic.GetHistory().empty());
  const AppSearchItem again{5, u"Five", 0};
  EXPECT_TRUE(logic.AddToHistory(&again));
  EXPECT_EQ(logic.GetHistory().size(), 1u);
}

// With nobody logged in there is no path, so the add answers false, yet the entry is kept in
// memory. This differs from a failed write, which answers true.
TEST_F(SearchLogicTest, NoAccountNoHistoryFile) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_NOTLOGIN, 0);
  CSearchLogic logic;
  EXPECT_TRUE(logic.HistoryFile().IsEmpty());
  const AppSearchItem item{4, u"Four", 0};
  EXPECT_FALSE(logic.AddToHistory(&item));
  EXPECT_EQ(logic.GetHistory().size(), 1u);
}

TEST_F(SearchLogicTest, NoAccountFolderNoHistoryFileAtADriveRoot) {
  // Documents unknown: the account folder cannot be made.
  fs::remove_all(HostPath(u"C:\\Users\\user\\Documents"));
  fs::path documents = HostPath(u"C:\\Users\\user\\Documents");
  // A plain file under the folder's name keeps the account folder from being created below it.
  std::ofstream(documents) << "a file in the folder's place";
  CSearchLogic logic;
  EXPECT_TRUE(logic.HistoryFile().IsEmpty());
  const AppSearchItem item{4, u"Four", 0};
  EXPECT_FALSE(logic.AddToHistory(&item));
  // A file name joined to an empty folder could end up at a drive root or beside the program, so
  // both places are checked.
  EXPECT_FALSE(fs::exists(HostPath(u"C:\\SearchHistory.js")));
  EXPECT_FALSE(fs::exists(HostPath(u"C:\\Orvix\\1.0.0\\bin\\SearchHistory.js")));
}

// One record of the text and one of each application, all at level 3; a
// log that keeps only level 2 gets none of them.
TEST_F(SearchLogicTest, ASearchLogsItsTextAndEveryApplicationAtLevelThree) {
  UseApps({u"a1", u"b2", u"a3"});
  CSearchLogic logic;
  // Cleared after the logic is made, so that records from its construction do not count.
  sim::sharedkit::ClearLog();
  std::vector<AppSearchItem> results;
  logic.SearchApp(u"a", results);
  std::vector<std::u16string> texts;
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag != u"Search") continue;
    EXPECT_EQ(record.level, 3) << WideToUtf8(record.text);
    texts.push_back(record.text);
  }
  // The text is logged in upper case, as it is compared. "b2" has its record although it does not
  // match, so the logging does not depend on the outcome.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"strText =  A", u"m_strName = a1 m_strFirstLetter = A m_strSpell = A1",
                                                u"m_strName = b2 m_strFirstLetter = B m_strSpell = B2",
                                                u"m_strName = a3 m_strFirstLetter = A m_strSpell = A3"}));
  sim::sharedkit::SetLogLevel(2);
  sim::sharedkit::ClearLog();
  logic.SearchApp(u"a", results);
  size_t search = 0;
  for (const auto& record : sim::sharedkit::LoggedRecords()) search += record.tag == u"Search";
  EXPECT_EQ(search, 0u);
  // Lowering the log level must silence the records without changing the search: a1 and a3 are
  // still found.
  EXPECT_EQ(results.size(), 2u);
}

}  // namespace
