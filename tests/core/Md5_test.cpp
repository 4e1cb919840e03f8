#include "core/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Hex(const uint8_t digest[kMd5DigestSize]) {
  std::string out;
  char buf[3];
  for (size_t i = 0; i < kMd5DigestSize; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    out += buf;
  }
  return out;
}

struct Vector {
  const char* message;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Vector kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, Rfc1321Suite) {
  for (const Vector& v : kRfc1321) {
    SCOPED_TRACE(v.message);
    uint8_t digest[kMd5DigestSize];
    Md5Digest(digest, v.message, std::strlen(v.message));
    EXPECT_EQ(Hex(digest), v.digest);
  }
}

// Feeding the message in pieces of every size crosses the block boundary at
// every offset and the padding's 56-byte edge.
TEST(Md5, PiecewiseUpdatesMatchOneShot) {
  for (const Vector& v : kRfc1321) {
    const size_t length = std::strlen(v.message);
    for (size_t piece = 1; piece <= 65; ++piece) {
      SCOPED_TRACE(std::string(v.message) + " in pieces of " + std::to_string(piece));
      Md5Context context;
      Md5Init(context);
      for (size_t off = 0; off < length; off += piece) {
        Md5Update(context, v.message + off, std::min(piece, length - off));
      }
      uint8_t digest[kMd5DigestSize];
      Md5Final(context, digest);
      EXPECT_EQ(Hex(digest), v.digest);
    }
  }
}

TEST(Md5, PaddingEdgesAndReuse) {
  // 55, 56 and 64 bytes: the length fits behind the 0x80, just does not, and
  // a whole block of padding follows a full block.
  struct Row {
    size_t length;
    const char* digest;
  } rows[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {64, "014842d480b571495a4a0363793f7367"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    const std::string message(row.length, 'a');
    uint8_t digest[kMd5DigestSize];
    Md5Digest(digest, message.data(), message.size());
    EXPECT_EQ(Hex(digest), row.digest);
  }
  // Md5Final leaves a fresh context behind.
  Md5Context context;
  Md5Init(context);
  Md5Update(context, "junk", 4);
  uint8_t digest[kMd5DigestSize];
  Md5Final(context, digest);
  Md5Update(context, "abc", 3);
  Md5Final(context, digest);
  EXPECT_EQ(Hex(digest), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
