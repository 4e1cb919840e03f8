// The receiver's view of an event packet: a bounded cursor over the sender's
// bytes. Reading past the end yields zeros and marks the reader as failed.
#pragma once

#include <cstdint>
#include <cstring>

class EventPacketReader {
 public:
  // Inline: every handler of a fire reads the packet through it.
  EventPacketReader(const void* data, uint32_t size)
      : m_begin(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  // The 32-bit word at the cursor; the cursor moves 4 bytes on.
  uint32_t GetU32() {
    if (Remaining() < 4) {
      Fail();
      return 0;
    }
    uint32_t value;
    std::memcpy(&value, m_begin + m_cursor, 4);
    m_cursor += 4;
    return value;
  }
  // A length word and the bytes behind it; the cursor moves past both.
  // Returns the bytes (null when the packet has fewer than `length` left) and
  // stores the length word in `length`.
  const uint8_t* GetField(uint32_t& length) {
    length = GetU32();
    if (m_failed || length > Remaining()) {
      Fail();
      return nullptr;
    }
    const uint8_t* bytes = m_begin + m_cursor;
    m_cursor += length;
    return bytes;
  }

  uint32_t Remaining() const { return m_size - m_cursor; }
  bool Failed() const { return m_failed; }

 private:
  void Fail() {
    m_failed = true;
    m_cursor = m_size;
  }

  const uint8_t* m_begin;
  uint32_t m_cursor = 0;
  uint32_t m_size;
  bool m_failed = false;
};
