#include "handles.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace winapi::detail {
namespace {

// Values stay below 2^31 so that a handle survives a trip through a 32-bit
// field whether it is widened with or without sign extension.
constexpr uint32_t kFirstValue = 4;
constexpr uint32_t kStep = 4;
constexpr uint32_t kLastValue = 0x7FFFFFFCu;

struct Table {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::shared_ptr<KernelObject>> objects;
  uint32_t next = kFirstValue;
};

// Never destroyed: detached threads and static destructors of other modules
// may still close handles while the process exits.
Table& TheTable() {
  static Table* table = new Table;
  return *table;
}

bool ToValue(HANDLE handle, uint32_t& value) {
  auto raw = reinterpret_cast<uintptr_t>(handle);
  if (raw < kFirstValue || raw > kLastValue || raw % kStep != 0) return false;
  value = static_cast<uint32_t>(raw);
  return true;
}

}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  // Values are handed out in increasing order and only reused after a full
  // wrap, so a stale handle rarely names a new object.
  for (;;) {
    uint32_t value = table.next;
    table.next = value >= kLastValue ? kFirstValue : value + kStep;
    if (table.objects.try_emplace(value, std::move(object)).second) {
      return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
    }
  }
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  uint32_t value = 0;
  if (!ToValue(handle, value)) return nullptr;
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(value);
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  uint32_t value = 0;
  if (!ToValue(handle, value)) return false;
  std::shared_ptr<KernelObject> removed;
  Table& table = TheTable();
  {
    std::lock_guard lock(table.mutex);
    auto it = table.objects.find(value);
    if (it == table.objects.end()) return false;
    removed = std::move(it->second);
    table.objects.erase(it);
  }
  // The object's destructor runs here, outside the lock: it may close other
  // handles.
  return true;
}

}  // namespace winapi::detail
