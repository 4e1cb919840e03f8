#include "core/PathUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/TextConv.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/env.h"
#include "winapi/shell.h"
#include "winapi/shell_sim.h"

namespace {

namespace fs = std::filesystem;

std::string Narrow(const std::u16string& text) { return WideToUtf8(text); }

class PathUtilTest : public pandrel::test::PlatformFixture {
 protected:
  static void SetVariable(const char16_t* name, const std::u16string& value) {
    ASSERT_TRUE(SetEnvironmentVariableW(name, value.c_str()));
  }
  static void UnsetVariable(const char16_t* name) { ASSERT_TRUE(SetEnvironmentVariableW(name, nullptr)); }

  bool Exists(const std::u16string& windowsPath) const { return fs::is_directory(HostPath(windowsPath)); }

  static std::u16string Documents() {
    WCHAR buffer[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_PERSONAL, TRUE));
    return buffer;
  }

  static bool LogSays(const std::u16string& part) {
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.text.find(part) != std::u16string::npos) return true;
    }
    return false;
  }
};

TEST(PathUtilPure, NormalizePathSlashes) {
  struct Row {
    std::u16string in;
    std::u16string out;
  };
  const Row rows[] = {
      {u"C:/Apps//Orvix/bin", u"C:\\Apps\\Orvix\\bin"},
      {u"a\\\\b", u"a\\b"},
      {u"a\\\\\\b", u"a\\\\b"},    // three become two
      {u"a\\\\\\\\b", u"a\\\\b"},  // four become two
      {u"a/\\b", u"a\\b"},
      {u"//", u"\\"},
      {u"", u""},
      {u"plain", u"plain"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.in));
    std::u16string path = row.in;
    Util::NormalizePathSlashes(path);
    EXPECT_EQ(path, row.out);
  }
}

TEST(PathUtilPure, GetParentDir) {
  struct Row {
    const char16_t* in;
    std::u16string out;
  };
  const Row rows[] = {
      {u"C:\\a\\b\\", u"C:\\a\\"}, {u"C:\\a\\b", u"C:\\a\\"}, {u"C:/a/b/", u"C:/a/"},
      {u"abc", u"abc"},            {u"abc\\", u"abc\\"},      {u"\\", u"\\"},
      {u"", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.in));
    EXPECT_EQ(PathUtil::GetParentDir(row.in), row.out);
  }
  EXPECT_EQ(PathUtil::GetParentDir(nullptr), u"");
}

TEST(PathUtilPure, FileNameFromUrl) {
  struct Row {
    const char* in;
    std::string out;
  };
  const Row rows[] = {
      {"/appinfo/7/logo_48.png?x=1", "logo_48.png"},
      {"a\\b.png", "b.png"},
      {"http://127.0.0.1:8080/pics/a.jpg", "a.jpg"},
      {"http://host/dir/", ""},
      {"name.png", "name.png"},
      {"x/y.png?next=/z/w.png", "y.png"},
      {"c\\d/e.png", "e.png"},  // a "/" wins over an earlier "\"
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(FileNameFromUrl(row.in), row.out);
  }
  EXPECT_EQ(FileNameFromUrl(nullptr), "");
}

TEST_F(PathUtilTest, BinPathIsNormalisedWithOneTrailingBackslash) {
  struct Row {
    std::u16string value;
    std::u16string bin;
    std::u16string data;
  };
  const Row rows[] = {
      {u"C:/Apps//Orvix/bin", u"C:\\Apps\\Orvix\\bin\\", u"C:\\Apps\\Orvix\\Data\\"},
      {u"C:\\Apps\\Orvix\\bin\\", u"C:\\Apps\\Orvix\\bin\\", u"C:\\Apps\\Orvix\\Data\\"},
      {u"C:\\Orvix\\1.0.0\\bin", u"C:\\Orvix\\1.0.0\\bin\\", u"C:\\Orvix\\1.0.0\\Data\\"},
      {u"d:\\bin", u"d:\\bin\\", u"d:\\Data\\"},
      {u"C:\\", u"C:\\", u"C:\\Data\\"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.value));
    SetVariable(u"OrvixBinPath", row.value);
    EXPECT_EQ(Util::GetBinPath(), row.bin);
    EXPECT_EQ(PathUtil::GetDataDir(), row.data);
  }
}

TEST_F(PathUtilTest, UnusableBinPathGivesNothingAndSaysWhy) {
  struct Row {
    const char* name;
    std::u16string value;  // empty: unset
    std::u16string reason;
  };
  const Row rows[] = {
      {"unset", u"", u"not set"},
      {"relative", u"bin", u"not an absolute path"},
      {"dot relative", u".\\bin", u"not an absolute path"},
      {"root relative", u"\\Orvix\\bin", u"not an absolute path"},
      {"drive relative", u"C:bin", u"not an absolute path"},
      {"260 characters", u"C:\\" + std::u16string(257, u'a'), u"characters long"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::sharedkit::ClearLog();
    if (row.value.empty()) {
      UnsetVariable(u"OrvixBinPath");
    } else {
      SetVariable(u"OrvixBinPath", row.value);
    }
    EXPECT_EQ(Util::GetBinPath(), u"");
    EXPECT_EQ(PathUtil::GetDataDir(), u"");
    EXPECT_EQ(Util::GetBinLibraryPath(u"shellaid.dll"), u"");
    EXPECT_EQ(Util::LoadBinLibrary(u"shellaid.dll"), nullptr);
    EXPECT_TRUE(LogSays(row.reason));
  }
  // 259 characters still fit the buffer.
  const std::u16string longest = u"C:\\" + std::u16string(256, u'a');
  SetVariable(u"OrvixBinPath", longest);
  EXPECT_EQ(Util::GetBinPath(), longest + u"\\");
}

TEST_F(PathUtilTest, LibraryPathIsOnlyEverABareNameInTheBinFolder) {
  SetVariable(u"OrvixBinPath", u"C:\\Orvix\\1.0.0\\bin");
  EXPECT_EQ(Util::GetBinLibraryPath(u"shellaid.dll"), u"C:\\Orvix\\1.0.0\\bin\\shellaid.dll");
  for (const char16_t* name : {u"", u".", u"..", u"..\\x.dll", u"sub/x.dll", u"C:x.dll", u"C:\\Windows\\x.dll"}) {
    SCOPED_TRACE(Narrow(name));
    EXPECT_EQ(Util::GetBinLibraryPath(name), u"");
    EXPECT_EQ(Util::LoadBinLibrary(name), nullptr);
  }
  EXPECT_EQ(Util::GetBinLibraryPath(nullptr), u"");
  // A library the bin folder does not hold is simply missing.
  EXPECT_EQ(Util::LoadBinLibrary(u"no_such_library.dll"), nullptr);
}

TEST_F(PathUtilTest, ClientVersionFolderIsTheNameAboveTheBinFolder) {
  struct Row {
    std::u16string value;
    std::string version;
  };
  const Row rows[] = {
      {u"C:\\Apps\\Orvix\\3.1.2\\bin", "3.1.2"},
      {u"C:\\Apps\\Orvix\\3.1.2\\bin\\", "3.1.2"},
      {u"C:\\Orvix\\1.0.0\\bin", "1.0.0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.value));
    SetVariable(u"OrvixBinPath", row.value);
    EXPECT_EQ(Util::GetClientVersionFolder(), row.version);
  }
  UnsetVariable(u"OrvixBinPath");
  EXPECT_EQ(Util::GetClientVersionFolder(), "");
}

TEST_F(PathUtilTest, UserFoldersLieUnderDocumentsAndAreCreated) {
  const std::u16string documents = Documents();
  ASSERT_FALSE(documents.empty());
  EXPECT_EQ(PathUtil::GetDocumentsDir(), documents + u"\\");
  EXPECT_EQ(PathUtil::GetDocumentsDirA(), WideToUtf8(documents + u"\\"));

  const std::u16string user = documents + u"\\Karvest Files\\Orvix\\";
  EXPECT_FALSE(Exists(user));
  EXPECT_EQ(PathUtil::GetUserDataDir(), user);
  EXPECT_TRUE(Exists(user));
  EXPECT_EQ(PathUtil::GetUserDataDirA(), WideToUtf8(user));

  EXPECT_EQ(PathUtil::GetAllUsersDataDir(), user + u"All Users\\");
  EXPECT_TRUE(Exists(user + u"All Users\\"));
  EXPECT_EQ(PathUtil::GetAllUsersDataDirA(), WideToUtf8(user + u"All Users\\"));

  EXPECT_EQ(PathUtil::GetAccountDataDir(123456), user + u"123456\\");
  EXPECT_TRUE(Exists(user + u"123456\\"));
  EXPECT_EQ(PathUtil::GetAccountDataDir(0), user + u"0\\");
}

TEST_F(PathUtilTest, NarrowUserFolderIsCreatedOnItsOwn) {
  const std::u16string user = Documents() + u"\\Karvest Files\\Orvix\\";
  EXPECT_EQ(PathUtil::GetAllUsersDataDirA(), WideToUtf8(user + u"All Users\\"));
  EXPECT_TRUE(Exists(user + u"All Users\\"));
}

TEST_F(PathUtilTest, ProductFoldersLieUnderTheRoamingAppData) {
  WCHAR appData[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, TRUE));
  const std::u16string product = std::u16string(appData) + u"\\Karvest\\Orvix\\";
  EXPECT_EQ(GetAppDataProductDir(), WideToUtf8(product));
  EXPECT_TRUE(Exists(product));
  EXPECT_EQ(GetProductTempDir(), WideToUtf8(product + u"Temp"));
  EXPECT_TRUE(Exists(product + u"Temp"));
}

TEST_F(PathUtilTest, TheAppDataFolderIsCreatedAndEndsInABackslash) {
  sim::winapi::SetSpecialFolder(CSIDL_APPDATA, u"C:\\Roam\\中文");
  EXPECT_EQ(GetAppDataDirUtf8(), WideToUtf8(u"C:\\Roam\\中文\\"));
  EXPECT_TRUE(Exists(u"C:\\Roam\\中文\\"));
  EXPECT_EQ(GetAppDataProductDir(), WideToUtf8(u"C:\\Roam\\中文\\Karvest\\Orvix\\"));
  sim::winapi::ResetSpecialFolders();
}

TEST_F(PathUtilTest, AppsFoldersComeAsTheHostNamesThem) {
  SetVariable(u"OrvixAppsPath", u"C:/Orvix//Apps");
  SetVariable(u"OrvixSysAppsPath", u"C:\\Orvix\\SysApps\\");
  EXPECT_EQ(Util::GetAppsPathW(), u"C:\\Orvix\\Apps");
  EXPECT_EQ(Util::GetAppsPath(), "C:\\Orvix\\Apps");
  EXPECT_EQ(GetSysAppsPath(), u"C:\\Orvix\\SysApps\\");
  UnsetVariable(u"OrvixSysAppsPath");
  EXPECT_EQ(GetSysAppsPath(), u"");
  SetVariable(u"OrvixAppsPath", u"Apps");
  EXPECT_EQ(Util::GetAppsPath(), "");
}

TEST_F(PathUtilTest, AppFolderIsBuiltUnderTheCreatedAppsFolder) {
  char buffer[MAX_PATH];
  SetVariable(u"OrvixAppsPath", u"C:\\Fresh\\Apps");
  EXPECT_FALSE(Exists(u"C:\\Fresh\\Apps"));
  ASSERT_TRUE(PathUtil::GetAppFolderA(200000006, buffer));
  EXPECT_STREQ(buffer, "C:\\Fresh\\Apps\\200000006\\");
  EXPECT_TRUE(Exists(u"C:\\Fresh\\Apps"));
  EXPECT_FALSE(Exists(u"C:\\Fresh\\Apps\\200000006"));  // the application's own folder is not created

  SetVariable(u"OrvixAppsPath", u"C:\\Fresh\\Apps\\");
  ASSERT_TRUE(PathUtil::GetAppFolderA(7, buffer));
  EXPECT_STREQ(buffer, "C:\\Fresh\\Apps\\7\\");

  EXPECT_FALSE(PathUtil::GetAppFolderA(7, nullptr));
  char small[12];
  EXPECT_FALSE(PathUtil::GetAppFolderA(7, small, sizeof(small)));
  EXPECT_EQ(small[0], '\0');
  UnsetVariable(u"OrvixAppsPath");
  EXPECT_FALSE(PathUtil::GetAppFolderA(7, buffer));
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(PathUtilTest, Utf8PathHelpers) {
  const std::string folder = WideToUtf8(Documents() + u"\\\u4F60\u597D");
  EXPECT_FALSE(Util::PathExistsUtf8(folder.c_str()));
  EXPECT_TRUE(Util::CreateDirectoryUtf8(folder.c_str()));
  EXPECT_TRUE(Util::PathExistsUtf8(folder.c_str()));
  EXPECT_FALSE(Util::CreateDirectoryUtf8(folder.c_str()));  // already there
  EXPECT_FALSE(Util::PathExistsUtf8(nullptr));
  EXPECT_FALSE(Util::CreateDirectoryUtf8(nullptr));
}

TEST_F(PathUtilTest, FolderThatCannotBeCreatedGivesNothing) {
  // A file where the per-user folder should be.
  const fs::path blocker = HostPath(Documents() + u"\\Karvest Files");
  { std::ofstream(blocker) << "x"; }
  ASSERT_TRUE(fs::is_regular_file(blocker));
  sim::sharedkit::ClearLog();
  EXPECT_EQ(PathUtil::GetUserDataDir(), u"");
  EXPECT_EQ(PathUtil::GetUserDataDirA(), "");
  EXPECT_EQ(PathUtil::GetAllUsersDataDir(), u"");
  EXPECT_EQ(PathUtil::GetAccountDataDir(5), u"");
  EXPECT_TRUE(LogSays(u"cannot create"));
}

TEST_F(PathUtilTest, UnknownDocumentsLeavesEveryUserFolderEmpty) {
  sim::winapi::SetSpecialFolder(CSIDL_PERSONAL, u"");
  WCHAR probe[MAX_PATH] = {};
  ASSERT_FALSE(SHGetSpecialFolderPathW(nullptr, probe, CSIDL_PERSONAL, TRUE));
  EXPECT_EQ(PathUtil::GetDocumentsDir(), u"");
  EXPECT_EQ(PathUtil::GetUserDataDir(), u"");
  EXPECT_EQ(PathUtil::GetUserDataDirA(), "");
  // The shared and per-account folders are not built from an empty prefix.
  EXPECT_EQ(PathUtil::GetAllUsersDataDir(), u"");
  EXPECT_EQ(PathUtil::GetAllUsersDataDirA(), "");
  EXPECT_EQ(PathUtil::GetAccountDataDir(123456), u"");
}

}  // namespace
