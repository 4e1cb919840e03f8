// Both frames over the built-in data, painted into one picture (written
// into the platform root as navigate_frames.png, and into
// $PANDREL_PICTURE_DIR when it is set).
#include <gtest/gtest.h>

#include <cstdlib>

#include "NavigateFrameSupport.h"
#include "navigate/NGIconFrame.h"
#include "navigate/NGTextFrame.h"

namespace {

class NavigateFramesPictureTest : public pandrel::test::NavigateFrameFixture {};

TEST_F(NavigateFramesPictureTest, TheBuiltInDataShowInBothFrames) {
  UseScreen(1280, 1009, 520);
  ASSERT_TRUE(Model()->LoadDefault());
  ATL::CComObject<NGIconFrame>* icons = nullptr;
  ATL::CComObject<NGTextFrame>* links = nullptr;
  ASSERT_EQ(S_OK, ATL::CComObject<NGIconFrame>::CreateInstance(&icons));
  ASSERT_EQ(S_OK, ATL::CComObject<NGTextFrame>::CreateInstance(&links));
  ATL::CComPtr<INGIconFrame> iconFrame(icons);
  ATL::CComPtr<INGTextFrame> textFrame(links);
  ASSERT_EQ(S_FALSE, iconFrame->Create(m_panel, 0));
  ASSERT_EQ(S_FALSE, textFrame->Create(m_panel, 0));
  SIZE iconSize{};
  SIZE textSize{};
  ASSERT_EQ(S_OK, icons->CalcSize(1009, 176, &iconSize));
  ASSERT_EQ(S_OK, links->CalcSize(1009, 320, &textSize));
  EXPECT_EQ(iconSize.cx, 1002);
  EXPECT_EQ(icons->Columns(), 12);
  EXPECT_EQ(links->Columns(), 8);
  ASSERT_EQ(S_OK, iconFrame->SetRect(RECT{0, 0, iconSize.cx, iconSize.cy}));
  ASSERT_EQ(S_OK, textFrame->SetRect(RECT{0, 196, textSize.cx, 196 + textSize.cy}));
  ASSERT_EQ(S_OK, iconFrame->Reload());
  ASSERT_EQ(S_OK, textFrame->Reload());

  HCANVAS canvas = Paint(m_panel, 1009, 520);
  const RECT all{0, 0, 1009, 520};
  HCANVAS picture = CreateCanvas(1009, 520, nullptr);
  (void)SetCanvasFilter(picture, PMF_ALPHA);
  (void)FillSolidRect(picture, &all, 0xFF2B4A6F);
  // Over a plain blue, as over a wallpaper.
  for (int y = 0; y < 520; ++y) {
    for (int x = 0; x < 1009; ++x) {
      const uint32_t pixel = sim::pixmill::CanvasPixel(canvas, x, y);
      if ((pixel >> 24) == 0) continue;
      const RECT dot{x, y, x + 1, y + 1};
      (void)FillSolidRect(picture, &dot, pixel);
    }
  }
  // The first site's tile and the first link's text were painted.
  EXPECT_GT(Alpha(canvas, 37, 30), 0xC0u);
  // And the last of the first row (column 12, 82 pixels apart).
  EXPECT_GT(Alpha(canvas, 11 * 82 + 37, 30), 0xC0u);
  EXPECT_GT(Alpha(canvas, 11 * 82 + 37, 98 + 30), 0xC0u);
  EXPECT_TRUE(Painted(canvas, RECT{130, 196, 221, 221}, 0x80));
  EXPECT_TRUE(Painted(canvas, RECT{35, 197, 75, 217}, 0x80));
  EXPECT_TRUE(sim::pixmill::WriteCanvasPng(picture, Root() / "navigate_frames.png"));
  if (const char* folder = std::getenv("PANDREL_PICTURE_DIR")) {
    EXPECT_TRUE(sim::pixmill::WriteCanvasPng(picture, std::filesystem::path(folder) / "navigate_frames.png"));
  }
  (void)DeleteCanvas(picture);
  (void)DeleteCanvas(canvas);
  (void)iconFrame->ClearItems();
  (void)textFrame->ClearItems();
  (void)iconFrame->Destroy();
  (void)textFrame->Destroy();
}

}  // namespace
