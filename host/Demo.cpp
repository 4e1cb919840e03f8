// The demo: a fresh platform root made from demo/, the desktop brought up
// through the exported API, the demo account logged in and its rank card
// opened, its wallpapers and screens asked for, and the desktop taken down
// again; every step's result is logged. A picture is written for each state
// the desktop reaches, and only then: a call that changes nothing (the
// library has no wallpaper tool and no screens yet) gets a line, no picture.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <windows.h>

#include "DemoFixtures.h"
#include "DemoSetup.h"
#include "DemoWebServer.h"
#include "HostApp.h"
#include "ScreenQuery.h"
#include "Screenshot.h"
#include "atl/atlbase.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "iconplace/iconplace_sim.h"
#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/input.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// How long the demo lets the desktop run in each state.
constexpr uint32_t kStateMs = 300;
// How long a web reply from the loopback may take.
constexpr uint32_t kWebWaitMs = 5000;
// Long enough for a hover card to be confirmed (300 ms) and to unfold, and
// for a card left by the pointer to fold away (checked every 800 ms).
constexpr uint32_t kCardOpenMs = 800;
constexpr uint32_t kCardCloseMs = 1600;

int SetWallpapers(const DesktopLibrary& library, const std::vector<std::u16string>& paths, int interval) {
  auto setWallPaper = library.FindAs<DesktopLibrary::SetWallPaperFn>("SetWallPaper");
  if (!setWallPaper || paths.empty()) return 0;
  std::vector<BSTR> bstrs;
  for (const auto& path : paths) bstrs.push_back(SysAllocString(path.c_str()));
  int result = setWallPaper(static_cast<int>(bstrs.size()), bstrs.data(), interval, 1, false);
  for (BSTR b : bstrs) SysFreeString(b);
  return result;
}

// The wallpaper is drawn only on the platform's screens, not on the Windows
// desktop (page 0).
bool WallpaperShows(const DesktopLibrary& library) {
  auto getPage = library.FindAs<DesktopLibrary::GetDesktopPageFn>("ODGetDesktopPage");
  return getPage && getPage() != 0;
}

// Writes the screen as it is now as out/NN-name.png and says so.
void Picture(const fs::path& out, int& counter, const char* name) {
  char file[64];
  std::snprintf(file, sizeof file, "%02d-%s.png", ++counter, name);
  if (WriteScreenshot(out / file)) std::printf("pandrel-host demo: wrote %s\n", file);
}

void NoPicture(const char* name, const char* why) {
  std::printf("pandrel-host demo: no picture \"%s\": %s\n", name, why);
}

// Presses and lets go of the keys: the modifiers held around the last one.
void PressKeys(std::initializer_list<UINT> held, UINT key) {
  for (UINT vk : held) (void)sim::uikit::KeyDown(vk);
  (void)sim::uikit::KeyDown(key);
  (void)sim::uikit::KeyUp(key);
  for (UINT vk : held) (void)sim::uikit::KeyUp(vk);
}

// Pumps in steps until pred holds or limitMs pass.
template <class Pred>
bool RunUntil(HostApp& app, Pred pred, uint32_t limitMs) {
  constexpr uint32_t kStepMs = 50;
  for (uint32_t waited = 0; !pred(); waited += kStepMs) {
    if (waited >= limitMs) return false;
    app.RunMessageLoop(kStepMs);
  }
  return true;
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
  DemoWebServer web(fixtures / "web");
  const DemoPlatform demo = PrepareDemoPlatform(app, fixtures, web, "pandrel-host demo");
  const std::vector<std::u16string>& wallpapers = demo.wallpapers;
  const int pushApps = demo.pushApps;

  bool desktop = app.InitDesktop();
  std::printf("pandrel-host demo: ODInitDesktopMgr %s\n", desktop ? "returned true" : "is not exported");
  app.RunMessageLoop(kStateMs);
  int pictures = 0;
  Picture(out, pictures, "desktop-up");

  // The head shows the account's picture; the new-apps badge comes from the
  // loopback service.
  LogInDemoAccount();
  (void)RunUntil(app, [&] { return web.RequestCount() >= 1; }, kWebWaitMs);
  app.RunMessageLoop(kStateMs);
  std::printf("pandrel-host demo: account %lu logged in, %zu web requests served\n",
              static_cast<unsigned long>(kDemoAccount), web.RequestCount());
  Picture(out, pictures, "logged-in");

  // The pointer rests on the head: the rank card opens and asks the loopback
  // service for the account's level.
  RECT head{};
  if (FindOnScreen(u"headframe", &head)) {
    const size_t served = web.RequestCount();
    (void)sim::uikit::MouseMove(POINT{(head.left + head.right) / 2, (head.top + head.bottom) / 2});
    const bool answered = RunUntil(app, [&] { return web.RequestCount() > served; }, kWebWaitMs);
    app.RunMessageLoop(kCardOpenMs);
    if (answered) {
      Picture(out, pictures, "rank-card");
    } else {
      NoPicture("rank-card", "the rank service did not answer");
    }
    (void)sim::uikit::MouseMove(POINT{(head.left + head.right) / 2, head.bottom + 400});
    app.RunMessageLoop(kCardCloseMs);
  } else {
    NoPicture("rank-card", "the toolbar shows no head");
  }

  const DesktopLibrary& library = app.Library();
  if (!wallpapers.empty()) {
    int single = SetWallpapers(library, {wallpapers.front()}, 0);
    std::printf("pandrel-host demo: SetWallPaper(one picture) returned %d\n", single);
    app.RunMessageLoop(kStateMs);
    if (single == 1 && WallpaperShows(library)) {
      Picture(out, pictures, "wallpaper");
    } else {
      NoPicture("wallpaper", single == 1 ? "the Windows desktop shows no wallpaper" : "no wallpaper was set");
    }
    // The slide show without the picture just set, so that its first
    // picture is a new one.
    std::vector<std::u16string> slides(wallpapers.begin() + (wallpapers.size() > 1 ? 1 : 0), wallpapers.end());
    int slideShow = SetWallpapers(library, slides, 10000);
    std::printf("pandrel-host demo: SetWallPaper(slide show of %zu) returned %d\n", slides.size(), slideShow);
    app.RunMessageLoop(kStateMs);
    if (slideShow == 1 && WallpaperShows(library)) {
      Picture(out, pictures, "slide-show");
    } else {
      NoPicture("slide-show", slideShow == 1 ? "the Windows desktop shows no wallpaper" : "no slide show was started");
    }
  }
  auto getPage = library.FindAs<DesktopLibrary::GetDesktopPageFn>("ODGetDesktopPage");
  auto setPage = library.FindAs<DesktopLibrary::SetDesktopPageFn>("ODSetDesktopPage");
  auto openScreens = library.FindAs<DesktopLibrary::OpenOrvixScreenFn>("ODOpenOrvixScreen");
  if (getPage && setPage && openScreens) {
    // Both screens, then back on the Windows desktop, which shows what
    // "logged-in" showed: said, not pictured again; likewise the screen that
    // opening the screens comes back to.
    std::vector<int> pictured;
    for (int screen : {1, 2, 0}) {
      const int before = getPage();
      int result = setPage(screen);
      app.RunMessageLoop(kStateMs);
      const int now = getPage();
      std::printf("pandrel-host demo: ODSetDesktopPage(%d) returned %d, current page %d\n", screen, result, now);
      const std::string page = "page-" + std::to_string(screen);
      const char* name = page.c_str();
      if (now != screen || now == before) {
        NoPicture(name, "the screen did not change (the library has no screens yet)");
      } else if (screen == 0) {
        NoPicture(name, "the Windows desktop as pictured after the login");
      } else {
        Picture(out, pictures, name);
        pictured.push_back(screen);
      }
    }
    const int before = getPage();
    int opened = openScreens();
    app.RunMessageLoop(kStateMs);
    const int now = getPage();
    std::printf("pandrel-host demo: ODOpenOrvixScreen returned %d, current page %d\n", opened, now);
    if (opened != 0 && now != before && std::find(pictured.begin(), pictured.end(), now) != pictured.end()) {
      NoPicture("open-screens", "the screen shown last, as pictured before");
    } else if (opened != 0 && now != before) {
      Picture(out, pictures, "open-screens");
    } else {
      NoPicture("open-screens", "the screen did not change (the library has no screens yet)");
    }
  }

  // The settings centre: its general page, then the hotkey row being edited.
  if (auto showConfig = library.FindAs<DesktopLibrary::ShowConfigCenterFn>("ODShowConfigCenter")) {
    showConfig(u"config_page_general");
    app.RunMessageLoop(kStateMs);
    RECT hotkey{};
    if (FindOnScreen(u"PageGeneral", &hotkey)) {
      Picture(out, pictures, "settings-general");
    } else {
      NoPicture("settings-general", "the settings centre shows no general page");
    }
    if (FindOnScreen(u"HotKey_Text", &hotkey)) {
      (void)sim::uikit::Click(POINT{(hotkey.left + hotkey.right) / 2, (hotkey.top + hotkey.bottom) / 2});
      app.RunMessageLoop(kStateMs);
      PressKeys({VK_CONTROL, VK_SHIFT}, VK_F1);
      app.RunMessageLoop(kStateMs);
      Picture(out, pictures, "settings-hotkey-editing");
      // Escape closes the window; the question whether to save is answered No.
      sim::shellaid::ScriptMessageBox(7);
      PressKeys({}, VK_ESCAPE);
      app.RunMessageLoop(kStateMs);
      std::printf("pandrel-host demo: the settings centre %s\n",
                  FindOnScreen(u"PageGeneral", &hotkey) ? "is still open" : "closed");
    } else {
      NoPicture("settings-hotkey-editing", "the general page shows no hotkey row");
    }
    // The message page in mode 2: its application list, then scrolled to its end.
    DLW_stSetRoamNumber(11, 2);
    showConfig(u"config_page_msg");
    app.RunMessageLoop(kStateMs);
    RECT list{};
    if (FindOnScreen(u"PageMessage", &list) &&
        FindOnScreen(u"ScrollviewAppList", &list)) {
      std::printf("pandrel-host demo: the message page lists %d applications\n", pushApps);
      Picture(out, pictures, "settings-message");
      const POINT middle{(list.left + list.right) / 2, (list.top + list.bottom) / 2};
      for (int i = 0; i < 20; ++i) (void)sim::uikit::Wheel(middle, -WHEEL_DELTA);
      app.RunMessageLoop(kStateMs);
      Picture(out, pictures, "settings-message-scrolled");
      // A click on the system messages switch is a change: Apply lights up.
      RECT check{};
      if (FindOnScreen(u"ChkSystemMsg", &check)) {
        (void)sim::uikit::Click(POINT{check.left + 8, (check.top + check.bottom) / 2});
        app.RunMessageLoop(kStateMs);
        Picture(out, pictures, "settings-apply-enabled");
      } else {
        NoPicture("settings-apply-enabled", "the message page shows no system messages switch");
      }
      // Escape with the change unsaved asks whether to save it: the box is
      // pictured while it is up and answered No by a click on its button.
      bool asked = false;
      sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord&) {
        const auto boxes = sim::shellaid::ShownMessageBoxes();
        if (asked || boxes.empty()) return;
        asked = true;
        Picture(out, pictures, "settings-save-prompt");
        for (const auto& button : boxes.back().buttons) {
          if (button.id != IDNO) continue;
          const POINT at{(button.rect.left + button.rect.right) / 2, (button.rect.top + button.rect.bottom) / 2};
          (void)sim::uikit::MouseMove(at);
          (void)sim::uikit::Click(at);
        }
      });
      PressKeys({}, VK_ESCAPE);
      sim::shellaid::SetMessageBoxHook(nullptr);
      if (!asked) NoPicture("settings-save-prompt", "closing the settings centre asked nothing");
      app.RunMessageLoop(kStateMs);
      std::printf("pandrel-host demo: the settings centre %s\n",
                  FindOnScreen(u"PageMessage", &list) ? "is still open" : "closed");
    } else {
      NoPicture("settings-message", "the settings centre shows no message page");
    }
  }

  if (LocalSearchService* search = app.LocalSearch()) {
    std::printf("pandrel-host demo: the local search service %s (%zu files indexed, %zu searches)\n",
                search->Running() ? "runs" : "was not started", search->Index().size(), search->Searches().size());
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
