// What the navigation tests share: the built-in navigation data installed in
// the install data folder, the navigation data service on the loopback
// server (every other path answers 404), the model and the service taken
// down before and after each test, and small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "frame/HttpClientTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/LoopbackServer.h"

namespace pandrel::test {

inline constexpr char16_t kDataFolder[] = u"C:\\Orvix\\1.0.0\\Data\\";
inline constexpr char kDataPath[] = "/dataredirect/source.cgi";

class NavigateFixture : public HttpClientFixture {
 protected:
  void SetUp() override {
    HttpClientFixture::SetUp();
    InstallBuiltInData();
    PointStringAt(u"platform:OD_NAVIGATE_DATA_HOST", m_server, "");
  }

  void InstallBuiltInData() {
    const std::filesystem::path target = HostPath(std::u16string(kDataFolder) + u"Navigate");
    std::filesystem::create_directories(target);
    std::filesystem::copy(SourceDir() / "res" / "data" / "Navigate", target,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }

  static std::u16string SharedFolder() { return PathUtil::GetAllUsersDataDir(); }
  static std::u16string LocalFile() { return SharedFolder() + u"Navigate\\navigate_local.json"; }
  static std::u16string IconFolder() { return SharedFolder() + u"Navigate\\Icon\\"; }

  void WriteHostFile(const std::u16string& windowsPath, const std::string& bytes) {
    const std::filesystem::path path = HostPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::string ReadHostFile(const std::u16string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool HostFileExists(const std::u16string& windowsPath) { return std::filesystem::exists(HostPath(windowsPath)); }
  // Names of the files in a folder, sorted.
  std::vector<std::string> FilesIn(const std::u16string& windowsFolder) {
    std::vector<std::string> names;
    const std::filesystem::path folder = HostPath(windowsFolder);
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  LoopbackServer m_server;
};

}  // namespace pandrel::test
