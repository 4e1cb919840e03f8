// The platform's share window, sharebroker.dll, loaded by name from the bin
// folder on first use; the module and its entry are kept. Without the
// library or the entry nothing is shown.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "winapi/types.h"

#pragma pack(push, 1)
// The packed record the share window takes by value; the app screen fills
// the id and the flag, the rest stays zero.
struct ShareRecord {
  uint32_t appId = 0xFFFFFFFFu;
  uint8_t flag = 1;
  uint8_t name[151] = {};
  uint8_t text[240] = {};
  uint32_t value = 0;
  uint8_t url[201] = {};
  uint8_t picture[61] = {};
  uint8_t extra[121] = {};
  uint32_t words[9] = {};
  uint8_t last = 0;
};
#pragma pack(pop)
static_assert(sizeof(ShareRecord) == 820, "the share window's record is 820 bytes");

namespace ShareBroker {

void ODShowMBlogShareWindowEx(ShareRecord record, DWORD first, DWORD second, DWORD third);
// Frees the library and forgets the entry: for the library's unload and tests.
void Unload();

}  // namespace ShareBroker
