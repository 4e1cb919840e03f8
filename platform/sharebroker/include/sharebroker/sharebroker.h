// sharebroker: the platform's share window, which the system loads by name
// ("<bin>\sharebroker.dll") and never links.
//
// libsharebroker.so keeps the state; sharebroker.dll exports, with C linkage:
//   "ODShowMBlogShareWindowEx"  void (ShareRecord record, DWORD first,
//                                     DWORD second, DWORD third)
// The record travels by value. The stand-in shows nothing: every call is
// recorded for sim.
#pragma once

#include <cstdint>

#include "winapi/types.h"

namespace sharebroker {

#pragma pack(push, 1)
// The 820-byte record the share window takes: the application id, a flag,
// then fields the caller leaves zero.
struct ShareRecord {
  uint32_t appId;
  uint8_t flag;
  uint8_t reserved[815];
};
#pragma pack(pop)
static_assert(sizeof(ShareRecord) == 820, "the share window's record is 820 bytes");

void ShowShareWindow(const ShareRecord& record, DWORD first, DWORD second, DWORD third);

}  // namespace sharebroker
