// The receiver's view of an event packet: a bounded cursor over the sender's
// bytes. Reading past the end yields zeros and marks the reader as failed.
#pragma once

#include <cstdint>

class EventPacketReader {
 public:
  EventPacketReader(const void* data, uint32_t size);

  // The 32-bit word at the cursor; the cursor moves 4 bytes on.
  uint32_t GetU32();
  // A length word and the bytes behind it; the cursor moves past both.
  // Returns the bytes (null when the packet has fewer than `length` left) and
  // stores the length word in `length`.
  const uint8_t* GetField(uint32_t& length);

  uint32_t Remaining() const { return m_size - m_cursor; }
  bool Failed() const { return m_failed; }

 private:
  const uint8_t* m_begin;
  uint32_t m_cursor = 0;
  uint32_t m_size;
  bool m_failed = false;
};
