// The kill harness itself: it finds the damage a writer that is not safe
// leaves, and none where the writer replaces its file whole.
#include "support/KillHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

using pandrel::test::KillSafePayload;
using pandrel::test::KillSafeRead;

constexpr size_t kSize = 256 * 1024;

// Writes the bytes in small pieces, each its own system call.
void WriteInPieces(const fs::path& file, const std::string& bytes, int extraFlags) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | extraFlags, 0644);
  if (fd < 0) return;
  for (size_t done = 0; done < bytes.size(); done += 512) {
    (void)!::write(fd, bytes.data() + done, std::min<size_t>(512, bytes.size() - done));
  }
  ::close(fd);
}

class KillHarnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kill-harness-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_folder, ec);
  }

  pandrel::test::KillSafeStore FileStore(bool replaceWhole) const {
    pandrel::test::KillSafeStore store;
    store.name = replaceWhole ? "file replaced whole" : "file rewritten in place";
    const fs::path file = m_folder / "data.txt";
    store.write = [file, replaceWhole](uint32_t generation) {
      const std::string bytes = KillSafePayload(generation, kSize);
      if (!replaceWhole) {
        WriteInPieces(file, bytes, O_TRUNC);
        return;
      }
      const fs::path temp = file.string() + ".new";
      WriteInPieces(temp, bytes, O_TRUNC);
      std::rename(temp.c_str(), file.c_str());
    };
    store.read = [file]() -> KillSafeRead {
      std::ifstream in(file, std::ios::binary);
      if (!in) return KillSafeRead::Damaged("the file is gone");
      return KillSafeRead::Payload(std::string(std::istreambuf_iterator<char>(in), {}), kSize);
    };
    return store;
  }

  fs::path m_folder;
};

TEST_F(KillHarnessTest, FindsTheCutFilesOfAWriterThatRewritesInPlace) {
  const pandrel::test::KillSafeReport report = RunKillHarness(FileStore(false), 100);
  EXPECT_FALSE(report.faults.empty()) << report.kills << " kills, " << report.midWrite << " during a write";
  EXPECT_GT(report.midWrite, 0u);
}

TEST_F(KillHarnessTest, FindsNothingWhereTheFileIsReplacedWhole) {
  const pandrel::test::KillSafeReport report = RunKillHarness(FileStore(true), 30);
  EXPECT_EQ(report.kills, 30u);
  EXPECT_GT(report.writesFinished, 0u);
  for (const std::string& fault : report.faults) ADD_FAILURE() << fault;
}

TEST(KillSafePayloadTest, ReadsItsOwnGenerationAndRefusesAnythingElse) {
  const std::string good = KillSafePayload(0x2a, 100);
  EXPECT_EQ(good.size(), 100u);
  EXPECT_EQ(KillSafeRead::Payload(good, 100).generation, 0x2au);
  EXPECT_NE(KillSafePayload(0x2b, 100), good);

  std::string altered = good;
  altered[60] = altered[60] == 'a' ? 'b' : 'a';
  std::string header = good;
  header[4] = 'x';
  const struct {
    const char* what;
    std::string text;
  } bad[] = {
      {"empty", ""},
      {"cut", good.substr(0, 99)},
      {"longer", good + "a"},
      {"one character changed", altered},
      {"no number in the header", header},
      {"another generation's tail", good.substr(0, 13) + KillSafePayload(0x2b, 100).substr(13)},
  };
  for (const auto& row : bad) {
    SCOPED_TRACE(row.what);
    const KillSafeRead read = KillSafeRead::Payload(row.text, 100);
    EXPECT_FALSE(read.generation);
    EXPECT_FALSE(read.fault.empty());
  }
}

TEST(KillCountTest, ComesFromTheEnvironment) {
  const struct {
    const char* value;
    unsigned expected;
  } rows[] = {{nullptr, 7}, {"", 7}, {"300", 300}, {"12x", 7}, {"0", 7}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value ? row.value : "(unset)");
    if (row.value) {
      setenv("PANDREL_KILL_COUNT", row.value, 1);
    } else {
      unsetenv("PANDREL_KILL_COUNT");
    }
    EXPECT_EQ(pandrel::test::KillCount(7), row.expected);
  }
  unsetenv("PANDREL_KILL_COUNT");
}

}  // namespace
