#include "core/Crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

uint32_t Crc(const std::string& s, uint32_t start = 0) { return Crc32Update(start, s.data(), s.size()); }

TEST(Crc32, KnownValues) {
  struct Row {
    const char* text;
    uint32_t crc;
  } rows[] = {
      {"123456789", 0xCBF43926u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Crc(row.text), row.crc);
  }
}

TEST(Crc32, ContinuesAcrossPieces) {
  const std::string text = "123456789";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Crc(text.substr(cut), Crc(text.substr(0, cut))), 0xCBF43926u);
  }
}

TEST(Crc32, NullOrEmptyLeavesCrc) {
  EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 10), 0x12345678u);
  EXPECT_EQ(Crc32Update(0x12345678u, "x", 0), 0x12345678u);
  EXPECT_EQ(Crc32Update(0, "", 0), 0u);
}

}  // namespace
