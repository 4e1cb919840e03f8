// pandrel-host live: the demo's desktop in a window of the machine's display
// server, used with the real pointer and keyboard until the window is
// closed or the tray menu's quit is chosen.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DemoFixtures.h"
#include "DemoSetup.h"
#include "HostApp.h"
#include "LiveInspector.h"
#include "display/display_sim.h"
#include "winapi/com.h"
#include "winapi/window.h"

namespace fs = std::filesystem;

namespace host {

namespace {

volatile std::sig_atomic_t g_liveStop = 0;
void OnLiveStop(int) { g_liveStop = 1; }

void CALLBACK OnStopPoll(HWND, UINT, UINT_PTR, DWORD) {
  if (g_liveStop) PostQuitMessage(0);
}

}  // namespace

int LiveCommand(const HostOptions& baseOptions, const LiveOptions& live) {
  if (std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0') {
    std::fprintf(stderr, "pandrel-host live: no display (DISPLAY is not set)\n");
    return 1;
  }
  std::error_code ec;
  fs::create_directories(live.out, ec);
  HostOptions options = baseOptions;
  if (options.root.empty()) {
    options.root = live.out / "live-root";
    fs::remove_all(options.root, ec);  // a fresh demo platform each time
  }
  HostApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "pandrel-host live: start failed\n");
    return 1;
  }
  // The window before the desktop: the screen's size is the window's.
  sim::display::Options shown;
  shown.width = live.width;
  shown.height = live.height;
  std::string error;
  std::unique_ptr<sim::display::LiveDisplay> display = sim::display::LiveDisplay::Open(shown, &error);
  if (!display) {
    std::fprintf(stderr, "pandrel-host live: no display: %s\n", error.c_str());
    app.Stop();
    return 1;
  }
  display->SetCloseHandler([] { PostQuitMessage(0); });

  DemoWebServer web(live.fixtures / "web");
  const DemoPlatform demo = PrepareDemoPlatform(app, live.fixtures, web, "pandrel-host live");
  const bool up = app.InitDesktop();
  std::printf("pandrel-host live: ODInitDesktopMgr %s\n", up ? "returned true" : "failed");
  LogInDemoAccount();
  if (!demo.wallpapers.empty()) {
    if (auto setWallPaper = app.Library().FindAs<DesktopLibrary::SetWallPaperFn>("SetWallPaper")) {
      BSTR first = SysAllocString(demo.wallpapers.front().c_str());
      (void)setWallPaper(1, &first, 0, 1, false);
      SysFreeString(first);
    }
  }
  std::unique_ptr<LiveInspector> inspector;
  if (live.inspect) inspector = std::make_unique<LiveInspector>(app.Library(), *display);
  std::printf("pandrel-host live: the desktop is up in a %d x %d window; close it or choose quit in the tray menu\n",
              live.width, live.height);
  std::fflush(stdout);

  std::signal(SIGINT, OnLiveStop);
  std::signal(SIGTERM, OnLiveStop);
  const UINT_PTR stopPoll = SetTimer(nullptr, 0, 100, OnStopPoll);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, stopPoll);
  const sim::display::Stats stats = display->GetStats();
  std::printf("pandrel-host live: %llu frames presented, %llu input events\n",
              static_cast<unsigned long long>(stats.frames), static_cast<unsigned long long>(stats.inputEvents));
  inspector.reset();
  display.reset();
  app.Stop();
  return 0;
}

}  // namespace host
