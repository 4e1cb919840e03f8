// GDI objects and device contexts: stock objects, fonts as records,
// selection, DIB sections in both row orders, memory device contexts over a
// texture's bitmap with origins, blits, fills and saved states.
#include <cstring>

#include "PaintTestSupport.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

using GdiObjectsTest = PlatformFixture;

TEST_F(GdiObjectsTest, StockObjectsAreSharedAndSurviveDeletion) {
  struct Row {
    int index;
    DWORD type;
  } rows[] = {{WHITE_BRUSH, OBJ_BRUSH}, {NULL_BRUSH, OBJ_BRUSH},      {BLACK_PEN, OBJ_PEN},
              {NULL_PEN, OBJ_PEN},      {DEFAULT_GUI_FONT, OBJ_FONT}, {SYSTEM_FONT, OBJ_FONT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    HGDIOBJ object = GetStockObject(row.index);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetStockObject(row.index), object);
    EXPECT_EQ(GetObjectType(object), row.type);
    EXPECT_TRUE(DeleteObject(object));
    EXPECT_EQ(GetObjectType(object), row.type) << "still there";
  }
  EXPECT_EQ(GetStockObject(9), nullptr) << "no stock object 9";

  LOGFONTW gui{};
  ASSERT_EQ(GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui), static_cast<int>(sizeof gui));
  EXPECT_EQ(std::u16string(gui.lfFaceName), u"宋体");
  EXPECT_EQ(gui.lfHeight, -12);
  LOGBRUSH white{};
  ASSERT_EQ(GetObjectW(GetStockObject(WHITE_BRUSH), sizeof white, &white), static_cast<int>(sizeof white));
  EXPECT_EQ(white.lbColor, RGB(255, 255, 255));
}

TEST_F(GdiObjectsTest, FontsKeepTheirRecord) {
  HFONT font = CreateFontW(17, 0, 0, 0, 700, 1, 1, 0, GB2312_CHARSET, 0, 0, 0, 32, u"Microsoft YaHei");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  LOGFONTW record{};
  ASSERT_EQ(GetObjectW(font, sizeof record, &record), static_cast<int>(sizeof record));
  EXPECT_EQ(record.lfHeight, 17);
  EXPECT_EQ(record.lfWeight, 700);
  EXPECT_EQ(record.lfItalic, 1);
  EXPECT_EQ(record.lfUnderline, 1);
  EXPECT_EQ(record.lfCharSet, GB2312_CHARSET);
  EXPECT_EQ(record.lfPitchAndFamily, 32);
  EXPECT_EQ(std::u16string(record.lfFaceName), u"Microsoft YaHei");
  EXPECT_EQ(GetObjectW(font, 10, &record), 0) << "a buffer too small";

  // The painter's road: the stock font's record with another height and weight.
  LOGFONTW changed = record;
  changed.lfHeight = 12;
  changed.lfWeight = 400;
  HFONT second = CreateFontIndirectW(&changed);
  LOGFONTW read{};
  GetObjectW(second, sizeof read, &read);
  EXPECT_EQ(read.lfHeight, 12);
  EXPECT_EQ(std::u16string(read.lfFaceName), u"Microsoft YaHei");
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);

  // A face of more than 31 characters is cut, never read past.
  HFONT longFace = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0,
                               u"A face name that is far longer than thirty-one characters");
  GetObjectW(longFace, sizeof read, &read);
  EXPECT_EQ(std::u16string(read.lfFaceName).size(), 31u);
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(second));
  EXPECT_TRUE(DeleteObject(longFace));
  EXPECT_FALSE(DeleteObject(font)) << "already deleted";
}

TEST_F(GdiObjectsTest, SelectionAnswersThePreviousObject) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  HFONT font = CreateFontW(-14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  HGDIOBJ old = SelectObject(dc, font);
  EXPECT_EQ(old, GetStockObject(SYSTEM_FONT)) << "a new device context starts with the system font";
  EXPECT_EQ(SelectObject(dc, old), font);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
  EXPECT_EQ(SelectObject(dc, nullptr), nullptr);
  EXPECT_EQ(SelectObject(dc, dc), nullptr) << "a device context cannot be selected";

  // A deleted font keeps working where it is selected.
  SelectObject(dc, font);
  EXPECT_TRUE(DeleteObject(font));
  TEXTMETRICW metrics{};
  EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
  EXPECT_GT(metrics.tmHeight, 0);

  HCANVAS canvas = CreateCanvas(2, 2, nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 2, 2);
  EXPECT_EQ(SelectObject(GetCanvasHandle(canvas), bitmap), nullptr)
      << "a canvas's device context draws on the canvas only";
  EXPECT_NE(SelectObject(dc, bitmap), nullptr);
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_TRUE(DeleteObject(brush));
  DeleteCanvas(canvas);
}

// A DIB with a positive height is bottom-up: its first row in memory is the
// picture's bottom row, as Windows code that reads the bits expects.
TEST_F(GdiObjectsTest, DibSectionsKeepTheirRowOrder) {
  for (LONG height : {3L, -3L}) {
    SCOPED_TRACE(height > 0 ? "bottom-up" : "top-down");
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    RECT top{0, 0, 2, 1};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &top, red);
    const auto* rows = static_cast<const uint32_t*>(bits);
    const uint32_t firstRow = rows[0];
    const uint32_t lastRow = rows[2 * 2];
    if (height > 0) {
      EXPECT_EQ(lastRow, 0xFFFF0000u);
      EXPECT_EQ(firstRow, 0u);
    } else {
      EXPECT_EQ(firstRow, 0xFFFF0000u);
      EXPECT_EQ(lastRow, 0u);
    }
    EXPECT_EQ(sim::pixmill::DcPixel(dc, 1, 0), 0xFFFF0000u) << "device coordinates stay top-down";
    DIBSECTION dib{};
    GetObjectW(bitmap, sizeof dib, &dib);
    EXPECT_EQ(dib.dsBmih.biHeight, height);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(red);
  }
  BITMAPINFO bad{};
  bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bad.bmiHeader.biWidth = 4;
  bad.bmiHeader.biHeight = 4;
  bad.bmiHeader.biPlanes = 1;
  bad.bmiHeader.biBitCount = 24;
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

// The shell-icon road: two textures the size of the canvas's clip box, each
// selected into a memory device context with the canvas's window origin and
// a viewport origin of (origin - clip.topleft), so that a rectangle in the
// canvas's logical coordinates lands at the same place in the texture.
TEST_F(GdiObjectsTest, MemoryContextsOverATextureFollowTheCanvasOrigins) {
  HCANVAS canvas = CreateCanvas(20, 20, nullptr);
  SetCanvasFilter(canvas, PMF_ALPHA);
  SetViewportOrg(canvas, -100, -50, nullptr);  // an element at (100, 50)
  HDC canvasDc = GetCanvasHandle(canvas);
  RECT clip{};
  ASSERT_EQ(GetClipBox(canvasDc, &clip), SIMPLEREGION);
  EXPECT_EQ(Describe(clip), Describe(RECT{100, 50, 120, 70}));
  POINT origin{};
  ASSERT_TRUE(GetWindowOrg(canvas, &origin));

  HTEXTURE texture = CreateTexture(clip.right - clip.left, clip.bottom - clip.top);
  ASSERT_TRUE(FillTexture(texture, 0xFFFFFFFF));
  HDC memory = CreateCompatibleDC(canvasDc);
  SelectObject(memory, GetTextureHandle(texture));
  SetWindowOrgEx(memory, origin.x, origin.y, nullptr);
  SetViewportOrgEx(memory, origin.x - clip.left, origin.y - clip.top, nullptr);
  RECT icon{104, 52, 108, 56};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(memory, &icon, black);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 4, 2), 0xFF000000u);
  EXPECT_EQ(sim::pixmill::TexturePixel(texture, 3, 2), 0xFFFFFFFFu);

  SetTextureFilter(texture, 0x01FFFFFF);
  ASSERT_TRUE(DrawTexture(canvas, &clip, texture, 0));
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 4, 2), 0xFF000000u);
  EXPECT_EQ(sim::pixmill::CanvasPixel(canvas, 0, 0), 0xFFFFFFFFu);
  DeleteDC(memory);
  DeleteTexture(texture);
  DeleteCanvas(canvas);
}

TEST_F(GdiObjectsTest, BlitsFillsAndRectangles) {
  HDC a = CreateCompatibleDC(nullptr);
  HDC b = CreateCompatibleDC(nullptr);
  HBITMAP ba = CreateCompatibleBitmap(a, 4, 4);
  HBITMAP bb = CreateCompatibleBitmap(b, 4, 4);
  SelectObject(a, ba);
  SelectObject(b, bb);
  RECT all{0, 0, 4, 4};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  ASSERT_EQ(FillRect(a, &all, green), 1);
  EXPECT_EQ(FillRect(a, &all, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1))), 1)
      << "a system colour brush (COLOR_WINDOW + 1)";
  EXPECT_EQ(sim::pixmill::DcPixel(a, 0, 0), 0xFFFFFFFFu);
  FillRect(a, &all, green);
  ASSERT_TRUE(BitBlt(b, 1, 1, 2, 2, a, 0, 0, SRCCOPY));
  EXPECT_EQ(sim::pixmill::DcPixel(b, 1, 1), 0xFF00FF00u);
  EXPECT_EQ(sim::pixmill::DcPixel(b, 0, 0), 0u);
  EXPECT_EQ(sim::pixmill::DcPixel(b, 3, 3), 0u);
  ASSERT_TRUE(BitBlt(b, 0, 0, 1, 1, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(sim::pixmill::DcPixel(b, 0, 0), 0xFFFFFFFFu);
  EXPECT_FALSE(BitBlt(b, 0, 0, 1, 1, a, 0, 0, 0x00EE0086)) << "SRCPAINT is not supported";

  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(b, pen);
  SelectObject(b, GetStockObject(BLACK_BRUSH));
  ASSERT_TRUE(Rectangle(b, 0, 0, 4, 4));
  EXPECT_EQ(sim::pixmill::DcPixel(b, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(sim::pixmill::DcPixel(b, 3, 3), 0xFFFF0000u);
  EXPECT_EQ(sim::pixmill::DcPixel(b, 1, 2), 0xFF000000u);

  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
  FillRect(b, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ASSERT_TRUE(AlphaBlend(b, 0, 0, 4, 4, a, 0, 0, 4, 4, half));
  EXPECT_TRUE(PixelNear(sim::pixmill::DcPixel(b, 2, 2), 0xFF008000));

  // Drawing on a device context without a bitmap changes nothing and succeeds.
  HDC empty = CreateCompatibleDC(nullptr);
  EXPECT_EQ(FillRect(empty, &all, green), 1);
  RECT box{};
  EXPECT_EQ(GetClipBox(empty, &box), SIMPLEREGION);
  EXPECT_EQ(Describe(box), Describe(RECT{0, 0, 1, 1}));
  for (HDC dc : {a, b, empty}) DeleteDC(dc);
  for (HGDIOBJ object :
       {static_cast<HGDIOBJ>(ba), static_cast<HGDIOBJ>(bb), static_cast<HGDIOBJ>(green), static_cast<HGDIOBJ>(pen)}) {
    EXPECT_TRUE(DeleteObject(object));
  }
}

TEST_F(GdiObjectsTest, SavedStatesRestoreSelectionsOriginsAndClip) {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, 10, 10);
  SelectObject(dc, bitmap);
  const int first = SaveDC(dc);
  EXPECT_EQ(first, 1);
  HFONT font = CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  SelectObject(dc, font);
  SetTextColor(dc, RGB(9, 9, 9));
  SetBkMode(dc, TRANSPARENT);
  SetViewportOrgEx(dc, 3, 3, nullptr);
  IntersectClipRect(dc, 0, 0, 2, 2);
  EXPECT_EQ(SaveDC(dc), 2);
  SetTextColor(dc, RGB(1, 1, 1));

  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(9, 9, 9));
  ASSERT_TRUE(RestoreDC(dc, first));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  RECT box{};
  GetClipBox(dc, &box);
  EXPECT_EQ(Describe(box), Describe(RECT{0, 0, 10, 10}));
  EXPECT_FALSE(RestoreDC(dc, 1)) << "nothing saved any more";
  EXPECT_FALSE(RestoreDC(dc, 0));
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(font);
}

TEST_F(GdiObjectsTest, CreatingAndDeletingLeavesNoObjectBehind) {
  const auto before = sim::pixmill::LiveObjects();
  for (int i = 0; i < 3; ++i) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 3, 3);
    HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
    HPEN pen = CreatePen(PS_SOLID, 2, 0);
    HCANVAS canvas = CreateCanvas(4, 4, nullptr);
    GetCanvasHandle(canvas);
    HTEXTURE texture = CanvasToTexture(canvas);
    GetTextureHandle(texture);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteTexture(texture);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  }
  const auto after = sim::pixmill::LiveObjects();
  EXPECT_EQ(after.canvases, before.canvases);
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.dcs, before.dcs);
  EXPECT_EQ(after.fonts, before.fonts);
  EXPECT_EQ(after.pens, before.pens);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
}

TEST_F(GdiObjectsTest, ResetDeletesEverythingButTheStock) {
  HCANVAS canvas = CreateCanvas(3, 3, nullptr);
  HDC dc = GetCanvasHandle(canvas);
  HFONT font = CreateFontW(-12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma");
  HTEXTURE texture = CreateTexture(2, 2);
  HGDIOBJ stock = GetStockObject(DEFAULT_GUI_FONT);
  sim::pixmill::Reset();
  const auto live = sim::pixmill::LiveObjects();
  EXPECT_EQ(live.canvases + live.textures + live.dcs + live.fonts + live.brushes + live.pens + live.bitmaps, 0u);
  EXPECT_FALSE(DeleteCanvas(canvas));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_FALSE(DeleteObject(font));
  EXPECT_FALSE(DeleteTexture(texture));
  EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_FONT));
}

}  // namespace
}  // namespace pandrel::test
