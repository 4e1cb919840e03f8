// The standard reflected CRC-32 (polynomial 0xEDB88320, as in zip and PNG).
#pragma once

#include <cstddef>
#include <cstdint>

// Continues `crc` over the bytes; start a new checksum with 0. The value is
// complemented on entry and exit, so Crc32Update(Crc32Update(0, a), b) is the
// checksum of a followed by b. Null data or a length of 0 returns crc as it is.
uint32_t Crc32Update(uint32_t crc, const void* data, size_t length);
