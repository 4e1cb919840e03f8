// The text painters: the alpha mending of GDI text on known pixels, one
// rasterisation per text, size and format (counted in the text engine), the
// font made once at the first draw, colours outside the cache key, and the
// direct path of the shadowed painter before Windows 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/TextPainter.h"
#include "pixmill/pixmill_sim.h"
#include "support/IconTitleFace.h"
#include "support/PlatformFixture.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

constexpr UINT kFormat = DT_SINGLELINE | DT_VCENTER | DT_LEFT;

uint64_t Rasterisations() { return sim::pixmill::TextStats().layouts; }

// Pixels of a canvas inside a rectangle whose alpha is not 0.
int InkIn(HCANVAS canvas, const RECT& r) {
  int ink = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if ((sim::pixmill::CanvasPixel(canvas, x, y) >> 24) != 0) ++ink;
    }
  }
  return ink;
}

std::vector<uint32_t> PixelsOf(HTEXTURE texture) {
  SIZE size{};
  EXPECT_TRUE(GetTextureSize(texture, &size));
  std::vector<uint32_t> pixels;
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) pixels.push_back(sim::pixmill::TexturePixel(texture, x, y));
  }
  return pixels;
}

// Pixels whose red (or blue) clearly outweighs the other two.
struct Hues {
  int red = 0;
  int blue = 0;
};
Hues HuesOf(HTEXTURE texture) {
  Hues hues;
  for (uint32_t p : PixelsOf(texture)) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r > 60 && r > 2 * (g + b)) ++hues.red;
    if (b > 60 && b > 2 * (g + r)) ++hues.blue;
  }
  return hues;
}

class TextPainterTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_target = CreateCanvas(300, 80, nullptr);
    ASSERT_NE(nullptr, m_target);
    ASSERT_TRUE(SetCanvasFilter(m_target, PMF_ALPHA));
  }
  void TearDown() override {
    if (m_target != nullptr) (void)DeleteCanvas(m_target);
    PlatformFixture::TearDown();
  }

  static void SetVersion(DWORD major, DWORD minor) {
    sim::desktop::WindowsVersion version;
    version.major = major;
    version.minor = minor;
    sim::desktop::SetWindowsVersion(version);
  }
  HCANVAS m_target = nullptr;
};

TEST_F(TextPainterTest, AlphaRepairGivesDrawnPixelsAlpha160AndLeavesTheRestAlone) {
  struct Row {
    const char* name;
    BYTE blue, green, red, alpha;
    BYTE expectedAlpha;
  };
  const Row rows[] = {
      {"pure black stays transparent", 0, 0, 0, 0, 0},
      {"grey 1,1,1 is drawn", 1, 1, 1, 0, 160},
      {"red + blue of 2 is not above 3", 1, 0, 1, 0, 0},
      {"1 + 2 x 1 + 0 is exactly 3", 0, 1, 1, 0, 0},
      {"green counts twice", 0, 2, 0, 0, 160},
      {"blue alone above 3", 4, 0, 0, 0, 160},
      {"white", 255, 255, 255, 0, 160},
      {"an alpha already set is kept", 200, 10, 10, 77, 77},
      {"an opaque black pixel is kept", 0, 0, 0, 255, 255},
  };
  const int count = static_cast<int>(std::size(rows));
  // One row of pixels per case, each row padded past its pixels.
  const LONG pitch = 4 * 2 + 8;
  std::vector<BYTE> bits(static_cast<size_t>(pitch) * count, 0x5A);
  for (int i = 0; i < count; ++i) {
    for (int x = 0; x < 2; ++x) {
      BYTE* p = &bits[static_cast<size_t>(i) * pitch + 4 * x];
      p[0] = rows[i].blue;
      p[1] = rows[i].green;
      p[2] = rows[i].red;
      p[3] = rows[i].alpha;
    }
  }
  BITMAP bitmap{};
  bitmap.bmWidth = 2;
  bitmap.bmHeight = count;
  bitmap.bmWidthBytes = pitch;
  bitmap.bmPlanes = 1;
  bitmap.bmBitsPixel = 32;
  bitmap.bmBits = bits.data();
  FixGdiTextAlpha(bitmap);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].name);
    for (int x = 0; x < 2; ++x) {
      const BYTE* p = &bits[static_cast<size_t>(i) * pitch + 4 * x];
      EXPECT_EQ(rows[i].blue, p[0]);
      EXPECT_EQ(rows[i].green, p[1]);
      EXPECT_EQ(rows[i].red, p[2]);
      EXPECT_EQ(rows[i].expectedAlpha, p[3]);
    }
    // The padding after the pixels is not a pixel.
    for (LONG b = 8; b < pitch; ++b) EXPECT_EQ(0x5A, bits[static_cast<size_t>(i) * pitch + b]);
  }

  // No bits: nothing to do.
  BITMAP empty{};
  FixGdiTextAlpha(empty);
}

TEST_F(TextPainterTest, AlphaRepairWorksOnATexturesOwnBitmap) {
  HTEXTURE texture = CreateTexture(3, 2);
  ASSERT_NE(nullptr, texture);
  ASSERT_TRUE(SetTextureFilter(texture, PMF_ALPHA));
  BITMAP bitmap{};
  ASSERT_NE(0, GetObjectW(GetTextureHandle(texture), sizeof(bitmap), &bitmap));
  ASSERT_NE(nullptr, bitmap.bmBits);
  auto* row1 = static_cast<BYTE*>(bitmap.bmBits) + bitmap.bmWidthBytes;
  row1[4 + 0] = 1;  // pixel (1, 1): grey 1,1,1 with alpha 0
  row1[4 + 1] = 1;
  row1[4 + 2] = 1;
  FixGdiTextAlpha(bitmap);
  EXPECT_EQ(0xA0010101u, sim::pixmill::TexturePixel(texture, 1, 1));
  EXPECT_EQ(0u, sim::pixmill::TexturePixel(texture, 0, 0));
  EXPECT_EQ(0u, sim::pixmill::TexturePixel(texture, 2, 1));
  ASSERT_TRUE(DeleteTexture(texture));
}

TEST_F(TextPainterTest, TheNormalPainterRasterisesOnlyWhenTextSizeOrFormatChange) {
  CNormalText painter;
  const uint64_t start = Rasterisations();
  RECT first{10, 10, 110, 40};
  const int height = painter.Draw(m_target, u"Hello", -1, &first, kFormat);
  EXPECT_GT(height, 0);
  EXPECT_GT(Rasterisations(), start);
  EXPECT_GT(InkIn(m_target, RECT{10, 10, 110, 40}), 0);
  EXPECT_EQ(0, InkIn(m_target, RECT{150, 0, 300, 80}));
  HTEXTURE texture = painter.Texture();
  ASSERT_NE(nullptr, texture);
  EXPECT_EQ(1u, sim::pixmill::LiveObjects().textures);

  struct Row {
    const char* name;
    const char16_t* text;
    int length;
    RECT rect;
    UINT format;
    bool rasterises;
  };
  const Row rows[] = {
      {"the same again", u"Hello", -1, {10, 10, 110, 40}, kFormat, false},
      {"another place, same size", u"Hello", -1, {180, 40, 280, 70}, kFormat, false},
      {"the same text by its length", u"Hello world", 5, {180, 40, 280, 70}, kFormat, false},
      {"another text", u"Hellp", -1, {180, 40, 280, 70}, kFormat, true},
      {"a shorter length is another text", u"Hellp", 3, {180, 40, 280, 70}, kFormat, true},
      {"another width", u"Hel", -1, {180, 40, 290, 70}, kFormat, true},
      {"another height", u"Hel", -1, {180, 40, 290, 75}, kFormat, true},
      {"another format", u"Hel", -1, {180, 40, 290, 75}, kFormat | DT_CENTER, true},
      {"back to a format seen before", u"Hel", -1, {180, 40, 290, 75}, kFormat, true},
      {"and once more", u"Hel", -1, {0, 0, 110, 35}, kFormat, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint64_t before = Rasterisations();
    RECT rect = row.rect;
    const int answer = painter.Draw(m_target, row.text, row.length, &rect, row.format);
    EXPECT_EQ(row.rasterises, Rasterisations() != before);
    EXPECT_EQ(painter.TextHeight(), answer);
    EXPECT_GT(answer, 0);
    if (!row.rasterises) {
      EXPECT_EQ(texture, painter.Texture());
    }
    texture = painter.Texture();
    // The old texture goes with the change.
    EXPECT_EQ(1u, sim::pixmill::LiveObjects().textures);
  }
}

TEST_F(TextPainterTest, AMeasuringFormatIsCachedAndAnswersTheHeight) {
  CNormalText painter;
  RECT rect{0, 0, 200, 60};
  const int height = painter.Draw(m_target, u"Measure me", -1, &rect, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(height, 0);
  const uint64_t before = Rasterisations();
  EXPECT_EQ(height, painter.Draw(m_target, u"Measure me", -1, &rect, DT_CALCRECT | DT_SINGLELINE));
  EXPECT_EQ(before, Rasterisations());
  // The caller's rectangle is not changed.
  EXPECT_EQ(200, rect.right);
  EXPECT_EQ(60, rect.bottom);
}

TEST_F(TextPainterTest, TheFontIsMadeOnceAtTheFirstDrawFromTheValuesSetBefore) {
  const size_t fontsBefore = sim::pixmill::LiveObjects().fonts;
  RECT rect{0, 0, 300, 80};
  int smallHeight = 0;
  {
    CNormalText painter;
    EXPECT_EQ(fontsBefore, sim::pixmill::LiveObjects().fonts);
    smallHeight = painter.Draw(m_target, u"Size", -1, &rect, DT_SINGLELINE);
    EXPECT_EQ(fontsBefore + 1, sim::pixmill::LiveObjects().fonts);
    // A larger height set now is not used: the font stays.
    painter.SetFontHeight(48);
    EXPECT_EQ(smallHeight, painter.Draw(m_target, u"Sizf", -1, &rect, DT_SINGLELINE));
    EXPECT_EQ(fontsBefore + 1, sim::pixmill::LiveObjects().fonts);
  }
  // The painter deletes its font and texture.
  EXPECT_EQ(fontsBefore, sim::pixmill::LiveObjects().fonts);
  EXPECT_EQ(0u, sim::pixmill::LiveObjects().textures);

  CNormalText large;
  large.SetFontHeight(48);
  large.SetUnderline(TRUE);
  large.SetFontName(CZRStringW(u"Tahoma"));
  large.SetField16(7);
  EXPECT_GT(large.Draw(m_target, u"Size", -1, &rect, DT_SINGLELINE), smallHeight);
}

TEST_F(TextPainterTest, WithASimSunIconFontThePaintersUseTheStockFont) {
  SetIconTitleFace(u"SimSun");
  const size_t fontsBefore = sim::pixmill::LiveObjects().fonts;
  RECT rect{0, 0, 300, 40};
  CNormalText normal;
  normal.SetFontHeight(48);  // not used with the stock font
  EXPECT_GT(normal.Draw(m_target, u"Stock", -1, &rect, DT_SINGLELINE), 0);
  EXPECT_EQ(fontsBefore, sim::pixmill::LiveObjects().fonts);

  CShadowText shadow;
  EXPECT_EQ(12, shadow.FontSize());
  EXPECT_GT(shadow.Draw(m_target, u"Stock", -1, &rect, DT_SINGLELINE, RGB(255, 255, 255), 0, 1, 1), 0);
  // The stock font's description, with the painter's height and weight.
  EXPECT_EQ(fontsBefore + 1, sim::pixmill::LiveObjects().fonts);

  SetIconTitleFace(u"Microsoft YaHei");
  CShadowText yahei;
  EXPECT_EQ(17, yahei.FontSize());
}

TEST_F(TextPainterTest, AShadowTextKeepsItsOldColourUntilTextSizeOrFormatChange) {
  CShadowText painter;
  painter.SetFontSize(30);
  painter.SetBold(TRUE);
  RECT rect{0, 0, 200, 60};
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF blue = RGB(0, 0, 255);
  ASSERT_GT(painter.Draw(m_target, u"Colour", -1, &rect, kFormat, red, RGB(0, 0, 0), 1, 1), 0);
  ASSERT_NE(nullptr, painter.Texture());
  const std::vector<uint32_t> first = PixelsOf(painter.Texture());
  EXPECT_GT(HuesOf(painter.Texture()).red, 0);

  // Only the colour and the shadow offset change: the old picture is drawn.
  const uint64_t before = Rasterisations();
  rect = RECT{50, 10, 250, 70};
  ASSERT_GT(painter.Draw(m_target, u"Colour", -1, &rect, kFormat, blue, RGB(0, 0, 0), 3, 3), 0);
  EXPECT_EQ(before, Rasterisations());
  EXPECT_EQ(first, PixelsOf(painter.Texture()));
  EXPECT_EQ(0, HuesOf(painter.Texture()).blue);

  // A new text takes the new colour.
  ASSERT_GT(painter.Draw(m_target, u"Colours", -1, &rect, kFormat, blue, RGB(0, 0, 0), 3, 3), 0);
  EXPECT_NE(before, Rasterisations());
  EXPECT_GT(HuesOf(painter.Texture()).blue, 0);
  EXPECT_EQ(0, HuesOf(painter.Texture()).red);
}

// A white label over a near-white wallpaper is read by its shadow: the
// shadow's core is dark, and it lies below and right of the text.
TEST_F(TextPainterTest, AWhiteLabelOverANearWhiteBackgroundKeepsItsDarkShadow) {
  const RECT all{0, 0, 300, 80};
  ASSERT_TRUE(FillSolidRect(m_target, &all, 0xFFF2F5EE));
  CShadowText painter;
  painter.SetFontSize(19);
  RECT rect{10, 10, 210, 50};
  const UINT format = DT_CENTER | DT_END_ELLIPSIS;
  ASSERT_GT(painter.Draw(m_target, u"生活帮手", -1, &rect, format, RGB(255, 255, 255), RGB(0, 0, 0), 2, 2), 0);
  auto luma = [](uint32_t p) { return (((p >> 16) & 0xFF) + 2 * ((p >> 8) & 0xFF) + (p & 0xFF)) / 4; };
  int dark = 0;
  int darkest = 255;
  RECT box{300, 80, 0, 0};  // the dark pixels' bounds
  RECT ink{300, 80, 0, 0};  // the text's own pixels in the painter's texture
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 300; ++x) {
      const int l = luma(sim::pixmill::CanvasPixel(m_target, x, y));
      darkest = std::min(darkest, l);
      if (l < 0x80) {
        ++dark;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                   std::max<LONG>(box.bottom, y)};
      }
    }
  }
  SIZE size{};
  ASSERT_TRUE(GetTextureSize(painter.Texture(), &size));
  for (int y = 0; y < size.cy; ++y) {
    for (int x = 0; x < size.cx; ++x) {
      const uint32_t p = sim::pixmill::TexturePixel(painter.Texture(), x, y);
      if ((p >> 24) > 0xC0 && luma(p) > 0xC0) {
        ink = RECT{std::min<LONG>(ink.left, x + rect.left), std::min<LONG>(ink.top, y + rect.top),
                   std::max<LONG>(ink.right, x + rect.left), std::max<LONG>(ink.bottom, y + rect.top)};
      }
    }
  }
  EXPECT_LT(darkest, 0x40);
  EXPECT_GE(dark, 40);
  ASSERT_LT(ink.left, ink.right);
  EXPECT_GT(box.right, ink.right);
  EXPECT_GT(box.bottom, ink.bottom);
}

TEST_F(TextPainterTest, BeforeWindows7TheShadowTextPaintsStraightOntoTheTarget) {
  SetVersion(6, 0);
  ASSERT_FALSE(IsWin7OrLater());
  CShadowText painter;
  RECT rect{20, 20, 220, 60};
  const uint64_t before = Rasterisations();
  EXPECT_GT(painter.Draw(m_target, u"Vista", -1, &rect, kFormat, RGB(255, 255, 255), RGB(0, 0, 0), 1, 1), 0);
  EXPECT_EQ(nullptr, painter.Texture());
  EXPECT_EQ(0u, sim::pixmill::LiveObjects().textures);
  EXPECT_GT(InkIn(m_target, rect), 0);
  // Every draw is a draw of its own.
  const uint64_t once = Rasterisations();
  EXPECT_GT(once, before);
  EXPECT_GT(painter.Draw(m_target, u"Vista", -1, &rect, kFormat, RGB(255, 255, 255), RGB(0, 0, 0), 1, 1), 0);
  EXPECT_GT(Rasterisations(), once);
}

TEST_F(TextPainterTest, IsWin7OrLaterFollowsTheReportedVersion) {
  struct Row {
    DWORD major, minor;
    bool refuse;
    bool expected;
  };
  const Row rows[] = {
      {5, 1, false, false}, {6, 0, false, false}, {6, 1, false, true},
      {6, 2, false, true},  {10, 0, false, true}, {6, 1, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.major) + "." + std::to_string(row.minor) + (row.refuse ? " refused" : ""));
    SetVersion(row.major, row.minor);
    sim::desktop::RefuseVersionRecords(row.refuse, row.refuse);
    EXPECT_EQ(row.expected, IsWin7OrLater());
  }
}

TEST_F(TextPainterTest, WhatCannotBePaintedAnswersZero) {
  CNormalText normal;
  CShadowText shadow;
  RECT empty{10, 10, 10, 40};
  EXPECT_EQ(0, normal.Draw(m_target, u"None", -1, &empty, kFormat));
  EXPECT_EQ(nullptr, normal.Texture());
  EXPECT_EQ(0, shadow.Draw(m_target, u"None", -1, &empty, kFormat, 0, 0, 1, 1));
  RECT rect{0, 0, 100, 30};
  EXPECT_EQ(0, normal.Draw(m_target, nullptr, -1, &rect, kFormat));
  EXPECT_EQ(0, normal.Draw(m_target, u"None", -1, nullptr, kFormat));
  EXPECT_EQ(0u, sim::pixmill::LiveObjects().textures);
}

}  // namespace
}  // namespace pandrel::test
