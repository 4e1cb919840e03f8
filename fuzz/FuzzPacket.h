// Any bytes as a packet of the RPC channel, as the host hands packets over.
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
