// Control of the WinINet URL cache for tests and the host. Entries are
// forgotten when the root is set again.
#pragma once

#include <string_view>

namespace sim::winapi {

// Adds (or replaces) the entry of an address with the Windows path of the
// local file that holds its body; the file itself is the caller's to write.
void AddUrlCacheEntry(std::u16string_view url, std::u16string_view localFile);
void ClearUrlCache();

}  // namespace sim::winapi
