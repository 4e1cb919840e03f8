// Wallpaper history records: any bytes as the record file. Every record
// decodes within its field, and what it decodes to survives a round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "wallpaper/WallpaperHistoryRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kBytes = WallpaperHistoryRecord::kBytes;
  for (size_t offset = 0; offset + kBytes <= size && offset < 21 * kBytes; offset += kBytes) {
    const WallpaperHistoryRecord record = WallpaperHistoryRecord::Decode(data + offset);
    if (record.folder.size() > WallpaperHistoryRecord::kTextChars ||
        record.text.size() > WallpaperHistoryRecord::kTextChars) {
      std::abort();
    }
    uint8_t encoded[kBytes];
    std::memset(encoded, 0xCD, sizeof encoded);
    record.Encode(encoded);
    if (!(WallpaperHistoryRecord::Decode(encoded) == record)) std::abort();
  }
  return 0;
}
