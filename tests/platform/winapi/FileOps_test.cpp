// Attributes, folders, delete, copy, move, temporary files and drives.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "FsTestRoot.h"
#include "winapi/env.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/file_sim.h"
#include "winapi/thread.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

class FileOpsTest : public FsTestRoot {
 protected:
  fs::path C(const char* rest) const { return m_root / "drives/c" / rest; }
};

TEST_F(FileOpsTest, AttributesAndTheirErrors) {
  WriteHost(C("dir/file.txt"), "x");
  WriteHost(C("dir/.dotted"), "x");
  struct Row {
    const char16_t* path;
    DWORD attributes;
    DWORD error;
  } rows[] = {
      {u"C:\\dir", FILE_ATTRIBUTE_DIRECTORY, 0},
      {u"C:\\dir\\file.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"C:\\DIR\\FILE.TXT", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"C:\\dir\\.dotted", FILE_ATTRIBUTE_ARCHIVE, 0},
      {u"C:\\dir\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {u"C:\\nodir\\missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {u"C:\\dir\\file.txt\\x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
      {u"C:\\dir\\file.txt\\", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
      {u"C:\\dir\\*.txt", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(row.path), row.attributes);
    if (row.error) {
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
}

TEST_F(FileOpsTest, DeniedPathsAreRefusedWhetherTheyExistOrNot) {
  WriteHost(C("secret/file.txt"), "x");
  sim::winapi::DenyAccess(u"c:\\SECRET\\");
  sim::winapi::DenyAccess(u"C:\\secret\\absent.txt");
  for (const char16_t* path : {u"C:\\secret", u"C:\\Secret\\", u"C:\\secret\\absent.txt"}) {
    SCOPED_TRACE(Utf8(path));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(RemoveDirectoryW(path));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  EXPECT_EQ(GetFileAttributesW(u"C:\\secret\\file.txt"), FILE_ATTRIBUTE_ARCHIVE) << "only the names given";
  EXPECT_TRUE(fs::exists(C("secret")));

  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(GetFileAttributesW(u"C:\\secret"), FILE_ATTRIBUTE_DIRECTORY) << "forgotten with the root";
}

TEST_F(FileOpsTest, HiddenAndReadOnlyRoundTripAndPersist) {
  WriteHost(C("a.txt"), "x");
  fs::create_directories(C("folder"));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\folder", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesW(u"C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(GetFileAttributesW(u"C:\\FOLDER"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);

  // Kept in the root: still there after the root is set again.
  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(GetFileAttributesW(u"C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);

  // FILE_ATTRIBUTE_NORMAL alone clears everything.
  ASSERT_TRUE(SetFileAttributesW(u"C:\\a.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(u"C:\\a.txt"), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(SetFileAttributesW(u"C:\\a.txt", FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(GetFileAttributesW(u"C:\\a.txt"), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_FALSE(SetFileAttributesW(u"C:\\missing", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOpsTest, CreateAndRemoveDirectory) {
  EXPECT_TRUE(CreateDirectoryW(u"C:\\new", nullptr));
  EXPECT_TRUE(fs::is_directory(C("new")));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\NEW", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(u"C:\\missing\\new", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // A folder must leave room for a file name below it.
  EXPECT_FALSE(CreateDirectoryW((u"C:\\" + std::u16string(247, u'd')).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

  WriteHost(C("new/file.txt"), "x");
  struct Row {
    const char16_t* path;
    DWORD error;
  } rows[] = {
      {u"C:\\new", ERROR_DIR_NOT_EMPTY},
      {u"C:\\new\\file.txt", ERROR_DIRECTORY},
      {u"C:\\missing", ERROR_FILE_NOT_FOUND},
      {u"C:\\", ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    EXPECT_FALSE(RemoveDirectoryW(row.path));
    EXPECT_EQ(GetLastError(), row.error);
  }
  // The current directory is held open.
  fs::create_directories(C("cwd"));
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\cwd"));
  EXPECT_FALSE(RemoveDirectoryW(u"C:\\cwd"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\cwd"));

  ASSERT_TRUE(DeleteFileW(u"C:\\new\\file.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"C:\\new"));
  EXPECT_FALSE(fs::exists(C("new")));
}

TEST_F(FileOpsTest, DeleteFile) {
  WriteHost(C("f.txt"), "x");
  WriteHost(C("ro.txt"), "x");
  fs::create_directories(C("dir"));
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  struct Row {
    const char16_t* path;
    DWORD error;
  } rows[] = {
      {u"C:\\missing.txt", ERROR_FILE_NOT_FOUND},
      {u"C:\\nodir\\f.txt", ERROR_PATH_NOT_FOUND},
      {u"C:\\dir", ERROR_ACCESS_DENIED},
      {u"C:\\ro.txt", ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    EXPECT_FALSE(DeleteFileW(row.path));
    EXPECT_EQ(GetLastError(), row.error);
  }
  ASSERT_TRUE(SetFileAttributesW(u"C:\\f.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(DeleteFileW(u"C:\\F.TXT"));
  EXPECT_FALSE(fs::exists(C("f.txt")));
  // A new file of the same name does not inherit the old one's attributes.
  WriteHost(C("f.txt"), "y");
  EXPECT_EQ(GetFileAttributesW(u"C:\\f.txt"), FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileOpsTest, CopyFile) {
  WriteHost(C("src.txt"), "source");
  WriteHost(C("dst.txt"), "old");
  WriteHost(C("ro.txt"), "old");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  struct Row {
    const char* name;
    const char16_t* from;
    const char16_t* to;
    BOOL failIfExists;
    DWORD error;
  } rows[] = {
      {"target exists", u"C:\\src.txt", u"C:\\dst.txt", TRUE, ERROR_FILE_EXISTS},
      {"source missing", u"C:\\none.txt", u"C:\\x.txt", FALSE, ERROR_FILE_NOT_FOUND},
      {"source folder missing", u"C:\\nodir\\a.txt", u"C:\\x.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"target folder missing", u"C:\\src.txt", u"C:\\nodir\\x.txt", FALSE, ERROR_PATH_NOT_FOUND},
      {"read-only target", u"C:\\src.txt", u"C:\\ro.txt", FALSE, ERROR_ACCESS_DENIED},
      {"onto itself", u"C:\\src.txt", u"C:\\SRC.TXT", FALSE, ERROR_SHARING_VIOLATION},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(CopyFileW(row.from, row.to, row.failIfExists));
    EXPECT_EQ(GetLastError(), row.error);
  }
  EXPECT_EQ(ReadHost(C("dst.txt")), "old");
  EXPECT_EQ(ReadHost(C("ro.txt")), "old");

  ASSERT_TRUE(SetFileAttributesW(u"C:\\src.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\dst.txt", FALSE));
  EXPECT_EQ(ReadHost(C("dst.txt")), "source");
  EXPECT_TRUE(CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", TRUE));
  // A copy keeps the attributes (marked for archiving) and the write time.
  EXPECT_EQ(GetFileAttributesW(u"C:\\copy.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(fs::last_write_time(C("copy.txt")), fs::last_write_time(C("src.txt")));
  // Nothing half-written is left beside the target.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(m_root / "drives/c")) {
    if (entry.is_regular_file()) names.insert(entry.path().filename());
  }
  EXPECT_EQ(names, (std::set<std::string>{"copy.txt", "dst.txt", "ro.txt", "src.txt"}));
}

TEST_F(FileOpsTest, MoveFile) {
  fs::create_directories(m_root / "drives/d");
  WriteHost(C("a.txt"), "a");
  WriteHost(C("b.txt"), "b");
  WriteHost(C("dir/inner.txt"), "i");
  struct Row {
    const char* name;
    const char16_t* from;
    const char16_t* to;
    DWORD flags;
    DWORD error;
  } rows[] = {
      {"target exists", u"C:\\a.txt", u"C:\\b.txt", 0, ERROR_ALREADY_EXISTS},
      {"source missing", u"C:\\none.txt", u"C:\\x.txt", 0, ERROR_FILE_NOT_FOUND},
      {"target folder missing", u"C:\\a.txt", u"C:\\nodir\\x.txt", 0, ERROR_PATH_NOT_FOUND},
      {"another drive without copying", u"C:\\a.txt", u"D:\\a.txt", 0, ERROR_NOT_SAME_DEVICE},
      {"a folder to another drive", u"C:\\dir", u"D:\\dir", MOVEFILE_COPY_ALLOWED, ERROR_NOT_SAME_DEVICE},
      {"a folder into itself", u"C:\\dir", u"C:\\dir\\sub", 0, ERROR_SHARING_VIOLATION},
      {"replacing a folder", u"C:\\a.txt", u"C:\\dir", MOVEFILE_REPLACE_EXISTING, ERROR_ACCESS_DENIED},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(MoveFileExW(row.from, row.to, row.flags));
    EXPECT_EQ(GetLastError(), row.error);
  }

  ASSERT_TRUE(SetFileAttributesW(u"C:\\a.txt", FILE_ATTRIBUTE_HIDDEN));
  EXPECT_TRUE(MoveFileExW(u"C:\\a.txt", u"C:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHost(C("b.txt")), "a");
  EXPECT_FALSE(fs::exists(C("a.txt")));
  // The attributes go with the file.
  EXPECT_EQ(GetFileAttributesW(u"C:\\b.txt"), FILE_ATTRIBUTE_HIDDEN);

  // A rename that changes only the case.
  EXPECT_TRUE(MoveFileW(u"C:\\b.txt", u"C:\\B.TXT"));
  EXPECT_TRUE(fs::exists(C("B.TXT")));
  EXPECT_FALSE(fs::exists(C("b.txt")));

  // MoveFileW copies across drives.
  EXPECT_TRUE(MoveFileW(u"C:\\B.TXT", u"D:\\moved.txt"));
  EXPECT_EQ(ReadHost(m_root / "drives/d/moved.txt"), "a");
  EXPECT_FALSE(fs::exists(C("B.TXT")));

  EXPECT_TRUE(MoveFileW(u"C:\\dir", u"C:\\renamed"));
  EXPECT_EQ(ReadHost(C("renamed/inner.txt")), "i");
}

// What each call leaves as the last error when it succeeds, and the errors of
// a few edges.
TEST_F(FileOpsTest, LastErrorsAsOnWindows) {
  WriteHost(C("f.txt"), "data");
  fs::create_directories(C("d"));
  WriteHost(C("src.txt"), "source");
  HANDLE file = CreateFileW(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  auto read = [&] {
    char buffer[4];
    DWORD done = 0;
    return ReadFile(file, buffer, sizeof buffer, &done, nullptr);
  };
  struct Row {
    const char* name;
    std::function<BOOL()> call;
    BOOL result;
    DWORD error;  // after SetLastError(0xDEAD)
  } rows[] = {
      {"a read leaves it", read, TRUE, 0xDEAD},
      {"a read at the end leaves it", read, TRUE, 0xDEAD},
      {"a write leaves it",
       [&] {
         DWORD done = 0;
         return WriteFile(file, "more", 4, &done, nullptr);
       },
       TRUE, 0xDEAD},
      {"a copy clears it", [] { return CopyFileW(u"C:\\src.txt", u"C:\\copy.txt", FALSE); }, TRUE, ERROR_SUCCESS},
      {"deleting no name", [] { return DeleteFileW(nullptr); }, FALSE, ERROR_PATH_NOT_FOUND},
      {"deleting an empty name", [] { return DeleteFileW(u""); }, FALSE, ERROR_PATH_NOT_FOUND},
      {"a folder of an empty name", [] { return CreateDirectoryW(u"", nullptr); }, FALSE, ERROR_PATH_NOT_FOUND},
      {"a folder that is there", [] { return CreateDirectoryW(u"C:\\", nullptr); }, FALSE, ERROR_ALREADY_EXISTS},
      {"a folder named by its \".\"", [] { return CreateDirectoryW(u"C:\\d\\.", nullptr); }, FALSE,
       ERROR_ALREADY_EXISTS},
      {"a folder named by a wildcard", [] { return CreateDirectoryW(u"C:\\?", nullptr); }, FALSE, ERROR_INVALID_NAME},
      {"removing an empty name", [] { return RemoveDirectoryW(u""); }, FALSE, ERROR_PATH_NOT_FOUND},
      {"the full path of no name", [] { return static_cast<BOOL>(GetFullPathNameW(nullptr, 0, nullptr, nullptr)); },
       FALSE, ERROR_INVALID_NAME},
      {"the full path of an empty name",
       [] { return static_cast<BOOL>(GetFullPathNameW(u"", 0, nullptr, nullptr)); }, FALSE, ERROR_INVALID_NAME},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLastError(0xDEAD);
    EXPECT_EQ(row.call(), row.result);
    EXPECT_EQ(GetLastError(), row.error);
  }
  EXPECT_TRUE(CloseHandle(file));
  // A failed full path leaves the buffer and the file part alone.
  WCHAR buffer[8] = u"keep";
  LPWSTR part = buffer + 1;
  EXPECT_EQ(GetFullPathNameW(nullptr, 8, buffer, &part), 0u);
  EXPECT_EQ(std::u16string(buffer), u"keep");
  EXPECT_EQ(part, buffer + 1);
}

TEST_F(FileOpsTest, ReplacingANameThatDiffersOnlyInCaseTakesTheNewCase) {
  struct Row {
    const char* name;
    const char16_t* from;
    const char16_t* to;
    DWORD flags;
    const char* onDisk;
  } rows[] = {
      {"replacing", u"C:\\case.txt", u"C:\\CASE.TXT", MOVEFILE_REPLACE_EXISTING, "CASE.TXT"},
      {"without replacing", u"C:\\case.txt", u"C:\\Case.Txt", 0, "Case.Txt"},
      {"named in another case than on disk", u"C:\\CASE.txt", u"C:\\case.TXT", MOVEFILE_REPLACE_EXISTING,
       "case.TXT"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(m_root / "drives/c");
    fs::create_directories(m_root / "drives/c");
    WriteHost(C("case.txt"), "x");
    EXPECT_TRUE(MoveFileExW(row.from, row.to, row.flags));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root / "drives/c")) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{row.onDisk}));
    EXPECT_EQ(ReadHost(C(row.onDisk)), "x");
  }
}

TEST_F(FileOpsTest, TempPathFollowsTheEnvironmentAsWindowsDoes) {
  struct Saved {
    const char16_t* name;
    std::u16string value;
  } saved[] = {{u"TMP", {}}, {u"TEMP", {}}, {u"USERPROFILE", {}}};
  for (Saved& s : saved) {
    WCHAR value[MAX_PATH] = {};
    GetEnvironmentVariableW(s.name, value, MAX_PATH);
    s.value = value;
  }
  struct Row {
    const char* name;
    const char16_t* tmp;
    const char16_t* temp;
    const char16_t* profile;
    std::u16string result;
  } rows[] = {
      {"TMP first", u"C:\\tmp-folder", u"C:\\temp-folder", u"C:\\Users\\someone", u"C:\\tmp-folder\\"},
      {"then TEMP", nullptr, u"C:\\temp-folder\\", u"C:\\Users\\someone", u"C:\\temp-folder\\"},
      {"then the profile", nullptr, nullptr, u"C:\\Users\\someone", u"C:\\Users\\someone\\"},
      {"then the Windows folder", nullptr, nullptr, nullptr, u"C:\\Windows\\"},
      {"an empty value counts as none", u"", nullptr, u"C:\\p", u"C:\\p\\"},
      {"a relative value is made full", u"rel\\x", nullptr, nullptr, u"C:\\rel\\x\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetEnvironmentVariableW(u"TMP", row.tmp);
    SetEnvironmentVariableW(u"TEMP", row.temp);
    SetEnvironmentVariableW(u"USERPROFILE", row.profile);
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetTempPathW(MAX_PATH, path), row.result.size());
    EXPECT_EQ(std::u16string(path), row.result);
  }
  // The rest of the buffer is zeroed; all of it when the path does not fit.
  SetEnvironmentVariableW(u"TMP", u"C:\\t");
  WCHAR buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(GetTempPathW(8, buffer), 5u);
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"C:\\t\\\0\0\0", 8));
  std::fill(std::begin(buffer), std::end(buffer), u'x');
  EXPECT_EQ(GetTempPathW(5, buffer), 6u);
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"\0\0\0\0\0xxx", 8));
  EXPECT_EQ(GetTempPathW(0, nullptr), 6u);
  for (const Saved& s : saved) SetEnvironmentVariableW(s.name, s.value.empty() ? nullptr : s.value.c_str());
}

TEST_F(FileOpsTest, TempPathAndTempFileNames) {
  WCHAR path[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, path);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\user\\AppData\\Local\\Temp\\");
  EXPECT_EQ(n, 33u);
  EXPECT_TRUE(fs::is_directory(C("Users/user/AppData/Local/Temp")));
  WCHAR small[8];
  EXPECT_EQ(GetTempPathW(8, small), 34u);

  std::set<std::u16string> names;
  for (int i = 0; i < 50; ++i) {
    WCHAR name[MAX_PATH];
    const UINT unique = GetTempFileNameW(path, u"prefix", 0, name);
    ASSERT_NE(unique, 0u);
    const std::u16string text(name);
    EXPECT_EQ(text.rfind(u"C:\\Users\\user\\AppData\\Local\\Temp\\pre", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 4), u".TMP");
    EXPECT_NE(GetFileAttributesW(name), INVALID_FILE_ATTRIBUTES) << "the file is created";
    names.insert(text);
  }
  EXPECT_EQ(names.size(), 50u);

  // A number of our own only forms the name.
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"C:\\work", u"ab", 0x1A2B, name), 0x1A2Bu);
  EXPECT_EQ(std::u16string(name), u"C:\\work\\ab1A2B.TMP");
  EXPECT_FALSE(fs::exists(C("work")));
  EXPECT_EQ(GetTempFileNameW(u"C:\\missing", u"ab", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  char narrow[MAX_PATH];
  EXPECT_NE(GetTempFileNameA("C:\\Users\\user\\AppData\\Local\\Temp", "ht_", 0, narrow), 0u);
  EXPECT_EQ(std::string(narrow).rfind("C:\\Users\\user\\AppData\\Local\\Temp\\ht_", 0), 0u);
}

TEST_F(FileOpsTest, LongAndShortNamesAreTheNameGiven) {
  WriteHost(C("Dir/File.txt"), "x");
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetLongPathNameW(u"C:\\dir\\file.txt", buffer, MAX_PATH), 15u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\dir\\file.txt");
  EXPECT_EQ(GetShortPathNameW(u"C:\\Dir\\File.txt", buffer, MAX_PATH), 15u);
  EXPECT_EQ(GetLongPathNameW(u"C:\\dir\\file.txt", buffer, 4), 16u);
  EXPECT_EQ(GetLongPathNameW(u"C:\\dir\\none.txt", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileOpsTest, DrivesAreTheFoldersPresent) {
  fs::create_directories(m_root / "drives/d");
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3));
  WCHAR list[32];
  const DWORD n = GetLogicalDriveStringsW(32, list);
  EXPECT_EQ(std::u16string(list, n), std::u16string(u"C:\\\0D:\\\0", 8));
  EXPECT_EQ(list[n], 0);

  EXPECT_EQ(GetDriveTypeW(u"C:\\"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(u"d:"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(nullptr), DRIVE_FIXED);
  EXPECT_EQ(GetDriveTypeW(u"Q:\\"), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeW(u"C:\\Windows"), DRIVE_NO_ROOT_DIR);
  sim::winapi::SetDriveType(u'd', DRIVE_REMOVABLE);
  EXPECT_EQ(GetDriveTypeW(u"D:\\"), DRIVE_REMOVABLE);

  WCHAR fileSystem[16];
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationW(u"C:\\", nullptr, 0, &serial, nullptr, nullptr, fileSystem, 16));
  EXPECT_EQ(std::u16string(fileSystem), u"NTFS");
  sim::winapi::SetVolumeInformation(u'D', u"FAT32", u"STICK");
  WCHAR label[16];
  ASSERT_TRUE(GetVolumeInformationW(u"D:\\", label, 16, nullptr, nullptr, nullptr, fileSystem, 16));
  EXPECT_EQ(std::u16string(fileSystem), u"FAT32");
  EXPECT_EQ(std::u16string(label), u"STICK");
  EXPECT_FALSE(GetVolumeInformationW(u"Q:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));

  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"C:\\", &available, &total, &free));
  EXPECT_GT(total.QuadPart, 0u);
  EXPECT_LE(available.QuadPart, total.QuadPart);
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"C:\\missing\\", &available, nullptr, nullptr));

  // The settings go with the root.
  sim::winapi::SetRoot(m_root);
  EXPECT_EQ(GetDriveTypeW(u"D:\\"), DRIVE_FIXED);
}

}  // namespace
