#include "core/EventPacketReader.h"

#include <cstring>

EventPacketReader::EventPacketReader(const void* data, uint32_t size)
    : m_begin(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

uint32_t EventPacketReader::GetU32() {
  if (Remaining() < 4) {
    m_failed = true;
    m_cursor = m_size;
    return 0;
  }
  uint32_t value;
  std::memcpy(&value, m_begin + m_cursor, 4);
  m_cursor += 4;
  return value;
}

const uint8_t* EventPacketReader::GetField(uint32_t& length) {
  length = GetU32();
  if (m_failed || length > Remaining()) {
    m_failed = true;
    m_cursor = m_size;
    return nullptr;
  }
  const uint8_t* bytes = m_begin + m_cursor;
  m_cursor += length;
  return bytes;
}
