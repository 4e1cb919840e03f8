// Texts of what the push centre and the host hand the message card: the
// fixed UTF-8 fields of the message records and the UTF-16 field of a host
// reply. Each is read within its length, terminated or not; a text that does
// not convert is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "notifybridge/notifybridge.h"

namespace NotifyRecordText {

std::u16string FixedField(const char* field, size_t size);
// A reply field of `length` bytes, up to its first zero unit; an odd last
// byte is dropped.
std::u16string ReplyField(const uint8_t* data, uint32_t length);

// What a row shows of its record.
struct RowText {
  uint32_t id = 0;
  std::u16string title;
  std::u16string content;
  std::u16string pictureUrl;  // picture shares only
};
RowText Dynamic(const DynamicMsg& message, uint32_t appId);
RowText Share(const ShareMsg& share);
RowText System(const SystemMsgRecord& record);

}  // namespace NotifyRecordText
