/*
 * Converts a wallpaper history record between its in-memory form and a fixed-size byte block.
 * Encode and Decode walk the same offset constants, so a moved field has to change in one place
 * only. The small helpers below them handle integers and texts byte by byte, which keeps the
 * format independent of the machine's byte order and struct padding.
 */
#include "wallpaper/WallpaperHistoryRecord.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kIndexAt = 0;
constexpr size_t kFolderAt = 4;
constexpr size_t kKindAt = 528;
constexpr size_t kTextAt = 532;
constexpr size_t kModeAt = 1056;
constexpr size_t kIntervalAt = 1060;
constexpr size_t kUsedAt = 1064;
constexpr size_t kFieldChars = WallpaperHistoryRecord::kTextChars + 1;

void PutU32(uint8_t* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in, size_t at) {
  uint32_t value = 0;
  // Widening to uint32_t before the shift keeps a top byte of 0x80 or more out of the sign bit of
  // an int. Bytes 84 03 00 00 give 0x384, which is 900.
  for (int i = 0; i < 4; ++i) value |= uint32_t{in[at + i]} << (8 * i);
  return value;
}

void PutText(uint8_t* out, size_t at, const std::u16string& text) {
  // The fields are public and can bypass the setters, so the length is limited again here;
  // character 261 stays untouched for the NUL.
  const size_t chars = std::min(text.size(), WallpaperHistoryRecord::kTextChars);
  for (size_t i = 0; i < chars; ++i) {
    out[at + 2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    out[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

std::u16string GetText(const uint8_t* in, size_t at) {
  std::u16string text;
  for (size_t i = 0; i < WallpaperHistoryRecord::kTextChars; ++i) {
    const char16_t c = static_cast<char16_t>(in[at + 2 * i] | (in[at + 2 * i + 1] << 8));
    if (c == 0) break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

WallpaperHistoryRecord WallpaperHistoryRecord::Zero() {
  WallpaperHistoryRecord record;
  // These three have non-zero defaults (1, 1 and 900), so a default-constructed record would not
  // encode to all zeros.
  record.kind = 0;
  record.mode = 0;
  record.interval = 0;
  return record;
}

void WallpaperHistoryRecord::SetFolder(std::u16string value) {
  if (value.size() > kTextChars) value.resize(kTextChars);
  folder = std::move(value);
}

void WallpaperHistoryRecord::SetText(std::u16string value) {
  if (value.size() > kTextChars) value.resize(kTextChars);
  text = std::move(value);
}

void WallpaperHistoryRecord::Encode(uint8_t* out) const {
  // Clearing first supplies the padding, the NULs and the unused tail of each text, none of which
  // is written later.
  std::memset(out, 0, kBytes);
  PutU32(out, kIndexAt, index);
  PutText(out, kFolderAt, folder);
  PutU32(out, kKindAt, kind);
  PutText(out, kTextAt, text);
  PutU32(out, kModeAt, mode);
  PutU32(out, kIntervalAt, interval);
  PutU32(out, kUsedAt, used);
}

WallpaperHistoryRecord WallpaperHistoryRecord::Decode(const uint8_t* in) {
  // Ties the offsets to the field size: 4 + 522 + 2 = 528 and 532 + 522 + 2 = 1056.
  static_assert(kFolderAt + 2 * kFieldChars + 2 == kKindAt && kTextAt + 2 * kFieldChars + 2 == kModeAt);
  WallpaperHistoryRecord record;
  record.index = GetU32(in, kIndexAt);
  record.folder = GetText(in, kFolderAt);
  record.kind = GetU32(in, kKindAt);
  record.text = GetText(in, kTextAt);
  record.mode = GetU32(in, kModeAt);
  record.interval = GetU32(in, kIntervalAt);
  record.used = GetU32(in, kUsedAt);
  return record;
}
