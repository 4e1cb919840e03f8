// The demo: a fresh platform root made from demo/, the desktop brought up
// through the exported API, its wallpapers and screens visited, and the
// desktop taken down again; every step's result is logged.
#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include <windows.h>

#include "DemoWebServer.h"
#include "HostApp.h"
#include "Screenshot.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// How long the demo lets the desktop run in each state.
constexpr uint32_t kStateMs = 300;
// The demo's account and its web ticket.
constexpr DWORD kDemoAccount = 20260001;
constexpr std::u16string_view kWallpaperFolder = u"C:\\Orvix\\Wallpapers\\";

// Copies the demo's wallpapers into the platform root; the Windows paths of
// the copies, in name order.
std::vector<std::u16string> InstallWallpapers(sim::PlatformRoot& platform, const fs::path& fixtures) {
  std::vector<std::u16string> paths;
  std::error_code ec;
  fs::path target = platform.HostPath(kWallpaperFolder);
  fs::create_directories(target, ec);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fixtures / "wallpapers", ec)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".jpg" || ext == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    fs::copy_file(file, target / file.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) continue;
    std::string name = file.filename().string();
    paths.push_back(std::u16string(kWallpaperFolder) + std::u16string(name.begin(), name.end()));
  }
  return paths;
}

int SetWallpapers(const DesktopLibrary& library, const std::vector<std::u16string>& paths, int interval) {
  auto setWallPaper = library.FindAs<DesktopLibrary::SetWallPaperFn>("SetWallPaper");
  if (!setWallPaper || paths.empty()) return 0;
  std::vector<BSTR> bstrs;
  for (const auto& path : paths) bstrs.push_back(SysAllocString(path.c_str()));
  int result = setWallPaper(static_cast<int>(bstrs.size()), bstrs.data(), interval, 1, false);
  for (BSTR b : bstrs) SysFreeString(b);
  return result;
}

// Writes the screen as it is now as out/NN-name.png and says so.
void Picture(const fs::path& out, int& counter, const char* name) {
  char file[64];
  std::snprintf(file, sizeof file, "%02d-%s.png", ++counter, name);
  if (WriteScreenshot(out / file)) std::printf("pandrel-host demo: wrote %s\n", file);
}

}  // namespace

int DemoCommand(const HostOptions& baseOptions, const fs::path& fixtures, const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out, ec);
  HostOptions options = baseOptions;
  options.root = out / "root";
  fs::remove_all(options.root, ec);  // every demo starts on a fresh platform

  HostApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "pandrel-host demo: start failed\n");
    return 1;
  }
  std::printf("pandrel-host demo: platform root %s, library loaded, RPC channel handed over\n",
              options.root.c_str());
  // The rank-data and new-apps services answer from demo/web on the loopback.
  DemoWebServer web(fixtures / "web");
  if (web.Start() && web.PointBundleAt(app.Platform()->HostPath(sim::PlatformLayout::kResPath))) {
    std::printf("pandrel-host demo: web services at %s\n", web.Url("/").c_str());
  }
  std::vector<std::u16string> wallpapers = InstallWallpapers(*app.Platform(), fixtures);
  std::printf("pandrel-host demo: %zu demo wallpapers installed\n", wallpapers.size());
  // The account's application positions: applications with icons, folders, local programs.
  bool apps = sim::iconplace::InstallFixture(fixtures / "apps" / "positions.json", kDemoAccount);
  std::printf("pandrel-host demo: demo applications %s\n", apps ? "installed" : "not installed");

  bool desktop = app.InitDesktop();
  std::printf("pandrel-host demo: ODInitDesktopMgr %s\n", desktop ? "returned true" : "is not exported");
  app.RunMessageLoop(kStateMs);
  int pictures = 0;
  Picture(out, pictures, "desktop-up");

  sim::infohub::SetWebTicket({0x5e, 0x11, 0x0d, 0x2a, 0x77, 0x31, 0x08, 0xc4});
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kDemoAccount);
  app.RunMessageLoop(kStateMs * 3);
  std::printf("pandrel-host demo: account %lu logged in, %zu web requests served\n",
              static_cast<unsigned long>(kDemoAccount), web.RequestCount());
  Picture(out, pictures, "logged-in");

  const DesktopLibrary& library = app.Library();
  if (!wallpapers.empty()) {
    int single = SetWallpapers(library, {wallpapers.front()}, 0);
    std::printf("pandrel-host demo: SetWallPaper(one picture) returned %d\n", single);
    app.RunMessageLoop(kStateMs);
    Picture(out, pictures, "wallpaper");
    int slides = SetWallpapers(library, wallpapers, 10000);
    std::printf("pandrel-host demo: SetWallPaper(slide show of %zu) returned %d\n", wallpapers.size(), slides);
    app.RunMessageLoop(kStateMs);
    Picture(out, pictures, "slide-show");
  }
  auto getPage = library.FindAs<DesktopLibrary::GetDesktopPageFn>("ODGetDesktopPage");
  auto setPage = library.FindAs<DesktopLibrary::SetDesktopPageFn>("ODSetDesktopPage");
  auto openScreens = library.FindAs<DesktopLibrary::OpenOrvixScreenFn>("ODOpenOrvixScreen");
  if (getPage && setPage && openScreens) {
    for (int screen : {1, 0}) {
      int result = setPage(screen);
      app.RunMessageLoop(kStateMs);
      std::printf("pandrel-host demo: ODSetDesktopPage(%d) returned %d, current page %d\n", screen, result,
                  getPage());
      Picture(out, pictures, screen == 1 ? "page-1" : "page-0");
    }
    int opened = openScreens();
    app.RunMessageLoop(kStateMs);
    std::printf("pandrel-host demo: ODOpenOrvixScreen returned %d, current page %d\n", opened, getPage());
    Picture(out, pictures, "open-screens");
  }

  int live = app.Channel().LiveObjects();
  size_t records = app.Channel().Records().size();
  app.Stop();
  std::printf("pandrel-host demo: desktop taken down, channel taken back, library unloaded; "
              "%zu RPC packets seen, %d RPC objects left unreleased\n",
              records, live);
  return live == 0 ? 0 : 1;
}

}  // namespace host
