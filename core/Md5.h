// The MD5 digest (RFC 1321). Md5Digest does a whole message at once; the
// context functions take it in pieces.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kMd5DigestSize = 16;

struct Md5Context {
  uint32_t state[4];    // chaining words A, B, C, D
  uint32_t bits[2];     // message length in bits: low word, high word
  uint8_t buffer[64];   // the block being filled
  uint32_t waiting;     // bytes waiting in the buffer
};

// Sets the standard chaining values and an empty message.
void Md5Init(Md5Context& context);
void Md5Update(Md5Context& context, const void* data, size_t length);
// Pads, writes the digest and leaves the context as after Md5Init.
void Md5Final(Md5Context& context, uint8_t digest[kMd5DigestSize]);
// The block transform: one 64-byte block (read as 16 little-endian words)
// folded into the four chaining words.
void Md5Block(uint32_t state[4], const uint8_t block[64]);

void Md5Digest(uint8_t digest[kMd5DigestSize], const void* data, size_t length);
