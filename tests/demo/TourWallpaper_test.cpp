// The tour's wallpaper tool: once the demo account logs in, the desktop
// shows the wallpaper of its seeded history entry and the wallpaper button
// on the right end of the toolbar carries the reminder's red dot, which it
// did not before; later the tip's use-it button and the chooser card's
// restore button show the Flash entry's still as the wallpaper.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imgmill/ximage.h"
#include "pixmill/pixmill_sim.h"
#include "support/DemoOutput.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

class TourWallpaperTest : public pandrel::test::PlatformFixture {};

struct Rgb {
  int r, g, b;
};
Rgb Of(uint32_t argb) { return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)}; }

// A strongly red pixel at the toolbar's right end, right of the app store's
// badge.
// The wallpaper button's red dot, somewhere in the title bar's right half
// (where the button stands depends on the toolbar's other addins).
bool RedDotInTheTitleBar(HTEXTURE screen) {
  for (int y = 0; y < 50; ++y) {
    for (int x = 960; x < 1920; ++x) {
      const Rgb c = Of(sim::pixmill::TexturePixel(screen, x, y));
      if (c.r > 200 && c.g < 90 && c.b < 90) return true;
    }
  }
  return false;
}

TEST_F(TourWallpaperTest, TheLoginBringsBackTheHistoryWallpaperAndTheRedDot) {
  const fs::path tour = pandrel::test::BuildBinDir() / "pandrel-tour";
  ASSERT_TRUE(fs::exists(tour)) << tour;
  const fs::path source = pandrel::test::SourceDir();
  const fs::path out = Root() / "tour-out";
  const pandrel::test::ProgramRun run = pandrel::test::RunProgram(
      tour.string() + " --res " + (source / "res").string() + " --fixtures " + (source / "demo").string() +
      " --out " + out.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;

  HTEXTURE before = sim::pixmill::ReadPngTexture(out / "tour-05-app-screen.png");
  HTEXTURE after = sim::pixmill::ReadPngTexture(out / "tour-06-logged-in.png");
  ASSERT_NE(before, nullptr) << run.output;
  ASSERT_NE(after, nullptr) << run.output;
  EXPECT_FALSE(RedDotInTheTitleBar(before));
  EXPECT_TRUE(RedDotInTheTitleBar(after));

  // Below the cards, the screen is the history's picture.
  fs::copy_file(source / "demo/history/lake.jpg", HostPath(u"C:\\lake.jpg"));
  CxImage lake;
  ASSERT_TRUE(lake.Load(u"C:\\lake.jpg")) << lake.GetLastError();
  for (int x : {60, 960, 1860}) {
    SCOPED_TRACE(x);
    const int y = 1000;
    const RGBQUAD want = lake.GetPixelColor(x, static_cast<long>(lake.GetHeight()) - 1 - y);
    const Rgb got = Of(sim::pixmill::TexturePixel(after, x, y));
    EXPECT_NEAR(got.r, want.rgbRed, 24);
    EXPECT_NEAR(got.g, want.rgbGreen, 24);
    EXPECT_NEAR(got.b, want.rgbBlue, 24);
  }
  (void)DeleteTexture(before);
  (void)DeleteTexture(after);

  // The online wallpapers from the demo's web services: the chooser card,
  // its pick held half way in its download, the tips popup of a later
  // recommendation and what its use-it button and the card's restore did.
  const std::vector<std::string> wallpaperPictures = {
      "tour-wallpaper-card.png",  "tour-wallpaper-download.png", "tour-wallpaper-tips.png",
      "tour-wallpaper-still.png", "tour-wallpaper-picked.png",   "tour-wallpaper-history.png"};
  for (const std::string& name : wallpaperPictures) {
    EXPECT_TRUE(fs::exists(out / name)) << name << "\n" << run.output;
  }
  const size_t said = run.output.find("the pick downloads, ");
  ASSERT_NE(said, std::string::npos) << run.output;
  const int percent = std::atoi(run.output.c_str() + said + std::strlen("the pick downloads, "));
  EXPECT_GT(percent, 0);
  EXPECT_LT(percent, 100);
  const std::vector<std::string> same = pandrel::test::SamePictures(out, wallpaperPictures);
  EXPECT_TRUE(same.empty()) << testing::PrintToString(same);

  // Left and right of the navigation screen's panel: the Flash entry's still
  // after its use-it button and again after the card's restore, which goes
  // back to the history's newest entry; the pick between them is another
  // picture.
  fs::copy_file(out / "tour-root" / "drives" / "c" / "TourWeb" / "pic" / "105" / "picture.jpg",
                HostPath(u"C:\\still.jpg"));
  CxImage still;
  ASSERT_TRUE(still.Load(u"C:\\still.jpg")) << still.GetLastError();
  const auto showsTheStill = [&](const char* name) {
    HTEXTURE screen = sim::pixmill::ReadPngTexture(out / name);
    if (screen == nullptr) return false;
    bool all = true;
    for (int x : {60, 300, 1620, 1860}) {
      for (int y : {600, 1000}) {
        const RGBQUAD want = still.GetPixelColor(x, static_cast<long>(still.GetHeight()) - 1 - y);
        const Rgb got = Of(sim::pixmill::TexturePixel(screen, x, y));
        all = all && std::abs(got.r - want.rgbRed) <= 24 && std::abs(got.g - want.rgbGreen) <= 24 &&
              std::abs(got.b - want.rgbBlue) <= 24;
      }
    }
    (void)DeleteTexture(screen);
    return all;
  };
  EXPECT_TRUE(showsTheStill("tour-wallpaper-still.png"));
  EXPECT_FALSE(showsTheStill("tour-wallpaper-picked.png"));
  EXPECT_TRUE(showsTheStill("tour-wallpaper-history.png"));
}

}  // namespace
