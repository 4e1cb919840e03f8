// Shell icons as image objects: the alpha kept when an icon is drawn onto a
// canvas (opaque, transparent and half-covered pixels, origins, the white
// frame), the builders' sizes and sources, and every way they fail without
// leaving an icon, canvas or texture behind.
#include "itemgrid/ShellIconImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "atl/atlbase.h"
#include "frame/TextureContent.h"
#include "itemgrid/ShellIcon.h"
#include "pixmill/pixmill_sim.h"
#include "platform/pixmill/PaintTestSupport.h"
#include "support/PlatformFixture.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_sim.h"
#include "winapi/module_sim.h"
#include "winapi/shell.h"
#include "winapi/shellicon_sim.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"
#include "winapi_gdi/icon.h"

namespace fs = std::filesystem;

namespace {

using pandrel::test::Px;

constexpr const char16_t* kPlan = u"C:\\Work\\plan.txt";
constexpr uint32_t kRed = 0xFFFF0000;
// The alpha is 0x80 = 128 and the blue is 255. On a premultiplied canvas the blue becomes 255 *
// 128 / 255 = 128, the 0x80 expected further down.
constexpr uint32_t kHalfBlue = 0x800000FF;  // straight alpha

// Columns 0-1 opaque red, 2-3 transparent, 4-5 half-covered blue.
HICON StripedIcon() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 6; ++y) {
    for (uint32_t value : {kRed, kRed, 0u, 0u, kHalfBlue, kHalfBlue}) pixels.push_back(value);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 6;
  // A negative height makes the bitmap top-down, so the first pixel pushed is the top left one.
  info.bmiHeader.biHeight = -6;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The mask comes first and the colour bitmap second. CreateDIBSection also sets bits, the memory
  // that the pixels are copied into.
  ICONINFO icon{TRUE, 0, 0, CreateCompatibleBitmap(nullptr, 6, 6),
                CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)};
  // This copies 36 pixels, 144 bytes. A row of six 32-bit pixels takes 24 bytes, already a
  // multiple of four, so the bitmap has no padding between rows.
  std::memcpy(bits, pixels.data(), pixels.size() * 4);
  HICON made = CreateIconIndirect(&icon);
  // CreateIconIndirect makes its own copies of both bitmaps, so these are deleted here and the
  // caller only has to destroy the icon.
  DeleteObject(icon.hbmColor);
  DeleteObject(icon.hbmMask);
  return made;
}

HCANVAS AlphaCanvas(int width, int height) {
  HCANVAS canvas = CreateCanvas(width, height, nullptr);
  // The top byte of the filter is set to 1, the same value the texture tests below read back with
  // a shift by 24 as the sign that alpha is kept.
  SetCanvasFilter(canvas, 0x01000000);
  return canvas;
}

// What an image object shows: its texture's size and pixels.
struct Picture {
  HTEXTURE texture = nullptr;
  SIZE size{};
  uint32_t At(int x, int y) const { return sim::pixmill::TexturePixel(texture, x, y); }
};
Picture PictureOf(ILXImage* image) {
  Picture picture;
  picture.texture = TextureOfContent(image);
  // Without a texture the size stays 0 by 0, so a later size check fails instead of a query being
  // made on a null handle.
  if (picture.texture) GetTextureSize(picture.texture, &picture.size);
  return picture;
}

class ShellIconImageTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    fs::create_directories(HostPath(u"C:\\Work"));
    std::ofstream(HostPath(kPlan)) << "plan";
    // The counts are taken after the platform is up and compared as differences, so objects the
    // platform itself keeps don't matter. Images held by a test's local smart pointers are gone by
    // the time TearDown counts.
    m_icons = sim::tray::LiveIconCount();
    m_objects = sim::pixmill::LiveObjects();
  }
  void TearDown() override {
    // The comparison has to run before the base TearDown, while the counts still describe the same
    // platform. Every test in this fixture is thereby also a leak test, including those that only
    // exercise failures.
    EXPECT_EQ(sim::tray::LiveIconCount(), m_icons) << "every icon destroyed";
    const auto objects = sim::pixmill::LiveObjects();
    EXPECT_EQ(objects.canvases, m_objects.canvases) << "no canvas left";
    EXPECT_EQ(objects.textures, m_objects.textures) << "no texture left";
    EXPECT_EQ(objects.dcs, m_objects.dcs) << "no device context left";
    PlatformFixture::TearDown();
  }

  size_t m_icons = 0;
  sim::pixmill::ObjectCounts m_objects;
};

TEST_F(ShellIconImageTest, AnAlphaCanvasKeepsTheIconsCover) {
  HICON icon = StripedIcon();
  ASSERT_NE(icon, nullptr);
  HCANVAS canvas = AlphaCanvas(6, 6);
  EXPECT_TRUE(DrawIconOnCanvas(canvas, icon, RECT{0, 0, 6, 6}, false));
  struct Row {
    int x;
    int alpha;
    uint32_t color;  // premultiplied, red and blue bytes
  } rows[] = {{0, 255, 0x00FF0000}, {1, 255, 0x00FF0000}, {2, 0, 0}, {3, 0, 0},
              {4, 128, 0x00000080}, {5, 128, 0x00000080}};
  for (const Row& row : rows) {
    // The stripes are vertical, so the first and last rows are enough to show that the full height
    // was drawn.
    for (int y : {0, 5}) {
      SCOPED_TRACE(testing::Message() << row.x << ", " << y);
      const Px pixel(sim::pixmill::CanvasPixel(canvas, row.x, y));
      // One step of difference is allowed for rounding when a colour is multiplied by its alpha.
      // Green occurs in none of the stripes and must be exactly 0.
      EXPECT_NEAR(pixel.a, row.alpha, 1);
      EXPECT_NEAR(pixel.r, static_cast<int>((row.color >> 16) & 0xFF), 1);
      EXPECT_NEAR(pixel.b, static_cast<int>(row.color & 0xFF), 1);
      EXPECT_EQ(pixel.g, 0);
    }
  }
  DeleteCanvas(canvas);
  DestroyIcon(icon);
}

TEST_F(ShellIconImageTest, TheIconLandsThroughTheCanvasOrigin) {
  HICON icon = StripedIcon();
  HCANVAS canvas = AlphaCanvas(10, 10);
  // The origin (20, 30) is subtracted from logical coordinates, so the rectangle (22, 33)-(28, 39)
  // covers canvas pixels 2 to 7 across and 3 to 8 down. Pixel (2, 3) is therefore the icon's first
  // red one, (7, 8) its last half-covered one, and (1, 3) and (8, 9) lie just outside.
  SetWindowOrg(canvas, 20, 30, nullptr);
  EXPECT_TRUE(DrawIconOnCanvas(canvas, icon, RECT{22, 33, 28, 39}, false));
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 2, 3), kRed);
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 1, 3), 0u);
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 3, 8), kRed);
  EXPECT_NEAR(Px(sim::pixmill::CanvasPixel(canvas, 7, 8)).a, 128, 1);
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 8, 9), 0u);
  DeleteCanvas(canvas);
  DestroyIcon(icon);
}

TEST_F(ShellIconImageTest, TheFrameIsAWhiteRing) {
  HICON icon = StripedIcon();
  // The same rectangle gives two different rings. On the alpha canvas the frame follows the clip
  // box, here the whole 10 by 10 canvas; on the plain one it follows the icon's rectangle and
  // covers the icon's outermost pixels.
  struct Row {
    const char* what;
    bool alpha;
    RECT rect;
    RECT frame;
  } rows[] = {
      {"alpha canvas: around the clip box", true, {2, 2, 8, 8}, {0, 0, 10, 10}},
      {"plain canvas: around the rectangle", false, {2, 2, 8, 8}, {2, 2, 8, 8}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HCANVAS canvas = row.alpha ? AlphaCanvas(10, 10) : CreateCanvas(10, 10, nullptr);
    EXPECT_TRUE(DrawIconOnCanvas(canvas, icon, row.rect, true));
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= row.frame.left && x < row.frame.right && y >= row.frame.top && y < row.frame.bottom;
        // Right and bottom are exclusive, so the last ring column is right - 1: 9 on the alpha
        // canvas and 7 on the plain one.
        const bool ring = inside && (x == row.frame.left || x == row.frame.right - 1 || y == row.frame.top ||
                                     y == row.frame.bottom - 1);
        if (ring) {
          EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, x, y), 0xFFFFFFFFu) << x << ", " << y;
        }
      }
    }
    // With the icon at (2, 2), this pixel is in its second column and second row: red, and inside
    // the ring in both cases.
    EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 3, 3), kRed) << "the icon inside the ring";
    if (!row.alpha) {
      EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 1, 1), 0u) << "outside the rectangle";
    }
    DeleteCanvas(canvas);
  }
  DestroyIcon(icon);
}

TEST_F(ShellIconImageTest, SizeKindsOfPathsAndSpecialFolders) {
  const uint32_t text = sim::shellicons::FileTypeIconColor(u".txt");
  // The expected colours come from the simulated shell. The dereference relies on folder 17 being
  // one it knows.
  const uint32_t computer = *sim::shellicons::SpecialFolderIconColor(17);
  struct Row {
    LPCWSTR path;
    int specialFolder;
    int sizeKind;
    int size;  // 0: false
    uint32_t color;
  } rows[] = {
      {kPlan, 0, 0, 16, text},
      {kPlan, 0, 1, 32, text},
      {kPlan, 0, 2, 48, text},
      {kPlan, 0, 3, 0, 0},
      {kPlan, 0, -1, 0, 0},
      {kPlan, 17, 0, 16, computer},
      {nullptr, 17, 1, 32, computer},
      {nullptr, 17, 2, 48, computer},
      {nullptr, 17, 3, 0, 0},
      {nullptr, 0, 2, 0, 0},
      {u"C:\\Work\\gone.txt", 0, 0, 0, 0},
      {u"C:\\Work\\gone.txt", 0, 2, 48, text},
  };
  // Kinds 0, 1 and 2 stand for 16, 32 and 48 pixels, and 3 and -1 are refused. A non-zero special
  // folder wins over the path, as the row with both shows. For a missing file only kind 2
  // succeeds, because the 48-pixel icon is found by file type without the file being there.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.path ? "path" : "no path") << ", folder " << row.specialFolder << ", kind "
                                    << row.sizeKind);
    ATL::CComPtr<ILXImage> image;
    const bool built = DrawShellIconToTexture(&image, row.path, row.specialFolder, row.sizeKind);
    ASSERT_EQ(built, row.size != 0);
    if (!built) {
      // A failed build must leave the caller's pointer null, not a half-made image.
      EXPECT_FALSE(image);
      continue;
    }
    const Picture picture = PictureOf(image);
    ASSERT_NE(picture.texture, nullptr);
    EXPECT_EQ(picture.size.cx, row.size);
    EXPECT_EQ(picture.size.cy, row.size);
    EXPECT_EQ(GetTextureFilter(picture.texture) >> 24, 1u) << "the texture keeps alpha";
    // The shell's soft edges survive: transparent, half, opaque.
    EXPECT_EQ(picture.At(0, 0), 0u);
    // Column 1 at mid-height lies on the icon's soft edge; at 16 pixels that is (1, 8), with the
    // opaque middle at (8, 8).
    EXPECT_NEAR(Px(picture.At(1, row.size / 2)).a, 128, 1);
    EXPECT_EQ(picture.At(row.size / 2, row.size / 2), row.color);
  }
  EXPECT_FALSE(DrawShellIconToTexture(nullptr, kPlan, 0, 2));
}

TEST_F(ShellIconImageTest, NativePainterImages) {
  const uint32_t text = sim::shellicons::FileTypeIconColor(u".txt");
  const uint32_t plain = sim::shellicons::FileTypeIconColor(u"");
  const uint32_t computer = *sim::shellicons::SpecialFolderIconColor(17);
  struct Row {
    const char* what;
    LPCWSTR path;
    int specialFolder;
    bool list;
    bool framed;
    int size;  // 0: false
    uint32_t color;
  } rows[] = {
      {"list", kPlan, 0, true, false, 48, text},
      {"list, framed", kPlan, 0, true, true, 40, text},
      {"no list", kPlan, 0, false, false, 32, text},
      {"no list, framed", kPlan, 0, false, true, 32, text},
      {"computer, framed", nullptr, GetSpecialFolderIdOfPath(u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}"), true, true,
       40, computer},
      {"computer, no list", u"ignored", 17, false, false, 32, computer},
      {"empty path", u"", 0, true, false, 48, plain},
      {"missing file, list", u"C:\\Work\\gone.txt", 0, true, false, 48, text},
      {"missing file, no list", u"C:\\Work\\gone.txt", 0, false, false, 0, 0},
      {"no path", nullptr, 0, true, false, 0, 0},
      {"unknown folder", nullptr, CSIDL_PRINTERS, true, false, 0, 0},
  };
  // Only the image list road changes size with the frame: 48 pixels without it and 40 with it. The
  // other road stays at 32 either way. An empty path still gives a plain file's icon on the list
  // road, whereas a null path with no special folder fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ATL::CComPtr<ILXImage> image;
    const bool built = CreateShellIconImage(&image, row.path, row.specialFolder, row.list, row.framed);
    ASSERT_EQ(built, row.size != 0);
    if (!built) {
      EXPECT_FALSE(image);
      continue;
    }
    const Picture picture = PictureOf(image);
    EXPECT_EQ(picture.size.cx, row.size);
    EXPECT_EQ(picture.size.cy, row.size);
    const int last = row.size - 1;
    // The four corners and the middle of the top edge are sampled; at size 40 these are (0, 0),
    // (39, 0), (0, 39), (39, 39) and (20, 0). Comparing with the framed flag checks both
    // directions: white with a frame, not white without one.
    for (POINT edge : {POINT{0, 0}, POINT{last, 0}, POINT{0, last}, POINT{last, last}, POINT{row.size / 2, 0}}) {
      EXPECT_EQ(picture.At(edge.x, edge.y) == 0xFFFFFFFFu, row.framed) << edge.x << ", " << edge.y;
    }
    // The middle lies well inside the ring, so the frame must not have changed the icon's colour
    // there.
    EXPECT_EQ(picture.At(row.size / 2, row.size / 2), row.color);
  }

  ATL::CComPtr<ILXImage> small;
  ASSERT_TRUE(CreateShellIconImage16(&small, kPlan));
  EXPECT_EQ(PictureOf(small).size.cx, 16);
  EXPECT_EQ(PictureOf(small).At(8, 8), text);
  ATL::CComPtr<ILXImage> none;
  // The 16-pixel builder needs an existing file, unlike the 48-pixel list road above.
  EXPECT_FALSE(CreateShellIconImage16(&none, u"C:\\Work\\gone.txt"));
  EXPECT_FALSE(CreateShellIconImage16(&none, nullptr));
  EXPECT_FALSE(none);
}

TEST_F(ShellIconImageTest, WithoutShell32OnlyThe32PixelRoadIsLeft) {
  // The library stays away for the rest of the test. Each builder that reads an image list must
  // then fail, whether it is given a path or a special folder.
  ASSERT_TRUE(sim::shellicons::RemoveShellLibrary());
  ATL::CComPtr<ILXImage> image;
  EXPECT_FALSE(CreateShellIconImage(&image, kPlan, 0, true, true));
  EXPECT_FALSE(CreateShellIconImage(&image, nullptr, 17, true, false));
  EXPECT_FALSE(CreateShellIconImage16(&image, kPlan));
  EXPECT_FALSE(DrawShellIconToTexture(&image, kPlan, 0, 0));
  EXPECT_FALSE(DrawShellIconToTexture(&image, kPlan, 0, 2));
  EXPECT_FALSE(DrawShellIconToTexture(&image, nullptr, 17, 2));
  EXPECT_FALSE(image);
  // SHGetFileInfoW's own 32-pixel icons need no image list.
  EXPECT_TRUE(CreateShellIconImage(&image, kPlan, 0, false, false));
  // The pointer has to be emptied before its address is passed again: CComPtr's operator& expects
  // a null pointer, and the first image would otherwise lose its release.
  image.Release();
  EXPECT_TRUE(DrawShellIconToTexture(&image, kPlan, 0, 1));
}

TEST_F(ShellIconImageTest, WithoutItsEntryEveryImageListBuilderFails) {
  // Here the library can still be loaded and only the one entry is missing, so this reaches the
  // failed lookup of the function instead of the failed load.
  sim::module::HideExport(u"shell32.dll", "SHGetImageList");
  ATL::CComPtr<ILXImage> image;
  EXPECT_FALSE(CreateShellIconImage(&image, kPlan, 0, true, false));
  EXPECT_FALSE(CreateShellIconImage16(&image, kPlan));
  EXPECT_FALSE(DrawShellIconToTexture(&image, kPlan, 0, 0));
  EXPECT_FALSE(DrawShellIconToTexture(&image, nullptr, 10, 2));
  EXPECT_FALSE(image);
}

// A platform core whose image class gives no image object.
class NoImage final : public IUnknown {
 public:
  // The out pointer is cleared on refusal, as COM requires, so a caller that looks at the pointer
  // instead of the result also sees that there is no object.
  STDMETHODIMP QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so the counts are fixed, non-zero numbers and Release
  // never deletes it.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
};

TEST_F(ShellIconImageTest, WithoutAnImageObjectNothingIsLeftBehind) {
  NoImage refusing;
  sim::uikit::RegisterPlatformService(uikit::clsid::Image, &refusing);
  ATL::CComPtr<ILXImage> image;
  EXPECT_FALSE(CreateShellIconImage(&image, kPlan, 0, true, true));
  EXPECT_FALSE(CreateShellIconImage(&image, kPlan, 0, false, false));
  EXPECT_FALSE(CreateShellIconImage16(&image, kPlan));
  // All three size kinds are tried because the icon has already been fetched by different means
  // when the image object is refused. The counts in TearDown then show whether each of them
  // cleaned up.
  for (int kind : {0, 1, 2}) EXPECT_FALSE(DrawShellIconToTexture(&image, kPlan, 0, kind)) << kind;
  EXPECT_FALSE(image);
  // The registration must be withdrawn before the test ends, since it refers to a local object
  // that is about to go out of scope.
  sim::uikit::RegisterPlatformService(uikit::clsid::Image, nullptr);
  EXPECT_TRUE(DrawShellIconToTexture(&image, kPlan, 0, 0)) << "the framework's own again";
}

}  // namespace
