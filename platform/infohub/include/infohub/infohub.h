// infohub: the platform's data-logic service, linked by the system.
//
// What it holds (in process, reset by sim::infohub::Reset):
// - the login status and the current account, changed by the host (or a test)
//   through sim::infohub::SetLoginStatus. GetLoginStatus and
//   GetCurrentAccount answer the new values at once; the registered status
//   callbacks hear of each change later, on the UI thread, from a task that
//   the change posts (so a change made on another thread is still delivered
//   on the UI thread, and never inside the caller's own call);
// - the click reports (buttons and opened applications) and the report buffer
//   (a small byte value under a three-part key), which the reporting service
//   would collect; here they are kept for the sim API to read;
// - the application events (installs, progress, uninstalls, downloads,
//   information updates), which the sim API raises;
// - the key-value storage wrappers over pairvault, which find the files of an
//   application and of the current user by name.
//
// Callback lists are the pattern for every registration of this library
// (login status, application events, the data centre): a plain function and
// a context, called in registration order with the context last; a
// registration removed before or during a delivery is not called again, one
// added during a delivery is first called for the next change.
//
// Every entry is safe from any thread; callbacks run on the UI thread.
#pragma once

#include <cstddef>

#include "winapi/types.h"

// Login status values.
inline constexpr DWORD LOGIN_STATUS_NOTLOGIN = 0;
inline constexpr DWORD LOGIN_STATUS_LOGGINGIN = 1;
inline constexpr DWORD LOGIN_STATUS_LOGGEDIN = 2;
// The status on which the account head cancels a login.
inline constexpr DWORD LOGIN_STATUS_CANCEL = 3;
inline constexpr DWORD LOGIN_STATUS_OFFLINE = 4;

// Reasons of going offline (second word of the record with status 4).
inline constexpr DWORD REASON_SERVERKICKOUT = 1;
inline constexpr DWORD REASON_NETOUT = 2;

// The record passed with each login-status change.
struct LoginStatusRecord {
  DWORD first;   // passed on to the kick-out entry
  DWORD reason;  // status 2: the login kind (3 or 4); status 4: REASON_*
  DWORD third;   // passed on to the kick-out entry
  BYTE second;   // passed on to the kick-out entry, widened to 32 bits
};
static_assert(sizeof(LoginStatusRecord) == 16, "the platform's record is 16 bytes");

// value: the status before the change; status: the new one; record: valid
// for the duration of the call; context: as registered.
typedef void (CALLBACK* LoginStatusChangedCallback)(DWORD value, DWORD status, const LoginStatusRecord* record,
                                                     void* context);

extern "C" {

// --- Account and login status ---------------------------------------------

DWORD GetLoginStatus();
// The current account number, 0 when there is none.
DWORD GetCurrentAccount();

// Registers fn with a context. FALSE for a null fn; registering the same pair
// twice keeps one registration (TRUE).
BOOL AddLoginStatusChangedCallback(LoginStatusChangedCallback fn, void* context);
// Removes every registration of fn, whatever its context: the caller names
// only the function, and a stale context left behind would be called after
// its owner is gone. TRUE when one was removed. Safe inside a callback.
BOOL DelLoginStatusChangedCallback(LoginStatusChangedCallback fn);

// --- Reports ----------------------------------------------------------------

// Records a button-click report, e.g. "0x8001e26". FALSE for a null id.
BOOL DLW_ODButtonReport(LPCSTR reportId);

// Stores a copy of `length` bytes under (reportId, subId, key), replacing what
// was there. FALSE (nothing changed) for null data with a non-zero length.
BOOL DLW_ODAddReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE* data, DWORD length);
// The bytes last stored under the key, with their length; *data is null and
// *length 0 (FALSE) when nothing was stored. The pointer stays valid until
// the next DLW_ODAddReportBuf for that key.
BOOL DLW_ODGetReportBuf(DWORD reportId, DWORD subId, DWORD key, const BYTE** data, DWORD* length);

// --- Key-value storage (pairvault) ------------------------------------------
//
// Files (see pairvault/pairvault.h for the store itself):
//   for an application: <bin folder's parent>\Data\<appId>\<name>
//   for the current user: <Documents>\Karvest Files\Orvix\<account>\<name>,
//     or ...\Orvix\All Users\<name> while GetCurrentAccount is 0.
// The name must be a plain file name. Handles are pairvault's (32-bit, 0 on
// failure); the remaining wrappers pass them through.

DWORD DLW_OpenKeyValueStorageForApp_Wrap(DWORD appId, LPCSTR name);
DWORD DLW_OpenKeyValueStorageForCurrentUser_Wrap(LPCSTR name);
BOOL DLW_GetStorageLock_Wrap(DWORD storage);
BOOL DLW_ReleaseStorageLock_Wrap(DWORD storage);
// Leaves *value untouched when the key is absent.
BOOL DLW_GetDword_Wrap(DWORD storage, LPCSTR key, DWORD* value);
BOOL DLW_SetDword_Wrap(DWORD storage, LPCSTR key, DWORD value);
BOOL DLW_CloseKeyValueStorage_Wrap(DWORD storage);

// The messenger: whether it runs for an account, and a command to it
// ("OnShowMainPanel", "uin=10001"), recorded for sim.
BOOL IsPELORuning(DWORD account);
BOOL SendMessageToPELO(DWORD account, LPCWSTR command, LPCWSTR argument);

}  // extern "C"

// --- Application records ------------------------------------------------------
//
// A record per application: texts (UTF-8) under narrow keys ("name", "desc",
// "brief", "run_url", "class", "logo_16_url", "logo_48_url", ...). The two
// logo keys hold the local file of the icon. There are two views of the
// records: the full one (DLW_OXQueryAppInfo) and the quick one of simple
// information (DLW_OXQuickQueryAppInfo); an insert fills both.

// The record handed to DLW_OXInsertItemEx, by value: zero-filled, texts in
// UTF-8 and zero-terminated.
struct AppInsertInfo {
  DWORD appId;
  CHAR name[256];
  CHAR logo16Url[256];  // web address of the 16-pixel icon, or empty
  CHAR logo48Url[256];  // web address of the 48-pixel icon, or empty
  CHAR runUrl[1024];
  CHAR field3[256];
  CHAR browser[256];  // "webkit", "ie" or empty
  INT defaultWindowWidth;
  INT defaultWindowHeight;
  DWORD flag49;
};
static_assert(sizeof(AppInsertInfo) == 2320, "the platform's record is 2,320 bytes");
static_assert(offsetof(AppInsertInfo, runUrl) == 772 && offsetof(AppInsertInfo, browser) == 2052 &&
                  offsetof(AppInsertInfo, flag49) == 2316,
              "the platform's record layout");

// count ids of the applications that have an update, valid for the call.
typedef void (CALLBACK* AppUpdateFinishCallback)(DWORD count, const DWORD* appIds, void* user);

// --- Application events ---------------------------------------------------------
//
// Installs, their progress, uninstalls, downloads and information updates of
// applications, each called on the UI thread with its context last, later
// than the event (the same list rules as the login-status callbacks). A pair
// is registered once; its removal takes the same pair. `value` is not used.

// Only the low byte of `success` counts.
typedef void (CALLBACK* AppInstallCallback)(DWORD appId, DWORD value, DWORD success, void* context);
// progress from 0 to 100.
typedef void (CALLBACK* AppInstallProgressCallback)(DWORD appId, DWORD value, double progress, void* context);
typedef void (CALLBACK* AppUnInstallCallback)(DWORD appId, BYTE success, void* context);
// count ids of downloaded applications, valid for the call.
typedef void (CALLBACK* AppDownNotifyCallback)(DWORD count, const DWORD* appIds, void* context);
// The application's simple information (name, icons) changed.
typedef void (CALLBACK* SimpleAppInfoUpdatedCallback)(DWORD appId, DWORD value, void* context);
// The platform reports an update of an application; only the low byte of
// `flag` counts (nonzero: the application changed).
typedef void (CALLBACK* AppUpdateCallback)(DWORD appId, DWORD flag, void* context);

extern "C" {

// 1 when the application has been downloaded and is not installed yet.
BYTE DLW_ODIsAppDown(DWORD appId);

// Records that an application was opened: (application id, 0, 0, where it
// was opened (3 the app screen, 6 the guide screen), 0, 1 when it had unread
// messages). TRUE.
BOOL DLW_ODAPPClickReport(DWORD appId, DWORD value1, DWORD value2, DWORD source, DWORD value3, BYTE hasUnread);

// FALSE for a null fn; a removal answers TRUE when the pair was registered
// and is safe inside a callback.
BOOL DLW_ODRegisterAppInstallCallback(AppInstallCallback fn, void* context);
BOOL DLW_ODUnRegisterAppInstallCallback(AppInstallCallback fn, void* context);
BOOL DLW_ODRegisterAppInstallProgressCallback(AppInstallProgressCallback fn, void* context);
BOOL DLW_ODUnRegisterAppInstallProgressCallback(AppInstallProgressCallback fn, void* context);
BOOL DLW_ODRegisterAppUnInstallCallback(AppUnInstallCallback fn, void* context);
BOOL DLW_ODUnRegisterAppUnInstallCallback(AppUnInstallCallback fn, void* context);
BOOL DLW_ODRegisterAppDownNotifyCallback(AppDownNotifyCallback fn, void* context);
BOOL DLW_ODUnRegisterAppDownNotifyCallback(AppDownNotifyCallback fn, void* context);
BOOL DLW_OXAddSimpleAppInfoUpdatedCallback(SimpleAppInfoUpdatedCallback fn, void* context);
BOOL DLW_OXDelSimpleAppInfoUpdatedCallback(SimpleAppInfoUpdatedCallback fn, void* context);
BOOL DLW_ODRegisterAppUpdateCallback(AppUpdateCallback fn, void* context);
BOOL DLW_ODUnRegisterAppUpdateCallback(AppUpdateCallback fn, void* context);

// Asks the installer to install the application (value 0, kind 1 from the
// guide screen); the request is recorded, nothing is installed here. TRUE.
BOOL DLW_ODInstallApp(DWORD appId, DWORD value, DWORD kind);

}  // extern "C"

// --- Data centre: account records ---------------------------------------------

// The account record of DataCenterQueryUserInfo: 2,028 bytes, which the
// caller zero-fills. The account number (u32) at offset 0, the nickname
// (UTF-8, zero-terminated) from offset 6 (up to 100 bytes), the face number of
// the default head picture (u16, counted from 0) at offset 106, a second name
// (UTF-8, zero-terminated) from offset 132 (up to 64 bytes).
inline constexpr DWORD DATACENTER_USERINFO_SIZE = 2028;
// The data kind of an account's custom head picture.
inline constexpr DWORD DATACENTER_KIND_CUSTOM_HEAD = 12;

extern "C" {

// TRUE with *value a new zero-terminated text, which the caller frees with
// delete[]; FALSE (*value null) when the record or the key is missing.
BOOL DLW_OXQueryAppInfo(DWORD appId, LPCSTR key, LPSTR* value);
BOOL DLW_OXQuickQueryAppInfo(DWORD appId, LPCSTR key, LPSTR* value);
BOOL DLW_OXCheckAppInstalled(DWORD appId);
// The ids of the system applications: a new array of *count ids, which the
// caller frees with delete[]; null (*count 0) while the table is not known.
DWORD* DLW_OXGetSysAppIDTable(DWORD* count);
// Stores the record's fields (both views). The icons are kept as their local
// files: <apps folder>\<id>\<file name of the URL>. FALSE for id 0.
BOOL DLW_OXInsertItemEx(AppInsertInfo info);

// The update check has finished: called on the UI thread with the updated
// applications. A pair is registered once; removal takes the same pair.
BOOL DLW_ODRegisterAppUpdateFinishCallback(AppUpdateFinishCallback fn, void* user);
BOOL DLW_ODUnRegisterAppUpdateFinishCallback(AppUpdateFinishCallback fn, void* user);

// Fills the record (DATACENTER_USERINFO_SIZE bytes) of the account; FALSE,
// the record untouched, when the data centre has none.
BOOL DataCenterQueryUserInfo(DWORD account, void* record);
// The account's custom head picture: TRUE with *data a new block of *length
// bytes, which the caller frees with delete[]; FALSE (outputs null and 0)
// when there is none.
BOOL DataCenterGetCustomHead(DWORD account, BYTE** data, DWORD* length);

// The signed-in account's web ticket: answers its length; with a buffer of
// at least that length the bytes are copied too. 0 when there is none.
int GetSTWebTicketEngine(BYTE* buffer, int length);

}  // extern "C"

// --- Data centre: change callbacks ---------------------------------------------
//
// Each is called on the UI thread with its context last, as the login-status
// callbacks are (the same list rules). Registering a pair again keeps one
// registration, so an owner that registers at every login still hears each
// change once.

// The signed-in account's basic information changed; only the low byte of
// `changed` counts (nonzero: something did), `value` is not used.
typedef void (CALLBACK* DataCenterBasicInfoCallback)(DWORD changed, DWORD value, void* context);
// The account's custom head picture changed.
typedef void (CALLBACK* DataCenterCustomHeadCallback)(DWORD account, void* context);
// The account's value-added-service flag changed; only the low byte of
// `flag` counts.
typedef void (CALLBACK* DataCenterVasFlagCallback)(DWORD account, DWORD value, DWORD flag, void* context);

extern "C" {

// FALSE for a null fn. The removals that take only fn remove every
// registration of it, whatever its context; each removal answers TRUE when
// one was removed and is safe inside a callback.
BOOL DataCenterRegisterBasicInfoCallback(DataCenterBasicInfoCallback fn, void* context);
BOOL DataCenterUnRegisterBasicInfoCallback(DataCenterBasicInfoCallback fn);
BOOL DataCenterAddCustomHeadChangedCallback(DataCenterCustomHeadCallback fn, void* context);
BOOL RemoveCustomHeadChangedCallback(DataCenterCustomHeadCallback fn, void* context);
BOOL DataCenterRegisterVasFlagSingleChangedCallback(DataCenterVasFlagCallback fn, void* context);
BOOL DataCenterUnRegisterVasFlagSingleChangedCallback(DataCenterVasFlagCallback fn);

}  // extern "C"

// --- Roaming settings ------------------------------------------------------------
//
// Booleans and numbers by index that follow the account, booleans per
// application of the account, and custom booleans of the machine. They live in
// key-value stores (pairvault): "RoamSetting.db" in the current account's
// folder (All Users' while nobody is logged in) and "CustomSetting.db" in the
// All Users folder. Each setter is one transaction under the storage lock: a
// write that fails (store not opened, lock not taken) is logged and leaves the
// old value. A value never written answers what sim set for it, else 0 / FALSE.
// Getters and setters return at once; UI thread (or any thread).

// After each change of an application boolean, called on the UI thread with
// the application id, the index and the context.
typedef void (CALLBACK* AppRoamSettingCallback)(DWORD appId, DWORD index, void* context);

extern "C" {

BOOL DLW_stGetRoamBoolean(DWORD index);
void DLW_stSetRoamBoolean(DWORD index, BOOL value);
DWORD DLW_stGetRoamNumber(DWORD index);
void DLW_stSetRoamNumber(DWORD index, LONG value);
BOOL DLW_stGetCustomBoolean(DWORD index);
void DLW_stSetCustomBoolean(DWORD index, BOOL value);
BOOL DLW_stGetAppRoamBoolean(DWORD appId, DWORD index);
void DLW_stSetAppRoamBoolean(DWORD appId, DWORD index, BOOL value);
// The same pair twice keeps one registration; unregistering removes every
// registration of the function.
void DLW_stRegisterAppRoamSettingCallback(AppRoamSettingCallback fn, void* context);
void DLW_stUnregisterAppRoamSettingCallback(AppRoamSettingCallback fn);

}  // extern "C"
