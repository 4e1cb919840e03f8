// A list of listener objects that may change while it is being called:
// delivery walks a snapshot and skips entries removed meanwhile, so a
// listener removed by an earlier one is never called.
#pragma once

#include <memory>
#include <vector>

#include "ComUtil.h"

namespace uikit {

template <class T>
class ListenerList {
 public:
  struct Entry {
    ComPtr<T> listener;
    DWORD key = 0;
    bool alive = true;
  };
  using EntryPtr = std::shared_ptr<Entry>;

  // False (and nothing added) when (listener, key) is there already.
  bool Add(T* listener, DWORD key = 0) {
    if (listener == nullptr || Find(listener, key)) return false;
    auto entry = std::make_shared<Entry>();
    entry->listener = listener;
    entry->key = key;
    m_entries.push_back(std::move(entry));
    return true;
  }

  bool Remove(T* listener, DWORD key = 0) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if ((*it)->listener == listener && (*it)->key == key) {
        EntryPtr entry = *it;
        entry->alive = false;
        m_entries.erase(it);
        return true;  // entry (and the listener's reference) goes last
      }
    }
    return false;
  }

  // Removes the listener under every key; how many were removed.
  size_t RemoveAll(T* listener) {
    std::vector<EntryPtr> removed;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if ((*it)->listener == listener) {
        (*it)->alive = false;
        removed.push_back(*it);
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
    return removed.size();
  }

  void Clear() {
    std::vector<EntryPtr> removed;
    removed.swap(m_entries);
    for (auto& entry : removed) entry->alive = false;
  }

  bool Has(DWORD key) const {
    for (const auto& entry : m_entries) {
      if (entry->key == key) return true;
    }
    return false;
  }
  bool Empty() const { return m_entries.empty(); }
  size_t Size() const { return m_entries.size(); }

  std::vector<EntryPtr> Snapshot() const { return m_entries; }

 private:
  bool Find(T* listener, DWORD key) const {
    for (const auto& entry : m_entries) {
      if (entry->listener == listener && entry->key == key) return true;
    }
    return false;
  }

  std::vector<EntryPtr> m_entries;
};

}  // namespace uikit
