#include "sharedkit/ZRStringBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sharedkit/sharedkit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

// A fresh platform root with the default resource folder's strings folder.
class StringBundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pandrel-bundle-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    sim::winapi::SetRoot(m_root);
    sim::sharedkit::Reset();
  }
  void TearDown() override {
    sim::sharedkit::Reset();
    sim::winapi::Reset();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  // Writes <folder>\strings\<bundle>.json (folder "C:\Orvix\1.0.0\res" by default).
  void WriteBundle(const std::string& bundle, const std::string& json,
                   const std::u16string& folder = u"C:\\Orvix\\1.0.0\\res\\") {
    fs::path dir = sim::winapi::HostPath(folder + u"strings");
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir);
    std::ofstream(dir / (bundle + ".json"), std::ios::binary) << json;
  }

  static std::u16string Load(LPCWSTR key) {
    LPCWSTR text = ZRStringBundle_LoadStringW(key);
    EXPECT_NE(text, nullptr);
    return text ? std::u16string(text) : std::u16string(u"<null>");
  }

  static size_t LogLinesAbout(const std::u16string& needle) {
    size_t count = 0;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(needle) != std::u16string::npos) ++count;
    }
    return count;
  }

  fs::path m_root;
};

TEST_F(StringBundleTest, LooksUpBundleColonKey) {
  WriteBundle("platform",
              R"({"APPPOS_ORVIXTOOLBOX": "工具箱", "URL": "http://127.0.0.1:8080/a?b=1"})");
  EXPECT_EQ(Load(u"platform:APPPOS_ORVIXTOOLBOX"), u"工具箱");
  EXPECT_EQ(Load(u"platform:URL"), u"http://127.0.0.1:8080/a?b=1");
  // The text belongs to the bundle and stays where it is.
  EXPECT_EQ(ZRStringBundle_LoadStringW(u"platform:URL"),
            ZRStringBundle_LoadStringW(u"platform:URL"));
}

TEST_F(StringBundleTest, ReadsEachBundleOnceFromItsOwnFile) {
  WriteBundle("platform", R"({"K": "one"})");
  WriteBundle("other", R"({"K": "two"})");
  EXPECT_EQ(Load(u"platform:K"), u"one");
  EXPECT_EQ(Load(u"other:K"), u"two");
  // Loaded on first use: a later change of the file is not seen ...
  WriteBundle("platform", R"({"K": "changed"})");
  EXPECT_EQ(Load(u"platform:K"), u"one");
  // ... until the folder is set again.
  sim::sharedkit::SetResourceFolder(u"C:\\Orvix\\1.0.0\\res");
  EXPECT_EQ(Load(u"platform:K"), u"changed");
}

TEST_F(StringBundleTest, ResourceFolderIsAWindowsPathUnderTheRoot) {
  WriteBundle("platform", R"({"K": "elsewhere"})", u"D:\\res\\");
  sim::sharedkit::SetResourceFolder(u"D:\\res\\");
  EXPECT_EQ(sim::sharedkit::ResourceFolder(), u"D:\\res\\");
  EXPECT_EQ(Load(u"platform:K"), u"elsewhere");
}

TEST_F(StringBundleTest, OverridesWinUntilCleared) {
  WriteBundle("platform", R"({"SERVICE_URL": "http://example.invalid/"})");
  sim::sharedkit::SetString(u"platform:SERVICE_URL", u"http://127.0.0.1:4321/");
  sim::sharedkit::SetString(u"platform:ONLY_OVERRIDE", u"x");
  EXPECT_EQ(Load(u"platform:SERVICE_URL"), u"http://127.0.0.1:4321/");
  EXPECT_EQ(Load(u"platform:ONLY_OVERRIDE"), u"x");
  sim::sharedkit::ClearStringOverrides();
  EXPECT_EQ(Load(u"platform:SERVICE_URL"), u"http://example.invalid/");
  EXPECT_EQ(Load(u"platform:ONLY_OVERRIDE"), u"");
}

TEST_F(StringBundleTest, MissingOrMalformedKeysGiveEmptyTextAndLogOncePerKey) {
  WriteBundle("platform", R"({"K": "v"})");
  const struct {
    int line;
    LPCWSTR key;
  } cases[] = {
      {__LINE__, u"platform:ABSENT"}, {__LINE__, u"nocolon"}, {__LINE__, u":K"},
      {__LINE__, u"platform:"},       {__LINE__, u"../x:K"},  {__LINE__, u"a/b:K"},
      {__LINE__, u"nobundle:K"},      {__LINE__, u""},        {__LINE__, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(Load(c.key), u"");
    EXPECT_EQ(Load(c.key), u"");
  }
  EXPECT_EQ(LogLinesAbout(u"\"platform:ABSENT\""), 1u);
  EXPECT_EQ(LogLinesAbout(u"\"nocolon\""), 1u);
  // The key that exists still answers.
  EXPECT_EQ(Load(u"platform:K"), u"v");
}

TEST_F(StringBundleTest, BrokenFilesGiveEmptyBundlesWithALogLine) {
  const struct {
    int line;
    std::string json;
  } cases[] = {
      {__LINE__, R"({"K": "v")"},  // cut short
      {__LINE__, "not json at all"},
      {__LINE__, R"(["K", "v"])"},  // not an object
      {__LINE__, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    sim::sharedkit::Reset();
    WriteBundle("platform", c.json);
    EXPECT_EQ(Load(u"platform:K"), u"");
    EXPECT_GE(LogLinesAbout(u"bundle \"platform\""), 1u);
  }
}

TEST_F(StringBundleTest, NonTextValuesAreSkippedAndTheRestRead) {
  WriteBundle("platform",
              "\xEF\xBB\xBF"
              R"({"N": 5, "O": {"a": 1}, "T": "text", "E": ""})");
  EXPECT_EQ(Load(u"platform:T"), u"text");
  EXPECT_EQ(Load(u"platform:E"), u"");
  EXPECT_EQ(Load(u"platform:N"), u"");
  EXPECT_EQ(LogLinesAbout(u"2 values are not texts"), 1u);
}

TEST_F(StringBundleTest, MissingFileIsAnEmptyBundle) {
  EXPECT_EQ(Load(u"platform:K"), u"");
  EXPECT_EQ(LogLinesAbout(u"cannot read"), 1u);
}

TEST_F(StringBundleTest, ShippedPlatformBundleIsAValidObject) {
  // The source tree as the build gives it: __FILE__ is relative to the build
  // folder when the compiler runs through ccache.
  const fs::path source = PANDREL_SOURCE_DIR_DEFAULT;
  std::ifstream in(source / "res" / "strings" / "platform.json", std::ios::binary);
  ASSERT_TRUE(in);
  std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WriteBundle("platform", json);
  (void)Load(u"platform:NO_SUCH_KEY_EVER");
  EXPECT_EQ(LogLinesAbout(u"not valid JSON"), 0u);
  EXPECT_EQ(LogLinesAbout(u"not a JSON object"), 0u);
  EXPECT_EQ(LogLinesAbout(u"cannot read"), 0u);
}

}  // namespace
