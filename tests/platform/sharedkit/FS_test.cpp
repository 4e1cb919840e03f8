// The plain path behind a file URL or a quoted path.
#include "sharedkit/FS.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

TEST(FSTest, ConvertToPureFile) {
  struct Case {
    const char16_t* input;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"file:///C:/Orvix/Apps/logo.png", u"C:\\Orvix\\Apps\\logo.png"},
      {u"FILE:///c:/a/b", u"c:\\a\\b"},
      {u"file://C:/x.png", u"C:\\x.png"},
      {u"file:C:\\x.png", u"C:\\x.png"},
      {u"file:///C|/old/style.png", u"C:\\old\\style.png"},
      {u"file:///C:/a%20b/%E5%9B%BE.png", u"C:\\a b\\\u56FE.png"},
      {u"file:///C:/a.png?v=2#top", u"C:\\a.png"},
      {u"file://server/share/x.png", u"\\\\server\\share\\x.png"},
      {u"\"C:\\Program Files\\x.exe\"", u"C:\\Program Files\\x.exe"},
      {u"\"C:\\a.exe\" -flag", u"C:\\a.exe"},
      // Anything else, and what cannot be read, is no file.
      {u"C:\\plain\\path.png", u""},
      {u"http://example/x.png", u""},
      {u"platformres:Controls\\Item\\folder.png", u""},
      {u"\"C:\\unclosed", u""},
      {u"\"\"", u""},
      {u"file:///C:/bad%2", u""},
      {u"file:///C:/bad%zz", u""},
      {u"file:///C:/%FF%FE", u""},
      {u"file:", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.input));
    EXPECT_EQ(FS::ConvertToPureFile(c.input).Str(), c.expected);
  }
  EXPECT_TRUE(FS::ConvertToPureFile(nullptr).IsEmpty());
}

}  // namespace
