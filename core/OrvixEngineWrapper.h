// orvix_engine_wrapper: keeps the service engine's table of entries, which
// svcengine.dll's export "GetOrvixEngine" fills. Loaded on first use from the
// path fixed at load (GlobalTables::SvcEngineLibraryPath); a failed load
// returns null and is tried again at the next call; a library without the
// export is freed again and null returned, every time. Once filled, the same
// table is returned and the library stays loaded.
//
// Callers test the table and the entry for null before calling; a null table
// or entry means the feature is skipped (0 or false).
//
// UI thread only.
#pragma once

#include <memory>

#include "core/ServiceTable.h"
#include "core/Singlton.h"
#include "winapi/types.h"

class orvix_engine_wrapper : public Singlton<orvix_engine_wrapper> {
 public:
  static constexpr size_t kSlotCount = 44;

  // The slots the library calls, with their types.
  static constexpr int kAddStatusCallback = 2;      // void (StatusCallback, void* user)
  static constexpr int kRemoveStatusCallback = 3;   // void (StatusCallback)
  static constexpr int kCurrentAccount = 6;         // DWORD ()
  static constexpr int kLoginStatus = 7;            // int (); 2 is logged in
  static constexpr int kMessengerCommand = 15;      // void (DWORD account, LPCSTR command, LPCSTR params)
  static constexpr int kWebTicket = 16;             // int (BYTE* buffer or null, int length)
  static constexpr int kMessengerTakesCommand = 27;  // BOOL (DWORD account)

  typedef void (*StatusCallback)(DWORD first, DWORD status, DWORD third, void* user);
  typedef void (*AddStatusCallbackFn)(StatusCallback callback, void* user);
  typedef void (*RemoveStatusCallbackFn)(StatusCallback callback);
  typedef DWORD (*CurrentAccountFn)();
  typedef int (*LoginStatusFn)();
  typedef void (*MessengerCommandFn)(DWORD account, LPCSTR command, LPCSTR parameters);
  typedef int (*WebTicketFn)(BYTE* buffer, int length);
  typedef BOOL (*MessengerTakesCommandFn)(DWORD account);

  orvix_engine_wrapper() = default;

  // The table, loading the library on first use; null when it is missing.
  ServiceTableEntry* GetEngine();

  // The slot's entry as its type; null when the table or the entry is missing.
  template <class Fn>
  Fn Entry(int slot) {
    ServiceTableEntry* table = GetEngine();
    if (!table || slot < 0 || static_cast<size_t>(slot) >= kSlotCount) return nullptr;
    return reinterpret_cast<Fn>(table[slot]);
  }

 private:
  std::unique_ptr<ServiceTableEntry[]> m_engine;
};
