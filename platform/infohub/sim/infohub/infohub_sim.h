// Test and host control of infohub.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "infohub/infohub.h"

namespace sim::infohub {

// Back to a fresh service: not logged in, account 0, no registrations, no
// reports or report buffers, storage opening allowed. Changes whose delivery
// is still queued are dropped.
void Reset();

// Sets the login status and the current account and posts the delivery of
// the change to the status callbacks (on the UI thread). The record carries
// `reason` in its second word (the offline reason with status 4, the login
// kind with status 2), the other words 0.
void SetLoginStatus(DWORD status, DWORD account, DWORD reason = 0);
void SetLoginStatus(DWORD status, DWORD account, const LoginStatusRecord& record);

// How many login-status registrations there are.
size_t LoginCallbackCount();

// Every button report received, in order.
std::vector<std::string> ButtonReports();

// The bytes stored in the report buffer under the key, or none.
std::optional<std::vector<uint8_t>> ReportBuf(DWORD reportId, DWORD subId, DWORD key);

// While set, the storage wrappers' open calls fail (answer 0) without
// touching the files.
void SetStorageOpenFails(bool fails);

// Each storage open asked of the wrappers, failed ones included.
struct StorageOpen {
  enum class Kind { App, CurrentUser } kind;
  DWORD appId;  // App only
  std::string name;
  DWORD handle;  // 0 when it failed
};
std::vector<StorageOpen> StorageOpens();

}  // namespace sim::infohub
