// The pictures of icon and bitmap files, and their scaling to an icon's size.
#include "winapi/icon_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "IconFilePictures.h"

namespace {

using winapi::internal::DecodeIconFile;
using winapi::internal::IconPixels;
using winapi::internal::ScaleIconPixels;

// A picture whose every pixel differs: red from x, green from y.
uint32_t Gradient(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 20) << 16 | static_cast<uint32_t>(y * 20) << 8 | 7u; }

uint32_t At(const IconPixels& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

TEST(IconFileTest, PicturesThatDecode) {
  struct Case {
    const char* name;
    std::string bytes;
    int width, height;
    // Expected ARGB at (x, y) from the top.
    std::function<uint32_t(int, int)> expected;
  };
  auto opaqueRgb = [](int x, int y) { return Gradient(x, y); };
  const Case cases[] = {
      {"ico 32 bits", iconfiles::Ico(5, 3, 32, Gradient), 5, 3, opaqueRgb},
      {"ico 32 bits with alpha",
       iconfiles::Ico(4, 4, 32, [](int x, int) { return x == 0 ? 0x00112233u : 0x80445566u; }), 4, 4,
       [](int x, int) { return x == 0 ? 0x00112233u : 0x80445566u; }},
      // No alpha at all: the mask decides.
      {"ico 32 bits, mask only",
       iconfiles::Ico(3, 2, 32, [](int, int) { return 0x00AABBCCu; }, [](int x, int y) { return x == 1 && y == 0; }),
       3, 2, [](int x, int y) { return x == 1 && y == 0 ? 0x00AABBCCu : 0xFFAABBCCu; }},
      {"ico 24 bits with mask", iconfiles::Ico(33, 2, 24, Gradient, [](int x, int) { return x == 32; }), 33, 2,
       [](int x, int y) { return x == 32 ? Gradient(x, y) & 0x00FFFFFFu : Gradient(x, y); }},
      {"bmp 32 bits top down", iconfiles::Bmp(3, 4, 32, true, Gradient), 3, 4, opaqueRgb},
      {"bmp 32 bits bottom up", iconfiles::Bmp(3, 4, 32, false, Gradient), 3, 4, opaqueRgb},
      {"bmp 24 bits, padded rows", iconfiles::Bmp(5, 2, 24, false, Gradient), 5, 2, opaqueRgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<IconPixels> picture = DecodeIconFile(c.bytes);
    ASSERT_TRUE(picture.has_value());
    ASSERT_EQ(c.width, picture->width);
    ASSERT_EQ(c.height, picture->height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) EXPECT_EQ(c.expected(x, y), At(*picture, x, y)) << x << "," << y;
    }
  }
}

TEST(IconFileTest, FilesThatAreRefused) {
  const std::string good = iconfiles::Ico(4, 4, 32, Gradient);
  std::string wrongType = good;
  wrongType[2] = 2;  // a cursor file
  std::string noImages = good;
  noImages[4] = 0;
  std::string offsetPast = good;
  offsetPast[18] = static_cast<char>(0xF0);
  std::string eightBits = iconfiles::Ico(4, 4, 32, Gradient);
  eightBits[22 + 14] = 8;
  std::string compressed = iconfiles::Bmp(4, 4, 32, true, Gradient);
  compressed[30] = 3;
  std::string huge = iconfiles::Bmp(4, 4, 32, true, Gradient);
  huge[18] = 0;
  huge[19] = 0x10;  // 4096 wide
  std::string zeroHeight = iconfiles::Bmp(4, 4, 32, true, Gradient);
  zeroHeight[22] = zeroHeight[23] = zeroHeight[24] = zeroHeight[25] = 0;
  std::string minHeight = iconfiles::Bmp(4, 4, 32, true, Gradient);
  minHeight[22] = minHeight[23] = minHeight[24] = 0;
  minHeight[25] = static_cast<char>(0x80);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a PNG", "\x89PNG\r\n\x1a\n"},
      {"cursor", wrongType},
      {"no images", noImages},
      {"image past the end", offsetPast},
      {"cut short", good.substr(0, good.size() - 70)},
      {"header only", good.substr(0, 22)},
      {"8 bits", eightBits},
      {"bmp cut short", iconfiles::Bmp(4, 4, 32, true, Gradient).substr(0, 60)},
      {"bmp compressed", compressed},
      {"bmp too wide", huge},
      {"bmp no rows", zeroHeight},
      {"bmp height INT_MIN", minHeight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(DecodeIconFile(c.bytes).has_value());
  }
  // An icon without its mask rows still shows, opaque.
  std::string unmasked = iconfiles::Ico(4, 4, 24, Gradient).substr(0, 22 + 40 + 4 * 12);
  unmasked[14] = 40 + 4 * 12;  // the directory's byte count says so too
  const std::optional<IconPixels> noMask = DecodeIconFile(unmasked);
  ASSERT_TRUE(noMask.has_value());
  EXPECT_EQ(Gradient(1, 1), At(*noMask, 1, 1));
}

TEST(IconFileTest, Scaling) {
  IconPixels source;
  source.width = 4;
  source.height = 4;
  // Left half opaque red, right half clear.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) source.argb.push_back(x < 2 ? 0xFFFF0000u : 0x000000FFu);
  }
  const IconPixels down = ScaleIconPixels(source, 2);
  ASSERT_EQ(2, down.width);
  EXPECT_EQ(0xFFFF0000u, At(down, 0, 1));
  EXPECT_EQ(0u, At(down, 1, 0));
  // One target pixel over both halves: half alpha, the colour of what shows.
  const IconPixels one = ScaleIconPixels(source, 1);
  EXPECT_EQ(0x7FFF0000u, At(one, 0, 0));
  const IconPixels up = ScaleIconPixels(source, 8);
  ASSERT_EQ(64u, up.argb.size());
  EXPECT_EQ(0xFFFF0000u, At(up, 3, 7));
  EXPECT_EQ(0u, At(up, 4, 0));
}

}  // namespace

namespace {

std::string ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A PNG file, and an icon file whose image is a PNG (as the notification
// icons' files are), decode to the PNG's pixels with their alpha; a PNG cut
// short is refused, in a file or in an icon.
TEST(IconFileTest, PngPicturesAndIconsOfThem) {
  const std::string png = ReadBytes("/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png");
  ASSERT_GT(png.size(), 8u) << "scripts/setup.sh installs adwaita-icon-theme";
  const auto plain = winapi::internal::DecodeIconFile(png);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->width, 16);
  EXPECT_EQ(plain->height, 16);
  EXPECT_EQ(plain->argb[0] >> 24, 0u) << "a transparent corner";
  EXPECT_EQ(plain->argb[8 * 16 + 8] >> 24, 0xFFu) << "an opaque page";
  auto icon = [](const std::string& image) {
    std::string bytes("\0\0\1\0\1\0", 6);
    const uint32_t size = static_cast<uint32_t>(image.size());
    const char entry[16] = {16, 16, 0, 0, 1, 0, 32, 0, static_cast<char>(size & 0xFF), static_cast<char>(size >> 8 & 0xFF),
                            static_cast<char>(size >> 16 & 0xFF), static_cast<char>(size >> 24), 22, 0, 0, 0};
    return bytes + std::string(entry, 16) + image;
  };
  const auto inIcon = winapi::internal::DecodeIconFile(icon(png));
  ASSERT_TRUE(inIcon);
  EXPECT_EQ(inIcon->argb, plain->argb);
  const std::string cut = png.substr(0, png.size() / 2);
  EXPECT_FALSE(winapi::internal::DecodeIconFile(cut));
  EXPECT_FALSE(winapi::internal::DecodeIconFile(icon(cut)));
}
