// The CxImage operations: creation, rows counted from the bottom, palette,
// alpha and transparency, resampling, grey, drawing into device contexts,
// and textures both ways.
#include "ImageFixtures.h"
#include "pixmill/pixmill_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

using ImageTest = PlatformFixture;

uint32_t Rgb(RGBQUAD c) { return (static_cast<uint32_t>(c.rgbRed) << 16) | (c.rgbGreen << 8) | c.rgbBlue; }

TEST_F(ImageTest, CreateChecksDepthAndSize) {
  struct Row {
    DWORD w, h, bpp;
    bool ok;
    WORD bppAfter;
    bool alpha;
  } rows[] = {{4, 4, 24, true, 24, false},      {4, 4, 32, true, 24, true},
              {4, 4, 8, true, 8, false},        {4, 4, 4, true, 4, false},
              {4, 4, 1, true, 1, false},        {4, 4, 16, false, 0, false},
              {0, 4, 24, false, 0, false},      {CXIMAGE_MAX_SIDE + 1, 1, 24, false, 0, false},
              {8192, 8192, 24, false, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h) + " x " + std::to_string(row.bpp));
    CxImage image;
    EXPECT_EQ(image.Create(row.w, row.h, row.bpp), row.ok);
    EXPECT_EQ(image.IsValid(), row.ok);
    EXPECT_EQ(image.GetBpp(), row.bppAfter);
    EXPECT_EQ(image.AlphaIsValid(), row.alpha);
    EXPECT_EQ(image.IsIndexed(), row.ok && row.bpp <= 8);
    if (row.ok) {
      EXPECT_TRUE(image.Destroy());
      EXPECT_FALSE(image.IsValid());
      EXPECT_FALSE(image.Destroy()) << "nothing left";
    }
  }
}

// y = 0 is the bottom row, as in a DIB: the first row of a texture is the
// picture's last.
TEST_F(ImageTest, RowsCountFromTheBottom) {
  CxImage image;
  image.Create(3, 2, 24);
  ASSERT_TRUE(image.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0}));  // red, bottom-left
  ASSERT_TRUE(image.SetPixelColor(2, 1, RGBQUAD{255, 0, 0, 0}));  // blue, top-right
  EXPECT_FALSE(image.SetPixelColor(3, 0, RGBQUAD{}));
  EXPECT_EQ(Rgb(image.GetPixelColor(0, 0)), 0xFF0000u);
  EXPECT_EQ(image.GetPixelColor(0, 0).rgbReserved, 255) << "opaque without an alpha channel";
  EXPECT_EQ(image.GetPixelColor(0, 0, false).rgbReserved, 0);
  EXPECT_EQ(Rgb(image.GetPixelColor(9, 9)), 0u) << "outside";
  HTEXTURE texture = image.MakeTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 0, 1), 0xFFFF0000u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 2, 0), 0xFF0000FFu);
  EXPECT_EQ(GetTextureFilter(texture), 0u) << "no transparency: opaque";
  DeleteTexture(texture);
}

TEST_F(ImageTest, PalettePicturesKeepTheirIndices) {
  CxImage image;
  ASSERT_TRUE(image.Create(4, 1, 8));
  ASSERT_NE(image.GetPalette(), nullptr);
  EXPECT_EQ(image.GetNumColors(), 256u);
  EXPECT_EQ(Rgb(image.GetPaletteColor(255)), 0xFFFFFFu) << "a grey ramp";
  const RGBQUAD colours[3] = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 128}};
  ASSERT_TRUE(image.SetPalette(colours, 3));
  EXPECT_EQ(image.GetNumColors(), 3u);
  ASSERT_TRUE(image.SetPixelIndex(1, 0, 1));
  ASSERT_TRUE(image.SetPixelColor(2, 0, RGBQUAD{0, 250, 5, 0})) << "the nearest entry: green";
  EXPECT_EQ(image.GetPixelIndex(2, 0), 2);
  EXPECT_EQ(Rgb(image.GetPixelColor(1, 0)), 0xFF0000u);
  EXPECT_FALSE(image.AlphaPaletteIsValid());
  EXPECT_EQ(image.GetPixelColor(2, 0).rgbReserved, 255);
  image.AlphaPaletteEnable(true);
  EXPECT_TRUE(image.AlphaPaletteIsValid());
  EXPECT_EQ(image.GetPixelColor(2, 0).rgbReserved, 128) << "the palette's alpha";
  image.SetTransIndex(1);
  EXPECT_TRUE(image.IsTransparent());
  HTEXTURE texture = image.MakeTexture();
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 1, 0), 0u) << "the transparent index";
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 2, 0), 0x80008000u) << "the palette's alpha, premultiplied";
  DeleteTexture(texture);
  ASSERT_TRUE(image.SetPalette(nullptr, 0));
  EXPECT_EQ(image.GetPalette(), nullptr) << "a palette picture without a palette";
  EXPECT_EQ(image.GetBpp(), 8);

  CxImage colour;
  colour.Create(2, 2, 24);
  EXPECT_EQ(colour.GetPalette(), nullptr);
  EXPECT_FALSE(colour.SetPalette(colours, 3));
}

TEST_F(ImageTest, AlphaAndTransparentColours) {
  CxImage image;
  image.Create(2, 1, 24);
  EXPECT_FALSE(image.AlphaIsValid());
  EXPECT_EQ(image.AlphaGet(0, 0), 0);
  EXPECT_FALSE(image.AlphaSet(0, 0, 9));
  ASSERT_TRUE(image.AlphaCreate());
  EXPECT_EQ(image.AlphaGet(1, 0), 255);
  image.AlphaSet(1, 0, 64);
  image.SetPixelColor(1, 0, RGBQUAD{0, 0, 200, 99}, true);
  EXPECT_EQ(image.AlphaGet(1, 0), 99) << "bSetAlpha writes the alpha channel";
  EXPECT_EQ(image.GetPixelColor(1, 0).rgbReserved, 99);
  image.AlphaSet(static_cast<BYTE>(10));
  EXPECT_EQ(image.AlphaGet(0, 0), 10);
  image.AlphaDelete();
  EXPECT_FALSE(image.AlphaIsValid());

  EXPECT_FALSE(image.IsTransparent());
  image.SetTransColor(RGBQUAD{0, 0, 200, 0});
  EXPECT_TRUE(image.IsTransparent());
  HTEXTURE texture = image.MakeTexture();
  EXPECT_EQ(GetTextureFilter(texture), PMF_ALPHA);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 1, 0), 0u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 0, 0), 0xFF000000u);
  DeleteTexture(texture);
}

TEST_F(ImageTest, ResampleByEachMode) {
  // 2 x 2: red green / blue white (top row first).
  CxImage quad;
  quad.Create(2, 2, 32);
  quad.SetPixelColor(0, 1, RGBQUAD{0, 0, 255, 0});
  quad.SetPixelColor(1, 1, RGBQUAD{0, 255, 0, 0});
  quad.SetPixelColor(0, 0, RGBQUAD{255, 0, 0, 0});
  quad.SetPixelColor(1, 0, RGBQUAD{255, 255, 255, 0});
  quad.AlphaSet(1, 0, 0);  // the white pixel is transparent

  CxImage nearest;
  ASSERT_TRUE(quad.Resample(4, 4, 1, &nearest));
  EXPECT_EQ(quad.GetWidth(), 2u) << "with a destination the source stays";
  EXPECT_EQ(nearest.GetWidth(), 4u);
  EXPECT_EQ(Rgb(nearest.GetPixelColor(0, 3)), 0xFF0000u);
  EXPECT_EQ(Rgb(nearest.GetPixelColor(3, 3)), 0x00FF00u);
  EXPECT_EQ(Rgb(nearest.GetPixelColor(1, 1)), 0x0000FFu);
  EXPECT_EQ(nearest.AlphaGet(3, 0), 0);
  EXPECT_EQ(nearest.AlphaGet(2, 2), 255);

  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    CxImage one = quad;
    ASSERT_TRUE(one.Resample(1, 1, mode));
    EXPECT_EQ(one.GetWidth(), 1u);
    ASSERT_TRUE(one.AlphaIsValid());
    EXPECT_NEAR(one.AlphaGet(0, 0), 191, 3) << "three opaque pixels of four";
    // The transparent white adds no colour: red, green and blue a third each.
    RGBQUAD c = one.GetPixelColor(0, 0);
    EXPECT_NEAR(c.rgbRed, 85, 3);
    EXPECT_NEAR(c.rgbGreen, 85, 3);
    EXPECT_NEAR(c.rgbBlue, 85, 3);
  }

  // A 300 x 200 head picture goes to 256 x 256.
  CxImage head = Sample(300, 200, false);
  ASSERT_TRUE(head.Resample(256, 256, 1));
  EXPECT_EQ(head.GetWidth(), 256u);
  EXPECT_EQ(head.GetHeight(), 256u);
  EXPECT_EQ(Rgb(head.GetPixelColor(0, 255)), 0xFFFFFFu);

  CxImage palette;
  palette.Create(2, 1, 8);
  palette.SetPixelIndex(1, 0, 200);
  ASSERT_TRUE(palette.Resample(4, 1, 1));
  EXPECT_TRUE(palette.IsIndexed()) << "nearest keeps the palette";
  EXPECT_EQ(palette.GetPixelIndex(3, 0), 200);
  ASSERT_TRUE(palette.Resample(2, 1, 0));
  EXPECT_EQ(palette.GetBpp(), 24) << "filtered: full colour";

  sim::sharedkit::ClearLog();
  EXPECT_FALSE(quad.Resample(0, 5));
  EXPECT_FALSE(quad.Resample(100000, 100000));
  EXPECT_FALSE(quad.Resample(4, 4, 7));
  EXPECT_EQ(quad.GetWidth(), 2u) << "a refused resample changes nothing";
  CxImage empty;
  EXPECT_FALSE(empty.Resample(4, 4));
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
}

TEST_F(ImageTest, ResampleToANearSizeKeepsThePicture) {
  // 9 to 7 pixels wide once stopped the resizer on its own weight check.
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    CxImage picture = Sample(9, 4, false);
    ASSERT_TRUE(picture.Resample(7, 5, mode));
    EXPECT_EQ(picture.GetWidth(), 7u);
    EXPECT_EQ(picture.GetHeight(), 5u);
    EXPECT_EQ(Rgb(picture.GetPixelColor(0, 2)), 0xFF0000u);
    EXPECT_EQ(Rgb(picture.GetPixelColor(6, 2)), 0x0000FFu);
  }
}

TEST_F(ImageTest, GrayScaleTakesLuminance) {
  CxImage image;
  image.Create(1, 1, 24);
  image.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0});
  ASSERT_TRUE(image.GrayScale());
  RGBQUAD c = image.GetPixelColor(0, 0);
  EXPECT_EQ(c.rgbRed, 76);
  EXPECT_EQ(c.rgbGreen, 76);
  EXPECT_EQ(c.rgbBlue, 76);
}

// A picture without an alpha channel drawn over black and over white: the
// difference of the two tells which pixels the picture covers.
TEST_F(ImageTest, DrawBlendsIntoDeviceContexts) {
  CxImage image;
  image.Create(2, 2, 24);
  image.SetPixelColor(0, 0, RGBQUAD{0, 0, 255, 0});
  image.SetPixelColor(1, 0, RGBQUAD{10, 20, 30, 0});
  image.SetTransColor(RGBQUAD{10, 20, 30, 0});

  for (BYTE background : {BYTE{0}, BYTE{255}}) {
    SCOPED_TRACE(background);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;  // bottom-up, as the icon writer makes them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::memset(bits, background, 16);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, dib);
    RECT all{0, 0, 2, 2};
    ASSERT_EQ(image.Draw(dc, all, nullptr, true), 1);
    // Memory rows are bottom up, like the picture's y.
    const auto* pixels = static_cast<const uint32_t*>(bits);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u) << "the bottom-left pixel";
    EXPECT_EQ(pixels[1], background ? 0xFFFFFFFFu : 0u) << "the transparent colour leaves the backing";
    DeleteDC(dc);
    DeleteObject(dib);
  }

  // Into a canvas through its origin and a clip, scaled.
  HCANVAS canvas = CreateCanvas(10, 10, nullptr);
  SetCanvasFilter(canvas, PMF_ALPHA);
  SetViewportOrg(canvas, -10, 0, nullptr);
  HDC dc = GetCanvasHandle(canvas);
  RECT clip{10, 0, 14, 2};
  ASSERT_EQ(image.Draw(dc, 10, 0, 6, 6, &clip, false), 1);
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 0, 0), 0xFF000000u) << "the top-left pixel is black";
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 0, 3), 0u) << "below the clip";
  EXPECT_EQ(image.Draw(nullptr, 0, 0), 0);
  CxImage empty;
  EXPECT_EQ(empty.Draw(dc, 0, 0), 0);
  DeleteCanvas(canvas);
}

TEST_F(ImageTest, TexturesRoundTrip) {
  CxImage image = Sample(5, 3, true);
  HTEXTURE texture = image.MakeTexture();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(GetTextureFilter(texture), PMF_ALPHA);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 4, 2), 0u) << "the transparent bottom-right pixel";
  CxImage back;
  ASSERT_TRUE(back.CreateFromTexture(texture));
  EXPECT_EQ(back.GetWidth(), 5u);
  EXPECT_TRUE(back.AlphaIsValid());
  for (long y = 0; y < 3; ++y) {
    for (long x = 0; x < 5; ++x) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      EXPECT_EQ(back.AlphaGet(x, y), image.AlphaGet(x, y));
      if (image.AlphaGet(x, y)) {
        EXPECT_EQ(Rgb(back.GetPixelColor(x, y)), Rgb(image.GetPixelColor(x, y)));
      }
    }
  }
  DeleteTexture(texture);
  EXPECT_FALSE(back.CreateFromTexture(texture)) << "a deleted texture";
  EXPECT_FALSE(back.IsValid());
  EXPECT_EQ(CxImage().MakeTexture(), nullptr);
}

}  // namespace
}  // namespace pandrel::test
