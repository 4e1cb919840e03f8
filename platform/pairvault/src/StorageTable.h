// The open stores by handle. Handles are 32-bit, count up from 1 and skip 0
// and any handle still open when the count wraps.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "KeyValueStore.h"
#include "winapi/types.h"

namespace pairvault {

class StorageTable {
 public:
  static constexpr uint32_t kDefaultLockTimeoutMs = 10000;

  static StorageTable& Instance();

  DWORD Add(std::unique_ptr<KeyValueStore> store);
  // The store stays alive while the caller holds it, even if another thread
  // closes the handle meanwhile.
  std::shared_ptr<KeyValueStore> Find(DWORD handle);
  [[nodiscard]] bool Remove(DWORD handle);
  void Clear();
  size_t Count();

  uint32_t LockTimeoutMs();
  void SetLockTimeoutMs(uint32_t ms);

 private:
  StorageTable() = default;

  std::mutex m_mutex;
  std::map<DWORD, std::shared_ptr<KeyValueStore>> m_stores;
  DWORD m_next = 1;
  uint32_t m_lockTimeoutMs = kDefaultLockTimeoutMs;
};

}  // namespace pairvault
