// Writes fields into a packet that the host created. Layout of an RPC packet:
//
//   offset 0        total: bytes in use, this word included (4 when empty)
//   offset 4        bytes of field 1, then its 32-bit length L1
//   offset 8 + L1   bytes of field 2, then L2, and so on
//
// All words are 32-bit little-endian. Every writing operation reserves the
// whole packet it is about to write and writes it from the start of the
// buffer, so one operation always yields one complete packet; with no packet
// or a failed Reserve it returns false and leaves the packet as it was.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/RpcField.h"
#include "hostrpc/OrvixHeapPacket.h"

class RpcPacketWriter {
 public:
  void Attach(OrvixHeapPacket* packet);

  // Writes the total 4 into the first word and puts the cursor behind it.
  // False when there is no packet or its buffer cannot hold the word.
  [[nodiscard]] bool Begin();
  // Adds a field of n bytes (and its length word) to the total.
  void AddFieldLength(uint32_t n);

  [[nodiscard]] bool WriteU32(uint32_t value);
  [[nodiscard]] bool WriteTwoU32(uint32_t a, uint32_t b);
  // The whole packet from a field list, in order.
  [[nodiscard]] bool WriteFields(std::initializer_list<RpcField> fields);
  // Appends one raw field at the cursor of a writer that has begun, without
  // reserving; false (nothing written) when the buffer has no room for it.
  [[nodiscard]] bool WriteBytes(const void* bytes, uint32_t length);

  // The total written so far (0 before Begin).
  uint32_t Total() const;

 private:
  bool AppendField(const void* bytes, uint32_t length);

  OrvixHeapPacket* m_packet = nullptr;
  // Offsets into the packet's buffer; the buffer is asked for afresh on every
  // write, since a Reserve may move it.
  bool m_begun = false;
  uint32_t m_cursor = 0;
};
