/*
 * Cuts a length-prefixed byte field into fixed-size records and keeps each one as raw bytes, so
 * text is decoded only when a caller asks a record for it.
 */
#include "search/LocalSearchRecord.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Log.h"

std::vector<LocalSearchRecord> LocalSearchRecord::ParseList(const uint8_t* field, uint32_t length) {
  std::vector<LocalSearchRecord> records;
  if (!field || length < 5) return records;
  int32_t count = 0;
  std::memcpy(&count, field, 4);
  if (count < 1) return records;
  const uint32_t available = length - 4;
  if (static_cast<uint32_t>(count) > available) {
    LogWrite(u"file", __LINE__, u"func", 2, u"LocalSearch",
             u"a record list claims %d bytes of %u; reading %u", count, available, available);
  }
  const uint32_t bytes = std::min<uint32_t>(static_cast<uint32_t>(count), available);
  // With 2125 usable bytes the records start at offsets 0 and 1060, and the last 5 bytes are left
  // out.
  for (uint32_t offset = 0; offset + kSize <= bytes; offset += kSize) {
    LocalSearchRecord record;
    std::memcpy(record.bytes.data(), field + 4 + offset, kSize);
    records.push_back(record);
  }
  return records;
}

CZRStringW LocalSearchRecord::Text(size_t offset) const {
  std::u16string text;
  for (size_t i = 0; i < kTextUnits; ++i) {
    char16_t unit = 0;
    // Copied byte by byte because a uint8_t array does not promise the alignment of a char16_t.
    std::memcpy(&unit, bytes.data() + offset + i * 2, 2);
    if (unit == 0) break;
    text.push_back(unit);
  }
  return CZRStringW(std::move(text));
}
