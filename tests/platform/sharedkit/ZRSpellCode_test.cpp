#include "sharedkit/ZRSpellCode.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sharedkit/ZRConvert.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

// A fresh platform root whose bin folder holds the build's spell table.
class SpellCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pandrel-spell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    sim::winapi::SetRoot(m_root);
    sim::sharedkit::Reset();
    m_bin = sim::winapi::HostPath(u"C:\\Orvix\\1.0.0\\bin");
    fs::create_directories(m_bin);
    const char* built = getenv("PANDREL_BIN_DIR");
    fs::path source = fs::path(built ? built : PANDREL_BIN_DIR_DEFAULT) / "spellcode.dat";
    fs::create_symlink(source, m_bin / "spellcode.dat");
    setenv("OrvixBinPath", "C:\\Orvix\\1.0.0\\bin", 1);
    sim::sharedkit::ForgetSpellTable();
  }
  void TearDown() override {
    sim::sharedkit::ForgetSpellTable();
    unsetenv("OrvixBinPath");
    sim::sharedkit::Reset();
    sim::winapi::Reset();
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  static std::string Spell(const std::u16string& name, int mode) {
    return Util::Py::MakeSpellCode(Util::Convert::UnicodeToGBK(name.c_str()).c_str(), mode);
  }

  fs::path m_root;
  fs::path m_bin;
};

TEST_F(SpellCodeTest, ReadsWordsByTheirDictionaryReading) {
  struct Row {
    std::u16string name;
    std::string full;
    std::string initials;
  };
  // Readings that a reading per character gets wrong: the word decides.
  const Row rows[] = {
      {u"银行", "yinhang", "yh"},
      {u"重庆银行", "chongqingyinhang", "cqyh"},
      {u"长沙", "changsha", "cs"},
      {u"地图", "ditu", "dt"},
      {u"音乐", "yinyue", "yy"},
      {u"厦门", "xiamen", "xm"},
      {u"会计", "kuaiji", "kj"},
      {u"行情", "hangqing", "hq"},
      {u"便宜", "pianyi", "py"},
      {u"俄罗斯方块", "eluosifangkuai", "elsfk"},
      {u"还款", "huankuan", "hk"},
  };
  ASSERT_TRUE(Util::Py::LoadSpellTable());
  for (const Row& row : rows) {
    SCOPED_TRACE(Util::Convert::UnicodeToGBK(row.name.c_str()));
    EXPECT_EQ(Spell(row.name, Util::Py::kSpellFull), row.full);
    EXPECT_EQ(Spell(row.name, Util::Py::kSpellInitials), row.initials);
  }
}

TEST_F(SpellCodeTest, OtherCharactersFollowTheirOwnRules) {
  struct Row {
    std::u16string name;
    std::string full;
    std::string initials;
  };
  const Row rows[] = {
      // A single character reads with its most customary reading, ü as "v".
      {u"绿", "lv", "l"},
      // ASCII runs stand whole, as written, and give their first character.
      {u"QQ音乐", "QQyinyue", "Qyy"},
      {u"360安全卫士", "360anquanweishi", "3aqws"},
      {u"Calendar", "Calendar", "C"},
      // Full-width letters count as ASCII.
      {u"Ｗｅｂ", "Web", "W"},
      // Blanks and punctuation give nothing.
      {u"  Hello, World! ", "HelloWorld", "HW"},
      {u"《银行》", "yinhang", "yh"},
      // A character of code page 936 that no table reads (a kana).
      {u"ぁ", "", ""},
      // Characters code page 936 cannot hold arrive as '?'.
      {u"한글", "", ""},
      {u"", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.full << " / " << row.initials);
    EXPECT_EQ(Spell(row.name, Util::Py::kSpellFull), row.full);
    EXPECT_EQ(Spell(row.name, Util::Py::kSpellInitials), row.initials);
  }
}

TEST_F(SpellCodeTest, OnlyModesFourAndFiveSpell) {
  const std::string gbk = Util::Convert::UnicodeToGBK(u"银行");
  EXPECT_EQ(Util::Py::MakeSpellCode(gbk.c_str(), 3), "");
  EXPECT_EQ(Util::Py::MakeSpellCode(gbk.c_str(), 6), "");
  EXPECT_EQ(Util::Py::MakeSpellCode(nullptr, Util::Py::kSpellFull), "");
}

TEST_F(SpellCodeTest, ADamagedOrMissingTableSpellsOnlyAscii) {
  struct Row {
    const char* what;
    const char* bytes;  // null: no file
    size_t length;
  };
  const Row rows[] = {
      {"missing", nullptr, 0}, {"not a table", "hello", 5}, {"cut", "PSPL\x01\x00\x00\x00\x05\x00", 10}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove(m_bin / "spellcode.dat");
    if (row.bytes) std::ofstream(m_bin / "spellcode.dat", std::ios::binary) << std::string(row.bytes, row.length);
    sim::sharedkit::ForgetSpellTable();
    sim::sharedkit::ClearLog();
    EXPECT_FALSE(Util::Py::LoadSpellTable());
    EXPECT_EQ(Spell(u"QQ音乐", Util::Py::kSpellFull), "QQ");
    bool logged = false;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      logged |= record.text.find(u"spellcode.dat") != std::u16string::npos;
    }
    EXPECT_TRUE(logged);
  }
}

TEST(GbkConvertTest, RoundTripsAndMarksWhatDoesNotFit) {
  const std::string gbk = Util::Convert::UnicodeToGBK(u"银行abc");
  EXPECT_EQ(gbk, "\xD2\xF8\xD0\xD0" "abc");
  EXPECT_EQ(std::u16string(Util::Convert::GBKToUnicode(gbk.c_str()).GetString()), u"银行abc");
  EXPECT_EQ(Util::Convert::UnicodeToGBK(u"a한b"), "a?b");
  EXPECT_EQ(Util::Convert::UnicodeToGBK(nullptr), "");
  EXPECT_TRUE(Util::Convert::GBKToUnicode(nullptr).IsEmpty());
  // A lead byte without its trail byte.
  EXPECT_EQ(std::u16string(Util::Convert::GBKToUnicode("a\xD2").GetString()), u"a?");
}

}  // namespace
