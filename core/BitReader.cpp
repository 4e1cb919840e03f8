#include "core/BitReader.h"

BitReader::BitReader(const uint8_t* data, size_t size)
    : m_data(data), m_sizeBits(data ? uint64_t{size} * 8 : 0) {}

bool BitReader::Read(uint32_t count, uint32_t& value) {
  if (count > 32 || count > RemainingBits()) return false;
  uint64_t result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t bit = m_position + i;
    const uint8_t byte = m_data[bit / 8];
    result = (result << 1) | ((byte >> (7 - bit % 8)) & 1u);
  }
  m_position += count;
  value = static_cast<uint32_t>(result);
  return true;
}

bool BitReader::ReadSigned(uint32_t count, int32_t& value) {
  uint32_t raw = 0;
  if (!Read(count, raw)) return false;
  if (count > 0 && count < 32 && (raw >> (count - 1)) & 1u) raw |= ~0u << count;
  value = static_cast<int32_t>(raw);
  return true;
}
