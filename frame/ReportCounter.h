// Counters in the platform's report buffer (infohub), which keeps a small byte
// value under a three-part key (report id, sub id, key) and sends the values
// to the reporting service on its own schedule.
//
// A counter is exactly 2 bytes: an unsigned 16-bit count, high byte first.
// The mirror screen sets its layout statistics as counters (report ids
// 0x8001ea0 to 0x8001ede, sub id 0x1000000, key 1). The screen manager counts the seconds spent on each screen (report ids
// 0x8001E82, 0x8001E85, 0x8001E88, 0x8001E8B, 0x8001E8E for the screen orders
// 0 to 4, sub id 0x1000000, key 1).
#pragma once

#include <cstdint>

#include "winapi/types.h"

// Adds count to the counter, saturating at 0xFFFF (a count above it is
// 0xFFFF, never its low 16 bits: a stay of 70000 s is no stay of 4464 s). A
// stored value whose length is not 2 is not ours to read: it is left as it is
// and the count is lost. The wallpaper tool's IncrementReportCounter is this.
void AddReportCounter(DWORD reportId, DWORD subId, DWORD key, DWORD count);

// Stores value as the counter, in place of what the key held; the
// buffer's answer.
BOOL SetReportCounter(DWORD reportId, DWORD subId, DWORD key, uint16_t value);

// The report buffer's own calls, arguments and result unchanged: store the
// bytes for the key; get the bytes last stored for it (null when none).
BOOL AddReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE* data, DWORD length);
BOOL GetReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE** data, DWORD* length);

// (1 << 56) | id: the 64-bit form of a report id. Nothing uses it yet.
constexpr uint64_t MakeReportId64(uint32_t id) { return (uint64_t{1} << 56) | id; }
