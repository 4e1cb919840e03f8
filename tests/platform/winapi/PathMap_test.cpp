// The mapping of Windows paths onto the platform root, the current directory
// and GetFullPathNameW.

#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/text.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

class PathMapTest : public FsTestRoot {};

TEST_F(PathMapTest, MapsWindowsPathsUnderTheRoot) {
  struct Row {
    std::u16string path;
    std::string host;  // below the root; empty when the path maps nowhere
  } rows[] = {
      {u"C:\\a\\b", "drives/c/a/b"},
      {u"c:/a/b", "drives/c/a/b"},
      {u"C:\\a/b\\\\c", "drives/c/a/b/c"},
      {u"D:\\x", "drives/d/x"},
      {u"C:\\a\\.\\b\\", "drives/c/a/b"},
      {u"C:\\a\\b\\..\\c", "drives/c/a/c"},
      {u"C:\\..\\..\\etc\\passwd", "drives/c/etc/passwd"},
      {u"C:\\a\\..\\..\\..\\etc", "drives/c/etc"},
      {u"C:/../x/../../y", "drives/c/y"},
      {u"C:\\a\\name. ", "drives/c/a/name"},
      {u"\\rooted", "drives/c/rooted"},
      {u"relative\\x", "drives/c/relative/x"},
      {u"C:drive-relative", "drives/c/drive-relative"},
      // 259 characters is the longest path Windows takes.
      {u"C:\\" + std::u16string(200, u'b') + u"\\" + std::u16string(55, u'c'),
       "drives/c/" + std::string(200, 'b') + "/" + std::string(55, 'c')},
      {u"C:\\" + std::u16string(200, u'b') + u"\\" + std::u16string(56, u'c'), ""},
      {u"C:\\" + std::u16string(300, u'a'), ""},
      // No name may pass 255 characters.
      {u"C:\\" + std::u16string(256, u'n'), ""},
      {u"\\\\server\\share\\x", ""},
      {u"//server/share/x", ""},
      {u"", ""},
      {u"C:\\bad<name", ""},
      {u"C:\\bad|name", ""},
      {u"C:\\a:stream", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    auto mapped = winapi::internal::ToHostPath(row.path);
    if (row.host.empty()) {
      EXPECT_FALSE(mapped.has_value());
      continue;
    }
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(*mapped, m_root / row.host);
  }
}

TEST_F(PathMapTest, LongAndBadPathsFailAsOnWindows) {
  struct Row {
    std::u16string path;
    DWORD error;
  } rows[] = {
      {u"C:\\" + std::u16string(300, u'a'), ERROR_PATH_NOT_FOUND},
      {u"\\\\server\\share\\x", ERROR_BAD_NETPATH},
      {u"C:\\bad?name", ERROR_INVALID_NAME},
      {u"C:\\" + std::u16string(256, u'n'), ERROR_FILENAME_EXCED_RANGE},
      {u"C:\\missing\\file.txt", ERROR_PATH_NOT_FOUND},
      {u"C:\\file.txt", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(row.path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), row.error);
  }
}

TEST_F(PathMapTest, LooksUpEachNameWithoutRegardToCase) {
  fs::create_directories(m_root / "drives/c/Users/user/Desktop");
  WriteHost(m_root / "drives/c/Users/user/Desktop/Report.TXT", "x");

  EXPECT_EQ(Host(u"C:\\Users\\USER\\desktop"), m_root / "drives/c/Users/user/Desktop");
  EXPECT_EQ(Host(u"c:\\users\\user\\DESKTOP\\report.txt"), m_root / "drives/c/Users/user/Desktop/Report.TXT");
  // Below the first missing name the rest keeps its spelling, so a new file
  // is created as the caller names it, in the existing folders.
  EXPECT_EQ(Host(u"C:\\USERS\\User\\Desktop\\New\\File.txt"), m_root / "drives/c/Users/user/Desktop/New/File.txt");

  // The Windows calls see the file whatever the case.
  EXPECT_NE(GetFileAttributesW(u"C:\\USERS\\USER\\DESKTOP\\REPORT.TXT"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PathMapTest, HostPathsMapBack) {
  EXPECT_EQ(winapi::internal::ToWindowsPath(m_root / "drives/c/Users/x y/z.txt"), u"C:\\Users\\x y\\z.txt");
  EXPECT_EQ(winapi::internal::ToWindowsPath(m_root / "drives/d"), u"D:\\");
  EXPECT_EQ(winapi::internal::ToWindowsPath(m_root / "drives/c/a/../b"), u"C:\\b");
  EXPECT_FALSE(winapi::internal::ToWindowsPath(m_root / "registry.json").has_value());
  EXPECT_FALSE(winapi::internal::ToWindowsPath(m_root / "drives/c/../../etc").has_value());
  EXPECT_FALSE(winapi::internal::ToWindowsPath("/etc/passwd").has_value());
  // Round trip of a Chinese name.
  const fs::path host = Host(u"C:\\桌面\\文件.txt");
  EXPECT_EQ(winapi::internal::ToWindowsPath(host), u"C:\\桌面\\文件.txt");
}

TEST_F(PathMapTest, NoRootMapsNothing) {
  sim::winapi::SetRoot({});
  EXPECT_FALSE(winapi::internal::ToHostPath(u"C:\\a").has_value());
  EXPECT_EQ(GetFileAttributesW(u"C:\\a"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(PathMapTest, CurrentDirectoryResolvesRelativePaths) {
  fs::create_directories(m_root / "drives/c/Users/user");
  WCHAR buffer[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 3u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\");

  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\users\\"));
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 8u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\users");
  EXPECT_EQ(Host(u"user\\file.txt"), m_root / "drives/c/Users/user/file.txt");
  EXPECT_EQ(Host(u"..\\x"), m_root / "drives/c/x");
  EXPECT_EQ(Host(u"C:file"), m_root / "drives/c/Users/file");
  EXPECT_EQ(Host(u"D:file"), m_root / "drives/d/file");

  // A buffer too small gets the size needed, terminator included.
  EXPECT_EQ(GetCurrentDirectoryW(4, buffer), 9u);

  WriteHost(m_root / "drives/c/file.txt", "x");
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\file.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));

  // A new root starts again at C:\.
  sim::winapi::SetRoot(m_root);
  GetCurrentDirectoryW(MAX_PATH, buffer);
  EXPECT_EQ(std::u16string(buffer), u"C:\\");
}

TEST_F(PathMapTest, GetFullPathNameFoldsWithoutTouchingTheDisk) {
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
  fs::create_directories(m_root / "drives/c/work");
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\work"));
  struct Row {
    std::u16string in;
    std::u16string out;
    const char16_t* filePart;  // null: none
  } rows[] = {
      {u"C:\\a\\..\\b.txt", u"C:\\b.txt", u"b.txt"},
      {u"c:/a/./b", u"C:\\a\\b", u"b"},
      {u"C:\\a\\", u"C:\\a\\", nullptr},
      {u"C:\\..\\..", u"C:\\", nullptr},
      {u"x.txt", u"C:\\work\\x.txt", u"x.txt"},
      {u"..\\y", u"C:\\y", u"y"},
      {u"\\z", u"C:\\z", u"z"},
      {u"C:\\dots...", u"C:\\dots", u"dots"},
      {u"\\\\server\\share\\a\\..\\b", u"\\\\server\\share\\b", u"b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.in));
    WCHAR buffer[MAX_PATH];
    LPWSTR filePart = nullptr;
    const DWORD n = GetFullPathNameW(row.in.c_str(), MAX_PATH, buffer, &filePart);
    EXPECT_EQ(n, row.out.size());
    EXPECT_EQ(Utf8(buffer), Utf8(row.out));
    if (row.filePart) {
      ASSERT_NE(filePart, nullptr);
      EXPECT_EQ(std::u16string(filePart), row.filePart);
    } else {
      EXPECT_EQ(filePart, nullptr);
    }
  }
  WCHAR small[4];
  EXPECT_EQ(GetFullPathNameW(u"C:\\abc\\def", 4, small, nullptr), 11u);
}

}  // namespace
