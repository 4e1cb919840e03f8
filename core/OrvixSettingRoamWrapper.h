// orvix_settingroam_wrapper: keeps the setting-roaming library's table of
// entries, which prefsync.dll's export "SettingRoam" fills; loaded on first
// use from the path fixed at load (GlobalTables::PrefSyncLibraryPath), with
// the rules of orvix_engine_wrapper.
//
// UI thread only.
#pragma once

#include <memory>

#include "core/ServiceTable.h"
#include "core/Singlton.h"
#include "winapi/types.h"

class orvix_settingroam_wrapper : public Singlton<orvix_settingroam_wrapper> {
 public:
  static constexpr size_t kSlotCount = 34;

  // BOOL (DWORD** ids, int* count): the user's roamed application ids; on
  // TRUE the array is the library's, freed by the caller with delete[].
  static constexpr int kRoamedApps = 31;
  // BOOL (DWORD appId): may an install go beyond the app screen's limit.
  static constexpr int kAllowBeyondLimit = 33;

  typedef BOOL (*RoamedAppsFn)(DWORD** ids, int* count);
  typedef BOOL (*AllowBeyondLimitFn)(DWORD appId);

  orvix_settingroam_wrapper() = default;

  ServiceTableEntry* GetApi();

  template <class Fn>
  Fn Entry(int slot) {
    ServiceTableEntry* table = GetApi();
    if (!table || slot < 0 || static_cast<size_t>(slot) >= kSlotCount) return nullptr;
    return reinterpret_cast<Fn>(table[slot]);
  }

 private:
  std::unique_ptr<ServiceTableEntry[]> m_api;
};
