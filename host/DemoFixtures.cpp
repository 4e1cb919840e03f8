#include "DemoFixtures.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"

namespace fs = std::filesystem;

namespace host {

namespace {

constexpr std::u16string_view kWallpaperFolder = u"C:\\Orvix\\Wallpapers\\";
constexpr std::u16string_view kDataFolder = u"C:\\Orvix\\1.0.0\\Data";
constexpr std::u16string_view kHeadFolder = u"C:\\Orvix\\1.0.0\\Data\\Head";
// The demo head's face number: fixtures/heads/2.png.
constexpr uint16_t kDemoFace = 2;

}  // namespace

std::vector<std::u16string> InstallDemoWallpapers(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  std::vector<std::u16string> paths;
  std::error_code ec;
  const fs::path target = platform.HostPath(kWallpaperFolder);
  fs::create_directories(target, ec);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fixtures / "wallpapers", ec)) {
    const std::string ext = entry.path().extension().string();
    if (ext == ".jpg" || ext == ".png") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    fs::copy_file(file, target / file.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) continue;
    const std::string name = file.filename().string();
    paths.push_back(std::u16string(kWallpaperFolder) + std::u16string(name.begin(), name.end()));
  }
  return paths;
}

void InstallDemoHeads(const sim::PlatformRoot& platform, const fs::path& fixtures) {
  std::error_code ec;
  const fs::path target = platform.HostPath(kHeadFolder);
  fs::create_directories(target, ec);
  for (const auto& entry : fs::directory_iterator(fixtures / "heads", ec)) {
    fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
}

void InstallBuiltInData(const sim::PlatformRoot& platform, const fs::path& resDir) {
  std::error_code ec;
  const fs::path source = resDir / "data";
  if (resDir.empty() || !fs::is_directory(source, ec)) return;
  const fs::path target = platform.HostPath(kDataFolder);
  fs::create_directories(target, ec);
  fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  if (ec) std::fprintf(stderr, "pandrel: the built-in data were not installed: %s\n", ec.message().c_str());
}

void LogInDemoAccount() {
  sim::infohub::SetUserInfo({kDemoAccount, "小明", kDemoFace, ""});
  sim::infohub::SetWebTicket({0x5e, 0x11, 0x0d, 0x2a, 0x77, 0x31, 0x08, 0xc4});
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kDemoAccount, 3);
}

}  // namespace host
