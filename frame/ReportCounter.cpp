#include "frame/ReportCounter.h"

#include "infohub/infohub.h"

void AddReportCounter(DWORD reportId, DWORD subId, DWORD key, DWORD count) {
  const BYTE* stored = nullptr;
  DWORD length = 0;
  GetReportBuf(reportId, subId, key, &stored, &length);

  // Wide enough for any count on top of any stored value.
  uint64_t value = count;
  if (stored) {
    if (length != 2) return;
    value += (uint32_t{stored[0]} << 8) | stored[1];
  }
  if (value > 0xFFFF) value = 0xFFFF;
  (void)SetReportCounter(reportId, subId, key, static_cast<uint16_t>(value));
}

BOOL SetReportCounter(DWORD reportId, DWORD subId, DWORD key, uint16_t value) {
  const BYTE bytes[2] = {static_cast<BYTE>(value >> 8), static_cast<BYTE>(value & 0xFF)};
  return AddReportBuf(reportId, subId, key, bytes, 2);
}

BOOL AddReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE* data, DWORD length) {
  return DLW_ODAddReportBuf(reportId, subId, key, data, length);
}

BOOL GetReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE** data, DWORD* length) {
  return DLW_ODGetReportBuf(reportId, subId, key, data, length);
}
