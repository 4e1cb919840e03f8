// The demo's tour as a program: it brings the desktop up with the stand-in
// screens and wallpaper, writes a picture of each state, no two alike, and
// exits 0; the pictures show the wallpaper once the platform's screens are
// entered.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pixmill/pixmill_sim.h"
#include "support/DemoOutput.h"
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

// The check that keeps the tour's pictures distinct compares pixels, not
// files: the same screen in another file (bytes after its end) is found, one
// pixel or the shape apart is not, and a file that does not decode is named.
TEST_F(TourTest, TwoPicturesOfTheSamePixelsAreFoundWhateverTheirFiles) {
  const auto write = [&](const char* name, int width, int height, bool marked) {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    ASSERT_NE(canvas, nullptr);
    const RECT all{0, 0, width, height};
    (void)FillSolidRect(canvas, &all, 0xFF3060A0);
    if (marked) {
      const RECT dot{7, 5, 8, 6};
      (void)FillSolidRect(canvas, &dot, 0xFF3060A1);
    }
    EXPECT_TRUE(sim::pixmill::WriteCanvasPng(canvas, m_out / name)) << name;
    (void)DeleteCanvas(canvas);
  };
  fs::create_directories(m_out);
  write("a-screen.png", 40, 30, false);
  write("b-same-screen.png", 40, 30, false);
  std::ofstream(m_out / "b-same-screen.png", std::ios::binary | std::ios::app) << "trailing bytes";
  write("c-one-pixel.png", 40, 30, true);
  write("d-turned.png", 30, 40, false);
  ASSERT_NE(fs::file_size(m_out / "a-screen.png"), fs::file_size(m_out / "b-same-screen.png"));
  const std::vector<std::string> names = pandrel::test::PngNamesIn(m_out);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(pandrel::test::SamePictures(m_out, names), std::vector<std::string>{"b-same-screen.png = a-screen.png"});
  std::ofstream(m_out / "e-broken.png") << "not a picture";
  EXPECT_EQ(pandrel::test::SamePictures(m_out, {"a-screen.png", "e-broken.png"}),
            std::vector<std::string>{"e-broken.png: unreadable"});
}

TEST_F(TourTest, WritesEveryStateAndTheScreensShowTheWallpaper) {
  const fs::path tour = pandrel::test::BuildBinDir() / "pandrel-tour";
  ASSERT_TRUE(fs::exists(tour)) << tour;
  const fs::path source = pandrel::test::SourceDir();
  const pandrel::test::ProgramRun run =
      pandrel::test::RunProgram(tour.string() + " --res " + (source / "res").string() + " --fixtures " +
                                (source / "demo").string() + " --out " + m_out.string());
  const std::string& output = run.output;
  ASSERT_EQ(run.exitCode, 0) << output;
  EXPECT_NE(output.find("ODExitDesktopMgr returned 1"), std::string::npos) << output;
  // The resources' built-in data stand in the install's data folder.
  EXPECT_TRUE(fs::is_regular_file(m_out / "tour-root" / "drives" / "c" / "Orvix" / "1.0.0" / "Data" / "Navigate" /
                                  "navigate_default.json"));

  // The Windows desktop shows its plain colour; the mirror screen shows the
  // wallpaper in its place (the demo's first wallpaper has no pixel of it).
  HTEXTURE desktop = sim::pixmill::ReadPngTexture(m_out / "tour-01-windows-desktop.png");
  HTEXTURE mirror = sim::pixmill::ReadPngTexture(m_out / "tour-03-mirror-screen.png");
  ASSERT_NE(desktop, nullptr) << output;
  ASSERT_NE(mirror, nullptr) << output;
  // (Above the taskbar, which both show along the bottom.)
  const uint32_t plain = sim::pixmill::TexturePixel(desktop, 5, 1000);
  EXPECT_EQ(sim::pixmill::TexturePixel(desktop, 1900, 600), plain);
  EXPECT_NE(sim::pixmill::TexturePixel(mirror, 5, 1000), plain);
  // The taskbar: 40 rows of its own colour along the bottom of the screen.
  const uint32_t bar = sim::pixmill::TexturePixel(desktop, 960, 1060);
  EXPECT_NE(bar, plain);
  EXPECT_EQ(sim::pixmill::TexturePixel(desktop, 400, 1042), bar);
  EXPECT_EQ(sim::pixmill::TexturePixel(mirror, 960, 1060), bar) << "the taskbar stays over the screens";
  EXPECT_NE(sim::pixmill::TexturePixel(mirror, 1900, 600), plain);
  // The cached layout's three fences stand on it left of the contacts fence: each
  // title bar darkens the wallpaper well below its colour just above the
  // fence (the sum of the channels: the third lies on the dark hills).
  const auto light = [](HTEXTURE picture, int x, int y) {
    const uint32_t pixel = sim::pixmill::TexturePixel(picture, x, y);
    return ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
  };
  for (const int top : {110, 460, 800}) {
    SCOPED_TRACE(top);
    EXPECT_LT(light(mirror, 1160, top + 12) + 60, light(mirror, 1160, top - 10));
  }
  // The cached items fill them: grey document cells over the warm wallpaper
  // in the first and the second fence.
  const auto blue = [](HTEXTURE picture, int x, int y) { return sim::pixmill::TexturePixel(picture, x, y) & 0xFF; };
  const auto red = [](HTEXTURE picture, int x, int y) { return (sim::pixmill::TexturePixel(picture, x, y) >> 16) & 0xFF; };
  EXPECT_GT(blue(mirror, 1091, 185), red(mirror, 1091, 185));
  EXPECT_GT(blue(mirror, 1177, 534), red(mirror, 1177, 534));
  // The fences' looks: the first folded leaves the wallpaper under its
  // title bar, the second's hidden title bar leaves it above its box, the
  // third's title bar stays.
  HTEXTURE looks = sim::pixmill::ReadPngTexture(m_out / "tour-mirror-fences.png");
  ASSERT_NE(looks, nullptr) << output;
  const auto green = [](HTEXTURE picture, int x, int y) { return (sim::pixmill::TexturePixel(picture, x, y) >> 8) & 0xFF; };
  EXPECT_GT(green(looks, 1160, 300), green(mirror, 1160, 300) + 30);
  EXPECT_GT(green(looks, 1160, 472), green(mirror, 1160, 472) + 30);
  EXPECT_LT(light(looks, 1160, 812) + 60, light(looks, 1160, 790));
  // The third fence's settings menu is open below its settings button: its
  // white panel.
  EXPECT_EQ(0xFFFFFFFFu, sim::pixmill::TexturePixel(looks, 1640, 850));
  EXPECT_NE(0xFFFFFFFFu, sim::pixmill::TexturePixel(mirror, 1640, 850));
  // Signed out, the contacts fence beside them shows its blue login button;
  // once the messenger signs in it shows the demo's five contacts instead.
  EXPECT_GT(blue(mirror, 1720, 377), red(mirror, 1720, 377) + 40);
  EXPECT_NE(output.find("the contacts fence shows 5 contacts"), std::string::npos) << output;
  // The first contact's cell shows its head picture: strong colour where the
  // fence's plate is grey.
  HTEXTURE contacts = sim::pixmill::ReadPngTexture(m_out / "tour-mirror-contacts.png");
  ASSERT_NE(contacts, nullptr) << output;
  const auto saturation = [](HTEXTURE picture, int x, int y) {
    const uint32_t pixel = sim::pixmill::TexturePixel(picture, x, y);
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::max({r, g, b}) - std::min({r, g, b});
  };
  int coloured = 0;
  for (int y = 235; y < 280; y += 3) {
    for (int x = 1600; x < 1645; x += 3) coloured += saturation(contacts, x, y) > 80 ? 1 : 0;
  }
  EXPECT_GT(coloured, 10);
  (void)DeleteTexture(contacts);
  // The file created during the run: a text document's cell after the big
  // grid's last one, where the warm wallpaper was, showing the icon theme's
  // pale grey page of a text, and its new mark glowing at its left, where
  // the cell before it has none.
  HTEXTURE created = sim::pixmill::ReadPngTexture(m_out / "tour-mirror-new-file.png");
  ASSERT_NE(created, nullptr) << output;
  EXPECT_GT(red(created, 769, 112), 230);
  EXPECT_LT(saturation(created, 769, 112), 10) << "the theme's text page";
  EXPECT_GT(saturation(mirror, 769, 112), 40) << "the wallpaper before";
  EXPECT_GT(green(created, 740, 112), green(created, 654, 112) + 20);
  (void)DeleteTexture(created);
  // The screen menu opens at the right click with its New submenu beside
  // it, both plain white over the wallpaper; the submenu holds the seeded
  // Windows 7 documents.
  HTEXTURE menu = sim::pixmill::ReadPngTexture(m_out / "tour-mirror-screen-menu.png");
  ASSERT_NE(menu, nullptr) << output;
  for (const POINT at : {POINT{1010, 600}, POINT{1150, 760}}) {
    SCOPED_TRACE(at.y);
    EXPECT_EQ(light(menu, at.x, at.y), 3u * 255);
    EXPECT_LT(light(mirror, at.x, at.y), 3u * 200);
  }
  (void)DeleteTexture(menu);
  EXPECT_NE(output.find("New submenu offers 文件夹, 快捷方式, Microsoft Word 文档, Microsoft Excel 工作表, Microsoft "
                        "PowerPoint 演示文稿, 文本文档"),
            std::string::npos)
      << output;
  (void)DeleteTexture(looks);
  (void)DeleteTexture(desktop);
  (void)DeleteTexture(mirror);
  for (const char* name : {"tour-05-app-screen.png", "tour-06-logged-in.png", "tour-07-app-screen-category-mode.png",
                           "tour-08-app-screen-folder-card.png", "tour-09-rank-card.png",
                           "tour-10-tray-new-message.png", "tour-11-message-card.png", "tour-12-tray-menu.png",
                           "tour-13-favorites-panel.png", "tour-favorites-loading.png", "tour-favorites-resized.png",
                           "tour-favorites-import-failed.png", "tour-15-slide-show-cross-fade.png",
                           "tour-17-guide-screen.png", "tour-18-guide-screen-category-hover.png",
                           "tour-20-windows-desktop-again.png", "tour-21-item-grid.png", "tour-22-item-drag.png",
                           "tour-search-popup.png", "tour-search-no-match.png", "tour-local-search-all-results.png",
                           "tour-navigation-screen.png", "tour-navigation-suggestions.png",
                           "tour-navigation-web-search.png",
                           "tour-icon-cells.png", "tour-recent-row.png", "tour-wallpaper-card.png",
                           "tour-wallpaper-download.png", "tour-wallpaper-tips.png", "tour-wallpaper-still.png",
                           "tour-wallpaper-picked.png", "tour-wallpaper-history.png",
                           "tour-guide-overlay-mirror-page.png", "tour-guide-overlay-app-page.png",
                           "tour-guide-overlay-exit-page.png", "tour-guide-overlay-page-3.png", "tour-guide-overlay-page-4.png", "tour-mirror-new-file.png",
                           "tour-mirror-screen-menu.png", "tour-app-screen-background-menu.png", "tour-mirror-contacts.png",
                           "tour-mirror-file-menu.png", "tour-mirror-rename.png", "tour-mirror-new-fence.png",
                           "tour-mirror-fence-moved.png", "tour-app-screen-cell-menu.png",
                           "tour-app-screen-new-folder.png", "tour-app-screen-empty-folder.png",
                           "tour-mirror-drag-to-fence.png", "tour-mirror-dropped-in-fence.png",
                           "tour-mirror-paste-menu.png", "tour-mirror-cut-pasted.png",
                           "tour-mirror-contact-dropped.png", "tour-app-screen-drag-into-folder.png",
                           "tour-app-screen-dropped-in-folder.png", "tour-app-screen-folder-upward.png",
                           "tour-app-store-new-apps-tip.png", "tour-app-store-update-tip.png",
                           "tour-search-index-building.png",
                           "tour-mirror-remove-fence-box.png", "tour-mirror-restore-fences-box.png",
                           "tour-app-screen-folder-limit.png",
                           "tour-guide-friends-login-prompt.png", "tour-login-spinner.png",
                           "tour-guide-friend-tooltip.png", "tour-offline-head.png", "tour-guide-guess-you-like.png",
                           "tour-guide-gift-notice.png", "tour-search-turn-on.png", "tour-tray-balloon.png",
                           "tour-tray-restart-prompt.png"}) {
    EXPECT_TRUE(fs::exists(m_out / name)) << name;
  }
  // The message boxes stand in the middle of the screen over what raised
  // them: their pale caption bar is in the picture.
  for (const char* name : {"tour-mirror-remove-fence-box.png", "tour-mirror-restore-fences-box.png",
                           "tour-app-screen-folder-limit.png"}) {
    SCOPED_TRACE(name);
    HTEXTURE picture = sim::pixmill::ReadPngTexture(m_out / name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(sim::pixmill::TexturePixel(picture, 900, 476), 0xFFE4EEF8u);
    (void)DeleteTexture(picture);
  }
  // The friends' application under the resting pointer shows its tooltip:
  // the pale plate stands below the friends' cell's first row.
  {
    HTEXTURE tip = sim::pixmill::ReadPngTexture(m_out / "tour-guide-friend-tooltip.png");
    ASSERT_NE(tip, nullptr);
    int plate = 0;
    for (int y = 500; y < 800; y += 2) {
      for (int x = 900; x < 1500; x += 2) plate += (sim::pixmill::TexturePixel(tip, x, y) & 0xFFFFFFu) == 0xFFFFE1u;
    }
    EXPECT_GT(plate, 200) << "no tooltip plate";
    (void)DeleteTexture(tip);
  }
  // The app store button's tips stand on their pale plate under the title
  // bar's right part, which has none of that colour without them.
  const auto plate = [&](const char* name) {
    HTEXTURE picture = sim::pixmill::ReadPngTexture(m_out / name);
    int count = 0;
    for (int y = 30; picture != nullptr && y < 160; ++y) {
      for (int x = 1400; x < 1920; ++x) count += sim::pixmill::TexturePixel(picture, x, y) == 0xFFFFFFE1u ? 1 : 0;
    }
    if (picture != nullptr) (void)DeleteTexture(picture);
    return count;
  };
  EXPECT_GT(plate("tour-app-store-new-apps-tip.png"), 500);
  EXPECT_GT(plate("tour-app-store-update-tip.png"), plate("tour-app-store-new-apps-tip.png")) << "four lines";
  EXPECT_EQ(plate("tour-app-screen-dropped-in-folder.png"), 0);
  EXPECT_NE(output.find("the app store button's tip reads 有3个新应用上线"), std::string::npos) << output;
  EXPECT_NE(output.find("the contacts fence took the dropped shortcut"), std::string::npos) << output;
  EXPECT_NE(output.find(", 6 contacts"), std::string::npos) << output;
  // The tray menu and the message card, opened by the pointer on the tray
  // icon, stand on the taskbar's top edge (row 1040): light down to the row
  // above it, the bar below.
  for (const char* name : {"tour-11-message-card.png", "tour-12-tray-menu.png"}) {
    SCOPED_TRACE(name);
    HTEXTURE picture = sim::pixmill::ReadPngTexture(m_out / name);
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(red(picture, 1900, 1035), 230u);
    EXPECT_EQ(sim::pixmill::TexturePixel(picture, 1900, 1045), bar);
    (void)DeleteTexture(picture);
  }
  // Screen 2's background menu opened by a right click at (960, 600): the
  // first entry, under the pointer, lit; the white panel right of the second
  // entry's text.
  HTEXTURE backgroundMenu = sim::pixmill::ReadPngTexture(m_out / "tour-app-screen-background-menu.png");
  ASSERT_NE(backgroundMenu, nullptr);
  EXPECT_NE(0xFFFFFFFFu, sim::pixmill::TexturePixel(backgroundMenu, 1080, 612));
  EXPECT_EQ(0xFFFFFFFFu, sim::pixmill::TexturePixel(backgroundMenu, 1080, 636));
  (void)DeleteTexture(backgroundMenu);
  // In the category mode the applications that lived in folders on the page
  // show their own coloured tiles, not the grey default picture that a cell
  // has until its icon comes (the games row, then the last row).
  HTEXTURE category = sim::pixmill::ReadPngTexture(m_out / "tour-07-app-screen-category-mode.png");
  ASSERT_NE(category, nullptr);
  for (const POINT at : {POINT{76, 308}, POINT{194, 308}, POINT{76, 754}, POINT{194, 754}, POINT{314, 754},
                         POINT{434, 754}, POINT{554, 754}, POINT{672, 754}}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    EXPECT_GT(saturation(category, at.x - 16, at.y - 14), 60);
  }
  (void)DeleteTexture(category);
  // Screen 2's background menu, per mode: its "sort" and "cancel sort" took
  // the tour into the category mode and back.
  EXPECT_NE(output.find("the background menu of screen 2 offers sort, refresh, paste (greyed)"), std::string::npos)
      << output;
  EXPECT_NE(output.find("the background menu of screen 2 offers cancelsort"), std::string::npos) << output;
  // Every picture shows a state of its own.
  const std::vector<std::string> written = pandrel::test::PngNamesIn(m_out);
  for (const std::string& name : written) EXPECT_NE(output.find("wrote " + name), std::string::npos) << name;
  const std::vector<std::string> same = pandrel::test::SamePictures(m_out, written);
  EXPECT_TRUE(same.empty()) << testing::PrintToString(same);
}

}  // namespace
