// orvix_datacenter_wrapper: keeps the data-centre library's table of 31
// entries, which datahub.dll's export "OrvixDataCenter" fills, and the small
// wrappers of the entries the desktop calls. Loaded on first use from the
// path fixed at load (GlobalTables::DataHubLibraryPath); a failed load leaves
// nothing behind and is tried again at the next call; a library without the
// export is freed again and null returned. Once filled, the same table is
// returned and the library stays loaded.
//
// UI thread only; the change callbacks of entries 3 and 24 arrive there.
#pragma once

#include <cstdint>
#include <memory>

#include "core/ServiceTable.h"
#include "core/Singlton.h"
#include "frame/UserInfoRecord.h"
#include "winapi/types.h"

class orvix_datacenter_wrapper : public Singlton<orvix_datacenter_wrapper> {
 public:
  static constexpr size_t kSlotCount = 31;

  // The entries the system calls, with their types.
  static constexpr int kAddUserInfoCallback = 3;      // void (UserInfoCallback, void* user)
  static constexpr int kRemoveUserInfoCallback = 4;   // void (UserInfoCallback)
  static constexpr int kQueryUserInfo = 13;           // BOOL (DWORD account, UserInfoRecord*)
  static constexpr int kContacts = 14;                // BOOL (void* list: u32 count, u32 accounts; 8208 bytes)
  static constexpr int kHasData = 17;                 // BOOL (DWORD account, DWORD kind)
  static constexpr int kAddContactsCallback = 24;     // void (ContactsCallback, void* user)
  static constexpr int kRemoveContactsCallback = 25;  // void (ContactsCallback, void* user)
  static constexpr int kGetData = 26;                 // void (DWORD account, BYTE** data, DWORD* length)
  static constexpr int kGetPrivacy = 29;              // void (BYTE* flag)
  static constexpr int kSetPrivacy = 30;              // void (DWORD flag)

  // The data kind of the custom head picture.
  static constexpr DWORD kKindCustomHead = 12;

  typedef void (*UserInfoCallback)(DWORD first, DWORD second, void* user);
  typedef void (*ContactsCallback)(DWORD value, void* user);
  typedef BOOL (*QueryUserInfoFn)(DWORD account, UserInfoRecord* record);
  typedef BOOL (*HasDataFn)(DWORD account, DWORD kind);
  typedef void (*GetDataFn)(DWORD account, BYTE** data, DWORD* length);

  orvix_datacenter_wrapper() = default;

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

// Entry 13: fills the record; false when the table, the entry or the
// account's record is missing.
bool DataCenter_GetUserInfo(uint32_t account, UserInfoRecord* record);
// Entry 17: whether the data centre holds data of that kind for the account.
bool DataCenter_HasData(uint32_t account, DWORD kind);
// Entry 26: the account's custom head picture. The caller zeroes both
// outputs first, treats length 0 as no picture and frees the block with
// free(). Without the table or the entry nothing is called.
void DataCenter_GetData(uint32_t account, BYTE** data, DWORD* length);
