// orvix_status_wrapper: the binding to the messenger's status service, whose
// table of entries presence.dll's export "GetOrvixStatus" fills. Loaded on
// first use from the path fixed at load (GlobalTables::PresenceLibraryPath)
// with the rules of orvix_engine_wrapper: a missing library or export
// answers null quietly and is tried again at the next call; the table is
// zero-filled before the export sees it, so an entry the library leaves
// alone reads as missing.
//
// UI thread only.
#pragma once

#include <memory>

#include "core/ServiceTable.h"
#include "core/Singlton.h"
#include "winapi/types.h"

class orvix_status_wrapper : public Singlton<orvix_status_wrapper> {
 public:
  static constexpr size_t kSlotCount = 32;

  static constexpr int kAddStatusCallback = 3;     // void (StatusCallback, void* context)
  static constexpr int kRemoveStatusCallback = 4;  // void (StatusCallback)
  static constexpr int kAccount = 9;               // DWORD ()
  static constexpr int kLoginStatus = 10;          // DWORD (); 2 is logged in
  static constexpr DWORD kLoggedIn = 2;

  typedef void (*StatusCallback)(DWORD first, DWORD status, DWORD third, void* context);
  typedef void (*AddStatusCallbackFn)(StatusCallback callback, void* context);
  typedef void (*RemoveStatusCallbackFn)(StatusCallback callback);
  typedef DWORD (*QueryFn)();

  orvix_status_wrapper() = default;

  // The service's table; null while the library or its export is missing.
  ServiceTableEntry* GetStatusInterface();

  template <class Fn>
  Fn Entry(int slot) {
    ServiceTableEntry* table = GetStatusInterface();
    if (!table || slot < 0 || static_cast<size_t>(slot) >= kSlotCount) return nullptr;
    return reinterpret_cast<Fn>(table[slot]);
  }

  // The messenger's account number; 0 without the library, table or entry.
  UINT32 QueryStatusA();
  // The login status (kLoggedIn when signed in); 0 without the library,
  // table or entry.
  UINT32 QueryStatusB();

 private:
  std::unique_ptr<ServiceTableEntry[]> m_table;
};
