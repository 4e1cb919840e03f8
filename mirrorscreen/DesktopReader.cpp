/*
 * Turns the array filled by the shell reader into a vector of records, and gives the array back
 * before returning.
 */
#include "OXSysInfo/getdesktopinfo.h"
#include "mirrorscreen/FencesData.h"

std::optional<std::vector<DesktopReadRecord>> ReadDesktopWithShellInfo() {
  getdesktopinfo reader;
  DesktopInfoEntry* entries = nullptr;
  DWORD count = 0;
  (void)reader.GetItemInfo(&entries, &count, 0);
  // Nullopt lets the caller tell a missing array from an empty list.
  if (entries == nullptr) return std::nullopt;
  std::vector<DesktopReadRecord> records;
  records.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    records.push_back(DesktopReadRecord{entries[i].type, entries[i].name, entries[i].path});
  }
  reader.ReleaseItemInfo(entries);
  return records;
}
