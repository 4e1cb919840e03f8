// The platform's file functions over a temporary platform root: file objects,
// delete, rename and the "OSRoot:" root-name form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "atl/atlbase.h"
#include "sharedkit/FS.h"
#include "sharedkit/ZRData.h"
#include "winapi/error.h"
#include "winapi/root_sim.h"

namespace {

namespace fs = std::filesystem;

class FSFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pandrel-fsfile-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary root");
    m_root = pattern;
    fs::create_directories(m_root / "drives" / "c" / "Data");
    sim::winapi::SetRoot(m_root);
  }
  void TearDown() override {
    sim::winapi::SetRoot({});
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  static void Put(std::u16string_view windowsPath, const std::string& bytes) {
    std::ofstream(sim::winapi::HostPath(windowsPath), std::ios::binary) << bytes;
  }
  static std::string Get(std::u16string_view windowsPath) {
    std::ifstream in(sim::winapi::HostPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(std::u16string_view windowsPath) { return fs::exists(sim::winapi::HostPath(windowsPath)); }

  fs::path m_root;
};

TEST(FSPathTest, FileSystemPathsAndTheRootNameForm) {
  struct Case {
    const char16_t* path;
    bool fileSystem;
    std::u16string resolved;
  };
  const Case cases[] = {
      {u"C:\\Data\\a.txt", true, u"C:\\Data\\a.txt"},
      {u"c:/Data/a.txt", true, u"c:/Data/a.txt"},
      {u"\\\\server\\share\\a", true, u"\\\\server\\share\\a"},
      {u"OSRoot:C:\\Data\\a.txt", false, u"C:\\Data\\a.txt"},
      {u"osroot:C:\\Data\\a.txt", false, u"C:\\Data\\a.txt"},
      // What would resolve against wherever the process stands is refused.
      {u"a.txt", false, u""},
      {u"Data\\a.txt", false, u""},
      {u"\\Data\\a.txt", false, u""},
      {u"C:a.txt", false, u""},
      {u"OSRoot:", false, u""},
      {u"OSRoot:a.txt", false, u""},
      {u"OSRoot:OSRoot:C:\\a", false, u""},
      {u"ResRoot:C:\\a", false, u""},
      {u"\\\\\\x", false, u""},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(c.fileSystem, FS::IsFileSystemFile(c.path) != FALSE);
    EXPECT_EQ(c.resolved, std::u16string(FS::ResolvePath(c.path).GetString()));
  }
  EXPECT_FALSE(FS::IsFileSystemFile(nullptr));
  EXPECT_TRUE(FS::ResolvePath(nullptr).IsEmpty());
}

TEST_F(FSFileTest, WriteThenReadBackWithSeekTellAndSize) {
  ATL::CComPtr<IZRFile> file;
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\new.bin", FS::kFileModeCreateWrite, &file));
  ULONG written = 0;
  ASSERT_EQ(S_OK, file->Write("0123456789", 10, &written));
  EXPECT_EQ(10u, written);
  EXPECT_EQ(10, file->Tell());
  EXPECT_EQ(10, file->Size());
  DWORD error = 99;
  EXPECT_EQ(S_OK, file->Seek(4, 0, &error));
  EXPECT_EQ(0u, error);
  ASSERT_EQ(S_OK, file->Write("ab", 2, &written));
  file.Release();
  EXPECT_EQ("0123ab6789", Get(u"C:\\Data\\new.bin"));

  ASSERT_TRUE(FS::CreateFileW(u"OSRoot:C:\\Data\\new.bin", FS::kFileModeRead, &file));
  ATL::CComPtr<IZRBuffer> buffer;
  ASSERT_TRUE(Util::Data::CreateZRBuffer(&buffer));
  ULONG read = 0;
  ASSERT_EQ(S_OK, file->Read(buffer, 4, &read));
  ASSERT_EQ(4u, read);
  EXPECT_EQ("0123", std::string(reinterpret_cast<const char*>(buffer->GetData()), 4));
  EXPECT_EQ(S_OK, file->Seek(-3, 2, &error));
  EXPECT_EQ(0u, error);
  EXPECT_EQ(7, file->Tell());
  // A read past the end gives what is there.
  ASSERT_EQ(S_OK, file->Read(buffer, 100, &read));
  EXPECT_EQ(3u, read);
  EXPECT_EQ(3u, buffer->GetSize());
  ASSERT_EQ(S_OK, file->Read(buffer, 100, &read));
  EXPECT_EQ(0u, read);
  EXPECT_EQ(S_OK, file->Seek(-2, 1, &error));
  EXPECT_EQ(8, file->Tell());
  // Before the start: refused, the position stays.
  EXPECT_EQ(E_FAIL, file->Seek(-9, 1, &error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_NEGATIVE_SEEK), error);
  EXPECT_EQ(8, file->Tell());
  EXPECT_EQ(E_FAIL, file->Seek(0, 7, &error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), error);
  // A file opened for reading takes no bytes.
  EXPECT_NE(S_OK, file->Write("x", 1, &written));
  EXPECT_EQ(0u, written);
  EXPECT_EQ(E_POINTER, file->Read(nullptr, 1, &read));
}

TEST_F(FSFileTest, CreateWriteEmptiesAnExistingFile) {
  Put(u"C:\\Data\\old.bin", "old contents");
  ATL::CComPtr<IZRFile> file;
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\old.bin", FS::kFileModeCreateWrite, &file));
  EXPECT_EQ(0, file->Size());
  ASSERT_EQ(S_OK, file->Write("new", 3, nullptr));
  file.Release();
  EXPECT_EQ("new", Get(u"C:\\Data\\old.bin"));
}

TEST_F(FSFileTest, TheModeBitsOneByOne) {
  Put(u"C:\\Data\\kept.bin", "kept");
  ATL::CComPtr<IZRFile> file;
  // Create without truncate: an existing file keeps its bytes; a missing one is made.
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\kept.bin", FS::kFileModeCreate | FS::kFileModeWrite, &file));
  EXPECT_EQ(4, file->Size());
  file.Release();
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\made.bin", FS::kFileModeCreate | FS::kFileModeWrite, &file));
  EXPECT_EQ(0, file->Size());
  file.Release();
  EXPECT_TRUE(Exists(u"C:\\Data\\made.bin"));
  // Truncate without create: only a file that is there.
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\kept.bin", FS::kFileModeTruncate | FS::kFileModeWrite, &file));
  EXPECT_EQ(0, file->Size());
  file.Release();
  SetLastError(0);
  EXPECT_FALSE(FS::CreateFileW(u"C:\\Data\\none.bin", FS::kFileModeTruncate | FS::kFileModeWrite, &file));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  // Write alone opens what is there.
  Put(u"C:\\Data\\kept.bin", "abc");
  ASSERT_TRUE(FS::CreateFileW(u"C:\\Data\\kept.bin", FS::kFileModeWrite, &file));
  ASSERT_EQ(S_OK, file->Write("X", 1, nullptr));
  file.Release();
  EXPECT_EQ("Xbc", Get(u"C:\\Data\\kept.bin"));
}

TEST_F(FSFileTest, OpensThatFail) {
  struct Case {
    const char16_t* path;
    DWORD mode;
    DWORD error;
  };
  const Case cases[] = {
      {u"C:\\Data\\missing.bin", FS::kFileModeRead, ERROR_FILE_NOT_FOUND},
      {u"OSRoot:C:\\Data\\missing.bin", FS::kFileModeRead, ERROR_FILE_NOT_FOUND},
      {u"C:\\NoFolder\\x.bin", FS::kFileModeCreateWrite, ERROR_PATH_NOT_FOUND},
      {u"relative.bin", FS::kFileModeCreateWrite, ERROR_INVALID_NAME},
      {u"OSRoot:relative.bin", FS::kFileModeRead, ERROR_INVALID_NAME},
      {u"C:\\Data\\x.bin", 0x20000, ERROR_INVALID_PARAMETER},
      {u"C:\\Data\\x.bin", FS::kFileModeTruncate, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    IZRFile* file = reinterpret_cast<IZRFile*>(1);
    SetLastError(0);
    EXPECT_FALSE(FS::CreateFileW(c.path, c.mode, &file));
    EXPECT_EQ(nullptr, file);
    EXPECT_EQ(c.error, GetLastError());
  }
  EXPECT_FALSE(Exists(u"C:\\Data\\x.bin"));
  EXPECT_FALSE(FS::CreateFileW(u"C:\\Data\\x.bin", FS::kFileModeCreateWrite, nullptr));
}

TEST_F(FSFileTest, DeleteInBothFormsAndAMissingFile) {
  Put(u"C:\\Data\\a.txt", "a");
  Put(u"C:\\Data\\b.txt", "b");
  EXPECT_TRUE(FS::DeleteFileW(u"C:\\Data\\a.txt"));
  EXPECT_TRUE(FS::DeleteFileW(u"OSRoot:C:\\Data\\b.txt"));
  EXPECT_FALSE(Exists(u"C:\\Data\\a.txt"));
  EXPECT_FALSE(Exists(u"C:\\Data\\b.txt"));
  SetLastError(0);
  EXPECT_FALSE(FS::DeleteFileW(u"C:\\Data\\a.txt"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(FS::DeleteFileW(u"a.txt"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
  EXPECT_FALSE(FS::DeleteFileW(nullptr));
}

TEST_F(FSFileTest, RenameReplacesAnExistingFile) {
  Put(u"C:\\Data\\info_new.json", "new");
  Put(u"C:\\Data\\info.json", "old");
  ASSERT_TRUE(FS::RenameFile(u"OSRoot:C:\\Data\\info_new.json", u"OSRoot:C:\\Data\\info.json"));
  EXPECT_EQ("new", Get(u"C:\\Data\\info.json"));
  EXPECT_FALSE(Exists(u"C:\\Data\\info_new.json"));
  // Plain paths, no file there yet.
  ASSERT_TRUE(FS::RenameFile(u"C:\\Data\\info.json", u"C:\\Data\\moved.json"));
  EXPECT_EQ("new", Get(u"C:\\Data\\moved.json"));
}

TEST_F(FSFileTest, AFailedRenameLeavesTheOldFile) {
  Put(u"C:\\Data\\a.txt", "a");
  SetLastError(0);
  EXPECT_FALSE(FS::RenameFile(u"C:\\Data\\missing.txt", u"C:\\Data\\b.txt"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
  EXPECT_FALSE(FS::RenameFile(u"C:\\Data\\a.txt", u"C:\\NoFolder\\a.txt"));
  EXPECT_FALSE(FS::RenameFile(u"C:\\Data\\a.txt", u"b.txt"));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_NAME), GetLastError());
  EXPECT_EQ("a", Get(u"C:\\Data\\a.txt"));
}

}  // namespace
