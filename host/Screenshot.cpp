// The screenshot command and the helper the demo calls.
#include "Screenshot.h"

#include <cstdio>
#include <system_error>

#include "uikit/uikit_render_sim.h"

namespace fs = std::filesystem;

namespace host {

namespace {

// Long enough for the desktop's first timers (layouts, first fades) to run.
constexpr uint32_t kSettleMs = 1000;

}  // namespace

bool WriteScreenshot(const fs::path& file) {
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (!sim::uikit::WriteScreenPng(file)) {
    std::fprintf(stderr, "pandrel-host: the screen could not be written to %s\n", file.c_str());
    return false;
  }
  return true;
}

int ScreenshotCommand(const HostOptions& baseOptions, const fs::path& out) {
  fs::path file = out;
  std::error_code ec;
  if (fs::is_directory(file, ec) || file.extension() != ".png") file /= "screen.png";
  HostOptions options = baseOptions;
  const bool ownRoot = options.root.empty();
  if (ownRoot) options.root = file.parent_path() / "screenshot-root";
  fs::remove_all(options.root, ec);  // a fresh platform each time
  HostApp app(options);
  if (!app.Start()) {
    std::fprintf(stderr, "pandrel-host screenshot: start failed\n");
    return 1;
  }
  const bool desktop = app.InitDesktop();
  std::printf("pandrel-host screenshot: ODInitDesktopMgr %s\n", desktop ? "returned true" : "is not exported");
  app.RunMessageLoop(kSettleMs);
  const bool written = WriteScreenshot(file);
  if (written) std::printf("pandrel-host screenshot: %s written\n", file.c_str());
  app.Stop();
  if (ownRoot) fs::remove_all(options.root, ec);  // only the picture stays
  return written ? 0 : 1;
}

}  // namespace host
