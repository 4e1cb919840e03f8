// Test and host control of infohub.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "infohub/infohub.h"

namespace sim::infohub {

// Back to a fresh service: not logged in, account 0, no registrations, no
// reports, report buffers or downloaded marks, storage opening allowed.
// Changes whose delivery is still queued are dropped.
void Reset();

// Sets the login status and the current account and posts the delivery of
// the change to the status callbacks (on the UI thread). The record carries
// `reason` in its second word (the offline reason with status 4, the login
// kind with status 2), the other words 0.
void SetLoginStatus(DWORD status, DWORD account, DWORD reason = 0);
void SetLoginStatus(DWORD status, DWORD account, const LoginStatusRecord& record);

// How many login-status registrations there are.
size_t LoginCallbackCount();
// Their functions' addresses, in registration order (to tell whose they are).
std::vector<void*> LoginCallbackFunctions();

// Every button report received, in order.
std::vector<std::string> ButtonReports();

// The messenger's state per account, and the commands sent to it.
void SetMessengerRunning(DWORD account, bool running);
struct MessengerMessage {
  DWORD account;
  std::u16string command;
  std::u16string argument;
};
std::vector<MessengerMessage> MessengerMessages();

// Every DLW_ODAPPClickReport, in order.
struct AppClickReport {
  DWORD appId;
  DWORD value1;
  DWORD value2;
  DWORD source;
  DWORD value3;
  BYTE hasUnread;
  bool operator==(const AppClickReport&) const = default;
};
std::vector<AppClickReport> AppClickReports();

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

// --- Application records

// Sets one key of an application's full record, or of its quick record.
void SetAppInfo(DWORD appId, const std::string& key, const std::string& value);
void SetQuickAppInfo(DWORD appId, const std::string& key, const std::string& value);
// Forgets both records of the application.
void RemoveAppInfo(DWORD appId);
std::optional<std::string> AppInfo(DWORD appId, const std::string& key);
std::optional<std::string> QuickAppInfo(DWORD appId, const std::string& key);

void SetAppInstalled(DWORD appId, bool installed);

// The system application table of DLW_OXGetSysAppIDTable; nullopt: not known
// (the default).
void SetSysAppIds(std::optional<std::vector<DWORD>> ids);

// Every DLW_OXInsertItemEx, in order.
std::vector<AppInsertInfo> InsertedItems();

// Posts the end of an update check to the update-finish callbacks (on the UI
// thread). False when there is no UI thread.
bool FinishAppUpdateCheck(const std::vector<DWORD>& appIds);
size_t AppUpdateFinishCallbackCount();

// --- Application events
//
// Each posts its delivery to the registered callbacks (on the UI thread) and
// answers false when there is no UI thread. The marks change at once: an
// install whose success byte is set installs the application and clears its
// downloaded mark; a successful uninstall clears both; a download sets the
// downloaded mark of each application.

void SetAppDownloaded(DWORD appId, bool downloaded);
bool FireAppInstalled(DWORD appId, DWORD success, DWORD value = 0);
bool FireAppInstallProgress(DWORD appId, double progress, DWORD value = 0);
bool FireAppUninstalled(DWORD appId, BYTE success);
bool FireAppsDownloaded(const std::vector<DWORD>& appIds);
bool FireAppInfoUpdated(DWORD appId, DWORD value = 0);
// An update of the application reported to the app-update callbacks.
bool FireAppUpdated(DWORD appId, DWORD flag);

enum class AppEvent { Install, InstallProgress, Uninstall, Downloaded, InfoUpdated, Updated };

// Every DLW_ODInstallApp, in order.
struct InstallRequest {
  DWORD appId;
  DWORD value;
  DWORD kind;
  bool operator==(const InstallRequest&) const = default;
};
std::vector<InstallRequest> InstallRequests();
// How each later DLW_ODInstallApp ends: nothing (the default; a test fires
// the result itself), or finished with success or failure as FireAppInstalled
// delivers it, on a later turn of the UI thread.
enum class InstallOutcome { None, Success, Failure };
void SetInstallOutcome(InstallOutcome outcome);
// How many registrations the event's list holds.
size_t AppEventCallbackCount(AppEvent event);

// --- Data centre

// The record is laid out as the data centre lays it out: the account at byte
// 0, the nickname's 100 bytes at 6, the face number at 106, the second name's
// 64 bytes at 132, zeros elsewhere, 2028 bytes in all.
struct UserInfo {
  DWORD account = 0;
  std::string nickname;  // UTF-8, cut to 99 bytes
  uint16_t faceNumber = 0;
  std::string secondName;  // UTF-8, cut to 63 bytes
  // When set, the field's bytes as they stand in place of the text: cut to
  // the field, not terminated, so that a field of 100 (or 64) bytes has no
  // zero in it, as the data centre may leave it.
  std::optional<std::vector<uint8_t>> rawNickname;
  std::optional<std::vector<uint8_t>> rawSecondName;
};
void SetUserInfo(const UserInfo& info);
void RemoveUserInfo(DWORD account);

// Data of a kind for an account (DATACENTER_KIND_CUSTOM_HEAD: the custom head
// picture's bytes). An empty block counts as data that is there.
void SetAccountData(DWORD account, DWORD kind, std::vector<uint8_t> bytes);
void RemoveAccountData(DWORD account, DWORD kind);

// The recent contacts, account numbers in order. The list buffer (8208
// bytes: a count, then up to 2051 numbers) takes the first 2051.
void SetContacts(std::vector<DWORD> accounts);
// When set, the count word of the list buffer says this whatever the list
// holds (a count beyond its numbers, or beyond the buffer); nullopt: the
// real count (the default, and after Reset).
void SetContactsCountWord(std::optional<DWORD> count);
// The account's privacy flag (false unless set).
void SetPrivacyFlag(bool flag);
bool PrivacyFlag();

// The web ticket GetSTWebTicketEngine answers (none unless set).
void SetWebTicket(std::vector<uint8_t> ticket);

// Post a data-centre change to its callbacks (on the UI thread). False when
// there is no UI thread.
bool NotifyBasicInfoChanged(DWORD changed, DWORD value = 0);
bool NotifyCustomHeadChanged(DWORD account);
bool NotifyVasFlagChanged(DWORD account, DWORD value, DWORD flag);
// How many registrations each list holds.
size_t BasicInfoCallbackCount();
size_t CustomHeadCallbackCount();
size_t VasFlagCallbackCount();

// --- Roaming settings

// What a getter answers for a value never written (reset: 0 and false).
void SetRoamBooleanDefault(DWORD index, bool value);
void SetRoamNumberDefault(DWORD index, DWORD value);
void SetCustomBooleanDefault(DWORD index, bool value);
void SetAppRoamBooleanDefault(DWORD appId, DWORD index, bool value);
// The Windows paths of the stores: the account's roaming file (account 0:
// All Users') and the machine's custom file.
std::u16string RoamSettingPath(DWORD account);
std::u16string CustomSettingPath();
// An application boolean changed elsewhere (another machine of the account):
// posts the callbacks' delivery. False when there is no UI thread.
bool NotifyAppRoamSettingChanged(DWORD appId, DWORD index);
size_t AppRoamSettingCallbackCount();
// Told on the UI thread, after the setter returned, of each roaming number
// written (the host follows its hotkeys so). Null removes it.
void SetRoamNumberObserver(std::function<void(DWORD index)> observer);

}  // namespace sim::infohub
