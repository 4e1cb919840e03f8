// The pixel memory behind canvases and textures: what the counters of
// sim::pixmill::Surfaces report, that handing pixels over copies nothing,
// and that new pixels read as 0 at every size.
#include "PaintTestSupport.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

using SurfaceTest = PlatformFixture;

constexpr uint64_t Bytes(int width, int height) { return static_cast<uint64_t>(width) * height * 4; }

TEST_F(SurfaceTest, CountsFollowEverySurfaceAndTheMostAliveAtOnce) {
  sim::pixmill::ResetSurfaceCounts();
  const sim::pixmill::SurfaceCounts start = sim::pixmill::Surfaces();
  EXPECT_EQ(start.created, 0u);

  HCANVAS a = CreateCanvas(640, 480, nullptr);
  HTEXTURE b = CreateTexture(100, 50);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  sim::pixmill::SurfaceCounts now = sim::pixmill::Surfaces();
  EXPECT_EQ(now.created, 2u);
  EXPECT_EQ(now.live, start.live + 2);
  EXPECT_EQ(now.liveBytes, start.liveBytes + Bytes(640, 480) + Bytes(100, 50));

  // A canvas turned into a texture keeps its pixels: nothing new is made.
  HTEXTURE fromCanvas = CanvasToTexture(a);
  ASSERT_NE(fromCanvas, nullptr);
  EXPECT_EQ(sim::pixmill::Surfaces().created, 2u);
  HCANVAS back = TextureToCanvas(fromCanvas);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(sim::pixmill::Surfaces().created, 2u);

  // A copy has pixels of its own.
  HTEXTURE copy = DuplicateTexture(b);
  ASSERT_NE(copy, nullptr);
  now = sim::pixmill::Surfaces();
  EXPECT_EQ(now.created, 3u);
  const uint64_t peak = start.liveBytes + Bytes(640, 480) + 2 * Bytes(100, 50);
  EXPECT_EQ(now.peakBytes, peak);

  EXPECT_TRUE(DeleteCanvas(back));
  EXPECT_TRUE(DeleteTexture(b));
  EXPECT_TRUE(DeleteTexture(copy));
  now = sim::pixmill::Surfaces();
  EXPECT_EQ(now.live, start.live);
  EXPECT_EQ(now.liveBytes, start.liveBytes);
  EXPECT_EQ(now.peakBytes, peak) << "the peak stays until it is reset";

  sim::pixmill::ResetSurfaceCounts();
  now = sim::pixmill::Surfaces();
  EXPECT_EQ(now.created, 0u);
  EXPECT_EQ(now.peakBytes, now.liveBytes);
}

TEST_F(SurfaceTest, PixelsOutliveTheHandleWhileABitmapOfThemIsSelected) {
  HTEXTURE texture = CreateTexture(300, 300);
  ASSERT_NE(texture, nullptr);
  ASSERT_TRUE(FillTexture(texture, 0xFF204060));
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, GetTextureHandle(texture));
  const uint64_t live = sim::pixmill::Surfaces().live;
  EXPECT_TRUE(DeleteTexture(texture));
  EXPECT_EQ(sim::pixmill::Surfaces().live, live) << "the device context still draws on them";
  EXPECT_TRUE(PixelNear(sim::pixmill::DcPixel(memory, 299, 299), 0xFF204060, 0));
  SelectObject(memory, old);
  DeleteDC(memory);
  EXPECT_EQ(sim::pixmill::Surfaces().live, live - 1);
}

TEST_F(SurfaceTest, NewPixelsAreTransparentAtEverySize) {
  const struct {
    int width;
    int height;
  } sizes[] = {{1, 1}, {16, 16}, {127, 129}, {1920, 1080}, {4000, 3}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    HCANVAS canvas = CreateCanvas(size.width, size.height, nullptr);
    ASSERT_NE(canvas, nullptr);
    for (const POINT& p : {POINT{0, 0}, POINT{size.width - 1, 0}, POINT{size.width / 2, size.height / 2},
                           POINT{size.width - 1, size.height - 1}}) {
      EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, p.x, p.y), 0u);
    }
    // Drawn on and read back like any other.
    const RECT all{0, 0, size.width, size.height};
    ASSERT_TRUE(FillSolidRect(canvas, &all, 0xFF00FF00));
    EXPECT_TRUE(PixelNear(sim::pixmill::CanvasPixel(canvas, size.width - 1, size.height - 1), 0xFF00FF00, 0));
    EXPECT_TRUE(DeleteCanvas(canvas));
  }
}

}  // namespace
}  // namespace pandrel::test
