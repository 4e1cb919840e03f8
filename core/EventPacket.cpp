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
  if (size <= kInlineSize) {
    std::memset(m_inline, 0, size);
    m_data = m_inline;
  } else {
    m_data = new (std::nothrow) uint8_t[size]();
    if (!m_data) return false;
  }
  m_cursor = 0;
  m_size = size;
  return true;
}

void EventPacket::Free() {
  if (m_data != m_inline) delete[] m_data;
  m_data = nullptr;
  m_cursor = 0;
  m_size = 0;
}
