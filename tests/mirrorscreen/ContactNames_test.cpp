// The contacts fence's readers of outside input: display names made into
// file names, the recent-contact buffer, "info.ini" values, dropped names.
#include "mirrorscreen/ContactNames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ContactNames;

// strncpy fills what is left of each field with zeros, so a short name is terminated. Text as long
// as its field would leave no terminator, so rows must stay shorter than that.
UserInfoRecord Record(const char* nickname, const char* second) {
  UserInfoRecord record;
  std::strncpy(record.nickname, nickname, sizeof(record.nickname));
  std::strncpy(record.secondName, second, sizeof(record.secondName));
  return record;
}

TEST(ContactNamesTest, FileNameFromTheRecord) {
  struct Row {
    const char* nickname;  // byte 6
    const char* second;    // byte 132
    std::u16string name;
  };
  // The second name is tried first, then the nickname, and the number 4242 stands in when neither
  // can be a file name. "a/b" falls back to "Nick", while "a:b" with "c?d" ends at the number.
  // Device names are refused in either case and with an extension, as "nul.txt" shows, but COM0 is
  // not one of them.
  const Row rows[] = {
      {"Nick", "Second", u"Second"},
      {"Nick", "", u"Nick"},
      {"Nick", "  ", u"Nick"},
      {"  Nick", "", u"Nick"},
      {"Nick", "a/b", u"Nick"},
      {"a:b", "c?d", u"4242"},
      {"", "", u"4242"},
      {"CON", "nul.txt", u"4242"},
      {"Com3", "LPT9", u"4242"},
      {"COM0", "", u"COM0"},
      {"tab\there", "", u"4242"},
      {"\x7f", "", u"4242"},
      {"张三", "", u"张三"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.nickname) + "|" + row.second);
    EXPECT_EQ(row.name, ContactFileName(Record(row.nickname, row.second), 4242, 40));
  }
  // The same text goes into both fields, so a refused character leaves no other name to fall back
  // on and the number 7 has to come out.
  for (char refused : std::string("\\/:*?\"<>|")) {
    const std::string text = std::string("a") + refused + "b";
    EXPECT_EQ(u"7", ContactFileName(Record(text.c_str(), text.c_str()), 7, 40)) << refused;
  }
}

TEST(ContactNamesTest, ANameFieldWithoutTerminatorIsReadWithinItsBytes) {
  UserInfoRecord record;
  // Every byte of the field is filled, terminator included, so its size is what must end the name.
  // One 'y' in the result would mean the reader ran on into the next field.
  std::memset(record.secondName, 'x', sizeof(record.secondName));
  // The bytes after the field are the record's own, not the name's.
  std::memset(record.rest, 'y', 16);
  EXPECT_EQ(std::u16string(64, u'x'), ContactFileName(record, 1, 40));
}

TEST(ContactNamesTest, NamesAreCutSoThePathFits) {
  UserInfoRecord record = Record("", "");
  std::memset(record.secondName, 'z', 63);
  // The last argument takes room away from the name: 259 - 4 - 220 leaves 35 characters, so 63
  // letters are cut to 35.
  EXPECT_EQ(std::u16string(259 - 4 - 220, u'z'), ContactFileName(record, 1, 220));
  // A four-byte character is never cut in half.
  std::strcpy(record.secondName, "ab\xF0\x9F\x98\x80");
  // Room for three UTF-16 units: "ab" takes two and the emoji needs two more, so it is dropped
  // whole.
  EXPECT_EQ(u"ab", ContactFileName(record, 1, 259 - 4 - 3));
  // Five units are left here. A number is not shortened as a name is, since a cut number would be
  // another number: 123456 gives an empty name, and 12345 just fits.
  EXPECT_EQ(u"", ContactFileName(Record("", ""), 123456, 259 - 4 - 5)) << "not even the number fits";
  EXPECT_EQ(u"12345", ContactFileName(Record("", ""), 12345, 259 - 4 - 5));
  EXPECT_EQ(std::u16string(u"a\U0001F600"), CutAtCharacter(u"a\U0001F600b", 3));
  EXPECT_EQ(u"a", CutAtCharacter(u"a\U0001F600b", 2));
}

TEST(ContactNamesTest, RecentContactsStayWithinTheBuffer) {
  // Four bytes of count followed by twelve four-byte accounts, 52 bytes in all.
  std::vector<uint8_t> buffer(4 + 4 * 12, 0);
  const uint32_t accounts[] = {5, 0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  uint32_t count = 0xFFFFFFFFu;  // far beyond what the buffer holds
  std::memcpy(buffer.data(), &count, 4);
  std::memcpy(buffer.data() + 4, accounts, sizeof(accounts));
  // The count is held to the twelve slots present. The zero in the second slot is skipped without
  // using up the limit, so eight accounts are gathered from nine slots.
  EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 8, 9, 10, 11, 12}), RecentContacts(buffer.data(), buffer.size(), 8));
  EXPECT_EQ((std::vector<uint32_t>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}),
            RecentContacts(buffer.data(), buffer.size(), 100));
  count = 3;
  std::memcpy(buffer.data(), &count, 4);
  // Skipped zeros do use up the stored count: three slots hold 5, 0 and 6, which gives two
  // accounts.
  EXPECT_EQ((std::vector<uint32_t>{5, 6}), RecentContacts(buffer.data(), buffer.size(), 8));
  // Three bytes cannot even hold the count, so nothing may be read from them.
  EXPECT_TRUE(RecentContacts(buffer.data(), 3, 8).empty());
  EXPECT_TRUE(RecentContacts(nullptr, 100, 8).empty());
  // An odd tail is no account.
  count = 2;
  std::memcpy(buffer.data(), &count, 4);
  EXPECT_EQ((std::vector<uint32_t>{5}), RecentContacts(buffer.data(), 4 + 4 + 3, 8));
}

TEST(ContactNamesTest, IniValues) {
  struct Row {
    std::u16string text;
    std::optional<int32_t> value;
  };
  // Spaces around the number and one sign directly before the digits are accepted. Anything left
  // over, as in "12abc" or "1 2", refuses the whole text instead of giving its first digits.
  // 2147483648 is one past the largest value and gives no value rather than wrapping round.
  const Row rows[] = {
      {u"0", 0},           {u"-5", -5},          {u"+12", 12},        {u"  300 ", 300},
      {u"2147483647", 2147483647}, {u"-2147483648", INT32_MIN}, {u"2147483648", std::nullopt},
      {u"", std::nullopt}, {u"-", std::nullopt}, {u"- 5", std::nullopt}, {u"12abc", std::nullopt},
      {u"1 2", std::nullopt}, {u"0x10", std::nullopt}, {u"99999999999999999999", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.value, ParseIniInt(row.text)) << std::string(row.text.begin(), row.text.end());
  }
}

TEST(ContactNamesTest, DroppedNames) {
  struct Row {
    std::u16string path;
    std::optional<std::u16string> name;
  };
  // Both kinds of slash end a folder, and what follows the last one is the name, so "evil/../" has
  // no effect on "Bob.lnk". A path ending in a slash has no name. The 200 letters exceed the limit
  // of 100 and are refused, not cut.
  const Row rows[] = {
      {u"C:\\Users\\a\\Desktop\\Bob.lnk", u"Bob.lnk"},
      {u"C:\\x/evil/../Bob.lnk", u"Bob.lnk"},
      {u"Bob.lnk", u"Bob.lnk"},
      {u"C:\\x\\", std::nullopt},
      {u"C:\\x\\.", std::nullopt},
      {u"C:\\x\\..", std::nullopt},
      {u"C:/x/..", std::nullopt},
      {u"C:\\x\\*.lnk", std::nullopt},
      {u"C:\\x\\a?.lnk", std::nullopt},
      {u"C:\\x\\a\"b", std::nullopt},
      {u"C:\\x\\a:b", std::nullopt},
      {u"C:\\x\\a\x01", std::nullopt},
      {u"C:\\x\\CON.lnk", std::nullopt},
      {u"C:\\x\\" + std::u16string(200, u'a'), std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.name, DroppedFileName(row.path, 100)) << std::string(row.path.begin(), row.path.end());
  }
}

}  // namespace
