#include "core/BitReader.h"

#include <gtest/gtest.h>

namespace {

TEST(BitReader, ReadsMostSignificantBitFirst) {
  const uint8_t bytes[] = {0x78, 0x00};
  BitReader reader(bytes, sizeof bytes);
  uint32_t value = 99;
  ASSERT_TRUE(reader.Read(5, value));
  EXPECT_EQ(value, 15u);
  EXPECT_EQ(reader.Position(), 5u);
  ASSERT_TRUE(reader.Read(3, value));  // 0x78 = 01111 000
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(reader.Position(), 8u);
}

TEST(BitReader, FieldsAcrossBytes) {
  const uint8_t bytes[] = {0xA5, 0xC3, 0xFF, 0x01, 0x80};
  struct Row {
    uint32_t count;
    uint32_t value;
  } rows[] = {
      {3, 0b101}, {7, 0b0010111}, {6, 0b000011}, {1, 1}, {16, 0xFE03}, {7, 0},
  };
  BitReader reader(bytes, sizeof bytes);
  uint64_t position = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(position);
    uint32_t value = 0;
    ASSERT_TRUE(reader.Read(row.count, value));
    EXPECT_EQ(value, row.value);
    position += row.count;
    EXPECT_EQ(reader.Position(), position);
  }
  EXPECT_EQ(reader.RemainingBits(), 0u);
}

TEST(BitReader, EdgeCounts) {
  const uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x12};
  {
    SCOPED_TRACE("zero bits");
    BitReader reader(bytes, sizeof bytes);
    uint32_t value = 7;
    ASSERT_TRUE(reader.Read(0, value));
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(reader.Position(), 0u);
  }
  {
    SCOPED_TRACE("32 bits");
    BitReader reader(bytes, sizeof bytes);
    uint32_t value = 0;
    ASSERT_TRUE(reader.Read(32, value));
    EXPECT_EQ(value, 0xDEADBEEFu);
  }
  {
    SCOPED_TRACE("32 bits off a byte boundary");
    BitReader reader(bytes, sizeof bytes);
    uint32_t value = 0;
    ASSERT_TRUE(reader.Read(4, value));
    ASSERT_TRUE(reader.Read(32, value));
    EXPECT_EQ(value, 0xEADBEEF1u);
  }
  {
    SCOPED_TRACE("33 bits refused");
    BitReader reader(bytes, sizeof bytes);
    uint32_t value = 7;
    EXPECT_FALSE(reader.Read(33, value));
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(reader.Position(), 0u);
  }
  {
    SCOPED_TRACE("past the end refused, exact end accepted");
    BitReader reader(bytes, 2);
    uint32_t value = 7;
    ASSERT_TRUE(reader.Read(10, value));
    EXPECT_FALSE(reader.Read(7, value));
    EXPECT_EQ(reader.Position(), 10u);
    ASSERT_TRUE(reader.Read(6, value));
    EXPECT_EQ(value, 0x2Du);
    EXPECT_FALSE(reader.Read(1, value));
    EXPECT_TRUE(reader.Read(0, value));
  }
  {
    SCOPED_TRACE("empty and null buffers");
    BitReader empty(bytes, 0);
    BitReader null(nullptr, 100);
    uint32_t value = 0;
    EXPECT_FALSE(empty.Read(1, value));
    EXPECT_FALSE(null.Read(1, value));
    EXPECT_TRUE(null.Read(0, value));
  }
}

TEST(BitReader, SignedFields) {
  // 0xF0 0x0F = 1111 0000 0000 1111
  const uint8_t bytes[] = {0xF0, 0x0F, 0x80, 0x00, 0x00, 0x00};
  BitReader reader(bytes, sizeof bytes);
  int32_t value = 0;
  ASSERT_TRUE(reader.ReadSigned(4, value));
  EXPECT_EQ(value, -1);
  ASSERT_TRUE(reader.ReadSigned(5, value));
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(reader.ReadSigned(7, value));  // 0001111
  EXPECT_EQ(value, 15);
  ASSERT_TRUE(reader.ReadSigned(32, value));
  EXPECT_EQ(value, INT32_MIN);
  BitReader one(bytes, 1);
  ASSERT_TRUE(one.ReadSigned(1, value));
  EXPECT_EQ(value, -1);
}

}  // namespace
