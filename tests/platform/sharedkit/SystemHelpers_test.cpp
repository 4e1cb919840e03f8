// sharedkit's hexadecimal text, the computer's identifier and the browser
// opener, over a temporary platform root.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "sharedkit/ComputerID.h"
#include "sharedkit/UrlBase.h"
#include "sharedkit/ZREncode.h"
#include "winapi/root_sim.h"
#include "winapi/shellexec_sim.h"

namespace {

namespace fs = std::filesystem;

fs::path NewRoot() {
  std::string pattern = (fs::temp_directory_path() / "pandrel-helpers-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary root");
  fs::create_directories(fs::path(pattern) / "drives" / "c");
  return pattern;
}

class SystemHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = NewRoot();
    sim::winapi::SetRoot(m_root);
    sim::shellexec::Reset();
  }
  void TearDown() override {
    sim::shellexec::Reset();
    sim::winapi::SetRoot({});
    std::error_code ec;
    fs::remove_all(m_root, ec);
    if (!m_other.empty()) fs::remove_all(m_other, ec);
  }
  static std::array<BYTE, 16> Id() {
    std::array<BYTE, 16> id{};
    EXPECT_TRUE(CComputerIDGenerator::GenerateEx(id.data()));
    return id;
  }

  fs::path m_root;
  fs::path m_other;
};

TEST(EncodeTest, Encode16) {
  const BYTE bytes[] = {0x00, 0x0A, 0x1B, 0xFF, 0x80};
  EXPECT_EQ(u"000A1BFF80", std::u16string(Util::Encode::Encode16(bytes, 5).GetString()));
  EXPECT_EQ(u"00", std::u16string(Util::Encode::Encode16(bytes, 1).GetString()));
  EXPECT_TRUE(Util::Encode::Encode16(bytes, 0).IsEmpty());
  EXPECT_TRUE(Util::Encode::Encode16(nullptr, 4).IsEmpty());
}

TEST_F(SystemHelpersTest, TheComputerIdIsStablePerRoot) {
  const std::array<BYTE, 16> first = Id();
  EXPECT_NE((std::array<BYTE, 16>{}), first);
  EXPECT_EQ(first, Id());
  // Another installation has its own.
  m_other = NewRoot();
  sim::winapi::SetRoot(m_other);
  const std::array<BYTE, 16> other = Id();
  EXPECT_NE(first, other);
  EXPECT_EQ(other, Id());
  // Back on the first root (a new process there): the same as before.
  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(first, Id());
  EXPECT_FALSE(CComputerIDGenerator::GenerateEx(nullptr));
}

TEST_F(SystemHelpersTest, OnlyWebAddressesReachTheBrowser) {
  struct Case {
    const char16_t* url;
    bool opened;
  };
  const Case cases[] = {
      {u"http://www.example.com/", true},
      {u"https://www.example.com/download?id=1#top", true},
      {u"HTTPS://example.com", true},
      {u"http://example.com:8080/a", true},
      {u"file:///C:/Windows/system32/calc.exe", false},
      {u"C:\\Windows\\notepad.exe", false},
      {u"javascript:alert(1)", false},
      {u"ftp://example.com/", false},
      {u"mailto:a@example.com", false},
      {u"http://", false},
      {u"https:///path", false},
      {u"http:/example.com", false},
      {u"http://exa mple.com/", false},
      {u"http://example.com/\"a", true},
      {u"http://example.com/\n", false},
      {u"http://example.com/\t", false},
      {u" http://example.com/", false},
      {u"", false},
  };
  size_t opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(c.opened, Util::UrlBase::IsBrowserUrl(c.url));
    EXPECT_EQ(c.opened, Util::UrlBase::OpenUrlWithDefBrowser(c.url) != FALSE);
    if (c.opened) {
      ++opened;
      const std::vector<sim::shellexec::ShellCall> calls = sim::shellexec::Calls();
      ASSERT_EQ(opened, calls.size());
      EXPECT_EQ(c.url, calls.back().file);
      EXPECT_EQ(u"open", calls.back().verb);
      EXPECT_TRUE(calls.back().parameters.empty());
      EXPECT_EQ(1, calls.back().show);
    }
  }
  EXPECT_EQ(opened, sim::shellexec::Calls().size());
  EXPECT_FALSE(Util::UrlBase::OpenUrlWithDefBrowser(nullptr));
  // The shell's failure is failure.
  sim::shellexec::SetDefaultResult(2);
  EXPECT_FALSE(Util::UrlBase::OpenUrlWithDefBrowser(u"https://example.com/"));
}

}  // namespace
