// The contacts fence's readers of outside input: any bytes as the data
// centre's user record and recent-contact buffer, as an info.ini value and as
// a dropped file's path. Names come out safe to put in a path and within it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzRoot.h"
#include "mirrorscreen/ContactNames.h"

namespace {

bool Safe(const std::u16string& name) {
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (c < 32 || c == 127 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  UserInfoRecord record;
  std::memcpy(&record, data, size < sizeof(record) ? size : sizeof(record));
  const size_t folder = size > 0 ? data[0] : 0;
  const std::u16string name = ContactNames::ContactFileName(record, 123456789u, folder);
  if (!name.empty()) {
    if (!Safe(name) || folder + name.size() + 4 > ContactNames::kMaxPath) std::abort();
  }

  const auto contacts = ContactNames::RecentContacts(data, size, 8);
  if (contacts.size() > 8 || contacts.size() > size / 4) std::abort();
  for (uint32_t account : contacts) {
    if (account == 0) std::abort();
  }

  std::u16string text(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  (void)ContactNames::ParseIniInt(text);
  const auto dropped = ContactNames::DroppedFileName(text, 100);
  if (dropped) {
    if (!Safe(*dropped) || dropped->size() > 100 || *dropped == u"." || *dropped == u"..") std::abort();
  }
  const auto sanitized = ContactNames::SanitizeFileName(text);
  if (sanitized && (!Safe(*sanitized) || (*sanitized)[0] == u' ')) std::abort();
  return 0;
}
