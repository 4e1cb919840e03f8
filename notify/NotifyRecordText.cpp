/*
 * Turns fixed record fields and raw reply bytes into UTF-16 strings and packs what a row shows
 * into a RowText, which owns its strings and so outlives the record.
 */
#include "notify/NotifyRecordText.h"

#include <cstring>

#include "core/TextConv.h"

namespace NotifyRecordText {

std::u16string FixedField(const char* field, size_t size) {
  if (!field || size == 0) return {};
  return Utf8ToWide(std::string(field, strnlen(field, size)));
}

// memcpy copes with bytes not aligned for char16_t. 7 bytes give 3 units; a zero in the second
// leaves one.
std::u16string ReplyField(const uint8_t* data, uint32_t length) {
  if (!data) return {};
  std::u16string value(length / sizeof(char16_t), u'\0');
  std::memcpy(value.data(), data, value.size() * sizeof(char16_t));
  value.resize(std::char_traits<char16_t>::length(value.c_str()));
  return value;
}

RowText Dynamic(const DynamicMsg& message, uint32_t appId) {
  return {appId, FixedField(message.title, sizeof(message.title)),
          FixedField(message.content, sizeof(message.content)), {}};
}

// The id is the friend's account, not an application.
RowText Share(const ShareMsg& share) {
  return {share.account, {}, FixedField(share.text, sizeof(share.text)), FixedField(share.url, sizeof(share.url))};
}

RowText System(const SystemMsgRecord& record) {
  return {record.appId, FixedField(record.title, sizeof(record.title)),
          FixedField(record.content, sizeof(record.content)), {}};
}

}  // namespace NotifyRecordText
