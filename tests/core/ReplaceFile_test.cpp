// Reading the start of a file: the bytes it holds up to the limit, whether
// more follow, and room taken for what the file holds, not for the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ReplaceFile.h"
#include "support/PlatformFixture.h"

namespace {

class ReplaceFileTest : public pandrel::test::PlatformFixture {};

std::vector<BYTE> Pattern(size_t size) {
  std::vector<BYTE> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<BYTE>(i * 7 + i / 251);
  return bytes;
}

TEST_F(ReplaceFileTest, AFilesStartIsReadUpToTheLimit) {
  constexpr size_t kLimit = 8 << 20;
  struct Row {
    const char* what;
    size_t fileBytes;
    size_t limit;
    size_t expected;
    bool truncated;
  };
  const Row rows[] = {
      {"an empty file", 0, kLimit, 0, false},
      {"a few bytes", 10, kLimit, 10, false},
      {"more than a first guess of room", 70000, kLimit, 70000, false},
      {"exactly the limit", 5000, 5000, 5000, false},
      {"one byte over the limit", 5001, 5000, 5000, true},
      {"far over the limit", 3 << 20, 100000, 100000, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::u16string path = u"C:\\prefix.bin";
    const std::vector<BYTE> content = Pattern(row.fileBytes);
    ASSERT_TRUE(WriteFileReplacing(path, content.data(), content.size()));
    std::vector<BYTE> bytes{1, 2, 3};
    bool truncated = !row.truncated;
    ASSERT_TRUE(ReadFilePrefix(path, row.limit, bytes, &truncated));
    EXPECT_EQ(truncated, row.truncated);
    ASSERT_EQ(bytes.size(), row.expected);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), content.begin()));
    // A small file under a limit of megabytes holds little room.
    EXPECT_LE(bytes.capacity(), std::max<size_t>(row.expected, 4096) + 1);
  }
}

TEST_F(ReplaceFileTest, AMissingFileReadsAsNothing) {
  std::vector<BYTE> bytes{1, 2, 3};
  EXPECT_FALSE(ReadFilePrefix(u"C:\\missing.bin", 100, bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadFilePrefix(u"", 100, bytes));
}

}  // namespace
