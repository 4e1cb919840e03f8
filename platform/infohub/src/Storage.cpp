// The key-value storage wrappers: the files are found by name in the
// application's or the current user's folder (pairvault's folder rules);
// everything else passes through to pairvault.
#include <mutex>
#include <string>
#include <vector>

#include "Modules.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "pairvault/StorageFolders.h"
#include "pairvault/pairvault.h"

namespace infohub {

namespace {

struct StorageState {
  std::mutex mutex;
  bool openFails = false;
  std::vector<sim::infohub::StorageOpen> opens;
};

StorageState& State() {
  static StorageState state;
  return state;
}

DWORD Open(sim::infohub::StorageOpen::Kind kind, DWORD appId, LPCSTR name) {
  auto& state = State();
  bool fails;
  {
    std::lock_guard guard(state.mutex);
    fails = state.openFails;
  }
  DWORD handle = 0;
  if (!fails && name) {
    handle = kind == sim::infohub::StorageOpen::Kind::App
                 ? pairvault::internal::OpenStorageForApp(appId, name)
                 : pairvault::internal::OpenStorageForAccount(GetCurrentAccount(), name);
  }
  std::lock_guard guard(state.mutex);
  state.opens.push_back({kind, appId, name ? name : "", handle});
  return handle;
}

}  // namespace

void ResetStorage() {
  auto& state = State();
  std::lock_guard guard(state.mutex);
  state.openFails = false;
  state.opens.clear();
}

}  // namespace infohub

extern "C" {

DWORD DLW_OpenKeyValueStorageForApp_Wrap(DWORD appId, LPCSTR name) {
  return infohub::Open(sim::infohub::StorageOpen::Kind::App, appId, name);
}

DWORD DLW_OpenKeyValueStorageForCurrentUser_Wrap(LPCSTR name) {
  return infohub::Open(sim::infohub::StorageOpen::Kind::CurrentUser, 0, name);
}

BOOL DLW_GetStorageLock_Wrap(DWORD storage) { return GetStorageLock(storage); }
BOOL DLW_ReleaseStorageLock_Wrap(DWORD storage) { return ReleaseStorageLock(storage); }
BOOL DLW_GetDword_Wrap(DWORD storage, LPCSTR key, DWORD* value) { return GetDword(storage, key, value); }
BOOL DLW_SetDword_Wrap(DWORD storage, LPCSTR key, DWORD value) { return SetDword(storage, key, value); }
BOOL DLW_CloseKeyValueStorage_Wrap(DWORD storage) { return CloseKeyValueStorage(storage); }

}  // extern "C"

namespace sim::infohub {

void SetStorageOpenFails(bool fails) {
  std::lock_guard guard(::infohub::State().mutex);
  ::infohub::State().openFails = fails;
}

std::vector<StorageOpen> StorageOpens() {
  std::lock_guard guard(::infohub::State().mutex);
  return ::infohub::State().opens;
}

void Reset() {
  ::infohub::ResetLogin();
  ::infohub::ResetReports();
  ::infohub::ResetMessenger();
  ::infohub::ResetStorage();
  ::infohub::ResetAppRecords();
  ::infohub::ResetAppEvents();
  ::infohub::ResetDataCenter();
  ::infohub::ResetDataCenterCallbacks();
  ::infohub::ResetRoamSettings();
}

}  // namespace sim::infohub
