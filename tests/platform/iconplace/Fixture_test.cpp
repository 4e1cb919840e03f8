// The demo's positions: a fixture file with icons beside it becomes an
// account's positions, its icons copied into the platform root.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "AppPosFixture.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"

namespace fs = std::filesystem;

namespace iconplace_test {
namespace {

// Each test installs a fixture under this account and reads the result back through the service's
// getters and the stored record texts. The installed positions belong to the account alone, so
// nothing shows until it is logged in and the service is opened: the order is InstallFixture,
// LogIn, Open. The first test takes the demo's own fixture, the second takes small broken ones and
// then a sound one.
constexpr DWORD kAccount = 20260001;

class FixtureTest : public AppPosFixture {
 protected:
  void LogIn() {
    sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
    RunUntilIdle();
  }
  fs::path HostOf(const std::u16string& windowsPath) { return HostPath(windowsPath); }
  // Compares only the eight signature bytes, so a file that holds nothing else passes too. A file
  // that cannot be read counts as no PNG.
  bool IsPng(const fs::path& file) {
    std::string bytes;
    return winapi::internal::ReadWholeFile(file, &bytes) && bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0;
  }
};

TEST_F(FixtureTest, TheDemoFixtureGivesApplicationsWithIconsFoldersAndLocalPrograms) {
  ASSERT_TRUE(sim::iconplace::InstallFixture(pandrel::test::SourceDir() / "demo" / "apps" / "positions.json", kAccount));
  EXPECT_TRUE(sim::iconplace::GetLayout().items.empty()) << "another account's positions";
  LogIn();
  Open();

  EXPECT_GE(OXGetAppCountInPage(), 10u);
  EXPECT_GE(OXGetFolderCount(), 3u) << "the system folder and user folders";
  EXPECT_EQ(OXIsExist(kSystem), 1);
  EXPECT_EQ(TextOf(OXGetName, kSystem), u"工具箱");
  std::set<int> kinds;
  DWORD apps[256] = {};
  // The list is cut at the buffer's size, so ids past the 256th would go unchecked.
  const DWORD count = OXGetAllAppList(apps, 256);
  for (DWORD i = 0; i < count; ++i) {
    const DWORD id = apps[i];
    SCOPED_TRACE(id);
    // A refused call becomes empty text here, so it fails like an empty name does.
    EXPECT_FALSE(TextOf(OXGetName, id).value_or(u"").empty());
    // Both ends belong to the local programs: 200001999 is one, 200002000 is already an
    // application. They must have an existing program file and skip the icon checks.
    if (id >= 200001600 && id <= 200001999) {
      kinds.insert(2);
      const std::u16string path = TextOf(OXGetNativeAppPath, id).value_or(u"");
      EXPECT_TRUE(fs::is_regular_file(HostOf(path))) << winapi::internal::ToUtf8(path);
      continue;
    }
    // Ids below the local programs' range are the built-in ones, kind 4.
    kinds.insert(id >= 200002000 ? 1 : 4);
    for (auto getter : {OXGetIcon48, OXGetIcon16}) {
      const std::u16string icon = TextOf(getter, id).value_or(u"");
      EXPECT_EQ(icon.rfind(u"C:\\Orvix\\Apps\\", 0), 0u) << winapi::internal::ToUtf8(icon);
      EXPECT_TRUE(IsPng(HostOf(icon))) << winapi::internal::ToUtf8(icon);
    }
    if (id >= 200002000) {
      // The application record the app screen reads beside the positions.
      EXPECT_TRUE(DLW_OXCheckAppInstalled(id));
      EXPECT_TRUE(sim::infohub::QuickAppInfo(id, "class").has_value());
      EXPECT_EQ(sim::infohub::QuickAppInfo(id, "logo_48_url"),
                winapi::internal::ToUtf8(TextOf(OXGetIcon48, id).value_or(u"")));
    }
  }
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 4})) << "applications, local programs and built-in ones";
  EXPECT_GT(OXGetAllAppCountInFolder(), 0u);
  EXPECT_GT(OXGetNewAppCount(), 0u);
}

TEST_F(FixtureTest, AFixtureThatDoesNotHoldTogetherInstallsNothing) {
  const fs::path folder = Root() / "fixture";
  fs::create_directories(folder / "icons");
  // The signature alone is enough for the install further down to accept this icon.
  std::ofstream(folder / "icons" / "a48.png") << "\x89PNG\r\n\x1a\n";
  struct Row {
    const char* fault;
    std::string text;
  };
  // The first fixture lists an item that no page or folder holds. The second places its item
  // properly, so only the icon file is at fault.
  const Row rows[] = {
      {"not consistent", R"({"version": 1, "items": [{"id": 300000001}], "page": [], "folders": []})"},
      {"a missing icon", R"({"version": 1, "items": [{"id": 300000001, "icon48": "icons/gone48.png"}],
          "page": [300000001], "folders": []})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // InstallFixture reads it.
    std::ofstream(folder / "positions.json") << row.text;
    EXPECT_FALSE(sim::iconplace::InstallFixture(folder / "positions.json", kAccount));
    // This needs an account without a position file, so the failing rows run before the sound
    // fixture.
    EXPECT_FALSE(fs::exists(sim::iconplace::PositionFile(kAccount)));
  }
  EXPECT_FALSE(sim::iconplace::InstallFixture(folder / "missing.json", kAccount));

  std::ofstream(folder / "positions.json") << R"({"version": 1, "items": [
      {"id": 300000001, "name": "A", "icon48": "icons/a48.png", "info": {"class": "[3]", "name": "A record"}}],
      "page": [300000001], "folders": []})";
  ASSERT_TRUE(sim::iconplace::InstallFixture(folder / "positions.json", kAccount));
  EXPECT_EQ(sim::infohub::AppInfo(300000001, "name"), "A record") << "the fixture's own record text wins";
  // The record names no logo, so it gets the copied icon's path: the item's id becomes the folder
  // and "icons/" is dropped.
  EXPECT_EQ(sim::infohub::AppInfo(300000001, "logo_48_url"), "C:\\Orvix\\Apps\\300000001\\a48.png");
  LogIn();
  Open();
  EXPECT_EQ(TextOf(OXGetIcon48, 300000001), u"C:\\Orvix\\Apps\\300000001\\a48.png");
}

}  // namespace
}  // namespace iconplace_test
