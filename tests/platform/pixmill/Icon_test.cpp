// GDI icons: CreateIconIndirect from bitmaps with alpha or a mask, GetIconInfo
// back to bitmaps, and DrawIconEx blending an icon's alpha onto device
// contexts (transparent and opaque backings, scaling, origins, the
// flicker-free brush), with the requests it refuses.
#include "winapi_gdi/icon.h"

#include <cstring>
#include <fstream>
#include <vector>

#include "PaintTestSupport.h"
#include "support/PlatformFixture.h"
#include "winapi/error.h"
#include "winapi/shellnotify.h"
#include "winapi/sysmetrics.h"
#include "winapi/tray_sim.h"

namespace pandrel::test {
namespace {

using IconTest = PlatformFixture;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kHalfGreen = 0x8000FF00;  // straight alpha: green at half cover

// A top-down 32-bit DIB whose bytes are the pixels as given.
HBITMAP Dib(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::memcpy(bits, pixels.data(), pixels.size() * 4);
  return bitmap;
}

// An icon of straight-alpha pixels, made the Windows way; the bitmaps go again.
HICON MakeIcon(int width, int height, const std::vector<uint32_t>& pixels) {
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = Dib(width, height, pixels);
  info.hbmMask = CreateCompatibleBitmap(nullptr, width, height);
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return icon;
}

// A memory device context over a fresh w x h bitmap (transparent black).
struct MemoryDc {
  MemoryDc(int width, int height)
      : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(nullptr, width, height)) {
    SelectObject(dc, bitmap);
  }
  ~MemoryDc() {
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  uint32_t At(int x, int y) const { return sim::pixmill::DcPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
};

// Opaque red, half-covered green and transparent, side by side.
HICON ThreeCoverIcon() { return MakeIcon(3, 1, {kRed, kHalfGreen, 0x00FFFFFF}); }

TEST_F(IconTest, DrawnAlphaSurvivesOnTransparentAndBlendsOnOpaque) {
  HICON icon = ThreeCoverIcon();
  ASSERT_NE(icon, nullptr);
  MemoryDc black(3, 1);
  MemoryDc white(3, 1);
  RECT all{0, 0, 3, 1};
  FillRect(white.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ASSERT_TRUE(DrawIconEx(black.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  ASSERT_TRUE(DrawIconEx(white.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  struct Row {
    int x;
    uint32_t onBlack;  // premultiplied
    uint32_t onWhite;
  } rows[] = {{0, 0xFFFF0000, 0xFFFF0000}, {1, 0x80008000, 0xFF7FFF7F}, {2, 0x00000000, 0xFFFFFFFF}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    EXPECT_TRUE(PixelNear(black.At(row.x, 0), row.onBlack));
    EXPECT_TRUE(PixelNear(white.At(row.x, 0), row.onWhite));
    // What a reader of the two backings recovers: 255 - (white - black).
    const int alpha = 255 - (Px(white.At(row.x, 0)).r - Px(black.At(row.x, 0)).r);
    EXPECT_NEAR(alpha, static_cast<int>(row.onBlack >> 24), 1);
  }
  EXPECT_TRUE(DrawIconEx(black.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_IMAGE)) << "the image alone draws the same";
  EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(IconTest, SizesOriginsAndTheFlickerFreeBrush) {
  HICON icon = MakeIcon(2, 2, {kRed, kRed, kRed, kRed});
  ASSERT_NE(icon, nullptr);
  struct Row {
    const char* what;
    int x, y, cx, cy;
    UINT flags;
    RECT painted;
  } rows[] = {
      {"own size", 1, 1, 0, 0, DI_NORMAL, {1, 1, 3, 3}},
      {"scaled up", 0, 0, 5, 4, DI_NORMAL, {0, 0, 5, 4}},
      {"default size", 0, 0, 0, 0, DI_NORMAL | DI_DEFAULTSIZE, {0, 0, 32, 32}},
      {"own width, given height", 2, 0, 0, 6, DI_NORMAL, {2, 0, 4, 6}},
  };
  ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MemoryDc target(40, 40);
    ASSERT_TRUE(DrawIconEx(target.dc, row.x, row.y, icon, row.cx, row.cy, 0, nullptr, row.flags));
    const Changed changed = ChangedPixels(40, 40, 0, [&](int x, int y) { return target.At(x, y); });
    EXPECT_EQ(Describe(changed.bounds), Describe(row.painted));
    EXPECT_TRUE(PixelNear(target.At(row.painted.left, row.painted.top), kRed));
  }

  // Logical coordinates: device = logical - window origin + viewport origin.
  MemoryDc moved(20, 20);
  SetWindowOrgEx(moved.dc, 100, 50, nullptr);
  SetViewportOrgEx(moved.dc, 4, 2, nullptr);
  ASSERT_TRUE(DrawIconEx(moved.dc, 100, 50, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(Describe(ChangedPixels(20, 20, 0, [&](int x, int y) { return moved.At(x, y); }).bounds),
            Describe(RECT{4, 2, 6, 4}));

  // The brush fills the rectangle under a half-covered icon.
  HICON soft = MakeIcon(1, 1, {kHalfGreen});
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  MemoryDc backed(4, 4);
  ASSERT_TRUE(DrawIconEx(backed.dc, 0, 0, soft, 2, 2, 0, blue, DI_NORMAL));
  EXPECT_TRUE(PixelNear(backed.At(1, 1), 0xFF00807F, 2));
  EXPECT_EQ(backed.At(2, 2), 0u);
  DeleteObject(blue);
  DestroyIcon(soft);
  DestroyIcon(icon);
}

TEST_F(IconTest, AMaskDecidesWhenTheColoursHaveNoAlpha) {
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = Dib(2, 1, {0x000000FF, 0x0000FF00});  // blue, green; alpha 0
  info.hbmMask = Dib(2, 1, {0x00FFFFFF, 0x00000000});   // first transparent, second part of the icon
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  ASSERT_NE(icon, nullptr);
  MemoryDc target(2, 1);
  ASSERT_TRUE(DrawIconEx(target.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(target.At(0, 0), 0u);
  EXPECT_EQ(target.At(1, 0), 0xFF00FF00u);
  DestroyIcon(icon);
}

TEST_F(IconTest, IconInfoGivesTheStraightPixelsBack) {
  HICON icon = ThreeCoverIcon();
  ASSERT_NE(icon, nullptr);
  const size_t bitmapsBefore = sim::pixmill::LiveObjects().bitmaps;
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 1u);
  EXPECT_EQ(info.yHotspot, 0u);
  BITMAP color{};
  ASSERT_EQ(GetObjectW(info.hbmColor, sizeof color, &color), static_cast<int>(sizeof color));
  EXPECT_EQ(color.bmWidth, 3);
  EXPECT_EQ(color.bmHeight, 1);
  const auto* pixels = static_cast<const uint32_t*>(color.bmBits);
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[0], kRed);
  EXPECT_EQ(pixels[1], kHalfGreen);
  EXPECT_EQ(pixels[2] >> 24, 0u);
  BITMAP mask{};
  ASSERT_EQ(GetObjectW(info.hbmMask, sizeof mask, &mask), static_cast<int>(sizeof mask));
  const auto* maskPixels = static_cast<const uint32_t*>(mask.bmBits);
  EXPECT_EQ(maskPixels[0] & 0xFFFFFF, 0u);
  EXPECT_EQ(maskPixels[1] & 0xFFFFFF, 0u);
  EXPECT_EQ(maskPixels[2] & 0xFFFFFF, 0xFFFFFFu);

  // Round trip: an icon made from what GetIconInfo gave draws the same.
  HICON copy = CreateIconIndirect(&info);
  ASSERT_NE(copy, nullptr);
  MemoryDc first(3, 1);
  MemoryDc second(3, 1);
  DrawIconEx(first.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  DrawIconEx(second.dc, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(first.At(x, 0), second.At(x, 0)) << x;
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_EQ(sim::pixmill::LiveObjects().bitmaps, bitmapsBefore + 2) << "the two memory bitmaps";
  DestroyIcon(copy);
  DestroyIcon(icon);
}

TEST_F(IconTest, RefusedIconsAndDraws) {
  HBITMAP color = Dib(2, 2, std::vector<uint32_t>(4, kRed));
  HBITMAP mask = CreateCompatibleBitmap(nullptr, 2, 2);
  HBITMAP other = CreateCompatibleBitmap(nullptr, 3, 2);
  HBITMAP huge = CreateCompatibleBitmap(nullptr, 257, 1);
  HBITMAP hugeMask = CreateCompatibleBitmap(nullptr, 257, 1);
  struct Row {
    const char* what;
    BOOL icon;
    HBITMAP color;
    HBITMAP mask;
  } rows[] = {
      {"no colour bitmap", TRUE, nullptr, mask}, {"no mask", TRUE, color, nullptr},
      {"sizes differ", TRUE, color, other},      {"too large", TRUE, huge, hugeMask},
      {"a cursor", FALSE, color, mask},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ICONINFO info{row.icon, 0, 0, row.mask, row.color};
    SetLastError(0);
    EXPECT_EQ(CreateIconIndirect(&info), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
  for (HBITMAP bitmap : {color, mask, other, huge, hugeMask}) DeleteObject(bitmap);

  HICON icon = MakeIcon(2, 2, std::vector<uint32_t>(4, kRed));
  MemoryDc target(4, 4);
  EXPECT_FALSE(DrawIconEx(target.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_MASK)) << "the mask alone";
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(DrawIconEx(target.dc, 0, 0, icon, -2, 2, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(target.At(0, 0), 0u);
  DestroyIcon(icon);
  SetLastError(0);
  EXPECT_FALSE(DrawIconEx(target.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL)) << "destroyed";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ICONINFO info{};
  EXPECT_FALSE(GetIconInfo(icon, &info));

  // An icon file's handle holds no pixels here.
  std::ofstream(HostPath(u"C:\\app.ico"), std::ios::binary).write("\0\0\1\0\1\0", 6);
  HICON fromFile = static_cast<HICON>(LoadImageW(nullptr, u"C:\\app.ico", IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  ASSERT_NE(fromFile, nullptr);
  EXPECT_FALSE(DrawIconEx(target.dc, 0, 0, fromFile, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_FALSE(GetIconInfo(fromFile, &info));
  DestroyIcon(fromFile);
  EXPECT_EQ(sim::tray::LiveIconCount(), 0u);
}

}  // namespace
}  // namespace pandrel::test
