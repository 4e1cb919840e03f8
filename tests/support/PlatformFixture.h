// The fixture every test that touches the platform stands on: a fresh
// temporary platform root with the run-time libraries of this build in its bin
// folder and the shipped resources, the virtual clock, and the test's thread
// as the UI thread. Everything is reset when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "testbed/PlatformRoot.h"

namespace pandrel::test {

// The build's bin folder and the source tree (set by CMake for every test).
std::filesystem::path BuildBinDir();
std::filesystem::path SourceDir();

class PlatformFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  const std::filesystem::path& Root() const { return m_platform->Root(); }
  const sim::PlatformRoot& Platform() const { return *m_platform; }
  std::filesystem::path HostPath(std::u16string_view windowsPath) const {
    return m_platform->HostPath(windowsPath);
  }
  // Removes a run-time library from the bin folder (the build keeps its copy).
  void RemoveBinFile(std::string_view name);

  // The dispatcher on the virtual clock.
  static size_t RunUntilIdle();
  static void AdvanceAndRun(uint64_t ms);
  static bool RunUntil(const std::function<bool()>& pred, uint32_t realTimeoutMs = 5000);

  // Options for SetUp; a test class may override them in its constructor.
  sim::PlatformRootOptions m_options;

 private:
  std::unique_ptr<sim::PlatformRoot> m_platform;
};

}  // namespace pandrel::test
