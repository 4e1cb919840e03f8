// The table of pixmill's objects: canvases, textures and the GDI objects.
// One table for all kinds, so that a handle of one kind given where another
// is expected is refused instead of being misread. Values fit in 32 bits, are
// never 0 and are not reused until the counter has gone round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pixmill {

enum class Kind { Canvas, Texture, Dc, Font, Brush, Pen, Bitmap };

const char* KindName(Kind kind);

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  uintptr_t handle = 0;  // set by Insert
  bool stock = false;    // stock objects are never removed
};

// Stores the object and gives it its handle value.
uintptr_t Insert(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(uintptr_t handle);
// Removes the entry; false when the handle is not in the table.
bool Remove(uintptr_t handle);
size_t CountOf(Kind kind);
// Removes every object but the stock ones (sim::pixmill::Reset).
void RemoveAllButStock();

// The object when the handle is live and of that kind; else null and, when
// `what` is given, a log line naming the call.
template <class T>
std::shared_ptr<T> LookupAs(uintptr_t handle, const char* what = nullptr);

void LogBadHandle(const char* what, uintptr_t handle, Kind expected);

template <class T>
std::shared_ptr<T> LookupAs(uintptr_t handle, const char* what) {
  std::shared_ptr<Object> object = handle ? Lookup(handle) : nullptr;
  if (object && object->kind == T::kKind) return std::static_pointer_cast<T>(object);
  if (what) LogBadHandle(what, handle, T::kKind);
  return nullptr;
}

template <class H>
uintptr_t Value(H handle) {
  return reinterpret_cast<uintptr_t>(handle);
}
template <class H>
H AsHandle(uintptr_t value) {
  return reinterpret_cast<H>(value);
}

}  // namespace pixmill
