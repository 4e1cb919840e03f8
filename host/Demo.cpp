// The demo: a fresh platform root, the desktop brought up and taken down
// again through the exported API, and a log of what each step returned.
#include <cstdio>
#include <system_error>

#include "HostApp.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// How long the demo lets the desktop run before it takes it down.
constexpr uint32_t kDemoRunMs = 500;

}  // namespace

int DemoCommand(const HostOptions& baseOptions, const fs::path& fixtures, const fs::path& out) {
  std::error_code ec;
  fs::create_directories(out, ec);
  HostOptions options = baseOptions;
  options.root = out / "root";
  fs::remove_all(options.root, ec);  // every demo starts on a fresh platform
  static_cast<void>(fixtures);

  HostApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "pandrel-host demo: start failed\n");
    return 1;
  }
  std::printf("pandrel-host demo: platform root %s, library loaded, RPC channel handed over\n",
              options.root.c_str());
  bool desktop = app.InitDesktop();
  std::printf("pandrel-host demo: ODInitDesktopMgr %s\n", desktop ? "returned true" : "is not exported yet");
  app.RunMessageLoop(kDemoRunMs);
  std::printf("pandrel-host demo: message loop ran %u ms\n", kDemoRunMs);
  int live = app.Channel().LiveObjects();
  size_t records = app.Channel().Records().size();
  app.Stop();
  std::printf("pandrel-host demo: desktop taken down, channel taken back, library unloaded; "
              "%zu RPC packets seen, %d RPC objects left unreleased\n",
              records, live);
  return live == 0 ? 0 : 1;
}

}  // namespace host
