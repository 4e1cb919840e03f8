// The search history file: any bytes as its text. Every entry read has a
// name and an id, and what was read is written and read back the same.
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string_view>

#include "search/SearchHistoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::list<AppSearchItem> entries;
  if (SearchHistoryFile::Read(text, entries) != SearchHistoryFile::ReadResult::Ok) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  for (const AppSearchItem& item : entries) {
    if (item.name.IsEmpty() || item.id == 0) std::abort();
  }
  const std::string written = SearchHistoryFile::Write(entries);
  std::list<AppSearchItem> again;
  if (SearchHistoryFile::Read(written, again) != SearchHistoryFile::ReadResult::Ok) std::abort();
  if (SearchHistoryFile::Write(again) != written) std::abort();
  if (again.size() != entries.size()) std::abort();
  auto it = entries.begin();
  for (const AppSearchItem& item : again) {
    if (item.id != it->id) std::abort();
    ++it;
  }
  return 0;
}
