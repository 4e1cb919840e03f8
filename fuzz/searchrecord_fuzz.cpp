// The local search service's record list field: any bytes as the field. The
// records are whole, within what the field holds and what its count claims,
// and their texts stay within their 260 units.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "search/LocalSearchRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  const auto length = static_cast<uint32_t>(size);
  const std::vector<LocalSearchRecord> records = LocalSearchRecord::ParseList(size ? data : nullptr, length);
  if (records.empty()) return 0;
  int32_t count = 0;
  std::memcpy(&count, data, 4);
  if (count < 1) std::abort();
  const uint64_t bytes = records.size() * uint64_t{LocalSearchRecord::kSize};
  if (bytes > static_cast<uint32_t>(count) || bytes > size - 4) std::abort();
  for (size_t i = 0; i < records.size(); ++i) {
    const LocalSearchRecord& record = records[i];
    if (std::memcmp(record.bytes.data(), data + 4 + i * LocalSearchRecord::kSize, LocalSearchRecord::kSize) != 0) {
      std::abort();
    }
    if (record.Name().GetLength() > static_cast<int>(LocalSearchRecord::kTextUnits) ||
        record.Folder().GetLength() > static_cast<int>(LocalSearchRecord::kTextUnits)) {
      std::abort();
    }
  }
  return 0;
}
