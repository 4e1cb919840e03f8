// PNG files of canvases and textures at Windows paths: a round trip keeps
// the pixels, opaque pixels are written without alpha, failures are clean.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "PaintTestSupport.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

using PngTest = PlatformFixture;

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

HCANVAS Pattern(DWORD filter) {
  HCANVAS canvas = CreateCanvas(7, 5, nullptr);
  SetCanvasFilter(canvas, filter);
  RECT a{0, 0, 3, 5};
  RECT b{3, 0, 7, 2};
  RECT c{4, 3, 6, 5};
  FillSolidRect(canvas, &a, 0xFFFF8000);
  FillSolidRect(canvas, &b, 0x80FFFFFF);
  FillSolidRect(canvas, &c, 0x4000FF00);
  return canvas;
}

TEST_F(PngTest, ACanvasRoundTripsThroughAPngFile) {
  HCANVAS canvas = Pattern(PMF_ALPHA);
  ASSERT_TRUE(SaveCanvasAsPng(canvas, u"C:\\canvas.png"));
  const auto path = HostPath(u"C:\\canvas.png");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"C:\\canvas.png.pmtmp"))) << "renamed into place";
  const auto bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
  EXPECT_EQ(bytes[25], 6) << "colour type 6: RGB with alpha";

  HTEXTURE back = sim::pixmill::ReadPngTexture(path);
  ASSERT_NE(back, nullptr);
  SIZE size{};
  GetTextureSize(back, &size);
  EXPECT_EQ(size.cx, 7);
  EXPECT_EQ(size.cy, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      // Straight alpha in the file: a premultiplied value comes back within one step.
      EXPECT_TRUE(PixelNear(sim::pixmill::TexturePixel(back, x, y), sim::pixmill::CanvasPixel(canvas, x, y), 2));
    }
  }
  DeleteTexture(back);
  DeleteCanvas(canvas);
}

TEST_F(PngTest, OpaquePixelsAreWrittenWithoutAlpha) {
  HCANVAS canvas = Pattern(0);
  HTEXTURE texture = CanvasToTexture(canvas);
  ASSERT_TRUE(SaveTextureAsPng(texture, u"C:\\opaque.png"));
  const auto bytes = ReadBytes(HostPath(u"C:\\opaque.png"));
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[25], 2) << "colour type 2: RGB";
  HTEXTURE back = sim::pixmill::ReadPngTexture(HostPath(u"C:\\opaque.png"));
  // The half-white pixel was premultiplied over nothing: grey, now opaque.
  EXPECT_TRUE(PixelNear(sim::pixmill::TexturePixel(back, 4, 0), 0xFF808080));
  DeleteTexture(back);
  DeleteTexture(texture);
}

TEST_F(PngTest, FailuresAreCleanAndLogged) {
  HCANVAS canvas = Pattern(PMF_ALPHA);
  sim::sharedkit::ClearLog();
  EXPECT_FALSE(SaveCanvasAsPng(canvas, u"C:\\no such folder\\x.png"));
  EXPECT_FALSE(SaveCanvasAsPng(canvas, nullptr));
  EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"C:\\no such folder")));
  DeleteCanvas(canvas);
  EXPECT_FALSE(SaveCanvasAsPng(canvas, u"C:\\dead.png")) << "a dead canvas";
  EXPECT_FALSE(std::filesystem::exists(HostPath(u"C:\\dead.png")));
  EXPECT_EQ(sim::pixmill::ReadPngTexture(HostPath(u"C:\\missing.png")), nullptr);
}

// A file that is not a whole PNG reads as nothing, with a line in the log,
// and leaves no texture behind.
TEST_F(PngTest, ADamagedFileReadsAsNoTexture) {
  HCANVAS canvas = Pattern(PMF_ALPHA);
  ASSERT_TRUE(SaveCanvasAsPng(canvas, u"C:\\whole.png"));
  DeleteCanvas(canvas);
  const auto whole = ReadBytes(HostPath(u"C:\\whole.png"));
  ASSERT_GT(whole.size(), 60u);
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  const Row rows[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"the header only", std::vector<unsigned char>(whole.begin(), whole.begin() + 33)},
      {"cut in the pixels", std::vector<unsigned char>(whole.begin(), whole.end() - 20)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto path = HostPath(u"C:\\damaged.png");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(row.bytes.data()),
                                                static_cast<std::streamsize>(row.bytes.size()));
    sim::sharedkit::ClearLog();
    const uint64_t alive = sim::pixmill::Surfaces().live;
    EXPECT_EQ(sim::pixmill::ReadPngTexture(path), nullptr);
    EXPECT_EQ(sim::pixmill::Surfaces().live, alive);
    EXPECT_FALSE(sim::sharedkit::LoggedRecords().empty());
  }
}

// A picture written a band of rows at a time reads back as the whole
// would, for any band height; the file has no alpha channel.
TEST_F(PngTest, APictureWrittenInBandsReadsBackWhole) {
  constexpr int kW = 23;
  constexpr int kH = 37;
  auto colour = [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 11) << 16 | static_cast<uint32_t>(y * 6) << 8 | 0x40u;
  };
  for (int rows : {1, 5, 16, kH}) {
    SCOPED_TRACE(rows);
    const auto path = HostPath(u"C:\\bands.png");
    sim::pixmill::PngBandWriter png(path, kW, kH);
    ASSERT_TRUE(png.Ok());
    for (int top = 0; top < kH; top += rows) {
      const int height = std::min(rows, kH - top);
      HCANVAS band = CreateCanvas(kW, height, nullptr);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kW; ++x) {
          RECT pixel{x, y, x + 1, y + 1};
          FillSolidRect(band, &pixel, colour(x, top + y));
        }
      }
      EXPECT_TRUE(png.WriteBand(band));
      DeleteCanvas(band);
    }
    ASSERT_TRUE(png.Finish());
    const auto bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], 2) << "colour type RGB";
    HTEXTURE read = sim::pixmill::ReadPngTexture(path);
    ASSERT_NE(read, nullptr);
    SIZE size{};
    ASSERT_TRUE(GetTextureSize(read, &size));
    EXPECT_EQ(size.cx, kW);
    EXPECT_EQ(size.cy, kH);
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) wrong += sim::pixmill::TexturePixel(read, x, y) != colour(x, y) ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    DeleteTexture(read);
  }
}

TEST_F(PngTest, ABandedPictureThatIsNotCompleteLeavesNoFile) {
  const auto path = HostPath(u"C:\\cut.png");
  HCANVAS band = CreateCanvas(10, 4, nullptr);
  HCANVAS narrow = CreateCanvas(9, 4, nullptr);
  {
    SCOPED_TRACE("rows missing");
    sim::pixmill::PngBandWriter png(path, 10, 10);
    ASSERT_TRUE(png.WriteBand(band));
    EXPECT_FALSE(png.Finish());
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  {
    SCOPED_TRACE("a band of another width, then more rows than the picture has");
    sim::pixmill::PngBandWriter png(path, 10, 6);
    EXPECT_FALSE(png.WriteBand(narrow));
    EXPECT_FALSE(png.Ok());
    sim::pixmill::PngBandWriter again(path, 10, 6);
    EXPECT_TRUE(again.WriteBand(band));
    EXPECT_FALSE(again.WriteBand(band)) << "8 rows into 6";
    EXPECT_FALSE(again.Finish());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    SCOPED_TRACE("given up before the end");
    sim::pixmill::PngBandWriter png(path, 10, 8);
    ASSERT_TRUE(png.WriteBand(band));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    SCOPED_TRACE("a folder that does not exist");
    sim::pixmill::PngBandWriter png(HostPath(u"C:\\no\\such\\folder\\x.png"), 10, 4);
    EXPECT_FALSE(png.Ok());
    EXPECT_FALSE(png.WriteBand(band));
    EXPECT_FALSE(png.Finish());
  }
  DeleteCanvas(band);
  DeleteCanvas(narrow);
}

}  // namespace
}  // namespace pandrel::test
