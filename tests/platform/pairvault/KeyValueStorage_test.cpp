#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pairvault/StorageFolders.h"
#include "pairvault/pairvault.h"
#include "pairvault/pairvault_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kStore = "C:\\Orvix\\1.0.0\\Data\\0\\Test.db";

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Logged(std::string_view text) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.formatted.find(text) != std::string::npos) return true;
  }
  return false;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A fresh platform root with the bin folder set, as the host lays it out.
class KeyValueStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pairvault-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
    fs::create_directories(m_root / "drives" / "c");
    sim::winapi::SetRoot(m_root);
    const char* old = std::getenv("OrvixBinPath");
    m_oldBin = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("OrvixBinPath", "C:\\Orvix\\1.0.0\\bin", 1);
  }
  void TearDown() override {
    sim::pairvault::Reset();
    if (m_oldBin) {
      setenv("OrvixBinPath", m_oldBin->c_str(), 1);
    } else {
      unsetenv("OrvixBinPath");
    }
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  fs::path Host(const char* windowsPath) const {
    return sim::winapi::HostPath(std::u16string(windowsPath, windowsPath + std::strlen(windowsPath)));
  }

  fs::path m_root;
  std::optional<std::string> m_oldBin;
};

TEST_F(KeyValueStorageTest, EveryKindSurvivesCloseAndReopen) {
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  const std::vector<uint8_t> blob = {0x00, 0xFF, 0x10, 0x00};
  ASSERT_TRUE(SetDword(store, "dword", 0xFFFFFFFFu));
  ASSERT_TRUE(SetDword(store, "zero", 0));
  ASSERT_TRUE(SetText(store, "text", u"重庆银行 bank"));
  ASSERT_TRUE(SetText(store, "empty text", u""));
  ASSERT_TRUE(SetBlob(store, "blob", blob.data(), static_cast<DWORD>(blob.size())));
  ASSERT_TRUE(SetBlob(store, "empty blob", nullptr, 0));
  ASSERT_TRUE(CloseKeyValueStorage(store));
  EXPECT_TRUE(fs::exists(Host(kStore)));

  store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  DWORD value = 7;
  EXPECT_TRUE(GetDword(store, "dword", &value));
  EXPECT_EQ(value, 0xFFFFFFFFu);
  EXPECT_TRUE(GetDword(store, "zero", &value));
  EXPECT_EQ(value, 0u);

  WCHAR text[32] = {};
  DWORD units = 32;
  EXPECT_TRUE(GetText(store, "text", text, &units));
  EXPECT_EQ(std::u16string(text), u"重庆银行 bank");
  EXPECT_EQ(units, 9u);
  units = 32;
  EXPECT_TRUE(GetText(store, "empty text", text, &units));
  EXPECT_EQ(units, 0u);
  EXPECT_EQ(text[0], 0);

  uint8_t bytes[8] = {};
  DWORD size = sizeof(bytes);
  EXPECT_TRUE(GetBlob(store, "blob", bytes, &size));
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), blob);
  size = sizeof(bytes);
  EXPECT_TRUE(GetBlob(store, "empty blob", bytes, &size));
  EXPECT_EQ(size, 0u);

  // A readable store is never moved aside.
  EXPECT_FALSE(fs::exists(Host(kStore).string() + ".corrupt"));
}

TEST_F(KeyValueStorageTest, GettersLeaveTheOutputAloneForAbsentKeysAndOtherKinds) {
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  ASSERT_TRUE(SetText(store, "text", u"5"));
  ASSERT_TRUE(SetDword(store, "dword", 5));

  DWORD value = 42;
  EXPECT_FALSE(GetDword(store, "absent", &value));
  EXPECT_FALSE(GetDword(store, "text", &value));
  EXPECT_EQ(value, 42u);
  WCHAR text[4] = {u'x', 0};
  DWORD units = 4;
  EXPECT_FALSE(GetText(store, "dword", text, &units));
  EXPECT_EQ(text[0], u'x');
  DWORD size = 0;
  EXPECT_FALSE(GetBlob(store, "text", nullptr, &size));

  // Writing another kind replaces the value; deleting removes it.
  ASSERT_TRUE(SetDword(store, "text", 9));
  EXPECT_TRUE(GetDword(store, "text", &value));
  EXPECT_EQ(value, 9u);
  EXPECT_TRUE(DeleteKey(store, "text"));
  EXPECT_TRUE(DeleteKey(store, "text"));
  EXPECT_FALSE(GetDword(store, "text", &value));
}

TEST_F(KeyValueStorageTest, BuffersTooSmallReportTheSizeNeeded) {
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_TRUE(SetText(store, "text", u"abcdef"));
  const uint8_t blob[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(SetBlob(store, "blob", blob, 5));

  DWORD units = 0;
  EXPECT_TRUE(GetText(store, "text", nullptr, &units));
  EXPECT_EQ(units, 7u);
  WCHAR small[6] = {u'q', 0};
  units = 6;
  EXPECT_FALSE(GetText(store, "text", small, &units));
  EXPECT_EQ(units, 7u);
  EXPECT_EQ(small[0], u'q');

  DWORD bytes = 0;
  EXPECT_TRUE(GetBlob(store, "blob", nullptr, &bytes));
  EXPECT_EQ(bytes, 5u);
  uint8_t four[4] = {};
  bytes = 4;
  EXPECT_FALSE(GetBlob(store, "blob", four, &bytes));
  EXPECT_EQ(bytes, 5u);
}

TEST_F(KeyValueStorageTest, HandlesAreDistinctAndDieWithClose) {
  DWORD a = OpenKeyValueStorage(kStore);
  DWORD b = OpenKeyValueStorageW(u"C:\\Orvix\\Other.db");
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), 2u);
  EXPECT_TRUE(CloseKeyValueStorage(a));
  EXPECT_FALSE(CloseKeyValueStorage(a));
  EXPECT_FALSE(SetDword(a, "k", 1));
  EXPECT_FALSE(GetStorageLock(a));
  EXPECT_FALSE(CloseKeyValueStorage(0));
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), 1u);
}

TEST_F(KeyValueStorageTest, PathsThatMapNowhereOpenNothing) {
  for (const char* path : {"", "Test.db", "\\\\server\\share\\Test.db", "C:\\Orvix\\", "C:"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(OpenKeyValueStorage(path), 0u);
  }
  EXPECT_EQ(OpenKeyValueStorage(nullptr), 0u);
  EXPECT_EQ(OpenKeyValueStorageW(nullptr), 0u);
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), 0u);
}

TEST_F(KeyValueStorageTest, TheLockIsReentrantForItsHandle) {
  DWORD store = OpenKeyValueStorage(kStore);
  EXPECT_FALSE(ReleaseStorageLock(store));
  ASSERT_TRUE(GetStorageLock(store));
  ASSERT_TRUE(GetStorageLock(store));
  ASSERT_TRUE(SetDword(store, "k", 1));
  EXPECT_TRUE(ReleaseStorageLock(store));
  EXPECT_TRUE(ReleaseStorageLock(store));
  EXPECT_FALSE(ReleaseStorageLock(store));
}

TEST_F(KeyValueStorageTest, WritesUnderTheLockShowTogetherAtTheLastRelease) {
  DWORD writer = OpenKeyValueStorage(kStore);
  DWORD reader = OpenKeyValueStorage(kStore);
  ASSERT_TRUE(GetStorageLock(writer));
  ASSERT_TRUE(GetStorageLock(writer));
  ASSERT_TRUE(SetDword(writer, "a", 1));
  ASSERT_TRUE(SetDword(writer, "b", 2));
  ASSERT_TRUE(ReleaseStorageLock(writer));

  DWORD value = 0;
  EXPECT_FALSE(GetDword(reader, "a", &value));
  ASSERT_TRUE(ReleaseStorageLock(writer));
  EXPECT_TRUE(GetDword(reader, "a", &value));
  EXPECT_EQ(value, 1u);
  EXPECT_TRUE(GetDword(reader, "b", &value));
  EXPECT_EQ(value, 2u);
}

TEST_F(KeyValueStorageTest, AnotherHandleWaitsForTheLockAndGivesUpAtTheTimeout) {
  sim::pairvault::SetLockTimeout(20);
  DWORD first = OpenKeyValueStorage(kStore);
  DWORD second = OpenKeyValueStorage(kStore);
  ASSERT_TRUE(GetStorageLock(first));
  EXPECT_FALSE(GetStorageLock(second));
  EXPECT_FALSE(SetDword(second, "k", 1));  // a write needs the lock too
  ASSERT_TRUE(ReleaseStorageLock(first));
  EXPECT_TRUE(GetStorageLock(second));
  EXPECT_TRUE(ReleaseStorageLock(second));
}

TEST_F(KeyValueStorageTest, ClosingWhileLockedCommitsAndFreesTheFile) {
  sim::pairvault::SetLockTimeout(20);
  DWORD first = OpenKeyValueStorage(kStore);
  ASSERT_TRUE(GetStorageLock(first));
  ASSERT_TRUE(SetDword(first, "k", 3));
  ASSERT_TRUE(CloseKeyValueStorage(first));

  DWORD second = OpenKeyValueStorage(kStore);
  EXPECT_TRUE(GetStorageLock(second));
  DWORD value = 0;
  EXPECT_TRUE(GetDword(second, "k", &value));
  EXPECT_EQ(value, 3u);
}

// Runs in a child process started by the next test: tries the lock of the
// store without waiting and exits 0 when it got it, 3 when it did not.
TEST(KeyValueStorageChild, TryLock) {
  const char* root = std::getenv("PAIRVAULT_CHILD_ROOT");
  if (!root) GTEST_SKIP() << "only run as the child of LockHoldsAcrossProcesses";
  sim::winapi::SetRoot(root);
  sim::pairvault::SetLockTimeout(0);
  DWORD store = OpenKeyValueStorage(kStore);
  std::_Exit(store != 0 && GetStorageLock(store) ? 0 : 3);
}

int TryLockInChild(const fs::path& root) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("PAIRVAULT_CHILD_ROOT", root.c_str(), 1);
    execl("/proc/self/exe", "child", "--gtest_filter=KeyValueStorageChild.TryLock", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(KeyValueStorageTest, LockHoldsAcrossProcesses) {
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_TRUE(GetStorageLock(store));
  EXPECT_EQ(TryLockInChild(m_root), 3);
  ASSERT_TRUE(ReleaseStorageLock(store));
  EXPECT_EQ(TryLockInChild(m_root), 0);
}

// A store made afresh, from no file or from an empty one, is a store like any
// other: its table is made without waiting for the disk, its writes kept.
TEST_F(KeyValueStorageTest, AStoreMadeFromNothingOrAnEmptyFileKeepsItsWrites) {
  for (const bool emptyFile : {false, true}) {
    const fs::path file = Host(kStore);
    std::error_code ec;
    fs::remove(file, ec);
    if (emptyFile) WriteFile(file, "");
    DWORD store = OpenKeyValueStorage(kStore);
    ASSERT_NE(store, 0u) << emptyFile;
    EXPECT_TRUE(SetDword(store, "k", 7)) << emptyFile;
    ASSERT_TRUE(CloseKeyValueStorage(store));
    EXPECT_FALSE(fs::exists(file.string() + ".corrupt")) << emptyFile;
    store = OpenKeyValueStorage(kStore);
    ASSERT_NE(store, 0u);
    DWORD value = 0;
    EXPECT_TRUE(GetDword(store, "k", &value)) << emptyFile;
    EXPECT_EQ(value, 7u) << emptyFile;
    ASSERT_TRUE(CloseKeyValueStorage(store));
  }
}

TEST_F(KeyValueStorageTest, AFileThatIsNoDatabaseIsMovedAsideAndReplaced) {
  const fs::path file = Host(kStore);
  const std::string garbage = "this is no database at all, but someone's bytes\n";
  WriteFile(file, garbage);

  sim::sharedkit::ClearLog();
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt"), garbage);
  EXPECT_TRUE(Logged("is not a usable store"));
  EXPECT_TRUE(Logged("moved the damaged store aside"));
  DWORD value = 5;
  EXPECT_FALSE(GetDword(store, "k", &value));
  EXPECT_TRUE(SetDword(store, "k", 1));
  ASSERT_TRUE(CloseKeyValueStorage(store));

  // The next damaged file does not overwrite the first one kept aside.
  WriteFile(file, "again");
  store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt"), garbage);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt.1"), "again");
}

TEST_F(KeyValueStorageTest, ADamagedDatabaseIsMovedAside) {
  const fs::path file = Host(kStore);
  {
    DWORD store = OpenKeyValueStorage(kStore);
    ASSERT_TRUE(GetStorageLock(store));
    std::string big(3000, 'x');
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(SetText(store, ("key" + std::to_string(i)).c_str(), u"value"));
    ASSERT_TRUE(SetBlob(store, "big", big.data(), static_cast<DWORD>(big.size())));
    ASSERT_TRUE(ReleaseStorageLock(store));
    ASSERT_TRUE(CloseKeyValueStorage(store));
  }
  // Scribble over the second page (the table's first page): the header still
  // says SQLite, the content does not hold.
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096; i < 8192; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteFile(file, bytes);

  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt"), bytes);
  DWORD size = 0;
  EXPECT_FALSE(GetBlob(store, "big", nullptr, &size));
  EXPECT_TRUE(SetDword(store, "k", 1));
}

TEST_F(KeyValueStorageTest, AFileThatCannotBeOpenedIsLeftAlone) {
  // A folder where the file should be: not a damaged store, so nothing moves.
  const fs::path file = Host(kStore);
  fs::create_directories(file / "inside");
  EXPECT_EQ(OpenKeyValueStorage(kStore), 0u);
  EXPECT_TRUE(fs::exists(file / "inside"));
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt"));
}

TEST_F(KeyValueStorageTest, ATableOfAnotherShapeIsMovedAside) {
  const fs::path file = Host(kStore);
  fs::create_directories(file.parent_path());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE pairs (a, b); INSERT INTO pairs VALUES (1, 2);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_TRUE(fs::exists(file.string() + ".corrupt"));
  EXPECT_TRUE(SetDword(store, "k", 1));
}

TEST_F(KeyValueStorageTest, ADatabaseOfAnUnreadableFormatIsMovedAside) {
  // A schema format number no reader knows: the file opens, every statement
  // on it fails with an ordinary error, and no write would ever succeed.
  const fs::path file = Host(kStore);
  {
    DWORD store = OpenKeyValueStorage(kStore);
    ASSERT_TRUE(SetDword(store, "k", 7));
    ASSERT_TRUE(CloseKeyValueStorage(store));
  }
  std::string bytes = ReadFile(file);
  ASSERT_GT(bytes.size(), 48u);
  bytes[44] = bytes[45] = bytes[46] = 0;
  bytes[47] = 15;
  WriteFile(file, bytes);

  sim::sharedkit::ClearLog();
  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt"), bytes);
  EXPECT_TRUE(Logged("is not a usable store"));
  EXPECT_TRUE(SetDword(store, "k", 9));
  DWORD value = 0;
  EXPECT_TRUE(GetDword(store, "k", &value));
  EXPECT_EQ(value, 9u);
}

TEST_F(KeyValueStorageTest, AKeyIndexOutOfStepWithItsTableIsMovedAside) {
  // The key index names "kez" where the table holds "key": the structure
  // holds, but a write would add a second "key" while reads kept the first.
  const fs::path file = Host(kStore);
  {
    DWORD store = OpenKeyValueStorage(kStore);
    ASSERT_TRUE(SetDword(store, "key", 1));
    ASSERT_TRUE(CloseKeyValueStorage(store));
  }
  std::string bytes = ReadFile(file);
  const size_t indexPage = 2 * 4096;  // page 3: the key index, after the schema and the table
  ASSERT_GE(bytes.size(), indexPage + 4096);
  const size_t at = bytes.rfind("key", indexPage + 4096);
  ASSERT_NE(at, std::string::npos);
  ASSERT_GE(at, indexPage);
  bytes[at + 2] = 'z';
  WriteFile(file, bytes);

  DWORD store = OpenKeyValueStorage(kStore);
  ASSERT_NE(store, 0u);
  EXPECT_EQ(ReadFile(file.string() + ".corrupt"), bytes);
  EXPECT_TRUE(SetDword(store, "key", 2));
  DWORD value = 0;
  EXPECT_TRUE(GetDword(store, "key", &value));
  EXPECT_EQ(value, 2u);
}

TEST_F(KeyValueStorageTest, FolderRulesOfApplicationsAndUsers) {
  using pairvault::internal::AppStoragePath;
  using pairvault::internal::UserStoragePath;
  EXPECT_EQ(AppStoragePath(0, "LCSetting.db"), u"C:\\Orvix\\1.0.0\\Data\\0\\LCSetting.db");
  EXPECT_EQ(AppStoragePath(200000006, "a.db"), u"C:\\Orvix\\1.0.0\\Data\\200000006\\a.db");
  EXPECT_EQ(UserStoragePath(0, "LCSetting.db"), u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\LCSetting.db");
  EXPECT_EQ(UserStoragePath(123456, "LCSetting.db"), u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\123456\\LCSetting.db");

  // Bin folders written with forward or doubled separators, or a trailing one.
  for (const char* bin : {"C:/Orvix//1.0.0/bin", "C:\\Orvix\\1.0.0\\bin\\"}) {
    SCOPED_TRACE(bin);
    setenv("OrvixBinPath", bin, 1);
    EXPECT_EQ(AppStoragePath(0, "x.db"), u"C:\\Orvix\\1.0.0\\Data\\0\\x.db");
  }
}

TEST_F(KeyValueStorageTest, NamesAndBinFoldersThatWouldLeaveTheFolderAreRefused) {
  using pairvault::internal::AppStoragePath;
  for (const char* name : {"", ".", "..", "..\\LCSetting.db", "a/b.db", "sub\\a.db", "C:a.db"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(AppStoragePath(0, name));
    EXPECT_FALSE(pairvault::internal::UserStoragePath(7, name));
    EXPECT_EQ(pairvault::internal::OpenStorageForApp(0, name), 0u);
  }
  for (const char* bin : {"", "bin", "Orvix\\bin", "\\Orvix\\bin"}) {
    SCOPED_TRACE(bin);
    setenv("OrvixBinPath", bin, 1);
    EXPECT_FALSE(AppStoragePath(0, "x.db"));
  }
  unsetenv("OrvixBinPath");
  EXPECT_FALSE(AppStoragePath(0, "x.db"));
  EXPECT_EQ(sim::pairvault::OpenHandleCount(), 0u);
}

TEST_F(KeyValueStorageTest, OpeningByNameCreatesTheFolders) {
  DWORD store = pairvault::internal::OpenStorageForAccount(42, "LCSetting.db");
  ASSERT_NE(store, 0u);
  EXPECT_EQ(sim::pairvault::HostFileOf(store),
            Host("C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\42\\LCSetting.db"));
}

}  // namespace
