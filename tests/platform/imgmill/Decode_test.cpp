// Decoding: every format from bytes, icon files with several images and
// their masks, and bad input of every kind failing cleanly.
#include <random>

#include "ImageFixtures.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

using DecodeTest = PlatformFixture;

bool Logged(const char* tag) {
  for (const auto& record : sim::sharedkit::LoggedRecords()) {
    if (record.tag == std::u16string(tag, tag + std::strlen(tag))) return true;
  }
  return false;
}

// The pixel's colour as 0xRRGGBB, y from the top.
uint32_t TopRgb(const CxImage& image, long x, long yFromTop) {
  RGBQUAD c = image.GetPixelColor(x, static_cast<long>(image.GetHeight()) - 1 - yFromTop, false);
  return (static_cast<uint32_t>(c.rgbRed) << 16) | (c.rgbGreen << 8) | c.rgbBlue;
}

TEST_F(DecodeTest, EachFormatDecodesFromItsBytes) {
  CxImage sample = Sample(6, 4, true);
  CxImage opaque = Sample(6, 4, false);
  // JPEG loses single pixels: a picture of large blocks, at a high quality.
  CxImage blocks = Sample(32, 16, false);
  blocks.SetJpegQuality(95);
  const Bytes gif = MakeGif(3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0, 1, 2, 2, 1, 0}, 1);
  struct Row {
    const char* name;
    Bytes bytes;
    DWORD type;
    DWORD width, height;
    bool alpha;
    int tolerance;  // per channel (JPEG is lossy)
  } rows[] = {
      {"PNG with alpha", Encoded(sample, CXIMAGE_FORMAT_PNG), CXIMAGE_FORMAT_PNG, 6, 4, true, 0},
      {"BMP", Encoded(opaque, CXIMAGE_FORMAT_BMP), CXIMAGE_FORMAT_BMP, 6, 4, false, 0},
      {"JPEG", Encoded(blocks, CXIMAGE_FORMAT_JPG), CXIMAGE_FORMAT_JPG, 32, 16, false, 12},
      {"GIF", gif, CXIMAGE_FORMAT_GIF, 3, 2, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CxImage image;
    ASSERT_TRUE(image.Decode(row.bytes.data(), static_cast<DWORD>(row.bytes.size()), CXIMAGE_FORMAT_UNKNOWN))
        << image.GetLastError();
    EXPECT_TRUE(image.IsValid());
    EXPECT_EQ(image.GetType(), row.type);
    EXPECT_EQ(image.GetWidth(), row.width);
    EXPECT_EQ(image.GetHeight(), row.height);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.AlphaIsValid(), row.alpha);
    EXPECT_EQ(image.GetNumFrames(), 1);
    // The same decoder is chosen when the type is given.
    CxImage typed;
    EXPECT_TRUE(typed.Decode(row.bytes.data(), static_cast<DWORD>(row.bytes.size()), row.type));
    if (row.type == CXIMAGE_FORMAT_GIF) {
      EXPECT_EQ(TopRgb(image, 0, 0), 0xFF0000u);
      EXPECT_EQ(TopRgb(image, 2, 0), 0x0000FFu);
      EXPECT_EQ(TopRgb(image, 2, 1), 0xFF0000u);
      EXPECT_EQ(image.AlphaGet(1, 1), 0) << "index 1 is transparent";
      EXPECT_EQ(image.AlphaGet(0, 1), 255);
      continue;
    }
    auto near = [&](uint32_t actual, uint32_t expected) {
      for (int shift : {0, 8, 16}) {
        int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > row.tolerance) return false;
      }
      return true;
    };
    const long w = static_cast<long>(row.width);
    if (row.type != CXIMAGE_FORMAT_JPG) {
      EXPECT_TRUE(near(TopRgb(image, 0, 0), 0xFFFFFF));
    }
    EXPECT_TRUE(near(TopRgb(image, w / 4, 2), 0xFF0000));
    EXPECT_TRUE(near(TopRgb(image, w - 2, 1), 0x0000FF));
    if (row.alpha) {
      EXPECT_EQ(image.AlphaGet(5, 0), 0) << "the bottom-right pixel";
      EXPECT_EQ(image.AlphaGet(4, 0), 255);
    }
  }
}

TEST_F(DecodeTest, IconFilesGiveTheirLargestImageOrTheOneAskedFor) {
  // 2 x 2 images: top row red and transparent, bottom row green and blue.
  const std::vector<uint32_t> small = {0xFFFF0000, 0x00000000, 0xFF00FF00, 0xFF0000FF};
  const std::vector<uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  std::vector<uint32_t> big(32 * 32, 0x80FFFFFF);  // half-transparent white
  big[0] = 0xFF00FF00;
  CxImage pngImage = Sample(48, 48, true);
  const std::vector<IconImage> images = {
      {2, 2, 8, MakeDib(2, 2, 8, small, palette)},
      {32, 32, 32, MakeDib(32, 32, 32, big)},
      {48, 48, 32, Encoded(pngImage, CXIMAGE_FORMAT_PNG)},
      {2, 2, 32, MakeDib(2, 2, 32, small, {}, true)},  // alpha 0 everywhere: the mask decides
      {2, 2, 24, MakeDib(2, 2, 24, small)},
      {2, 2, 1, MakeDib(2, 2, 1, small, {0x000000, 0xFF0000})},
  };
  const Bytes ico = MakeIco(images);

  CxImage best;
  ASSERT_TRUE(best.Decode(ico.data(), static_cast<DWORD>(ico.size()), CXIMAGE_FORMAT_UNKNOWN)) << best.GetLastError();
  EXPECT_EQ(best.GetType(), static_cast<DWORD>(CXIMAGE_FORMAT_ICO));
  EXPECT_EQ(best.GetNumFrames(), 6);
  EXPECT_EQ(best.GetWidth(), 48u) << "the largest image";
  EXPECT_EQ(best.AlphaGet(47, 0), 0);

  struct Row {
    long frame;
    DWORD size;
    uint32_t topLeft;
    int transparentAlpha;  // of the top-right pixel, -1: not checked
  } rows[] = {
      {0, 2, 0xFF0000, 0}, {1, 32, 0x00FF00, -1}, {3, 2, 0xFF0000, 0}, {4, 2, 0xFF0000, 0}, {5, 2, 0xFF0000, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE("image " + std::to_string(row.frame));
    CxImage image;
    image.SetFrame(row.frame);
    ASSERT_TRUE(image.Decode(ico.data(), static_cast<DWORD>(ico.size()), CXIMAGE_FORMAT_ICO)) << image.GetLastError();
    EXPECT_EQ(image.GetWidth(), row.size);
    EXPECT_EQ(TopRgb(image, 0, 0), row.topLeft);
    EXPECT_TRUE(image.AlphaIsValid());
    EXPECT_EQ(image.AlphaGet(0, static_cast<long>(row.size) - 1), 255) << "the top-left pixel shows";
    if (row.transparentAlpha >= 0) {
      EXPECT_EQ(image.AlphaGet(1, 1), row.transparentAlpha);
    }
    if (row.size == 2 && row.frame != 5) {
      EXPECT_EQ(TopRgb(image, 0, 1), 0x00FF00u);
      EXPECT_EQ(TopRgb(image, 1, 1), 0x0000FFu);
    }
  }
  CxImage half;
  half.SetFrame(1);
  half.Decode(ico.data(), static_cast<DWORD>(ico.size()), CXIMAGE_FORMAT_ICO);
  EXPECT_EQ(half.AlphaGet(5, 5), 0x80) << "32-bit alpha is kept as it is";
  CxImage missing;
  missing.SetFrame(6);
  EXPECT_FALSE(missing.Decode(ico.data(), static_cast<DWORD>(ico.size()), CXIMAGE_FORMAT_ICO));
}

Bytes Truncated(Bytes bytes, size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

TEST_F(DecodeTest, BadInputFailsCleanlyWithALogLine) {
  CxImage sample = Sample(8, 8, true);
  const Bytes png = Encoded(sample, CXIMAGE_FORMAT_PNG);
  const Bytes jpeg = Encoded(sample, CXIMAGE_FORMAT_JPG);
  const Bytes bmp = Encoded(sample, CXIMAGE_FORMAT_BMP);
  const Bytes gif = MakeGif(4, 4, {{1, 2, 3}}, std::vector<uint8_t>(16, 0));
  // A PNG header that declares 100000 x 100000 pixels.
  Bytes huge(png.begin(), png.begin() + 33);
  const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
  std::memcpy(&huge[16], side, 4);
  std::memcpy(&huge[20], side, 4);
  huge.insert(huge.end(), png.begin() + 33, png.end());
  // Icons whose image lies outside the file, claims too many images, or
  // declares a giant DIB.
  Bytes outside = MakeIco({{2, 2, 32, MakeDib(2, 2, 32, {0, 0, 0, 0})}});
  outside[18] = 0xF0;
  Bytes manyImages = MakeIco({{2, 2, 32, MakeDib(2, 2, 32, {0, 0, 0, 0})}});
  manyImages[4] = 0xFF;
  manyImages[5] = 0xFF;
  Bytes giant = MakeIco({{2, 2, 32, MakeDib(2, 2, 32, {0, 0, 0, 0})}});
  giant[22 + 4] = 0x00;
  giant[22 + 5] = 0x50;  // width 20480
  Bytes noMask = MakeIco({{2, 2, 8, MakeDib(2, 2, 8, {0, 0, 0, 0}, {0}, false, false)}});
  // A compression field of 2^31 or more once passed for uncompressed pixels,
  // so that a header alone decoded as a picture of zeros of the size it
  // claims (13379 x 1409 here).
  Bytes headerOnly = {'B', 'M'};
  for (uint32_t word : {134u, 0u, 54u, 40u, 13379u, 1409u}) Put32(headerOnly, word);
  Put16(headerOnly, 1);
  Put16(headerOnly, 24);
  Put32(headerOnly, 0x89000000u);
  headerOnly.resize(54, 0);
  Bytes unknownCompression = bmp;
  unknownCompression[33] = 0x89;
  // A PNG whose first chunk after the header claims 2 GiB: stb would grow its
  // buffer to that before finding the file ends.
  Bytes longChunk = png;
  longChunk[33] = 0x7F;
  // A JPEG whose second Huffman table is turned from AC table 0 into another
  // DC table 0: its scan then asks for an AC table the file never defines.
  Bytes undefinedTable = jpeg;
  for (size_t i = 2; i + 4 < undefinedTable.size(); ++i) {
    if (undefinedTable[i] != 0xFF || undefinedTable[i + 1] != 0xC4) continue;
    const size_t first = i + 4;
    size_t codes = 0;
    for (size_t k = 1; k <= 16; ++k) codes += undefinedTable[first + k];
    ASSERT_EQ(undefinedTable[first + 17 + codes], 0x10);
    undefinedTable[first + 17 + codes] = 0x00;
    break;
  }

  struct Row {
    const char* name;
    Bytes bytes;
    DWORD type;
  } rows[] = {
      {"empty", {}, 0},
      {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, 0},
      {"PNG cut after its header", Truncated(png, 40), 0},
      {"PNG cut in half", Truncated(png, png.size() / 2), 0},
      {"JPEG cut in half", Truncated(jpeg, jpeg.size() / 2), 0},
      {"BMP cut in half", Truncated(bmp, bmp.size() / 2), 0},
      {"BMP header alone with a compression of 2^31", headerOnly, 0},
      {"BMP of an unknown compression", unknownCompression, 0},
      {"PNG chunk longer than the file", longChunk, 0},
      {"JPEG scan using a Huffman table never defined", undefinedTable, 0},
      {"GIF cut after its palette", Truncated(gif, 800), 0},
      {"a giant PNG", huge, 0},
      {"PNG given as JPEG", png, CXIMAGE_FORMAT_JPG},
      {"icon image outside the file", outside, 0},
      {"icon directory longer than the file", manyImages, 0},
      {"icon of a giant width", giant, 0},
      {"icon without its mask", noMask, 0},
      {"icon directory cut", Truncated(outside, 12), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::sharedkit::ClearLog();
    CxImage image;
    EXPECT_FALSE(image.Decode(row.bytes.data(), static_cast<DWORD>(row.bytes.size()), row.type));
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_STRNE(image.GetLastError(), "");
    EXPECT_TRUE(Logged("imgmill"));
  }
  // These two are refused before stb sees them: the long chunk before stb
  // reserves memory for it, the scan before stb reads a table it never
  // filled.
  const struct {
    const Bytes& bytes;
    const char* why;
  } early[] = {{longChunk, "PNG chunk runs past the end"},
               {undefinedTable, "JPEG scan uses a Huffman table the file does not define"}};
  for (const auto& row : early) {
    SCOPED_TRACE(row.why);
    CxImage refused;
    EXPECT_FALSE(refused.Decode(row.bytes.data(), static_cast<DWORD>(row.bytes.size()), 0));
    EXPECT_NE(std::string(refused.GetLastError()).find(row.why), std::string::npos) << refused.GetLastError();
  }
  CxImage image;
  EXPECT_FALSE(image.Decode(static_cast<const BYTE*>(nullptr), 10, 0));
  EXPECT_FALSE(image.Decode(static_cast<CxFile*>(nullptr), 0));
  // A failed decode empties a picture that was there.
  CxImage full = Sample(3, 3, false);
  EXPECT_FALSE(full.Decode(gif.data(), 20, 0));
  EXPECT_FALSE(full.IsValid());
}

// Every cut and many damaged copies of each format: decoding never reads
// outside its bytes, and whatever it gives is a well-formed picture.
TEST_F(DecodeTest, ATopDownBmpDecodesWithItsRowsInPlace) {
  // 2 x 2, 32 bits, height -2: the red row first (the top), then the blue.
  Bytes b = {'B', 'M'};
  Put32(b, 54 + 16);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, 2);
  Put32(b, static_cast<uint32_t>(-2));
  Put16(b, 1);
  Put16(b, 32);
  for (int i = 0; i < 6; ++i) Put32(b, 0);
  for (int i = 0; i < 2; ++i) b.insert(b.end(), {0, 0, 255, 255});
  for (int i = 0; i < 2; ++i) b.insert(b.end(), {255, 0, 0, 255});
  CxImage image;
  ASSERT_TRUE(image.Decode(b.data(), static_cast<DWORD>(b.size()), CXIMAGE_FORMAT_UNKNOWN)) << image.GetLastError();
  EXPECT_EQ(2u, image.GetWidth());
  EXPECT_EQ(2u, image.GetHeight());
  // The image class counts rows from the bottom.
  EXPECT_EQ(255, image.GetPixelColor(0, 1).rgbRed);
  EXPECT_EQ(255, image.GetPixelColor(0, 0).rgbBlue);
}

TEST_F(DecodeTest, DamagedFilesNeverCrash) {
  CxImage sample = Sample(9, 7, true);
  CxImage pngIcon = Sample(16, 16, true);
  std::vector<uint32_t> pixels(16 * 16, 0xFF336699);
  const std::vector<Bytes> files = {
      Encoded(sample, CXIMAGE_FORMAT_PNG),
      Encoded(sample, CXIMAGE_FORMAT_JPG),
      Encoded(sample, CXIMAGE_FORMAT_BMP),
      MakeGif(5, 3, {{9, 9, 9}, {200, 0, 0}}, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 0),
      MakeIco(
          {{16, 16, 8, MakeDib(16, 16, 8, pixels, {0x336699, 0})}, {16, 16, 32, Encoded(pngIcon, CXIMAGE_FORMAT_PNG)}}),
  };
  std::mt19937 random(20240501);
  for (size_t f = 0; f < files.size(); ++f) {
    SCOPED_TRACE("file " + std::to_string(f));
    const Bytes& file = files[f];
    auto check = [](const Bytes& bytes) {
      CxImage image;
      if (image.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), CXIMAGE_FORMAT_UNKNOWN)) {
        ASSERT_TRUE(image.IsValid());
        ASSERT_LE(image.GetWidth(), static_cast<DWORD>(CXIMAGE_MAX_SIDE));
        image.GetPixelColor(0, 0);
        HTEXTURE texture = image.MakeTexture();
        ASSERT_NE(texture, nullptr);
        DeleteTexture(texture);
      } else {
        ASSERT_FALSE(image.IsValid());
      }
    };
    for (size_t keep = 0; keep < file.size(); keep += std::max<size_t>(1, file.size() / 97))
      check(Truncated(file, keep));
    for (int round = 0; round < 300; ++round) {
      Bytes damaged = file;
      for (int hits = 1 + static_cast<int>(random() % 4); hits > 0; --hits) {
        damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
      }
      check(damaged);
    }
  }
}

}  // namespace
}  // namespace pandrel::test
