// The process-wide list of managers to take down when the library unloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

class SingletonRegistry {
 public:
  using TeardownFn = void (*)();

  struct Entry {
    int32_t priority = 0;
    TeardownFn uninit = nullptr;
    TeardownFn destroy = nullptr;
  };

  // The registry, created on first use. Creating it enters Shutdown into the
  // library's unload work (RunAtUnload); the event bus enters its own release
  // later, so at unload the bus is emptied before the managers are taken down.
  static SingletonRegistry* Instance();

  // Inserts before the first entry of a greater priority, so that entries of
  // equal priority stay in registration order.
  void Add(const Entry& entry);

  // Calls every entry's uninit function, in list order, then every entry's
  // destroy function, in list order, and empties the list. No manager is
  // uninitialised after any manager was destroyed.
  static void Shutdown();

  size_t Count() const { return m_entries.size(); }

 private:
  SingletonRegistry() = default;

  std::list<Entry> m_entries;
};
