#include "Objects.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "Log.h"

namespace pixmill {

namespace {

// Handle values start well above the small integers that Windows code uses
// as special values (system colour brushes are index + 1).
constexpr uint32_t kFirstHandle = 0x00010000;

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  uint32_t next = kFirstHandle;
};

Table& TheTable() {
  // Never destroyed: objects may be released from static destructors of
  // other modules after this one's would have run.
  static Table* table = new Table;
  return *table;
}

}  // namespace

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Canvas:
      return "canvas";
    case Kind::Texture:
      return "texture";
    case Kind::Dc:
      return "device context";
    case Kind::Font:
      return "font";
    case Kind::Brush:
      return "brush";
    case Kind::Pen:
      return "pen";
    case Kind::Bitmap:
      return "bitmap";
  }
  return "object";
}

uintptr_t Insert(std::shared_ptr<Object> object) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  uintptr_t value;
  do {
    value = table.next;
    table.next = table.next == 0xFFFFFFF0u ? kFirstHandle : table.next + 1;
  } while (table.objects.count(value));
  object->handle = value;
  table.objects.emplace(value, std::move(object));
  return value;
}

std::shared_ptr<Object> Lookup(uintptr_t handle) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(handle);
  return it == table.objects.end() ? nullptr : it->second;
}

bool Remove(uintptr_t handle) {
  std::shared_ptr<Object> doomed;  // destroyed outside the lock
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(handle);
  if (it == table.objects.end()) return false;
  doomed = std::move(it->second);
  table.objects.erase(it);
  return true;
}

size_t CountOf(Kind kind) {
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  size_t count = 0;
  for (const auto& [value, object] : table.objects) {
    if (object->kind == kind && !object->stock) ++count;
  }
  return count;
}

void RemoveAllButStock() {
  std::vector<std::shared_ptr<Object>> doomed;  // destroyed outside the lock
  Table& table = TheTable();
  std::lock_guard lock(table.mutex);
  for (auto it = table.objects.begin(); it != table.objects.end();) {
    if (it->second->stock) {
      ++it;
      continue;
    }
    doomed.push_back(std::move(it->second));
    it = table.objects.erase(it);
  }
}

void LogBadHandle(const char* what, uintptr_t handle, Kind expected) {
  LogLine(1, "%s: 0x%lx is not a live %s", what, static_cast<unsigned long>(handle), KindName(expected));
}

}  // namespace pixmill
