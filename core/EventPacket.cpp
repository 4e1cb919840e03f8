#include "core/EventPacket.h"

#include <new>

#include "core/Log.h"

void ReportEventPacketAssert(EventPacketCheck check) {
  const int line = static_cast<int>(check);
  LogWrite(u"orvixeventex", line, u"EventPacket", 2, u"Assert", u"assertion failed: %s (%s:%d)", u"FALSE",
           u"orvixeventex", line);
}

bool EventPacket::Alloc(uint32_t size) {
  if (m_data || size == 0) return false;
  m_data = new (std::nothrow) uint8_t[size]();
  if (!m_data) return false;
  m_cursor = 0;
  m_size = size;
  return true;
}

bool EventPacket::PutU32(uint32_t value) {
  if (!m_data || m_size - m_cursor < 4) return false;
  std::memcpy(m_data + m_cursor, &value, 4);
  m_cursor += 4;
  return true;
}

bool EventPacket::PutBytes(const void* bytes, uint32_t length) {
  if (!m_data || m_size - m_cursor < 4 || m_size - m_cursor - 4 < length) return false;
  if (length && !bytes) return false;
  PutU32(length);
  if (length) std::memcpy(m_data + m_cursor, bytes, length);
  m_cursor += length;
  return true;
}

void EventPacket::Free() {
  delete[] m_data;
  m_data = nullptr;
  m_cursor = 0;
  m_size = 0;
}
