// Reads the fields of an RPC packet (layout in core/RpcPacketWriter.h). The
// length follows its field, so fields come from the end of the used part
// backwards: the field written last is popped first. The reader never reads
// outside the used part; an impossible length ends the reading with empty
// results.
#pragma once

#include <cstdint>
#include <string>

#include "hostrpc/IOrvixRpcPacket.h"

class RpcPacketReader {
 public:
  struct Field {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool Empty() const { return !data; }
  };

  // Takes the packet's buffer and size and moves the cursor to the end of the
  // used part; a packet whose total exceeds its size yields no fields.
  void Attach(IOrvixRpcPacket* packet);
  void Attach(const void* buffer, uint32_t size);

  // The last unread field, or an empty one. A field of length 0 comes back
  // empty and is stepped over, so the field before it can still be popped.
  Field PopField();
  // Moves the cursor to the end of the used part again (when the total does
  // not exceed the size).
  void Skip();

  // A field of exactly 4 bytes gives its value; anything else gives 0.
  uint32_t PopU32();
  // A wide text field (UTF-16 units with their terminator); empty otherwise.
  std::u16string PopWideText();
  // A narrow text field (bytes with their terminator); empty otherwise.
  std::string PopNarrowText();

 private:
  const uint8_t* m_begin = nullptr;
  uint32_t m_size = 0;
  uint32_t m_cursor = 0;
};
