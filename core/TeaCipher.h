// TEA with 16 cycles (delta 0x9E3779B9) on 64-bit blocks, and the packet mode
// that chains those blocks over a whole message. The packet format is read by
// peers outside this library, so every byte of it is fixed: blocks and keys
// are big-endian 32-bit words; a packet is one header byte (low 3 bits: the
// filler count), that many filler bytes, 2 more random bytes, the data and 7
// zero bytes, chained block by block.
//
// Keys belong to the callers; nothing here keeps one.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kTeaBlockSize = 8;
constexpr size_t kTeaKeySize = 16;

void TeaEncryptBlock(const uint8_t in[kTeaBlockSize], const uint8_t key[kTeaKeySize],
                     uint8_t out[kTeaBlockSize]);
void TeaDecryptBlock(const uint8_t in[kTeaBlockSize], const uint8_t key[kTeaKeySize],
                     uint8_t out[kTeaBlockSize]);

// The size of the packet for `length` data bytes: length + 10 rounded up to a
// multiple of 8. 0 when that does not fit a size_t.
size_t TeaPacketLength(size_t length);

// Encrypts `data` into `out`, which must hold TeaPacketLength(length) bytes
// (not checked). *outLength is set to 0 first and grows by 8 per block
// written. Header, filler and the 2 random bytes come from the system's
// random source, so two packets of the same data differ.
void TeaPacketEncryptEx(const uint8_t* data, size_t length, const uint8_t key[kTeaKeySize],
                        uint8_t* out, size_t* outLength);

// Decrypts a packet. On entry *outLength is the capacity of `out`; on success
// it is the data length. False, with `out` possibly scribbled but *outLength
// untouched, when the packet is not a multiple of 8, shorter than 16 bytes,
// would give more data than the capacity, or its 7 trailing bytes are not zero
// (wrong key or corrupt packet).
[[nodiscard]] bool TeaPacketDecryptEx(const uint8_t* packet, size_t length,
                                      const uint8_t key[kTeaKeySize], uint8_t* out,
                                      size_t* outLength);
