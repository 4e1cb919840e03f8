// Platform-internal: registrations of plain callbacks with a context, for
// infohub's lists and those of the other services (application positions).
// Safe to change while a delivery runs: a delivery walks a snapshot and skips
// every entry removed since, so a callback may remove itself or any other
// registration, and the removed ones are never called again.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace infohub {

template <class Fn>
class CallbackList {
 public:
  // False for a null function; a pair already registered stays registered once.
  bool Add(Fn fn, void* context) {
    if (!fn) return false;
    std::lock_guard guard(m_mutex);
    for (const auto& entry : m_entries) {
      if (entry->fn == fn && entry->context == context) return true;
    }
    m_entries.push_back(std::make_shared<Entry>(fn, context));
    return true;
  }

  // Removes every registration of fn; how many there were.
  size_t RemoveAll(Fn fn) {
    return RemoveIf([fn](const Entry& entry) { return entry.fn == fn; });
  }
  // Removes the registration of the pair.
  size_t Remove(Fn fn, void* context) {
    return RemoveIf([fn, context](const Entry& entry) { return entry.fn == fn && entry.context == context; });
  }

  void Clear() {
    RemoveIf([](const Entry&) { return true; });
  }

  size_t Count() {
    std::lock_guard guard(m_mutex);
    return m_entries.size();
  }

  // The registered functions, in registration order.
  std::vector<Fn> Functions() {
    std::lock_guard guard(m_mutex);
    std::vector<Fn> out;
    for (const auto& entry : m_entries) out.push_back(entry->fn);
    return out;
  }

  // Calls fn(args..., context) for each registration, in registration order,
  // without holding the list's lock.
  template <class... Args>
  void Fire(Args... args) {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard guard(m_mutex);
      snapshot = m_entries;
    }
    for (const auto& entry : snapshot) {
      if (entry->alive.load()) entry->fn(args..., entry->context);
    }
  }

 private:
  struct Entry {
    Entry(Fn f, void* c) : fn(f), context(c) {}
    Fn fn;
    void* context;
    std::atomic<bool> alive{true};
  };

  template <class Pred>
  size_t RemoveIf(Pred pred) {
    std::lock_guard guard(m_mutex);
    size_t before = m_entries.size();
    auto it = std::stable_partition(m_entries.begin(), m_entries.end(),
                                    [&pred](const auto& entry) { return !pred(*entry); });
    for (auto dead = it; dead != m_entries.end(); ++dead) (*dead)->alive.store(false);
    m_entries.erase(it, m_entries.end());
    return before - m_entries.size();
  }

  std::mutex m_mutex;
  std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace infohub
