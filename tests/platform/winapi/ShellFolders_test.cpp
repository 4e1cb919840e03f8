// Special folders and SHCreateDirectoryExW.

#include <gtest/gtest.h>

#include <string>

#include "FsTestRoot.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/shell_sim.h"

namespace fs = std::filesystem;
using fstest::FsTestRoot;
using fstest::Utf8;

namespace {

class ShellFoldersTest : public FsTestRoot {};

TEST_F(ShellFoldersTest, SpecialFoldersMapToTheProfileAndAreCreatedOnRequest) {
  struct Row {
    int csidl;
    const char16_t* path;
  } rows[] = {
      {CSIDL_PROFILE, u"C:\\Users\\user"},
      {CSIDL_DESKTOP, u"C:\\Users\\user\\Desktop"},
      {CSIDL_DESKTOPDIRECTORY, u"C:\\Users\\user\\Desktop"},
      {CSIDL_PERSONAL, u"C:\\Users\\user\\Documents"},
      {CSIDL_APPDATA, u"C:\\Users\\user\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, u"C:\\Users\\user\\AppData\\Local"},
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
      {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
      {CSIDL_WINDOWS, u"C:\\Windows"},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {CSIDL_FAVORITES, u"C:\\Users\\user\\Favorites"},
      {CSIDL_STARTMENU, u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {CSIDL_PROGRAMS, u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
      {CSIDL_RECENT, u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Recent"},
      {CSIDL_TEMPLATES, u"C:\\Users\\user\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    WCHAR path[MAX_PATH] = u"junk";
    // Missing and not asked to create: a failure (a row may share its
    // folder with an earlier one).
    if (!fs::exists(Host(row.path))) {
      EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, row.csidl, FALSE));
      EXPECT_EQ(SHGetFolderPathW(nullptr, row.csidl, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
    }
    // Without verification the path comes back anyway.
    ASSERT_EQ(SHGetFolderPathW(nullptr, row.csidl | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::u16string(path), row.path);

    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, row.csidl, TRUE));
    EXPECT_EQ(std::u16string(path), row.path);
    EXPECT_TRUE(fs::is_directory(Host(row.path)));
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, row.csidl, FALSE));
  }
  WCHAR path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_DRIVES, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_BITBUCKET | CSIDL_FLAG_CREATE, nullptr, 0, path), E_INVALIDARG);
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
}

TEST_F(ShellFoldersTest, OverridesAndStandardFolders) {
  fs::create_directories(m_root / "drives/d");
  sim::winapi::SetSpecialFolder(CSIDL_DESKTOP, u"D:\\Desk");
  WCHAR path[MAX_PATH];
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
  EXPECT_EQ(std::u16string(path), u"D:\\Desk");
  EXPECT_TRUE(fs::is_directory(m_root / "drives/d/Desk"));
  sim::winapi::ResetSpecialFolders();
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, TRUE));
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\user\\Desktop");

  // A new root forgets overrides.
  sim::winapi::SetSpecialFolder(CSIDL_APPDATA, u"D:\\Roam");
  sim::winapi::SetRoot(m_root);
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, 0, path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\user\\AppData\\Roaming");

  ASSERT_TRUE(sim::winapi::CreateStandardFolders());
  for (const char* folder : {"Users/user/Documents", "Users/user/AppData/Local/Temp", "Users/Public/Desktop",
                             "ProgramData", "Program Files", "Windows/System32"}) {
    SCOPED_TRACE(folder);
    EXPECT_TRUE(fs::is_directory(m_root / "drives/c" / folder));
  }
}

TEST_F(ShellFoldersTest, CreateDirectoryExMakesEveryParent) {
  WriteHost(m_root / "drives/c/file.txt", "x");
  struct Row {
    const char16_t* path;
    int result;
  } rows[] = {
      {u"C:\\a\\b\\c", ERROR_SUCCESS},
      {u"C:\\A\\B\\C", ERROR_ALREADY_EXISTS},
      {u"c:/a/b/d/", ERROR_SUCCESS},
      {u"C:\\file.txt", ERROR_FILE_EXISTS},
      {u"C:\\file.txt\\sub", ERROR_PATH_NOT_FOUND},
      {u"relative\\x", ERROR_BAD_PATHNAME},
      {u"\\rooted", ERROR_SUCCESS},
      {u"C:drive-relative", ERROR_BAD_PATHNAME},
      {u"Q:\\x", ERROR_PATH_NOT_FOUND},
      {u"", ERROR_BAD_PATHNAME},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Utf8(row.path));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, row.path, nullptr), row.result);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(row.result));
  }
  EXPECT_TRUE(fs::is_directory(m_root / "drives/c/a/b/c"));
  EXPECT_TRUE(fs::is_directory(m_root / "drives/c/a/b/d"));
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, (u"C:\\" + std::u16string(250, u'x')).c_str(), nullptr),
            ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
