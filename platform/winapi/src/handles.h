// The table of kernel handles (threads, events, files, find handles, ...).
// Handle values are small integers that fit in 32 bits; 0 and -1 are never used.
#pragma once

#include <memory>

#include "winapi/types.h"

namespace winapi::detail {

struct KernelObject {
  virtual ~KernelObject() = default;
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes the entry; false when the handle is not in the table.
bool RemoveHandle(HANDLE handle);

}  // namespace winapi::detail
