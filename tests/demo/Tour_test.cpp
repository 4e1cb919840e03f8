// The demo's tour as a program: it brings the desktop up with the stand-in
// screens and wallpaper, writes a picture of each state and exits 0; the
// pictures show the wallpaper once the platform's screens are entered.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pixmill/pixmill_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

class TourTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_out = Root() / "tour-out";
  }
  fs::path m_out;
};

int RunProgram(const std::string& command, std::string* output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) *output += buffer;
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(TourTest, WritesEveryStateAndTheScreensShowTheWallpaper) {
  const fs::path tour = pandrel::test::BuildBinDir() / "pandrel-tour";
  ASSERT_TRUE(fs::exists(tour)) << tour;
  const fs::path source = pandrel::test::SourceDir();
  std::string output;
  const int code = RunProgram(tour.string() + " --res " + (source / "res").string() + " --fixtures " +
                           (source / "demo").string() + " --out " + m_out.string(),
                       &output);
  ASSERT_EQ(code, 0) << output;
  EXPECT_NE(output.find("ODExitDesktopMgr returned 1"), std::string::npos) << output;

  // The Windows desktop shows its plain colour; the mirror screen shows the
  // wallpaper in its place (the demo's first wallpaper has no pixel of it).
  HTEXTURE desktop = sim::pixmill::ReadPngTexture(m_out / "tour-01-windows-desktop.png");
  HTEXTURE mirror = sim::pixmill::ReadPngTexture(m_out / "tour-03-mirror-screen.png");
  ASSERT_NE(desktop, nullptr) << output;
  ASSERT_NE(mirror, nullptr) << output;
  const uint32_t plain = sim::pixmill::TexturePixel(desktop, 5, 1075);
  EXPECT_EQ(sim::pixmill::TexturePixel(desktop, 1900, 600), plain);
  EXPECT_NE(sim::pixmill::TexturePixel(mirror, 5, 1075), plain);
  EXPECT_NE(sim::pixmill::TexturePixel(mirror, 1900, 600), plain);
  (void)DeleteTexture(desktop);
  (void)DeleteTexture(mirror);
  for (const char* name : {"tour-05-app-screen.png", "tour-06-logged-in.png", "tour-07-rank-card.png",
                           "tour-08-tray-menu.png", "tour-10-slide-show-cross-fade.png",
                           "tour-13-windows-desktop-again.png"}) {
    EXPECT_TRUE(fs::exists(m_out / name)) << name;
  }
}

}  // namespace
