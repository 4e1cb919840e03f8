#include "winapi/memory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "error_log.h"
#include "winapi/error.h"

namespace {

struct Block {
  void* data = nullptr;
  size_t size = 0;
  bool moveable = false;
  LONG locks = 0;
};

// Every live block by handle, and moveable handles by address. A fixed
// block's handle is its address; a moveable block's handle is the address of
// its Block record, which never equals a data address.
struct Heap {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Block*> byHandle;
  std::unordered_map<const void*, uintptr_t> moveableByAddress;
};

Heap& TheHeap() {
  static Heap* heap = new Heap;
  return *heap;
}

uintptr_t Key(HGLOBAL h) {
  return reinterpret_cast<uintptr_t>(h);
}

// Looks a handle up with the heap lock held; logs and sets the error when unknown.
Block* Find(Heap& heap, HGLOBAL h, const char* caller) {
  auto it = heap.byHandle.find(Key(h));
  if (it != heap.byHandle.end()) return it->second;
  if (h != nullptr) winapi::detail::LogFault("%s: unknown memory handle %p", caller, h);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

void* AllocateData(size_t bytes, bool zero) {
  // A zero-byte block still gets a unique address.
  size_t n = bytes == 0 ? 1 : bytes;
  return zero ? calloc(1, n) : malloc(n);
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = AllocateData(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* block = new Block{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
  uintptr_t handle = block->moveable ? reinterpret_cast<uintptr_t>(block)
                                     : reinterpret_cast<uintptr_t>(data);
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  heap.byHandle[handle] = block;
  if (block->moveable) heap.moveableByAddress[data] = handle;
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
  if (memory == nullptr) return nullptr;
  Heap& heap = TheHeap();
  Block* block = nullptr;
  {
    std::lock_guard lock(heap.mutex);
    block = Find(heap, memory, "GlobalFree");
    if (block == nullptr) return memory;
    heap.byHandle.erase(Key(memory));
    if (block->moveable) heap.moveableByAddress.erase(block->data);
  }
  free(block->data);
  delete block;
  return nullptr;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* block = Find(heap, memory, "GlobalLock");
  if (block == nullptr) return nullptr;
  if (block->moveable) ++block->locks;
  return block->data;
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* block = Find(heap, memory, "GlobalUnlock");
  if (block == nullptr) return FALSE;
  if (block->locks == 0) {
    // A fixed block is never locked.
    SetLastError(block->moveable ? ERROR_NOT_LOCKED : ERROR_SUCCESS);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* block = Find(heap, memory, "GlobalSize");
  return block == nullptr ? 0 : block->size;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  Block* block = Find(heap, memory, "GlobalReAlloc");
  if (block == nullptr) return nullptr;
  if (bytes <= block->size) {
    // Shrinking keeps the block where it is.
    block->size = bytes;
    return memory;
  }
  // A fixed block may only move when the caller allows it; its handle is
  // its address, so moving gives a new handle.
  if (!block->moveable && (flags & GMEM_MOVEABLE) == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = AllocateData(bytes, false);
  if (data == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  memcpy(data, block->data, block->size);
  if ((flags & GMEM_ZEROINIT) != 0) {
    memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
  }
  free(block->data);
  uintptr_t handle = Key(memory);
  if (block->moveable) {
    heap.moveableByAddress.erase(block->data);
    heap.moveableByAddress[data] = handle;
  } else {
    heap.byHandle.erase(handle);
    handle = reinterpret_cast<uintptr_t>(data);
    heap.byHandle[handle] = block;
  }
  block->data = data;
  block->size = bytes;
  return reinterpret_cast<HGLOBAL>(handle);
}

HGLOBAL WINAPI GlobalHandle(LPCVOID address) {
  Heap& heap = TheHeap();
  std::lock_guard lock(heap.mutex);
  auto moveable = heap.moveableByAddress.find(address);
  if (moveable != heap.moveableByAddress.end()) return reinterpret_cast<HGLOBAL>(moveable->second);
  if (heap.byHandle.count(reinterpret_cast<uintptr_t>(address)) != 0) {
    return const_cast<LPVOID>(address);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes) {
  return GlobalAlloc(flags, bytes);
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
  return GlobalFree(memory);
}

LPVOID WINAPI LocalLock(HLOCAL memory) {
  return GlobalLock(memory);
}

BOOL WINAPI LocalUnlock(HLOCAL memory) {
  return GlobalUnlock(memory);
}

SIZE_T WINAPI LocalSize(HLOCAL memory) {
  return GlobalSize(memory);
}

HLOCAL WINAPI LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) {
  return GlobalReAlloc(memory, bytes, flags);
}
