// The popups that stand over the screens' cells draw opaque plates: the
// folder card in each of its ten places, the search popup's two
// backgrounds, the suggestion box, the wallpaper chooser card and the
// wallpaper tips. A translucent plate lets the cells beneath show through
// the popup's rows. The category titles drawn as pictures carry the dark
// shadow of the desktop's labels, so that they read on a light wallpaper.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

struct Skin {
  std::string file;  // under res/skin
  POINT inside;      // a point of the plate, away from its border
};

std::vector<Skin> PopupSkins() {
  std::vector<Skin> skins = {
      {"NewDesktopFrame/Addins/SearchTool/resbk.lxt", {128, 60}},
      {"NewDesktopFrame/Addins/SearchTool/resbk2.png.lxt", {128, 60}},
      {"NewDesktopFrame/Addins/NavigateScreen/smartbox_bk.png.lxt", {215, 20}},
      {"pandrel/BkgTips/background.png", {136, 15}},
      {"pandrel/BkgTips/background.png", {136, 150}},
      {"NewDesktopFrame/Addins/BkgTool/card/card_bk.png", {236, 15}},
      {"NewDesktopFrame/Addins/BkgTool/card/card_bk.png", {236, 200}},
  };
  for (const char* spot : {"max_high", "top", "mid", "bottom", "max_low"}) {
    for (const char* side : {"up", "down"}) {
      skins.push_back({std::string("folder_frame_bkg_") + side + "_" + spot + ".png", {250, 102}});
    }
  }
  return skins;
}

TEST(PopupSkinsTest, EveryPopupPlateIsOpaque) {
  const fs::path skin = pandrel::test::SourceDir() / "res/skin";
  for (const Skin& s : PopupSkins()) {
    SCOPED_TRACE(s.file);
    HTEXTURE texture = sim::pixmill::ReadPngTexture(skin / s.file);
    ASSERT_NE(nullptr, texture);
    // Every row of the plate through the point, to its border's inner edge.
    SIZE size{};
    ASSERT_TRUE(GetTextureSize(texture, &size));
    int translucent = 0;
    for (int x = 2; x < size.cx - 2; ++x) {
      translucent += (sim::pixmill::TexturePixel(texture, x, s.inside.y) >> 24) != 0xFF ? 1 : 0;
    }
    EXPECT_EQ(0, translucent) << "pixels of the plate's row " << s.inside.y << " let what is beneath show";
    EXPECT_EQ(0xFFu, sim::pixmill::TexturePixel(texture, s.inside.x, s.inside.y) >> 24);
    (void)DeleteTexture(texture);
  }
}

// Every screen's button on the title bar shows its state alike: under the
// pointer and while its screen is shown (its pressed picture) it stands on
// the same white plate, lighter when hovered; the navigation screen's too.
TEST(PopupSkinsTest, EveryScreenButtonShowsItsHoverAndPressedPlate) {
  const fs::path addins = pandrel::test::SourceDir() / "res/skin/NewDesktopFrame/Addins";
  for (const char* button : {"MirrorScreen/win+", "AppScreen/app", "GuideScreen/Orvix", "NavigateScreen/E"}) {
    SCOPED_TRACE(button);
    for (const auto& [state, alpha] : {std::pair{"-hover+.png", 0x38u}, std::pair{"-down+.png", 0x59u}}) {
      HTEXTURE texture = sim::pixmill::ReadPngTexture(addins / (std::string(button) + state));
      ASSERT_NE(nullptr, texture) << state;
      // The plate's top edge above the icon and its left edge beside it.
      EXPECT_EQ(alpha, sim::pixmill::TexturePixel(texture, 22, 2) >> 24) << state;
      EXPECT_EQ(alpha, sim::pixmill::TexturePixel(texture, 2, 20) >> 24) << state;
      (void)DeleteTexture(texture);
    }
  }
}

// A white caption over a near-white wallpaper is read by its shadow alone:
// each title picture holds opaque dark shadow pixels below and right of its
// white caption, not a faint grey one.
TEST(PopupSkinsTest, EveryCategoryTitleCarriesADarkShadowUnderItsWhiteCaption) {
  const fs::path addins = pandrel::test::SourceDir() / "res/skin/NewDesktopFrame/Addins";
  std::vector<std::string> titles;
  for (const char* name : {"movie", "game", "read", "life", "other"}) {
    titles.push_back(std::string("AppScreen/") + name + ".png");
  }
  for (const char* kind : {"game", "video", "book", "music", "live", "friends"}) {
    titles.push_back(std::string("GuideScreen/title_") + kind + "_normal.png");
  }
  for (const std::string& title : titles) {
    SCOPED_TRACE(title);
    HTEXTURE texture = sim::pixmill::ReadPngTexture(addins / title);
    ASSERT_NE(nullptr, texture);
    SIZE size{};
    ASSERT_TRUE(GetTextureSize(texture, &size));
    int white = 0;
    int shadowed = 0;
    for (int y = 0; y + 2 < size.cy; ++y) {
      for (int x = 0; x + 2 < size.cx; ++x) {
        const uint32_t p = sim::pixmill::TexturePixel(texture, x, y);
        if ((p >> 24) < 0xF0 || (p & 0xFF) < 0xF0 || ((p >> 8) & 0xFF) < 0xF0) continue;
        ++white;
        // Premultiplied: an opaque dark pixel has a high alpha and low colour.
        const uint32_t below = sim::pixmill::TexturePixel(texture, x + 2, y + 2);
        if ((below >> 24) >= 0xC0 && ((below >> 8) & 0xFF) <= 0x40) ++shadowed;
      }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(shadowed, 8) << "of " << white << " white pixels";
    (void)DeleteTexture(texture);
  }
}

}  // namespace
