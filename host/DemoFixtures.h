// What the demo puts on a fresh platform root from its fixture folder
// (demo/): the wallpapers and the install's default head pictures, and the
// demo account that logs in. The host's demo and the tour share them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "testbed/PlatformRoot.h"

namespace host {

// The demo's account.
inline constexpr DWORD kDemoAccount = 20260001;

// Copies fixtures/wallpapers/*.jpg and *.png to C:\Orvix\Wallpapers\; the
// Windows paths of the copies, in name order.
std::vector<std::u16string> InstallDemoWallpapers(const sim::PlatformRoot& platform,
                                                  const std::filesystem::path& fixtures);

// Copies fixtures/heads/ into the install's data folder (the bin folder's
// parent + "Data\Head\"), where the default head pictures are found.
void InstallDemoHeads(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);
// A dozen applications for the message settings: their ids in the roamed
// list, records with the 48-pixel logos of demo/apps/icons; some not
// installed, some that take no messages. Returns the rows expected.
int InstallDemoPushApps(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);

// The mirror screen's desktop: fixtures/desktop/user and /public copied
// into the user's and the shared desktop folders, and fixtures/desktop/MR.cache
// (the big grid and three fences, one folded) as the cached layout, and the
// "New" document registrations of a Windows 7 desktop with their templates.
// False when a part could not be copied or seeded.
bool InstallDemoDesktop(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);

// Copies the resources' built-in data (resDir/data: the navigation
// screen's) into the install's data folder, where the system reads them;
// the host does so on every start. A line on stderr when the copy fails.
void InstallBuiltInData(const sim::PlatformRoot& platform, const std::filesystem::path& resDir);

// The messenger is installed: its registry values (HKLM
// "SOFTWARE\Karvest\PELO2009", "install" and "Install") name
// kDemoMessengerFolder, which gets "Bin\PELOScLauncher.exe" and
// "Bin\PELO.exe"; and the demo account's five recent contacts are in the
// data centre, with their records (Chinese nicknames) and custom heads (the
// pictures of fixtures/heads/ 1 to 4 and fixtures/contacts/5.png). False when
// a part could not be written.
inline constexpr char16_t kDemoMessengerFolder[] = u"C:\\Program Files\\Karvest\\PELO";
inline constexpr DWORD kDemoContacts[] = {20260101, 20260102, 20260103, 20260104, 20260105};
bool InstallDemoMessenger(const sim::PlatformRoot& platform, const std::filesystem::path& fixtures);

// The applications the search box finds: "记事本" and "Jishi Notes" match
// "jishi" by spelling and by name, the other two do not; icon16 names a
// picture of fixtures/apps/icons.
struct DemoSearchApp {
  DWORD id;
  const char* name;
  const char* icon16;
};
inline constexpr DemoSearchApp kDemoSearchApps[] = {{200001601, "记事本", "reader16.png"},
                                                   {200002014, "计算器", "calculator16.png"},
                                                   {300000001, "Jishi Notes", "news16.png"},
                                                   {300000002, "JiShu Studio", "photos16.png"}};
// Their names and the roamed list (with the message settings' applications
// when those are installed), which the search popup made at the login reads
// once: call before the account logs in.
void SeedDemoSearchApps();

// The demo account logs in: its record (nickname, face number), its web
// ticket, then the login status (the desktop hears of it through its
// message loop).
void LogInDemoAccount();

}  // namespace host
