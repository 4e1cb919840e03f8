// CreateFileW and the functions on file handles.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;

namespace {

class FileHandleTest : public FsTestRoot {
 protected:
  // Closes the handle when the test ends.
  struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
  };

  static HANDLE Open(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path, access, share, nullptr, disposition, flags ? flags : FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  static std::string ReadAll(HANDLE h) {
    std::string out;
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read) out.append(buffer, read);
    return out;
  }
};

TEST_F(FileHandleTest, DispositionsGiveWindowsResultsAndLastErrors) {
  struct Row {
    const char* name;
    bool exists;
    DWORD disposition;
    bool opens;
    DWORD lastError;
    const char* contentAfter;  // the file after the call; null: absent
  } rows[] = {
      {"CREATE_NEW, absent", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
      {"CREATE_NEW, present", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
      {"CREATE_ALWAYS, absent", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"CREATE_ALWAYS, present", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
      {"OPEN_EXISTING, absent", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"OPEN_EXISTING, present", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
      {"OPEN_ALWAYS, absent", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"OPEN_ALWAYS, present", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
      {"TRUNCATE_EXISTING, absent", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
      {"TRUNCATE_EXISTING, present", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
      {"disposition 0", true, 0, false, ERROR_INVALID_PARAMETER, "old"},
  };
  const fs::path host = m_root / "drives/c/f.txt";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(host);
    if (row.exists) WriteHost(host, "old");
    SetLastError(12345);
    Handle file{Open(u"C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, row.disposition)};
    EXPECT_EQ(file.h != INVALID_HANDLE_VALUE, row.opens);
    EXPECT_EQ(GetLastError(), row.lastError);
    if (row.contentAfter) {
      ASSERT_TRUE(fs::exists(host));
      EXPECT_EQ(ReadHost(host), row.contentAfter);
    } else {
      EXPECT_FALSE(fs::exists(host));
    }
  }
}

TEST_F(FileHandleTest, MissingFolderAndFoldersAreRefused) {
  fs::create_directories(m_root / "drives/c/dir");
  struct Row {
    const char* name;
    const char16_t* path;
    DWORD disposition;
    DWORD flags;
    DWORD lastError;
  } rows[] = {
      {"open in a missing folder", u"C:\\nodir\\f.txt", OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
      {"create in a missing folder", u"C:\\nodir\\f.txt", CREATE_NEW, 0, ERROR_PATH_NOT_FOUND},
      {"a folder as a file", u"C:\\dir", OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
      {"a folder with CREATE_NEW", u"C:\\dir", CREATE_NEW, 0, ERROR_FILE_EXISTS},
      {"a missing drive", u"Q:\\f.txt", CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
      {"a UNC path", u"\\\\server\\share\\f.txt", OPEN_EXISTING, 0, ERROR_BAD_NETPATH},
      {"a wildcard", u"C:\\*.txt", CREATE_ALWAYS, 0, ERROR_INVALID_NAME},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Handle file{Open(row.path, GENERIC_READ, 0, row.disposition, row.flags)};
    EXPECT_EQ(file.h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), row.lastError);
  }

  // With FILE_FLAG_BACKUP_SEMANTICS a folder opens for its metadata.
  Handle dir{Open(u"C:\\DIR", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS)};
  ASSERT_NE(dir.h, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION info{};
  ASSERT_TRUE(GetFileInformationByHandle(dir.h, &info));
  EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(info.nFileSizeLow, 0u);
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationW(u"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(info.dwVolumeSerialNumber, serial);
  char byte;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(dir.h, &byte, 1, &read, nullptr));
}

TEST_F(FileHandleTest, ReadWriteAndSeek) {
  Handle file{Open(u"C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file.h, "hello world", 11, &written, nullptr));
  EXPECT_EQ(written, 11u);
  EXPECT_EQ(GetFileSize(file.h, nullptr), 11u);

  EXPECT_EQ(SetFilePointer(file.h, 0, nullptr, FILE_BEGIN), 0u);
  char buffer[16] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file.h, buffer, 5, &read, nullptr));
  EXPECT_EQ(std::string(buffer, read), "hello");
  EXPECT_EQ(SetFilePointer(file.h, 1, nullptr, FILE_CURRENT), 6u);
  EXPECT_EQ(ReadAll(file.h), "world");
  // At the end a plain read succeeds with nothing.
  ASSERT_TRUE(ReadFile(file.h, buffer, 4, &read, nullptr));
  EXPECT_EQ(read, 0u);

  EXPECT_EQ(SetFilePointer(file.h, -5, nullptr, FILE_END), 6u);
  // A move before the start fails and leaves the pointer.
  EXPECT_EQ(SetFilePointer(file.h, -100, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  LARGE_INTEGER position{};
  LARGE_INTEGER zero{};
  ASSERT_TRUE(SetFilePointerEx(file.h, zero, &position, FILE_CURRENT));
  EXPECT_EQ(position.QuadPart, 6);

  // Past the end, a write extends the file; SetEndOfFile cuts it.
  LARGE_INTEGER far{};
  far.QuadPart = 20;
  ASSERT_TRUE(SetFilePointerEx(file.h, far, nullptr, FILE_BEGIN));
  ASSERT_TRUE(WriteFile(file.h, "!", 1, &written, nullptr));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file.h, &size));
  EXPECT_EQ(size.QuadPart, 21);
  EXPECT_EQ(SetFilePointer(file.h, 5, nullptr, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(file.h));
  EXPECT_EQ(GetFileSize(file.h, nullptr), 5u);
  ASSERT_TRUE(FlushFileBuffers(file.h));
  EXPECT_EQ(ReadHost(m_root / "drives/c/data.bin"), "hello");

  // A read at an offset; at the end it fails with ERROR_HANDLE_EOF.
  OVERLAPPED at{};
  at.Offset = 1;
  ASSERT_TRUE(ReadFile(file.h, buffer, 3, &read, &at));
  EXPECT_EQ(std::string(buffer, read), "ell");
  at.Offset = 5;
  EXPECT_FALSE(ReadFile(file.h, buffer, 3, &read, &at));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));

  EXPECT_EQ(GetFileType(file.h), static_cast<DWORD>(FILE_TYPE_DISK));
}

TEST_F(FileHandleTest, AccessRightsOfTheHandleAreEnforced) {
  WriteHost(m_root / "drives/c/f.txt", "abc");
  Handle reader{Open(u"C:\\f.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)};
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(reader.h, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(SetEndOfFile(reader.h));

  Handle writer{Open(u"C:\\f.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)};
  char byte;
  DWORD read = 0;
  EXPECT_FALSE(ReadFile(writer.h, &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // Appending without the right to write data writes at the end.
  Handle appender{Open(u"C:\\f.txt", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING)};
  ASSERT_NE(appender.h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteFile(appender.h, "d", 1, &written, nullptr));
  EXPECT_EQ(ReadHost(m_root / "drives/c/f.txt"), "abcd");

  EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x7777), &byte, 1, &read, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileHandleTest, ShareModesRefuseConflictingOpens) {
  WriteHost(m_root / "drives/c/f.txt", "abc");
  Handle first{Open(u"C:\\f.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)};
  ASSERT_NE(first.h, INVALID_HANDLE_VALUE);

  struct Row {
    const char* name;
    DWORD access;
    DWORD share;
    bool opens;
  } rows[] = {
      {"a second reader sharing reads", GENERIC_READ, FILE_SHARE_READ, true},
      {"a reader that shares nothing", GENERIC_READ, 0, false},
      {"a writer", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {"a query of attributes only", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Handle second{Open(u"c:\\F.TXT", row.access, row.share, OPEN_EXISTING)};
    EXPECT_EQ(second.h != INVALID_HANDLE_VALUE, row.opens);
    if (!row.opens) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
  }

  // Delete and move need FILE_SHARE_DELETE from every open handle.
  EXPECT_FALSE(DeleteFileW(u"C:\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(u"C:\\f.txt", u"C:\\g.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(first.h);
  first.h = INVALID_HANDLE_VALUE;
  EXPECT_TRUE(DeleteFileW(u"C:\\f.txt"));

  WriteHost(m_root / "drives/c/g.txt", "abc");
  Handle shared{Open(u"C:\\g.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING)};
  EXPECT_TRUE(DeleteFileW(u"C:\\g.txt"));
}

TEST_F(FileHandleTest, ReadOnlyAndHiddenFilesAsOnWindows) {
  WriteHost(m_root / "drives/c/ro.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  Handle writer{Open(u"C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING)};
  EXPECT_EQ(writer.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Handle reader{Open(u"C:\\ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING)};
  EXPECT_NE(reader.h, INVALID_HANDLE_VALUE);

  WriteHost(m_root / "drives/c/hidden.txt", "old");
  ASSERT_TRUE(SetFileAttributesW(u"C:\\hidden.txt", FILE_ATTRIBUTE_HIDDEN));
  // Overwriting a hidden file must say so.
  Handle plain{Open(u"C:\\hidden.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL)};
  EXPECT_EQ(plain.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  Handle hidden{Open(u"C:\\hidden.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN)};
  EXPECT_NE(hidden.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileAttributesW(u"C:\\hidden.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

  // A new file takes the attributes it was created with.
  Handle created{Open(u"C:\\new.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)};
  ASSERT_NE(created.h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileAttributesW(u"C:\\new.txt"),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(FileHandleTest, TimesAndDeleteOnClose) {
  Handle file{Open(u"C:\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW)};
  ASSERT_NE(file.h, INVALID_HANDLE_VALUE);
  FILETIME created{}, accessed{}, written{};
  ASSERT_TRUE(GetFileTime(file.h, &created, &accessed, &written));
  EXPECT_NE(written.dwHighDateTime, 0u);

  // 2020-01-01 00:00:00 UTC in 100 ns units since 1601.
  const uint64_t stamp = 132223104000000000ULL;
  FILETIME when{static_cast<DWORD>(stamp & 0xFFFFFFFFu), static_cast<DWORD>(stamp >> 32)};
  ASSERT_TRUE(SetFileTime(file.h, nullptr, nullptr, &when));
  ASSERT_TRUE(GetFileTime(file.h, nullptr, nullptr, &written));
  EXPECT_EQ(written.dwLowDateTime, when.dwLowDateTime);
  EXPECT_EQ(written.dwHighDateTime, when.dwHighDateTime);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"C:\\t.txt", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, when.dwLowDateTime);

  Handle temp{Open(u"C:\\temp.tmp", GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE)};
  ASSERT_NE(temp.h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs::exists(m_root / "drives/c/temp.tmp"));
  CloseHandle(temp.h);
  temp.h = INVALID_HANDLE_VALUE;
  EXPECT_FALSE(fs::exists(m_root / "drives/c/temp.tmp"));
}

}  // namespace
