// A fresh platform root for the file, INI, registry and shell tests, with
// drive C: present, and small helpers to look at the host files behind it.
// (winapi's own tests stand on its sim layer alone, not on the test bed.)
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "winapi/root_sim.h"
#include "winapi/text.h"

namespace fstest {

class FsTestRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pandrel-fs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary root");
    m_root = pattern;
    std::filesystem::create_directories(m_root / "drives" / "c");
    sim::winapi::SetRoot(m_root);
  }
  void TearDown() override {
    sim::winapi::SetRoot({});
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  // The host path of a Windows path (empty when it maps nowhere).
  static std::filesystem::path Host(std::u16string_view windowsPath) { return sim::winapi::HostPath(windowsPath); }

  static void WriteHost(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadHost(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path m_root;
};

inline std::string Utf8(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

}  // namespace fstest
