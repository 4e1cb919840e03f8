// Textures: canvas to texture and back, locked bits and the texture's
// bitmap, the draw modes and texture modes, copies, grey, and draws of one
// canvas into another.
#include <cstring>

#include "PaintTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

class TextureTest : public PlatformFixture {
 protected:
  void TearDown() override {
    for (HCANVAS canvas : m_canvases) DeleteCanvas(canvas);
    for (HTEXTURE texture : m_textures) DeleteTexture(texture);
    PlatformFixture::TearDown();
  }
  HCANVAS Canvas(int w, int h, DWORD filter = PMF_ALPHA) {
    HCANVAS canvas = CreateCanvas(w, h, nullptr);
    SetCanvasFilter(canvas, filter);
    m_canvases.push_back(canvas);
    return canvas;
  }
  // A texture whose pixels are given row by row (premultiplied 0xAARRGGBB).
  HTEXTURE Texture(int w, int h, std::initializer_list<uint32_t> pixels, DWORD filter = PMF_ALPHA) {
    HTEXTURE texture = CreateTexture(w, h);
    TEXTUREBITS bits{};
    EXPECT_TRUE(LockTextureBits(texture, &bits));
    auto it = pixels.begin();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w && it != pixels.end(); ++x, ++it) {
        std::memcpy(bits.bits + y * bits.pitch + x * 4, &*it, 4);
      }
    }
    UnlockTextureBits(texture);
    SetTextureFilter(texture, filter);
    m_textures.push_back(texture);
    return texture;
  }
  static uint32_t At(HCANVAS canvas, int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); }

  std::vector<HCANVAS> m_canvases;
  std::vector<HTEXTURE> m_textures;
};

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST_F(TextureTest, ACanvasBecomesATextureAndBackWithItsPixels) {
  HCANVAS canvas = CreateCanvas(3, 2, nullptr);
  SetCanvasFilter(canvas, PMF_ALPHA | 0x42);
  RECT r{1, 0, 2, 1};
  FillSolidRect(canvas, &r, 0x80FF0000);
  HDC dc = GetCanvasHandle(canvas);

  HTEXTURE texture = CanvasToTexture(canvas);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(GetCanvasFilter(canvas), 0u) << "the canvas is gone";
  EXPECT_FALSE(DeleteDC(dc)) << "and its device context with it";
  EXPECT_EQ(GetTextureFilter(texture), PMF_ALPHA | 0x42u);
  SIZE size{};
  ASSERT_TRUE(GetTextureSize(texture, &size));
  EXPECT_EQ(size.cx, 3);
  EXPECT_EQ(size.cy, 2);
  EXPECT_TRUE(PixelNear(sim::pixmill::TexturePixel(texture, 1, 0), 0x80800000));

  HCANVAS back = TextureToCanvas(texture);
  ASSERT_NE(back, nullptr);
  m_canvases.push_back(back);
  EXPECT_FALSE(GetTextureSize(texture, &size)) << "the texture is gone";
  EXPECT_TRUE(PixelNear(At(back, 1, 0), 0x80800000));
  EXPECT_EQ(GetCanvasFilter(back), PMF_ALPHA | 0x42u);
  EXPECT_EQ(At(back, 0, 0), 0u);
}

TEST_F(TextureTest, LockedBitsAndTheBitmapShowTheSamePixels) {
  HTEXTURE texture = Texture(5, 3, {});
  TEXTUREBITS bits{};
  ASSERT_TRUE(LockTextureBits(texture, &bits));
  EXPECT_EQ(bits.width, 5);
  EXPECT_EQ(bits.height, 3);
  EXPECT_GE(bits.pitch, 20);
  bits.bits[bits.pitch * 2 + 4 * 4 + 2] = 0x7F;  // red byte of (4, 2)
  bits.bits[bits.pitch * 2 + 4 * 4 + 3] = 0xFF;
  EXPECT_FALSE(DeleteTexture(texture)) << "refused while locked";
  ASSERT_TRUE(UnlockTextureBits(texture));
  EXPECT_FALSE(UnlockTextureBits(texture)) << "not locked any more";
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 4, 2), 0xFF7F0000u);

  HBITMAP bitmap = GetTextureHandle(texture);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(GetTextureHandle(texture), bitmap);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 5);
  EXPECT_EQ(info.bmHeight, 3);
  EXPECT_EQ(info.bmWidthBytes, bits.pitch);
  EXPECT_EQ(info.bmBitsPixel, 32);
  EXPECT_EQ(info.bmBits, bits.bits);
  DIBSECTION dib{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib));
  EXPECT_EQ(dib.dsBmih.biHeight, -3) << "rows top down";
  EXPECT_TRUE(DeleteObject(bitmap)) << "harmless: the texture owns it";
  EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
}

TEST_F(TextureTest, DrawModesBlendCopyAndTakeAConstantAlpha) {
  struct Row {
    const char* name;
    uint32_t texel;  // premultiplied
    DWORD filter;
    DWORD mode;
    BYTE alpha;
    uint32_t expected;  // over an opaque blue canvas
  } rows[] = {
      {"blend, half red", 0x80800000, PMF_ALPHA, PMDT_BLEND, 255, 0xFF80007F},
      {"blend, transparent", 0x00000000, PMF_ALPHA, PMDT_BLEND, 255, kBlue},
      {"copy replaces, alpha too", 0x80800000, PMF_ALPHA, PMDT_COPY, 255, 0x80800000},
      {"copy of transparent clears", 0x00000000, PMF_ALPHA, PMDT_COPY, 255, 0x00000000},
      {"constant alpha halves an opaque red", kRed, PMF_ALPHA, PMDT_BLEND, 128, 0xFF80007F},
      {"copy with constant alpha", kRed, PMF_ALPHA, PMDT_COPY, 128, 0x80800000},
      {"an opaque texture ignores its alpha byte", 0x00FF0000, 0, PMDT_BLEND, 255, kRed},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HCANVAS canvas = Canvas(2, 2);
    ClearCanvas(canvas, kBlue);
    HTEXTURE texture = Texture(1, 1, {row.texel}, row.filter);
    RECT dest{0, 0, 1, 1};
    ASSERT_TRUE(DrawTextureEx(canvas, &dest, texture, nullptr, row.mode, row.alpha));
    EXPECT_TRUE(PixelNear(At(canvas, 0, 0), row.expected));
    EXPECT_EQ(At(canvas, 1, 1), kBlue);
  }
}

TEST_F(TextureTest, TextureModesFitTheRectangle) {
  // 2 x 2: red green / blue white
  const std::initializer_list<uint32_t> quad = {kRed, kGreen, kBlue, kWhite};

  {
    SCOPED_TRACE("stretch by nearest pixel");
    HCANVAS canvas = Canvas(4, 4);
    HTEXTURE texture = Texture(2, 2, quad);
    RECT dest{0, 0, 4, 4};
    DrawTexture(canvas, &dest, texture, PMDT_NEAREST);
    EXPECT_EQ(At(canvas, 1, 1), kRed);
    EXPECT_EQ(At(canvas, 2, 1), kGreen);
    EXPECT_EQ(At(canvas, 1, 2), kBlue);
    EXPECT_EQ(At(canvas, 3, 3), kWhite);
  }
  {
    SCOPED_TRACE("tile");
    HCANVAS canvas = Canvas(5, 2);
    HTEXTURE texture = Texture(2, 2, quad);
    TEXTUREMODE mode{PMTM_TILE, {}};
    ASSERT_TRUE(SetTextureMode(texture, &mode));
    RECT dest{1, 0, 5, 2};
    DrawTexture(canvas, &dest, texture, 0);
    EXPECT_EQ(At(canvas, 0, 0), 0u);
    EXPECT_EQ(At(canvas, 1, 0), kRed);
    EXPECT_EQ(At(canvas, 3, 0), kRed);
    EXPECT_EQ(At(canvas, 4, 1), kWhite);
  }
  {
    SCOPED_TRACE("centre at its own size");
    HCANVAS canvas = Canvas(6, 6);
    HTEXTURE texture = Texture(2, 2, quad);
    TEXTUREMODE mode{PMTM_CENTER, {}};
    SetTextureMode(texture, &mode);
    RECT dest{0, 0, 6, 6};
    DrawTexture(canvas, &dest, texture, 0);
    EXPECT_EQ(Describe(ChangedOnCanvas(canvas, 0).bounds), Describe(RECT{2, 2, 4, 4}));
    EXPECT_EQ(At(canvas, 2, 2), kRed);
  }
  {
    SCOPED_TRACE("scale with margins keeps the corners");
    // 3 x 3 with a red border of 1 and a green middle.
    HCANVAS canvas = Canvas(8, 6);
    HTEXTURE texture = Texture(3, 3, {kRed, kRed, kRed, kRed, kGreen, kRed, kRed, kRed, kRed});
    TEXTUREMODE mode{PMTM_SCALE, {1, 1, 1, 1}};
    SetTextureMode(texture, &mode);
    RECT dest{0, 0, 8, 6};
    DrawTexture(canvas, &dest, texture, PMDT_NEAREST);
    EXPECT_EQ(At(canvas, 0, 0), kRed);
    EXPECT_EQ(At(canvas, 7, 5), kRed);
    EXPECT_EQ(At(canvas, 0, 3), kRed) << "the border stays one pixel wide";
    EXPECT_EQ(At(canvas, 1, 1), kGreen);
    EXPECT_EQ(At(canvas, 6, 4), kGreen);
  }
  HTEXTURE texture = Texture(1, 1, {kRed});
  TEXTUREMODE bad{7, {}};
  EXPECT_FALSE(SetTextureMode(texture, &bad));
  TEXTUREMODE now{};
  GetTextureMode(texture, &now);
  EXPECT_EQ(now.mode, PMTM_SCALE);
}

TEST_F(TextureTest, DrawsFollowTheCanvasOriginAndClip) {
  HCANVAS canvas = Canvas(10, 10);
  HTEXTURE texture = Texture(1, 1, {kRed});
  SetViewportOrg(canvas, -3, -2, nullptr);  // the element at (3, 2) lands at (0, 0)
  RECT clip{3, 2, 5, 4};
  IntersectCanvasClip(canvas, &clip);
  RECT dest{3, 2, 8, 8};
  DrawTexture(canvas, &dest, texture, 0);
  EXPECT_EQ(Describe(ChangedOnCanvas(canvas, 0).bounds), Describe(RECT{0, 0, 2, 2}));
}

TEST_F(TextureTest, CopyReplacesARectangleAndScales) {
  HTEXTURE source = Texture(2, 2, {kRed, kGreen, kBlue, 0x80000080});
  HTEXTURE dest = Texture(4, 4, {});
  FillTexture(dest, 0xFFFFFFFF);
  RECT from{1, 1, 2, 2};
  RECT to{0, 0, 2, 2};
  ASSERT_TRUE(CopyTexture(dest, &to, source, &from));
  EXPECT_EQ(sim::pixmill::TexturePixel(dest, 0, 0), 0x80000080u) << "replaced, not blended";
  EXPECT_EQ(sim::pixmill::TexturePixel(dest, 1, 1), 0x80000080u);
  EXPECT_EQ(sim::pixmill::TexturePixel(dest, 2, 2), kWhite);

  // Within one texture: the source is read before it is written.
  RECT left{0, 0, 2, 4};
  RECT right{2, 0, 4, 4};
  ASSERT_TRUE(CopyTexture(dest, &right, dest, &left));
  EXPECT_EQ(sim::pixmill::TexturePixel(dest, 2, 0), 0x80000080u);
  EXPECT_EQ(sim::pixmill::TexturePixel(dest, 3, 3), kWhite);
  EXPECT_FALSE(CopyTexture(dest, nullptr, nullptr, nullptr));
}

TEST_F(TextureTest, GrayKeepsAlphaAndDuplicatesAreIndependent) {
  HTEXTURE texture = Texture(3, 1, {kRed, 0x80008000, kWhite});
  HTEXTURE copy = DuplicateTexture(texture);
  m_textures.push_back(copy);
  ASSERT_TRUE(GrayTexture(texture));
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 0, 0), 0xFF4C4C4Cu);  // 0.299 * 255
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 1, 0), 0x804B4B4Bu);  // 0.587 * 128
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 2, 0), kWhite);
  EXPECT_EQ(sim::pixmill::TexturePixel(copy, 0, 0), kRed) << "the duplicate has its own pixels";
  EXPECT_EQ(GetTextureFilter(copy), PMF_ALPHA);
}

// The screen composes window canvases: alpha windows blend, opaque ones cover.
TEST_F(TextureTest, ACanvasDrawsIntoAnother) {
  HCANVAS screen = Canvas(6, 4, 0);
  ClearCanvas(screen, kBlue);
  HCANVAS layered = Canvas(2, 2, PMF_ALPHA);
  ClearCanvas(layered, 0x80FF0000);
  HCANVAS opaque = Canvas(2, 2, 0);  // left transparent, but opaque by filter
  RECT a{0, 0, 2, 2};
  RECT b{3, 0, 5, 2};
  ASSERT_TRUE(DrawCanvas(screen, &a, layered, nullptr, 0, 255));
  ASSERT_TRUE(DrawCanvas(screen, &b, opaque, nullptr, 0, 255));
  EXPECT_TRUE(PixelNear(At(screen, 1, 1), 0xFF80007F));
  EXPECT_EQ(At(screen, 3, 0), 0xFF000000u) << "an opaque canvas's black";
  EXPECT_EQ(At(screen, 5, 3), kBlue);
  // Drawn onto itself: the source is read before it is written.
  RECT whole{0, 0, 6, 4};
  RECT shifted{0, 0, 3, 2};
  ASSERT_TRUE(DrawCanvas(screen, &shifted, screen, &whole, PMDT_COPY | PMDT_NEAREST, 255));
  EXPECT_TRUE(PixelNear(At(screen, 0, 0), 0xFF80007F));
}

}  // namespace
}  // namespace pandrel::test
