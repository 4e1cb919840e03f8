// Reads bit fields from a byte buffer, most significant bit first: bit 7 of
// the first byte comes first. The reader never reads beyond `size` bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size);

  // The next `count` bits as an unsigned number; the position advances by
  // `count`. False, with `value` and the position untouched, when count is
  // above 32 or fewer than count bits remain. A count of 0 gives 0.
  [[nodiscard]] bool Read(uint32_t count, uint32_t& value);
  // The same field read as a two's-complement number of `count` bits,
  // sign-extended (a 1-bit field is 0 or -1).
  [[nodiscard]] bool ReadSigned(uint32_t count, int32_t& value);

  // Bits consumed so far.
  uint64_t Position() const { return m_position; }
  uint64_t RemainingBits() const { return m_sizeBits - m_position; }

 private:
  const uint8_t* m_data;
  uint64_t m_sizeBits;
  uint64_t m_position = 0;
};
