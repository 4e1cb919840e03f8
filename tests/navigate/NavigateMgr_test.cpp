// The navigation model: reading the local and the built-in files, the safe
// fallbacks, the ids, and the local copy it writes.
#include "navigate/NavigateMgr.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>
#include <vector>

#include "NavigateTestSupport.h"

namespace {

using pandrel::test::kDataFolder;
using pandrel::test::LogHas;

// A path as the inside of a JSON string.
std::string JsonText(const std::u16string& path) {
  std::string escaped;
  for (char c : WideToUtf8(path)) {
    // Only backslashes are doubled, so C:\Nav turns into C:\\Nav. Quotes and control characters
    // pass through unchanged, so a path given here must hold none.
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The helpers ask the model again on each call and return plain values, so a test can load, clear
// or replace the data between two calls and compare the results directly.
class NavigateMgrTest : public pandrel::test::NavigateFixture {
 protected:
  static NavigateMgr* Model() { return Singlton<NavigateMgr>::Instance(); }

  std::vector<uint32_t> Sites() {
    std::vector<uint32_t> ids;
    Model()->GetIconSiteIds(ids);
    return ids;
  }
  std::vector<std::vector<uint32_t>> Categories() {
    std::vector<std::vector<uint32_t>> lists;
    Model()->GetCategories(lists);
    return lists;
  }
  std::vector<std::u16string> Captions() {
    // GetCaptions fills an array the caller provides, so the array is sized from the category
    // count first. The length of the result is therefore the model's category count.
    std::vector<CZRStringW> texts(Model()->GetCategoryCount());
    Model()->GetCaptions(texts.data(), static_cast<int32_t>(texts.size()));
    std::vector<std::u16string> out;
    for (const CZRStringW& text : texts) out.emplace_back(text.GetString());
    return out;
  }
  std::u16string Name(uint32_t id) {
    const NavIconSite* site = Model()->GetSite(id);
    return site ? std::u16string(site->name.GetString()) : u"<none>";
  }
  // A local copy whose sites' icons exist in the icon folder.
  void WriteLocalCopy(int version, int sites, const std::string& categories = R"({"m":[]})") {
    // Sites are numbered from 1 and their icon files are written before the JSON that names them,
    // since a copy that names a missing icon is refused. With sites = 2, h holds "local 1" with
    // NGLogo_1.png and "local 2" with NGLogo_2.png, parted by one comma.
    std::string h;
    for (int i = 1; i <= sites; ++i) {
      const std::u16string icon = IconFolder() + u"NGLogo_" + Utf8ToWide(std::to_string(i).c_str()) + u".png";
      WriteHostFile(icon, "png");
      h += (i > 1 ? "," : "") + std::string(R"({"name":"local )") + std::to_string(i) + R"(","img":")" +
           JsonText(icon) + "\"}";
    }
    // The categories text goes in as the third element of the root array as it stands, so a caller
    // passes a whole object such as {"m":[...]}.
    WriteHostFile(LocalFile(), "[{\"ver\":" + std::to_string(version) + "},{\"h\":[" + h + "]}," + categories + "]");
  }
};

TEST_F(NavigateMgrTest, TheBuiltInDataGiveSitesAndCategoriesWithIconsInTheInstallFolder) {
  EXPECT_TRUE(Model()->Load());
  EXPECT_EQ(Model()->GetVersion(), 1);
  ASSERT_EQ(Sites().size(), 24u);
  ASSERT_EQ(Categories().size(), 10u);
  EXPECT_EQ(Captions().size(), 10u);
  // Links are numbered on from the sites: ten lists of eight after 24 sites take the ids 25 to
  // 104.
  for (const auto& links : Categories()) EXPECT_EQ(links.size(), 8u);
  const NavIconSite* first = Model()->GetSite(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::u16string(first->iconPath.GetString()),
            std::u16string(kDataFolder) + u"Navigate\\icon\\site_01.png");
  // After loading, the file's img lives on as iconPath and img itself is empty.
  EXPECT_TRUE(first->img.IsEmpty());
  EXPECT_TRUE(HostFileExists(first->iconPath.GetString()));
  // The links follow the 24 sites.
  EXPECT_EQ(Categories()[0].front(), 25u);
  // One request, with the built-in version.
  ASSERT_TRUE(RunUntil([&] { return m_server.RequestsTo(pandrel::test::kDataPath).size() == 1; }));
  // The number is the ver of the data just loaded. Other tests here see 9 with a local copy and 0
  // with no data.
  EXPECT_EQ(m_server.RequestsTo(pandrel::test::kDataPath)[0].Param("v"), "1");
}

TEST_F(NavigateMgrTest, EveryFailingShapeOfTheLocalFileFallsBackToTheBuiltInData) {
  struct Row {
    const char* name;
    std::string text;
    bool logsRoot;
  };
  // Rows break the expected shape in different places. Where a ver can be read it is 5, so a model
  // that kept part of the refused file would show 5 instead of the built-in 1.
  const std::vector<Row> rows = {
      {"two elements", R"([{"ver":5},{"h":[{"name":"x"}]}])", false},
      {"no ver", R"([{"v":5},{"h":[{"name":"x"}]},{"m":[]}])", false},
      {"no h", R"([{"ver":5},{"x":[]},{"m":[]}])", false},
      {"h not an array", R"([{"ver":5},{"h":{}},{"m":[]}])", false},
      {"no m", R"([{"ver":5},{"h":[{"name":"x"}]},{"x":[]}])", false},
      {"not an array", R"({"ver":5})", false},
      {"not JSON", "[{\"ver\":5},", true},
      {"empty", "", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Without this the message logged for "not JSON" would also satisfy the "empty" row.
    sim::sharedkit::ClearLog();
    // The sites of the row before must go, or they could pass for this row's fallback.
    Model()->Clear();
    WriteHostFile(LocalFile(), row.text);
    Model()->Load();
    EXPECT_EQ(Sites().size(), 24u);
    EXPECT_EQ(Name(1), u"新闻中心");
    EXPECT_EQ(Model()->GetVersion(), 1);
    // The message belongs to text that cannot be parsed at all. Text that parses but has the wrong
    // shape, such as {"ver":5}, is refused without it.
    EXPECT_EQ(LogHas(u"Json的Root对象为空"), row.logsRoot);
  }
}

TEST_F(NavigateMgrTest, NullSitesTakeNoIdNullLinksDoAndCategoriesStayPairedWithTheirCaptions) {
  // A fourth root element does no harm, while two elements are too few, as the fallback test
  // shows.
  WriteHostFile(u"C:\\Nav\\data.json", R"([{"ver":7},
    {"h":[null,{"name":"a","url":"http://a.example/","bigt":"ta"},null,{"name":"b"}]},
    {"m":[{"c":"first","v":[{"name":"l1"},null,{"name":"l3","bigt":"t3"}]},
          {"v":[{"name":"skipped"}]},
          null,
          {"c":"no links"},
          {"c":"last","v":[{"name":"z"}]}]}, {"ignored":1}])");
  ASSERT_TRUE(Model()->LoadFile(u"C:\\Nav\\data.json"));
  EXPECT_EQ(Model()->GetVersion(), 7);
  // h has four entries and two of them are null. Nulls are passed over without using up a number,
  // so "a" is 1 and "b" is 2.
  EXPECT_EQ(Sites(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(Name(1), u"a");
  EXPECT_EQ(std::u16string(Model()->GetSite(1)->url.GetString()), u"http://a.example/");
  EXPECT_EQ(std::u16string(Model()->GetSite(1)->bigt.GetString()), u"ta");
  EXPECT_EQ(Name(2), u"b");
  EXPECT_TRUE(Model()->GetSite(2)->url.IsEmpty());
  // Numbering goes on from the two sites: l1 is 3, the null link 4, l3 5. The category without a
  // caption is dropped and its link takes no id, the null category is dropped too, "no links"
  // keeps an empty list, and z is 6.
  EXPECT_EQ(Categories(), (std::vector<std::vector<uint32_t>>{{3, 4, 5}, {}, {6}}));
  // Captions and categories are matched by index, so a dropped category must vanish from both
  // lists. Otherwise "last" would stand beside the wrong links.
  EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"first", u"no links", u"last"}));
  // A null link still gets a record, an empty one, so its id can be looked up.
  ASSERT_NE(Model()->GetSite(4), nullptr);
  EXPECT_TRUE(Model()->GetSite(4)->name.IsEmpty());
  EXPECT_EQ(Name(6), u"z");
}

TEST_F(NavigateMgrTest, WithTenSitesTheFirstLinkIsElevenAndTheSecondCategoryContinues) {
  std::string h;
  // The ten sites take 1 to 10. Empty link objects count as links, so "x" gets 11 and 12, and "y"
  // carries on with 13 instead of starting over.
  for (int i = 0; i < 10; ++i) h += std::string(i ? "," : "") + R"({"name":"s"})";
  WriteHostFile(u"C:\\Nav\\ten.json", R"([{"ver":1},{"h":[)" + h +
                                          R"(]},{"m":[{"c":"x","v":[{},{}]},{"c":"y","v":[{}]}]}])");
  ASSERT_TRUE(Model()->LoadFile(u"C:\\Nav\\ten.json"));
  EXPECT_EQ(Categories(), (std::vector<std::vector<uint32_t>>{{11, 12}, {13}}));
}

TEST_F(NavigateMgrTest, ALocalCopyWithAllItsIconsIsTakenAndItsImgBecomesTheIconPath) {
  // Version 9 and three sites differ from the built-in 1 and 24, so the checks below tell which
  // source was used.
  WriteLocalCopy(9, 3, R"({"m":[{"c":"c","v":[{"name":"link"}]}]})");
  EXPECT_TRUE(Model()->Load());
  EXPECT_EQ(Model()->GetVersion(), 9);
  ASSERT_EQ(Sites().size(), 3u);
  EXPECT_EQ(Name(1), u"local 1");
  // A local copy's img is already a full path. In the built-in data it is a bare file name that is
  // joined to the install icon folder.
  EXPECT_EQ(std::u16string(Model()->GetSite(2)->iconPath.GetString()), IconFolder() + u"NGLogo_2.png");
  EXPECT_TRUE(Model()->GetSite(2)->img.IsEmpty());
  ASSERT_TRUE(RunUntil([&] { return m_server.RequestsTo(pandrel::test::kDataPath).size() == 1; }));
  EXPECT_EQ(m_server.RequestsTo(pandrel::test::kDataPath)[0].Param("v"), "9");
}

TEST_F(NavigateMgrTest, AMissingOrForeignIconDropsTheLocalCopy) {
  struct Row {
    const char* name;
    std::u16string icon;
    bool create;
  };
  // Apart from the first row, the target exists, so its place alone can cause the refusal. The
  // third path starts with the icon folder's text, but its two steps up lead to the shared folder,
  // above Navigate.
  const std::vector<Row> rows = {
      {"missing", IconFolder() + u"NGLogo_2.png", false},
      {"outside the icon folder", u"C:\\Other\\NGLogo_2.png", true},
      {"climbing out of the icon folder", IconFolder() + u"..\\..\\navigate_local.json", true},
      {"the folder itself", IconFolder(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Model()->Clear();
    // The copy starts with one good site. The odd one added below must bring down the whole copy,
    // not just itself: the model ends with 24 sites, neither 1 nor 2.
    WriteLocalCopy(9, 1);
    const std::string escaped = JsonText(row.icon);
    // A path ending in a backslash is the folder itself. It exists already, because WriteLocalCopy
    // put NGLogo_1.png in it, and it cannot be written as a file.
    if (row.create && row.icon.back() != u'\\') WriteHostFile(row.icon, "x");
    std::string text = ReadHostFile(LocalFile());
    // The first "]}" in the text closes the h array, so the new site, with its leading comma,
    // lands right after the good one.
    text.insert(text.find("]}"), R"(,{"name":"odd","img":")" + escaped + "\"}");
    WriteHostFile(LocalFile(), text);
    // Removing a file that is not there merely returns false, so this is harmless if it was never
    // created.
    if (!row.create) std::filesystem::remove(HostPath(row.icon));
    Model()->Load();
    EXPECT_EQ(Sites().size(), 24u);
    EXPECT_EQ(Model()->GetVersion(), 1);
  }
}

TEST_F(NavigateMgrTest, ABuiltInImgThatIsNoPlainFileNameGivesNoIcon) {
  // This replaces the copy that SetUp installed. The raw string keeps the JSON escapes, so the
  // parser reads the second img as ..\..\x.png.
  WriteHostFile(std::u16string(kDataFolder) + u"Navigate\\navigate_default.json",
                R"([{"ver":3},{"h":[{"name":"ok","img":"a.png"},{"name":"up","img":"..\\..\\x.png"},
                   {"name":"abs","img":"C:\\Windows\\x.png"},{"name":"slash","img":"sub/x.png"},{"name":"none"}]},
                   {"m":[]}])");
  // LoadDefault is called directly, so no local copy plays a part.
  EXPECT_TRUE(Model()->LoadDefault());
  EXPECT_EQ(std::u16string(Model()->GetSite(1)->iconPath.GetString()),
            std::u16string(kDataFolder) + u"Navigate\\icon\\a.png");
  // The sites with a refused or absent img stay in the list under their own ids and lose just the
  // icon.
  for (uint32_t id : {2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Model()->GetSite(id)->iconPath.IsEmpty());
    EXPECT_TRUE(Model()->GetSite(id)->img.IsEmpty());
  }
}

TEST_F(NavigateMgrTest, WithoutAnyFileTheModelStaysEmptyKeepsItsVersionAndStillAsks) {
  // No local copy has been written in this test, so with the install folder gone neither source is
  // left.
  std::filesystem::remove_all(HostPath(std::u16string(kDataFolder) + u"Navigate"));
  EXPECT_FALSE(Model()->Load());
  EXPECT_TRUE(Sites().empty());
  EXPECT_EQ(Model()->GetVersion(), 0);
  // A failed load does not stop the request. It goes out with version 0.
  ASSERT_TRUE(RunUntil([&] { return m_server.RequestsTo(pandrel::test::kDataPath).size() == 1; }));
  EXPECT_EQ(m_server.RequestsTo(pandrel::test::kDataPath)[0].Param("v"), "0");
}

TEST_F(NavigateMgrTest, NewDataAreWrittenToTheLocalCopyInTheFileFormatWithUnknownForMissingCaptions) {
  NavData data;
  data.version = 12;
  NavIconSite site;
  site.id = 1;
  site.name = u"站点";
  site.url = u"http://s.example/";
  // img and iconPath differ on purpose: the file must carry the local path as its img, not the web
  // address.
  site.img = u"http://s.example/logo.png";
  site.iconPath = CZRStringW(IconFolder() + u"NGLogo_1.png");
  site.bigt = u"t1";
  // Records hold sites and links alike. siteIds and categories refer to them by id, so the record
  // must be there for an id to be written.
  data.records.push_back(site);
  data.siteIds = {1, 99};  // 99 has no record: left out
  for (uint32_t id : {2u, 3u, 4u}) {
    NavIconSite link;
    link.id = id;
    link.name = CZRStringW(u"link " + Utf8ToWide(std::to_string(id).c_str()));
    data.records.push_back(link);
  }
  data.categories = {{2}, {3}, {4}};
  // There are two captions for three categories, so the third is written as "Unknown".
  data.captions = {CZRStringW(u"一"), CZRStringW(u"二")};
  int changed = 0;
  // The callback adds its flag to a local variable reached through the context pointer, so the
  // callbacks must be cleared before that variable goes out of scope.
  Model()->SetCallbacks([](int flag, void* context) { *static_cast<int*>(context) += flag; }, nullptr, &changed);
  Model()->SetData(1, &data);
  EXPECT_EQ(changed, 1);

  json_object* root = json_tokener_parse(ReadHostFile(LocalFile()).c_str());
  ASSERT_NE(root, nullptr);
  // Parsing and printing again makes the comparison independent of the file's spacing. The escaped
  // slashes come from json-c's printer. The returned text belongs to root, so root is released
  // only after the check.
  EXPECT_STREQ(json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN),
               R"([{"ver":12},{"h":[{"name":"站点","url":"http:\/\/s.example\/","img":)"
               R"("C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\Navigate\\Icon\\NGLogo_1.png",)"
               R"("bigt":"t1"}]},{"m":[{"c":"一","v":[{"name":"link 2","url":"","bigt":""}]},)"
               R"({"c":"二","v":[{"name":"link 3","url":"","bigt":""}]},)"
               R"({"c":"Unknown","v":[{"name":"link 4","url":"","bigt":""}]}]}])");
  json_object_put(root);
  // Written through a temporary file that does not stay behind.
  EXPECT_EQ(FilesIn(SharedFolder() + u"Navigate"), (std::vector<std::string>{"Icon", "navigate_local.json"}));
  Model()->ClearCallbacks();
  // With the callbacks cleared, another SetData must not reach the counter, which stays at 1.
  Model()->SetData(1, nullptr);
  EXPECT_EQ(changed, 1);
}

}  // namespace
