#include "core/TeaCipher.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::array<uint8_t, 16> kKey = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                      0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};

Bytes FromHex(const std::string& hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

Bytes Encrypt(const Bytes& data) {
  Bytes out(TeaPacketLength(data.size()), 0xEE);
  size_t outLength = 12345;
  TeaPacketEncryptEx(data.data(), data.size(), kKey.data(), out.data(), &outLength);
  EXPECT_EQ(outLength, out.size());
  return out;
}

bool Decrypt(const Bytes& packet, Bytes& data, size_t capacity = 256) {
  data.assign(capacity, 0);
  size_t length = capacity;
  if (!TeaPacketDecryptEx(packet.data(), packet.size(), kKey.data(), data.data(), &length)) {
    return false;
  }
  data.resize(length);
  return true;
}

// Packets and blocks of a reference implementation of the format, so that the
// bytes a peer expects are pinned, not just the round trip.
TEST(TeaCipher, BlockMatchesReference) {
  const Bytes plain = FromHex("0123456789abcdef");
  uint8_t cipher[8];
  TeaEncryptBlock(plain.data(), kKey.data(), cipher);
  EXPECT_EQ(Bytes(cipher, cipher + 8), FromHex("98847bca189016ad"));
  uint8_t back[8];
  TeaDecryptBlock(cipher, kKey.data(), back);
  EXPECT_EQ(Bytes(back, back + 8), plain);
}

TEST(TeaCipher, DecryptsReferencePackets) {
  struct Row {
    const char* name;
    const char* packet;
    std::string data;
  } rows[] = {
      {"seven bytes, pad 7", "937fe6d97611671a111f39f1620a476c869217223b71729b", "pandrel"},
      {"empty, pad 6", "2754981d73b8aecb1fd01e692bf1d731", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes data;
    ASSERT_TRUE(Decrypt(FromHex(row.packet), data));
    EXPECT_EQ(std::string(data.begin(), data.end()), row.data);
  }
}

TEST(TeaCipher, PacketLengthAndHeaderPad) {
  struct Row {
    size_t length;
    size_t packet;
    uint8_t pad;
  } rows[] = {{0, 16, 6}, {1, 16, 5}, {6, 16, 0}, {7, 24, 7}, {14, 24, 0}, {28, 40, 2}, {100, 112, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE("n=" + std::to_string(row.length));
    EXPECT_EQ(TeaPacketLength(row.length), row.packet);
    Bytes data(row.length, 0x5A);
    // Several packets: the header's high bits are random, the low 3 never are.
    for (int i = 0; i < 8; ++i) {
      const Bytes packet = Encrypt(data);
      ASSERT_EQ(packet.size(), row.packet);
      // The first cipher block is the first plain block enciphered (both
      // chaining registers start at zero).
      uint8_t first[8];
      TeaDecryptBlock(packet.data(), kKey.data(), first);
      EXPECT_EQ(first[0] & 0x07, row.pad);
    }
  }
  EXPECT_EQ(TeaPacketLength(SIZE_MAX - 3), 0u);
}

TEST(TeaCipher, RoundTripAndFreshPadding) {
  Bytes data;
  for (int i = 0; i < 41; ++i) data.push_back(static_cast<uint8_t>(i * 7));
  const Bytes a = Encrypt(data);
  const Bytes b = Encrypt(data);
  EXPECT_NE(a, b);
  Bytes da, db;
  ASSERT_TRUE(Decrypt(a, da));
  ASSERT_TRUE(Decrypt(b, db));
  EXPECT_EQ(da, data);
  EXPECT_EQ(db, data);
}

TEST(TeaCipher, DecryptRefusesBadPackets) {
  const Bytes data = {'s', 'e', 'c', 'r', 'e', 't', '!', '?', '#'};
  const Bytes packet = Encrypt(data);
  Bytes out;

  {
    SCOPED_TRACE("not a multiple of 8");
    Bytes cut(packet.begin(), packet.end() - 1);
    EXPECT_FALSE(Decrypt(cut, out));
  }
  {
    SCOPED_TRACE("one block only");
    Bytes cut(packet.begin(), packet.begin() + 8);
    EXPECT_FALSE(Decrypt(cut, out));
  }
  {
    SCOPED_TRACE("last block corrupt");
    Bytes bad = packet;
    bad.back() ^= 0x01;
    EXPECT_FALSE(Decrypt(bad, out));
  }
  {
    SCOPED_TRACE("wrong key");
    std::array<uint8_t, 16> other = kKey;
    other[3] ^= 0x80;
    Bytes buffer(64);
    size_t length = buffer.size();
    EXPECT_FALSE(TeaPacketDecryptEx(packet.data(), packet.size(), other.data(), buffer.data(), &length));
  }
  {
    SCOPED_TRACE("capacity one byte short");
    Bytes buffer(data.size() - 1, 0xCC);
    size_t length = buffer.size();
    EXPECT_FALSE(TeaPacketDecryptEx(packet.data(), packet.size(), kKey.data(), buffer.data(), &length));
    EXPECT_EQ(length, data.size() - 1);
    EXPECT_EQ(buffer, Bytes(data.size() - 1, 0xCC));
  }
  {
    SCOPED_TRACE("exact capacity");
    EXPECT_TRUE(Decrypt(packet, out, data.size()));
    EXPECT_EQ(out, data);
  }
}

}  // namespace
