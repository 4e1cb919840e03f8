// BufferHolder: holds one reference to a sharedkit byte buffer (IZRBuffer),
// or none, and releases it when it goes.
#pragma once

#include "sharedkit/ZRData.h"
#include "winapi/types.h"

class BufferHolder {
 public:
  BufferHolder() = default;
  ~BufferHolder();
  BufferHolder(const BufferHolder&) = delete;
  BufferHolder& operator=(const BufferHolder&) = delete;

  // The held buffer, created when there is none; null only when it cannot be
  // created. The holder keeps its reference.
  IZRBuffer* Get();
  // Creates the buffer when absent, then replaces its bytes; the buffer's own
  // result (E_OUTOFMEMORY when there is no buffer).
  HRESULT Write(const void* data, ULONG length);
  // Releases the held buffer; the holder is empty.
  void Release();
  // Releases, then gives the address of the (null) held pointer for a
  // function that fills it, such as Util::Data::CreateZRBuffer.
  IZRBuffer** ReleaseAndGetAddress();
  // Creates the buffer when absent.
  void EnsureCreated();

 private:
  IZRBuffer* m_buffer = nullptr;
};
