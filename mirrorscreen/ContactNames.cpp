/*
 * Turns text and bytes from outside into a value that keeps the rules here, or into none. File
 * names go through HasRefused and IsDeviceName; ContactFileName then fits the name to the path
 * length and falls back from one name to the next and at last to the account number, while
 * DroppedFileName refuses a long name instead of cutting it. RecentContacts and ParseIniInt stand
 * on their own. No state is kept between calls.
 */
#include "mirrorscreen/ContactNames.h"

#include <cstring>

#include "core/TextConv.h"

namespace ContactNames {

namespace {

constexpr char16_t kIllegal[] = u"\\/:*?\"<>|";

bool HasRefused(const std::u16string& text) {
  for (char16_t c : text) {
    if (c < 32 || c == 127) return true;
    for (const char16_t* p = kIllegal; *p != 0; ++p) {
      if (c == *p) return true;
    }
  }
  return false;
}

// ASCII letters only, so the result does not depend on a locale.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// "com1 .log" has the stem "com1 ", which becomes COM1 and is refused; COM0 and COM10 pass.
bool IsDeviceName(const std::u16string& text) {
  // The part before the first dot, trailing blanks aside, decides.
  std::u16string stem = text.substr(0, text.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.pop_back();
  for (char16_t& c : stem) c = Upper(c);
  for (const char16_t* name : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (stem == name) return true;
  }
  if (stem.size() == 4 && (stem.compare(0, 3, u"COM") == 0 || stem.compare(0, 3, u"LPT") == 0) && stem[3] >= u'1' &&
      stem[3] <= u'9') {
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::u16string> SanitizeFileName(const std::u16string& text) {
  size_t start = 0;
  while (start < text.size() && text[start] == u' ') ++start;
  if (start == text.size()) return std::nullopt;
  std::u16string name = text.substr(start);
  // Only leading spaces were dropped: a leading tab is a control character and refuses the whole
  // name.
  if (HasRefused(name) || IsDeviceName(name)) return std::nullopt;
  return name;
}

std::u16string CutAtCharacter(const std::u16string& text, size_t maxChars) {
  if (text.size() <= maxChars) return text;
  size_t end = maxChars;
  // Never leave half of a surrogate pair.
  if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  return text.substr(0, end);
}

std::u16string ContactFileName(const UserInfoRecord& record, uint32_t account, size_t folderChars) {
  const size_t suffix = 4;  // ".lnk"
  if (folderChars + suffix >= kMaxPath) return u"";
  // folderChars has to include the trailing separator, since none is allowed for here. A folder of
  // 40 units leaves 259 - 40 - 4 = 215 for the name.
  const size_t room = kMaxPath - folderChars - suffix;
  for (const std::string& field : {record.SecondName(), record.Nickname()}) {
    if (field.empty()) continue;
    const std::optional<std::u16string> name = SanitizeFileName(Utf8ToWide(field));
    // A refused name is not repaired; the next source is tried.
    if (!name) continue;
    std::u16string cut = CutAtCharacter(*name, room);
    // A cut may end the name in blanks or dots, which the file system drops.
    while (!cut.empty() && (cut.back() == u' ' || cut.back() == u'.')) cut.pop_back();
    if (!cut.empty()) return cut;
  }
  const std::string number = std::to_string(account);
  if (number.size() > room) return u"";
  return std::u16string(number.begin(), number.end());
}

std::vector<uint32_t> RecentContacts(const uint8_t* buffer, size_t size, size_t limit) {
  std::vector<uint32_t> out;
  if (buffer == nullptr || size < 4) return out;
  uint32_t count = 0;
  std::memcpy(&count, buffer, 4);
  // The bytes really present bound the stored count: 8208 bytes hold (8208 - 4) / 4 = 2051
  // entries, and a remainder of under 4 bytes is ignored.
  size_t held = (size - 4) / 4;
  if (held > kMaxRecentContacts) held = kMaxRecentContacts;
  const size_t n = count < held ? count : held;
  for (size_t i = 0; i < n && out.size() < limit; ++i) {
    uint32_t account = 0;
    std::memcpy(&account, buffer + 4 + 4 * i, 4);
    // A zero entry is passed over without using up the limit.
    if (account != 0) out.push_back(account);
  }
  return out;
}

std::optional<int32_t> ParseIniInt(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    const char16_t c = text[i];
    if (c == u' ' || c == u'\t') break;
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    // Tested after each digit, so value cannot overflow however long the text is. 2147483648 gets
    // through because it is valid after a minus sign; the range test at the end refuses it without
    // one.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (digits == 0) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] != u' ' && text[i] != u'\t') return std::nullopt;
  }
  if (negative) value = -value;
  if (value > 2147483647LL || value < -2147483648LL) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<std::u16string> DroppedFileName(const std::u16string& path, size_t maxChars) {
  const size_t cut = path.find_last_of(u"\\/");
  const std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
  // A path that ends in a separator leaves an empty name and is refused here.
  if (name.empty() || name == u"." || name == u".." || name.size() > maxChars) return std::nullopt;
  if (HasRefused(name) || IsDeviceName(name)) return std::nullopt;
  return name;
}

}  // namespace ContactNames
