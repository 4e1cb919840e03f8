// Fuzz input as a host packet: the bytes as the packet's buffer, as the host
// hands them over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hostrpc/IOrvixRpcPacket.h"

namespace pandrel::fuzz {

class BytesPacket : public IOrvixRpcPacket {
 public:
  BytesPacket(const uint8_t* data, size_t size) : m_data(data), m_size(static_cast<DWORD>(size)) {}
  DWORD GetSize() override { return m_size; }
  BYTE* GetBuffer() override { return const_cast<BYTE*>(m_data); }

 private:
  const uint8_t* m_data;
  DWORD m_size;
};

}  // namespace pandrel::fuzz
