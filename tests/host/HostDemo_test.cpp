// The host as a program: the demo command brings the platform up, loads the
// system, hands it the RPC channel, runs the message loop and takes it all
// down again, exiting 0; it writes a picture of each state the desktop
// reaches, no two of them alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/DemoOutput.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using pandrel::test::ProgramRun;
using pandrel::test::RunProgram;

namespace {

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
  static fs::path Host() { return pandrel::test::BuildBinDir() / "pandrel-host"; }
  ProgramRun RunDemo() const {
    const fs::path source = pandrel::test::SourceDir();
    return RunProgram(Host().string() + " demo --res " + (source / "res").string() + " --fixtures " +
                      (source / "demo").string() + " --out " + m_out.string());
  }
  fs::path m_out;
};

TEST_F(HostDemoTest, DemoBringsTheHostUpAndExitsCleanly) {
  ASSERT_TRUE(fs::exists(Host())) << Host();
  ProgramRun run = RunDemo();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("library loaded, RPC channel handed over"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("0 RPC objects left unreleased"), std::string::npos) << run.output;
  // The platform root the demo made stays for inspection.
  EXPECT_TRUE(fs::is_directory(m_out / "root" / "drives" / "c"));
  // The built-in data of the resources stand in the install's data folder.
  const fs::path navigate = m_out / "root" / "drives" / "c" / "Orvix" / "1.0.0" / "Data" / "Navigate";
  EXPECT_TRUE(fs::is_regular_file(navigate / "navigate_default.json"));
  EXPECT_TRUE(fs::is_regular_file(navigate / "icon" / "site_01.png"));

  // Each picture the demo says it wrote is there, and each shows a state of
  // its own: the desktop up, the account logged in, its rank card open.
  const std::vector<std::string> written = pandrel::test::PngNamesIn(m_out);
  for (const std::string& name : written) {
    EXPECT_NE(run.output.find("wrote " + name), std::string::npos) << name;
  }
  for (const char* name : {"01-desktop-up.png", "02-logged-in.png", "03-rank-card.png"}) {
    EXPECT_TRUE(fs::exists(m_out / name)) << name << "\n" << run.output;
  }
  const std::vector<std::string> same = pandrel::test::SamePictures(m_out, written);
  EXPECT_TRUE(same.empty()) << testing::PrintToString(same) << "\n" << run.output;
  // The message page lists the demo's applications that take messages, the
  // mail at the top of its list and the games after the scroll: the first
  // row's logo, dark, where the empty list would be white.
  for (const char* name : {"08-settings-message.png", "09-settings-message-scrolled.png"}) {
    SCOPED_TRACE(name);
    HTEXTURE picture = sim::pixmill::ReadPngTexture(m_out / name);
    ASSERT_NE(picture, nullptr) << run.output;
    const uint32_t logo = sim::pixmill::TexturePixel(picture, 733, 520);
    EXPECT_LT(((logo >> 16) & 0xFF) + ((logo >> 8) & 0xFF), 0x100u) << std::hex << logo;
    (void)DeleteTexture(picture);
  }
  // A state the library cannot reach yet is said, not pictured.
  for (const char* name : {"wallpaper", "slide-show", "page-1", "page-2", "page-0", "open-screens", "settings-general",
                           "settings-hotkey-editing", "settings-message"}) {
    const bool pictured = run.output.find(std::string("-") + name + ".png") != std::string::npos;
    const bool said = run.output.find(std::string("no picture \"") + name + "\"") != std::string::npos;
    EXPECT_NE(pictured, said) << name << "\n" << run.output;
  }
}

TEST_F(HostDemoTest, UnknownCommandIsAUsageError) {
  ProgramRun run = RunProgram(Host().string() + " frobnicate");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("usage:"), std::string::npos);
}

}  // namespace
