#include "StorageTable.h"


namespace pairvault {

StorageTable& StorageTable::Instance() {
  static StorageTable table;
  return table;
}

DWORD StorageTable::Add(std::unique_ptr<KeyValueStore> store) {
  std::lock_guard guard(m_mutex);
  while (m_next == 0 || m_stores.count(m_next)) ++m_next;
  DWORD handle = m_next++;
  m_stores.emplace(handle, std::move(store));
  return handle;
}

std::shared_ptr<KeyValueStore> StorageTable::Find(DWORD handle) {
  std::lock_guard guard(m_mutex);
  auto it = m_stores.find(handle);
  return it == m_stores.end() ? nullptr : it->second;
}

bool StorageTable::Remove(DWORD handle) {
  std::shared_ptr<KeyValueStore> store;
  {
    std::lock_guard guard(m_mutex);
    auto it = m_stores.find(handle);
    if (it == m_stores.end()) return false;
    store = std::move(it->second);
    m_stores.erase(it);
  }
  // The store is destroyed (and a held lock committed) outside the table's
  // mutex, so a slow commit does not stall the other handles.
  return true;
}

void StorageTable::Clear() {
  std::map<DWORD, std::shared_ptr<KeyValueStore>> stores;
  {
    std::lock_guard guard(m_mutex);
    stores.swap(m_stores);
    m_next = 1;
    m_lockTimeoutMs = kDefaultLockTimeoutMs;
  }
}

size_t StorageTable::Count() {
  std::lock_guard guard(m_mutex);
  return m_stores.size();
}

uint32_t StorageTable::LockTimeoutMs() {
  std::lock_guard guard(m_mutex);
  return m_lockTimeoutMs;
}

void StorageTable::SetLockTimeoutMs(uint32_t ms) {
  std::lock_guard guard(m_mutex);
  m_lockTimeoutMs = ms;
}

}  // namespace pairvault
