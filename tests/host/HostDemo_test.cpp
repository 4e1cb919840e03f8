// The host as a program: the demo command brings the platform up, loads the
// system, hands it the RPC channel, runs the message loop and takes it all
// down again, exiting 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
  int exitCode = -1;
  std::string output;
};

RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class HostDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pandrel-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_out = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_out, ec);
  }
  fs::path m_out;
};

TEST_F(HostDemoTest, DemoBringsTheHostUpAndExitsCleanly) {
  fs::path host = pandrel::test::BuildBinDir() / "pandrel-host";
  ASSERT_TRUE(fs::exists(host)) << host;
  RunResult run = RunCommand(host.string() + " demo --res " + (pandrel::test::SourceDir() / "res").string() +
                      " --out " + m_out.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("library loaded, RPC channel handed over"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("0 RPC objects left unreleased"), std::string::npos) << run.output;
  // The platform root the demo made stays for inspection.
  EXPECT_TRUE(fs::is_directory(m_out / "root" / "drives" / "c"));
}

TEST_F(HostDemoTest, UnknownCommandIsAUsageError) {
  fs::path host = pandrel::test::BuildBinDir() / "pandrel-host";
  RunResult run = RunCommand(host.string() + " frobnicate");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("usage:"), std::string::npos);
}

}  // namespace
