// The favorites file reader: its reading rules, ids made sound, the two text
// encodings, the backup, and nesting within the parser's bound.
#include "favorites/JsonImportor.h"

#include <gmock/gmock.h>

#include "FavoritesTestSupport.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;

constexpr const char16_t* kFile = u"C:\\Data\\user_favorites.json";
constexpr const char16_t* kBackup = u"C:\\Data\\user_favorites.json.bak";

// Each test writes a favorites file as text and checks the resulting tree, the counters and the
// reports made on the way.
class JsonImportorTest : public FavoritesFixture {
 protected:
  // Everything is reset first, callback included, so a test can read several texts in turn and see
  // the results of the last one only.
  ImportResult Run() {
    m_callback = RecordingCallback();
    m_root.reset();
    m_counter = -7;
    m_links = -7;
    JsonImportor importor(&m_callback, kFile, kBackup);
    return importor.Import(&m_root, &m_counter, &m_links);
  }
  // Only the main file is written. Unless a test also writes kBackup there is no backup to fall
  // back on, and an unreadable text ends in SourceMissing.
  ImportResult RunText(const std::string& text) {
    WriteFile(kFile, text);
    return Run();
  }
  std::u16string Tree() const { return Describe(m_root.get()); }

  RecordingCallback m_callback;
  std::unique_ptr<FavoritesNode> m_root;
  int32_t m_counter = -7;
  int32_t m_links = -7;
};

// The first of fd, nm and uri to appear decides the kind, and U marks a node with none of them.
// The counter starts from element 0 but is raised above the highest id in use: with "9" as a text
// it ends at 2, because id 1 is taken. A result of -7 means that it was not written.
TEST_F(JsonImportorTest, ReadingRules) {
  struct Row {
    const char* name;
    const char* text;
    ImportResult result;
    int32_t counter;
    const char16_t* tree;
  } rows[] = {
      {"a folder and a link", R"([3,{"fd":"R","Expanded":1,"1":{"fd":"A","Expanded":0,"2":{"nm":"x","uri":"u","icon":"i"}}},"utf-8"])",
       ImportResult::Read, 3, u"F0:R+[F1:A-[L2:x]]"},
      {"nm before fd reads as a link", R"([3,{"fd":"R","Expanded":1,"1":{"nm":"x","fd":"y","uri":"u"}}])",
       ImportResult::Read, 3, u"F0:R+[L1:x]"},
      {"uri alone makes a link", R"([3,{"fd":"R","Expanded":1,"1":{"icon":"i","uri":"u"}}])", ImportResult::Read, 3,
       u"F0:R+[L1:]"},
      {"neither key: unknown", R"([3,{"fd":"R","Expanded":1,"1":{"x":1},"2":{}}])", ImportResult::Read, 3,
       u"F0:R+[U1 U2]"},
      {"values that are not objects", R"([4,{"fd":"R","Expanded":1,"1":5,"2":"s","3":null}])", ImportResult::Read, 4,
       u"F0:R+[U1 U2 U3]"},
      {"a key that is not a number gets the next free id", R"([3,{"fd":"R","Expanded":1,"abc":{"fd":"A","Expanded":0}}])",
       ImportResult::Read, 4, u"F0:R+[F3:A-[]]"},
      {"element 1 missing", R"([7])", ImportResult::Read, 7, u"(none)"},
      {"element 0 missing", R"([])", ImportResult::Read, 0, u"(none)"},
      {"element 0 not a number", R"(["9",{"fd":"R","Expanded":1,"1":{"nm":"a"}}])", ImportResult::Read, 2,
       u"F0:R+[L1:a]"},
      {"a root without fd keeps its name", R"([1,{"Expanded":0}])", ImportResult::Read, 1, u"F0:收藏夹+[]"},
      {"a top level that is an object", R"({"fd":"R"})", ImportResult::SourceMissing, -7, u"(none)"},
      {"a top level that is a number", R"(5)", ImportResult::SourceMissing, -7, u"(none)"},
      {"not JSON", R"([1,{"fd":)", ImportResult::SourceMissing, -7, u"(none)"},
      {"an empty file", "", ImportResult::SourceMissing, -7, u"(none)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::sharedkit::ClearLog();
    EXPECT_EQ(RunText(row.text), row.result);
    EXPECT_EQ(m_counter, row.counter);
    EXPECT_EQ(Tree(), row.tree);
    // The message about an empty root must appear for the rows that fail and for no others.
    EXPECT_EQ(LogHas(u"Json的Root对象为空"), row.result == ImportResult::SourceMissing);
  }
}

TEST_F(JsonImportorTest, ProgressCountsNodesAndLinksAreHandedOverWithTheirNodes) {
  ASSERT_EQ(RunText(R"([9,{"fd":"R","Expanded":1,"1":{"fd":"A","Expanded":1,"2":{"nm":"x","uri":"http://x/","icon":"http://x/i"}},"3":{"nm":"y","uri":"http://y/"}},"utf-8"])"),
            ImportResult::Read);
  // The total is element 0 of the file as it stands, 9 here, not the number of nodes. Progress
  // counts the four nodes, root included, before the first node is reported. A link's record
  // follows its node, the other way round from the browser importer.
  EXPECT_THAT(m_callback.calls, ElementsAre("total 9", "progress 1", "progress 2", "progress 3", "progress 4",
                                            "node 1", "node 2", "url 2", "node 3", "url 3"));
  EXPECT_EQ(m_links, 2);
  const FavoritesLink* x = m_callback.Link(2);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->id, 2);
  EXPECT_EQ(x->name, u"x");
  EXPECT_EQ(x->url, u"http://x/");
  EXPECT_EQ(x->icon, u"http://x/i");
  const FavoritesNode* a = m_root->firstChild;
  EXPECT_EQ(a->depth, 0);
  EXPECT_EQ(a->firstChild->depth, 1);
  EXPECT_EQ(a->firstChild->icon, u"http://x/i");
  EXPECT_EQ(m_root->depth, -1);
}

// New ids start at 5, above element 0 and the ids in the file, so they cannot meet the 4 that
// comes later. "03" takes 5, the second "2" takes 6, "0" takes 7 because the root has that id, and
// "-3" takes 8, which leaves the counter at 9.
TEST_F(JsonImportorTest, RepeatedIdsWithinAFolderAndAcrossTwoGetIdsOfTheirOwn) {
  // "3" and "03" are one id in one folder; "2" stands in two folders.
  ASSERT_EQ(RunText(R"([5,{"fd":"R","Expanded":1,)"
                    R"("1":{"fd":"A","Expanded":1,"2":{"nm":"a2","uri":"http://a2/"},"3":{"nm":"a3","uri":"http://a3/"},"03":{"nm":"a03","uri":"http://a03/"}},)"
                    R"("4":{"fd":"B","Expanded":1,"2":{"nm":"b2","uri":"http://b2/"},"0":{"nm":"b0","uri":"http://b0/"},"-3":{"fd":"C","Expanded":0}}},"utf-8"])"),
            ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:R+[F1:A+[L2:a2 L3:a3 L5:a03] F4:B+[L6:b2 L7:b0 F8:C-[]]]");
  EXPECT_EQ(m_counter, 9);
  // Nodes are reported in file order, so a replaced id can come before a smaller one.
  EXPECT_THAT(m_callback.Only("node"),
              ElementsAre("node 1", "node 2", "node 3", "node 5", "node 4", "node 6", "node 7", "node 8"));
  ASSERT_EQ(m_callback.links.size(), 5u);
  // The link records carry the new ids as well; otherwise a click on "a03" or "b2" would look up
  // the wrong address.
  EXPECT_EQ(m_callback.Link(5)->url, u"http://a03/");
  EXPECT_EQ(m_callback.Link(6)->url, u"http://b2/");
  EXPECT_EQ(m_callback.Link(6)->id, 6);
  EXPECT_TRUE(LogHas(u"4 nodes of the favorites file had no id of their own"));
}

// The highest id is the largest a 32-bit integer can hold, so one more would overflow. The search
// for a free id goes back to the low end and finds 1, and the counter stays at the maximum.
TEST_F(JsonImportorTest, IdsAtTheTopOfTheRangeStillFindAFreeOne) {
  ASSERT_EQ(RunText(R"([1,{"fd":"R","Expanded":1,"2147483647":{"nm":"top"},"x":{"nm":"low"}}])"),
            ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:R+[L2147483647:top L1:low]");
  EXPECT_EQ(m_counter, 2147483647);
}

// A key must be digits only, with an optional minus sign, and fit 32 bits; anything else gives -1.
// Leading zeros are dropped, which is how "3" and "03" become the same id. Negative numbers are
// still read here and replaced later, when the tree is made sound.
TEST_F(JsonImportorTest, KeysAsIds) {
  struct Row {
    const char* key;
    int32_t id;
  } rows[] = {{"7", 7},        {"007", 7}, {"-2", -2}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
              {"2147483648", -1}, {"", -1},  {"-", -1},  {"1a", -1}, {" 1", -1}, {"+1", -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(JsonImportor::IdOfKey(row.key), row.id);
  }
}

// The mark is the third element of the array, after the tree. With it the texts are taken as
// UTF-8, which can hold the Korean and the emoji of the first case; without it they are taken as
// code page 936.
TEST_F(JsonImportorTest, TextsAreUtf8WithTheMarkAndAnsiWithout) {
  const std::string name = "新闻 한국 😀";
  ASSERT_EQ(RunText("[2,{\"fd\":\"R\",\"Expanded\":1,\"1\":{\"nm\":\"" + name + "\",\"uri\":\"http://kr/\"}},\"utf-8\"]"),
            ImportResult::Read);
  EXPECT_EQ(m_root->firstChild->name, u"新闻 한국 😀");

  // The form older versions wrote: code page 936 bytes and no mark.
  ASSERT_EQ(RunText("[2,{\"fd\":\"" + Gbk(u"收藏") + "\",\"Expanded\":1,\"1\":{\"nm\":\"" + Gbk(u"新闻") +
                    "\",\"uri\":\"http://news/" + Gbk(u"首页") + "\"}}]"),
            ImportResult::Read);
  EXPECT_EQ(Tree(), u"F0:收藏+[L1:新闻]");
  EXPECT_EQ(m_callback.Link(1)->url, u"http://news/首页");

  // A mark that is not "utf-8" is no mark.
  ASSERT_EQ(RunText("[2,{\"fd\":\"" + Gbk(u"收藏") + "\",\"Expanded\":1},\"UTF8\"]"), ImportResult::Read);
  EXPECT_EQ(m_root->name, u"收藏");
}

// Valid JSON of the wrong shape counts as unreadable, just like broken text or a missing file. The
// backup follows the same reading rules as the main file.
TEST_F(JsonImportorTest, AnUnreadableFileIsReadFromItsBackup) {
  WriteFile(kBackup, R"([2,{"fd":"Saved","Expanded":1,"1":{"nm":"x","uri":"http://x/"}},"utf-8"])");
  struct Row {
    const char* name;
    const char* text;  // null: no file
  } rows[] = {{"not JSON", "[2,{\"fd\""}, {"not an array", "{}"}, {"missing", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(HostPath(kFile));
    if (row.text) WriteFile(kFile, row.text);
    sim::sharedkit::ClearLog();
    ASSERT_EQ(Run(), ImportResult::Read);
    EXPECT_EQ(Tree(), u"F0:Saved+[L1:x]");
    EXPECT_TRUE(LogHas(u"its backup is read"));
  }
  // The last row left no main file, so now neither of the two can be read.
  WriteFile(kBackup, "garbage");
  EXPECT_EQ(Run(), ImportResult::SourceMissing);
  EXPECT_TRUE(LogHas(u"Json的Root对象为空"));
}

TEST_F(JsonImportorTest, NestingIsBoundedByTheParser) {
  // Builds the given number of folders inside each other around one link. Each key is the level
  // number, so nested(2) has the root, folder 1 and link 2.
  auto nested = [](int levels) {
    std::string text = "[1,";
    for (int i = 0; i < levels; ++i) text += "{\"fd\":\"f\",\"Expanded\":1,\"" + std::to_string(i + 1) + "\":";
    text += "{\"nm\":\"leaf\"}";
    for (int i = 0; i < levels; ++i) text += "}";
    return text + "]";
  };
  // Deeper than json-c's default of 32, within the reader's bound.
  ASSERT_EQ(RunText(nested(100)), ImportResult::Read);
  int depth = 0;
  for (const FavoritesNode* node = m_root.get(); node->firstChild; node = node->firstChild) ++depth;
  // Counting the steps from the root down gives 100: folders 1 to 99 and the link with id 100.
  // Element 0 is only 1, so the counter of 101 comes from the ids.
  EXPECT_EQ(depth, 100);
  EXPECT_EQ(m_counter, 101);
  // Far deeper is refused without harm.
  EXPECT_EQ(RunText(nested(100000)), ImportResult::SourceMissing);
}

// Cancelling is asked about once after the root's open flag and again after each child. From the
// second call on, "a" is therefore already in the tree and stays there. The result is still Read,
// and 0 means never cancelled.
TEST_F(JsonImportorTest, CancellingStopsAfterTheOpenFlagOrAChild) {
  WriteFile(kFile, R"([5,{"fd":"R","Expanded":1,"1":{"nm":"a"},"2":{"nm":"b"},"3":{"nm":"c"}},"utf-8"])");
  struct Row {
    int cancelFromCall;
    const char16_t* tree;
  } rows[] = {{1, u"F0:R+[]"}, {2, u"F0:R+[L1:a]"}, {3, u"F0:R+[L1:a L2:b]"}, {0, u"F0:R+[L1:a L2:b L3:c]"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.cancelFromCall);
    m_callback = RecordingCallback();
    m_callback.cancelFromCall = row.cancelFromCall;
    m_root.reset();
    // The importer is built here because Run would replace the callback and lose the cancel
    // setting.
    JsonImportor importor(&m_callback, kFile, kBackup);
    EXPECT_EQ(importor.Import(&m_root, &m_counter, &m_links), ImportResult::Read);
    EXPECT_EQ(Tree(), row.tree);
  }
}

}  // namespace
}  // namespace pandrel::test
