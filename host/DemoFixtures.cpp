/*
 * Fills a simulated platform with what the demo shows: wallpapers, heads, desktop files,
 * applications, contacts and a signed-in account. Files are copied from the fixtures to the host
 * paths behind Windows-style folders, while application, account and contact data go straight into
 * the simulation's services. The folder and registry steps need the platform root to exist
 * already. The two application installers share g_roamedPushApps, so they can run in either order.
 * Copies overwrite existing files, so a step can be repeated on the same root.
 */
#include "DemoFixtures.h"

#include "prefsync/prefsync_sim.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "presence/presence_sim.h"
#include "winapi/registry.h"
#include "winapi/shell.h"
#include "winapi/shell_sim.h"

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr std::u16string_view kWallpaperFolder = u"C:\\Orvix\\Wallpapers\\";
constexpr std::u16string_view kDataFolder = u"C:\\Orvix\\1.0.0\\Data";
constexpr std::u16string_view kHeadFolder = u"C:\\Orvix\\1.0.0\\Data\\Head";
constexpr std::u16string_view kUserDataFolder = u"Karvest Files\\Orvix\\All Users";
// The demo head's face number: fixtures/heads/2.png.
constexpr uint16_t kDemoFace = 2;

}  // namespace

std::vector<std::u16string> InstallDemoWallpapers(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  std::vector<std::u16string> paths;
  std::error_code ec;
  const fs::path target = platform.HostPath(kWallpaperFolder);
  fs::create_directories(target, ec);
  std::vector<fs::path> files;
  // With the error code given, a missing fixture folder yields no entries instead of an exception,
  // and the result is an empty list.
  for (const auto& entry : fs::directory_iterator(fixtures / "wallpapers", ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".jpg" || ext == ".png") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the first wallpaper and the slide order the same
  // on every run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    fs::copy_file(file, target / file.filename(), fs::copy_options::overwrite_existing, ec);
    // A picture that could not be copied is left out, so each returned path names a file that was
    // put in place.
    if (ec) continue;
    const std::string name = file.filename().string();
    // The path handed back is the Windows one, not the host path. The name is widened byte by
    // byte, which is right for ASCII file names only.
    paths.push_back(std::u16string(kWallpaperFolder) + std::u16string(name.begin(), name.end()));
  }
  return paths;
}

namespace {

// The roamed list holds the message settings' applications and the search
// box's: either installer sets the whole list, so neither drops the other's.
std::vector<DWORD> g_roamedPushApps;

// Rebuilds the whole list, message applications first and search applications after them. Before
// InstallDemoPushApps has run, the first part is empty and only the search applications are set.
void SetDemoRoamedApps() {
  std::vector<DWORD> ids = g_roamedPushApps;
  for (const DemoSearchApp& app : kDemoSearchApps) ids.push_back(app.id);
  sim::prefsync::SetRoamedApps(ids);
}

}  // namespace

// Sets up the applications of the message settings and returns how many rows the settings page
// should list. That number is counted from the table, not read back from the page.
int InstallDemoPushApps(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  struct PushApp {
    DWORD id;
    const char* icon;
    const char* name;
    bool installed;
    const char* needPush;
    bool on;
  };
  // The rows mix the cases the page has to tell apart: installed or not, needPush "1", "0" or
  // absent, and the switch on or off. Two icons are used twice under different ids.
  static const PushApp kApps[] = {
      {300101, "mail", "邮箱", true, "1", true},       {300102, "calendar", "日历", true, "1", false},
      {300103, "chess", "象棋", true, "1", true},      {300104, "cloud", "网盘", false, "1", true},
      {300105, "maps", "地图", true, "1", false},      {300106, "calculator", "计算器", true, "0", false},
      {300107, "cards", "纸牌", true, "1", true},      {300108, "go", "围棋", true, "1", false},
      {300109, "capture", "截图", true, nullptr, false}, {300110, "help", "帮助中心", true, "1", true},
      {300111, "mail", "订阅邮件", false, "1", false},  {300112, "calendar", "会议提醒", true, "1", true},
  };
  std::error_code ec;
  std::vector<DWORD> ids;
  int rows = 0;
  for (const PushApp& app : kApps) {
    ids.push_back(app.id);
    const std::string number = std::to_string(app.id);
    const std::u16string folder =
        std::u16string(sim::PlatformLayout::kAppsPath) + u"\\" + std::u16string(number.begin(), number.end());
    const fs::path target = platform.HostPath(folder);
    fs::create_directories(target, ec);
    // Each application gets its own folder, named by its id, so 300101 and 300111 each hold a copy
    // of the mail icon. A failed copy does not stop the setup or change the returned count.
    fs::copy_file(fixtures / "apps" / "icons" / (std::string(app.icon) + "48.png"), target / "logo48.png",
                  fs::copy_options::overwrite_existing, ec);
    std::string logo;
    // Each UTF-16 unit is cut to one char, so the folder must be plain ASCII to survive.
    for (char16_t c : folder) logo += static_cast<char>(c);
    sim::infohub::SetAppInstalled(app.id, app.installed);
    sim::infohub::SetAppInfo(app.id, "name", app.name);
    sim::infohub::SetAppInfo(app.id, "logo_48_url", logo + "\\logo48.png");
    // Without this call the property stays unset, which is a different case from a needPush of
    // "0".
    if (app.needPush) sim::infohub::SetAppInfo(app.id, "needPush", app.needPush);
    sim::infohub::SetAppRoamBooleanDefault(app.id, 6, app.on);
    // A row needs an installed application whose needPush begins with "1"; the switch state does
    // not matter. Of the twelve entries, 300104 and 300111 are not installed, 300106 has "0" and
    // 300109 has none, which leaves 8.
    if (app.installed && app.needPush && app.needPush[0] == '1') ++rows;
  }
  // Stored before the list is rebuilt, since SetDemoRoamedApps reads it from here.
  g_roamedPushApps = ids;
  SetDemoRoamedApps();
  return rows;
}

// Copies the head pictures under their own names, as the face number selects the file. Errors are
// not reported; a picture that fails to copy is simply absent.
void InstallDemoHeads(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  std::error_code ec;
  const fs::path target = platform.HostPath(kHeadFolder);
  fs::create_directories(target, ec);
  for (const auto& entry : fs::directory_iterator(fixtures / "heads", ec)) {
    fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
}

bool InstallDemoDesktop(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  WCHAR user[MAX_PATH] = {};
  WCHAR shared[MAX_PATH] = {};
  WCHAR documents[MAX_PATH] = {};
  // TRUE asks the shell to create a folder that does not exist. All three paths are needed, so a
  // failure here returns before anything is copied.
  if (!SHGetSpecialFolderPathW(nullptr, user, CSIDL_DESKTOP, TRUE) ||
      !SHGetSpecialFolderPathW(nullptr, shared, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE) ||
      !SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, TRUE)) {
    return false;
  }
  std::error_code ec;
  bool ok = true;
  const fs::path source = fixtures / "desktop";
  for (const auto& [from, to] : {std::pair{source / "user", std::u16string(user)},
                                 std::pair{source / "public", std::u16string(shared)}}) {
    const fs::path target = platform.HostPath(to);
    fs::create_directories(target, ec);
    fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    // Tested after each copy, because the next call with the same error code overwrites it. A
    // failed copy is remembered in ok, and the remaining steps still run.
    ok = ok && !ec;
  }
  // Where the system keeps its shared data (core/PathUtil: the user data
  // folder's "All Users").
  const fs::path cache = platform.HostPath(std::u16string(documents) + u"\\" + std::u16string(kUserDataFolder));
  fs::create_directories(cache, ec);
  fs::copy_file(source / "MR.cache", cache / "MR.cache", fs::copy_options::overwrite_existing, ec);
  // The seeding stands on the left of &&, so it runs even when a copy failed before.
  ok = ok && !ec;
  // The screen menu's New rows read the document registrations.
  return sim::winapi::SeedShellNew() && ok;
}

void InstallBuiltInData(const sim::PlatformRoot& platform, const fs::path& resDir) {
  std::error_code ec;
  const fs::path source = resDir / "data";
  // No resource folder, or one without "data", counts as nothing to install and passes silently;
  // only a failed copy is printed.
  if (resDir.empty() || !fs::is_directory(source, ec)) return;
  const fs::path target = platform.HostPath(kDataFolder);
  fs::create_directories(target, ec);
  fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel: the built-in data were not installed: %s\n", ec.message().c_str());
}

bool InstallDemoMessenger(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  bool ok = true;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::u16string folder = kDemoMessengerFolder;
  // The size of a REG_SZ value is in bytes and includes the ending null: a folder of 10 characters
  // takes 22.
  const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t));
  for (LPCWSTR name : {u"install", u"Install"}) {
    // The write comes before && ok, so the second name is written even if the first one failed.
    ok = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), bytes) ==
             ERROR_SUCCESS &&
         ok;
  }
  RegCloseKey(key);

  std::error_code ec;
  const fs::path bin = platform.HostPath(folder + u"\\Bin");
  fs::create_directories(bin, ec);
  for (const char* program : {"PELOScLauncher.exe", "PELO.exe"}) {
    std::ofstream out(bin / program, std::ios::binary | std::ios::trunc);
    // The programs are short text files: they can be found on disk but not run.
    out << "demo " << program << "\n";
    ok = ok && static_cast<bool>(out);
  }

  struct Contact {
    const char* nickname;
    fs::path head;
  };
  const Contact contacts[] = {
      {"李雷", fixtures / "heads" / "1.png"},     {"韩梅梅", fixtures / "heads" / "2.png"},
      {"王小红", fixtures / "heads" / "3.png"},   {"张伟", fixtures / "heads" / "4.png"},
      {"陈静", fixtures / "contacts" / "5.png"},
  };
  // The two arrays are paired by index, so a contact added to only one of them must not compile.
  static_assert(std::size(contacts) == std::size(kDemoContacts));
  std::vector<DWORD> accounts;
  for (size_t i = 0; i < std::size(contacts); ++i) {
    const DWORD account = kDemoContacts[i];
    sim::infohub::UserInfo info;
    info.account = account;
    info.nickname = contacts[i].nickname;
    // The face numbers run 1, 2, 3, 4 and start again at 1 for the fifth contact, whose own
    // picture comes from the contacts folder.
    info.faceNumber = static_cast<uint16_t>(i % 4 + 1);
    sim::infohub::SetUserInfo(info);
    std::ifstream in(contacts[i].head, std::ios::binary);
    std::vector<uint8_t> picture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened also reads as empty. The contact then stays in the list, with
    // its face number but without a picture of its own.
    if (picture.empty()) {
      std::fprintf(stderr, "pandrel: no head picture %s\n", contacts[i].head.string().c_str());
      ok = false;
    } else {
      sim::infohub::SetAccountData(account, DATACENTER_KIND_CUSTOM_HEAD, std::move(picture));
    }
    accounts.push_back(account);
  }
  sim::infohub::SetContacts(std::move(accounts));
  return ok;
}

// Gives the search applications their names, then sets the roamed list again so that their ids are
// in it beside the message applications.
void SeedDemoSearchApps() {
  for (const DemoSearchApp& app : kDemoSearchApps) sim::infohub::SetQuickAppInfo(app.id, "name", app.name);
  SetDemoRoamedApps();
}

// Signs in the demo account. The user record and the web ticket are set before the login status
// changes, so code that reacts to the login can already read both.
void LogInDemoAccount() {
  sim::infohub::SetUserInfo({kDemoAccount, "小明", kDemoFace, "", std::nullopt, std::nullopt});
  sim::infohub::SetWebTicket({0x5e, 0x11, 0x0d, 0x2a, 0x77, 0x31, 0x08, 0xc4});
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kDemoAccount, 3);
  // The messenger signs in with the same account.
  sim::presence::SetAccount(kDemoAccount);
  sim::presence::ChangeStatus(0, 2, 0);
}

}  // namespace host
