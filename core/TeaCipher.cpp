#include "core/TeaCipher.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kCycles = 16;
constexpr uint32_t kDecryptSum = kDelta * kCycles;  // 0xE3779B90
constexpr size_t kHeaderSize = 1;
constexpr size_t kSaltSize = 2;
constexpr size_t kTrailerSize = 7;
constexpr size_t kOverhead = kHeaderSize + kSaltSize + kTrailerSize;

uint32_t LoadBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void StoreBe32(uint32_t v, uint8_t* p) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

// Padding only needs to be unpredictable, but a peer that sees many packets
// must not be able to reconstruct the generator's state, so it comes from the
// kernel rather than from a seeded linear generator.
void FillRandom(uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t got = getrandom(bytes + done, count - done, 0);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  if (done == count) return;
  // getrandom is missing (very old kernel): random_device reads the same pool.
  static thread_local std::random_device device;
  for (; done < count; ++done) bytes[done] = static_cast<uint8_t>(device());
}

void XorBlock(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
  for (size_t i = 0; i < kTeaBlockSize; ++i) dst[i] = a[i] ^ b[i];
}

}  // namespace

void TeaEncryptBlock(const uint8_t in[kTeaBlockSize], const uint8_t key[kTeaKeySize],
                     uint8_t out[kTeaBlockSize]) {
  uint32_t y = LoadBe32(in);
  uint32_t z = LoadBe32(in + 4);
  const uint32_t a = LoadBe32(key), b = LoadBe32(key + 4), c = LoadBe32(key + 8),
                 d = LoadBe32(key + 12);
  uint32_t sum = 0;
  for (int i = 0; i < kCycles; ++i) {
    sum += kDelta;
    y += ((z << 4) + a) ^ (z + sum) ^ ((z >> 5) + b);
    z += ((y << 4) + c) ^ (y + sum) ^ ((y >> 5) + d);
  }
  StoreBe32(y, out);
  StoreBe32(z, out + 4);
}

void TeaDecryptBlock(const uint8_t in[kTeaBlockSize], const uint8_t key[kTeaKeySize],
                     uint8_t out[kTeaBlockSize]) {
  uint32_t y = LoadBe32(in);
  uint32_t z = LoadBe32(in + 4);
  const uint32_t a = LoadBe32(key), b = LoadBe32(key + 4), c = LoadBe32(key + 8),
                 d = LoadBe32(key + 12);
  uint32_t sum = kDecryptSum;
  for (int i = 0; i < kCycles; ++i) {
    z -= ((y << 4) + c) ^ (y + sum) ^ ((y >> 5) + d);
    y -= ((z << 4) + a) ^ (z + sum) ^ ((z >> 5) + b);
    sum -= kDelta;
  }
  StoreBe32(y, out);
  StoreBe32(z, out + 4);
}

size_t TeaPacketLength(size_t length) {
  if (length > SIZE_MAX - kOverhead - (kTeaBlockSize - 1)) return 0;
  return (length + kOverhead + kTeaBlockSize - 1) / kTeaBlockSize * kTeaBlockSize;
}

void TeaPacketEncryptEx(const uint8_t* data, size_t length, const uint8_t key[kTeaKeySize],
                        uint8_t* out, size_t* outLength) {
  *outLength = 0;
  const size_t total = TeaPacketLength(length);
  if (total == 0) return;
  const size_t pad = total - length - kOverhead;

  // The plain stream is built block by block so that no copy of the whole
  // message is needed: header, filler and salt, then data, then the zeros.
  uint8_t random[kHeaderSize + 7 + kSaltSize];
  FillRandom(random, kHeaderSize + pad + kSaltSize);
  random[0] = static_cast<uint8_t>((random[0] & 0xF8u) | pad);
  const size_t prefix = kHeaderSize + pad + kSaltSize;

  uint8_t prevCipher[kTeaBlockSize] = {};
  uint8_t prevInput[kTeaBlockSize] = {};
  size_t pos = 0;  // position in the plain stream
  while (pos < total) {
    uint8_t plain[kTeaBlockSize];
    for (size_t i = 0; i < kTeaBlockSize; ++i, ++pos) {
      if (pos < prefix) {
        plain[i] = random[pos];
      } else if (pos < prefix + length) {
        plain[i] = data[pos - prefix];
      } else {
        plain[i] = 0;
      }
    }
    uint8_t input[kTeaBlockSize];
    XorBlock(input, plain, prevCipher);
    uint8_t cipher[kTeaBlockSize];
    TeaEncryptBlock(input, key, cipher);
    XorBlock(cipher, cipher, prevInput);
    std::memcpy(out + *outLength, cipher, kTeaBlockSize);
    *outLength += kTeaBlockSize;
    std::memcpy(prevCipher, cipher, kTeaBlockSize);
    std::memcpy(prevInput, input, kTeaBlockSize);
  }
}

bool TeaPacketDecryptEx(const uint8_t* packet, size_t length, const uint8_t key[kTeaKeySize],
                        uint8_t* out, size_t* outLength) {
  if (!packet || !outLength || length % kTeaBlockSize != 0 || length < 2 * kTeaBlockSize) {
    return false;
  }
  std::vector<uint8_t> plain(length);
  uint8_t prevCipher[kTeaBlockSize] = {};
  uint8_t prevInput[kTeaBlockSize] = {};
  for (size_t off = 0; off < length; off += kTeaBlockSize) {
    const uint8_t* cipher = packet + off;
    uint8_t block[kTeaBlockSize];
    XorBlock(block, cipher, prevInput);
    uint8_t input[kTeaBlockSize];
    TeaDecryptBlock(block, key, input);
    XorBlock(plain.data() + off, input, prevCipher);
    std::memcpy(prevCipher, cipher, kTeaBlockSize);
    std::memcpy(prevInput, input, kTeaBlockSize);
  }
  const size_t pad = plain[0] & 0x07u;
  const size_t prefix = kHeaderSize + pad + kSaltSize;
  if (length < prefix + kTrailerSize) return false;
  const size_t dataLength = length - prefix - kTrailerSize;
  for (size_t i = length - kTrailerSize; i < length; ++i) {
    if (plain[i] != 0) return false;
  }
  if (dataLength > *outLength || (dataLength && !out)) return false;
  if (dataLength) std::memcpy(out, plain.data() + prefix, dataLength);
  *outLength = dataLength;
  return true;
}
