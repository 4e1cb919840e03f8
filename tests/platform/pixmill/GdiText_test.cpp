// GDI text on canvases: the face aliases of res\fonts\fonts.conf, Windows
// heights, where text pixels land, DT_CALCRECT, alignment, ellipses,
// clipping, prefixes, background modes, shadows, and Chinese text.
#include <algorithm>

#include "PaintTestSupport.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

class GdiTextTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    m_canvas = CreateCanvas(kWidth, kHeight, nullptr);
    SetCanvasFilter(m_canvas, PMF_ALPHA);
    m_dc = GetCanvasHandle(m_canvas);
    UseFont(-12, u"Microsoft YaHei");
    SetTextColor(m_dc, RGB(255, 255, 255));
  }
  void TearDown() override {
    SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
    for (HFONT font : m_fonts) DeleteObject(font);
    DeleteCanvas(m_canvas);
    PlatformFixture::TearDown();
  }
  void UseFont(int height, const char16_t* face, int weight = 400) {
    HFONT font = CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 32, face);
    m_fonts.push_back(font);
    SelectObject(m_dc, font);
  }
  RECT Measure(const std::u16string& text, UINT format, RECT rect = RECT{0, 0, 100, 0}) {
    DrawTextW(m_dc, text.c_str(), -1, &rect, format | DT_CALCRECT);
    return rect;
  }
  void Clear() { ClearCanvas(m_canvas, 0); }
  Changed Drawn() { return ChangedOnCanvas(m_canvas, 0); }
  int LineHeight() {
    TEXTMETRICW tm{};
    GetTextMetricsW(m_dc, &tm);
    return tm.tmHeight;
  }

  static constexpr int kWidth = 240;
  static constexpr int kHeight = 80;
  HCANVAS m_canvas = nullptr;
  HDC m_dc = nullptr;
  std::vector<HFONT> m_fonts;
};

TEST_F(GdiTextTest, WindowsFaceNamesResolveToInstalledFonts) {
  EXPECT_EQ(sim::pixmill::FontConfigFileInUse().filename(), "fonts.conf");
  struct Row {
    const char16_t* face;
    const char* family;
  } rows[] = {{u"Microsoft YaHei", "WenQuanYi Micro Hei"},
              {u"微软雅黑", "WenQuanYi Micro Hei"},
              {u"SimSun", "WenQuanYi Micro Hei"},
              {u"宋体", "WenQuanYi Micro Hei"},
              {u"Tahoma", "DejaVu Sans"},
              {u"Arial", "DejaVu Sans"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(Narrow(row.face));
    EXPECT_EQ(sim::pixmill::ResolveFace(row.face), row.family);
  }
}

TEST_F(GdiTextTest, HeightsAreWindowsHeights) {
  // Negative: the character height; positive: the cell height; 0: 12 pixels.
  struct Row {
    int height;
    int em;    // expected tmHeight - tmInternalLeading, or 0
    int cell;  // expected tmHeight, or 0
  } rows[] = {{-12, 12, 0}, {-20, 20, 0}, {17, 0, 17}, {30, 0, 30}, {0, 12, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    UseFont(row.height, u"Microsoft YaHei");
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(m_dc, &tm));
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    if (row.em) {
      EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, row.em, 1);
    }
    if (row.cell) {
      EXPECT_EQ(tm.tmHeight, row.cell);
    }
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(m_dc, u"Hello", 5, &size));
    EXPECT_EQ(size.cy, tm.tmHeight);
    EXPECT_GT(size.cx, 0);
  }
}

TEST_F(GdiTextTest, TextPixelsStandWhereTheTextIsAndCarryItsCoverage) {
  const std::u16string text = u"Hello 世界 Desktop";
  RECT rect{10, 10, 230, 40};
  RECT measured = rect;
  ASSERT_GT(DrawTextW(m_dc, text.c_str(), -1, &measured, DT_LEFT | DT_CALCRECT), 0);
  Clear();
  EXPECT_EQ(DrawTextW(m_dc, text.c_str(), -1, &rect, DT_LEFT), measured.bottom - measured.top);
  Changed changed = Drawn();
  ASSERT_GT(changed.count, 40);
  SCOPED_TRACE("drawn " + Describe(changed.bounds) + ", measured " + Describe(measured));
  EXPECT_GE(changed.bounds.left, measured.left - 1);
  EXPECT_GE(changed.bounds.top, measured.top);
  EXPECT_LE(changed.bounds.right, measured.right + 1);
  EXPECT_LE(changed.bounds.bottom, measured.bottom);
  EXPECT_LE(changed.bounds.left, measured.left + 2) << "the text starts at the left edge";
  // Over a transparent canvas the coverage is in alpha: premultiplied white.
  int strongest = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Px p(sim::pixmill::CanvasPixel(m_canvas, x, y));
      ASSERT_EQ(p.r, p.a);
      ASSERT_EQ(p.b, p.a);
      strongest = std::max(strongest, p.a);
    }
  }
  EXPECT_GT(strongest, 200);

  Clear();
  SetTextColor(m_dc, RGB(255, 0, 0));
  DrawTextW(m_dc, text.c_str(), -1, &rect, DT_LEFT);
  Px sample(0);
  for (int x = rect.left; x < rect.right && sample.a < 128; ++x) {
    for (int y = rect.top; y < rect.bottom && sample.a < 128; ++y)
      sample = Px(sim::pixmill::CanvasPixel(m_canvas, x, y));
  }
  EXPECT_EQ(sample.g, 0);
  EXPECT_EQ(sample.b, 0);
  EXPECT_EQ(sample.r, sample.a);
}

TEST_F(GdiTextTest, ChineseRendersWithACjkFontWithoutMissingGlyphs) {
  for (const char16_t* face : {u"Microsoft YaHei", u"宋体", u"Tahoma"}) {
    SCOPED_TRACE(Narrow(face));
    UseFont(-14, face);
    Clear();
    RECT rect{0, 0, kWidth, kHeight};
    ASSERT_GT(DrawTextW(m_dc, u"重庆银行桌面", -1, &rect, DT_LEFT | DT_SINGLELINE), 0);
    const auto stats = sim::pixmill::TextStats();
    EXPECT_EQ(stats.lastUnknownGlyphs, 0);
    EXPECT_NE(std::find(stats.lastFamilies.begin(), stats.lastFamilies.end(), "WenQuanYi Micro Hei"),
              stats.lastFamilies.end());
    EXPECT_GT(Drawn().count, 100);
  }
  // The check sees missing glyphs: a character that no installed font has.
  RECT rect{0, 0, kWidth, kHeight};
  DrawTextW(m_dc, u"\U0010FFFD\U000E0FFF", -1, &rect, DT_LEFT | DT_SINGLELINE);
  EXPECT_GT(sim::pixmill::TextStats().lastUnknownGlyphs, 0);
  // And the Chinese picture is not a row of replacement characters.
  Clear();
  DrawTextW(m_dc, u"重庆银行", -1, &rect, DT_LEFT | DT_SINGLELINE);
  std::vector<uint32_t> chinese;
  for (int x = 0; x < 80; ++x) chinese.push_back(sim::pixmill::CanvasPixel(m_canvas, x, 8));
  Clear();
  DrawTextW(m_dc, u"\uFFFD\uFFFD\uFFFD\uFFFD", -1, &rect, DT_LEFT | DT_SINGLELINE);
  std::vector<uint32_t> replacement;
  for (int x = 0; x < 80; ++x) replacement.push_back(sim::pixmill::CanvasPixel(m_canvas, x, 8));
  EXPECT_NE(chinese, replacement);
}

TEST_F(GdiTextTest, CalcRectMeasuresWithoutDrawing) {
  const int line = LineHeight();
  struct Row {
    const char* name;
    std::u16string text;
    UINT format;
    int width;  // of the rectangle given
    int lines;  // expected
    bool fits;  // the measured width stays within the given one
  } rows[] = {
      {"one line", u"Desktop", DT_LEFT, 200, 1, true},
      {"words wrap", u"one two three four five six seven", DT_WORDBREAK, 60, 0, true},
      {"a long word overflows", u"Supercalifragilistic", DT_WORDBREAK, 40, 1, false},
      {"edit control breaks it", u"Supercalifragilistic", DT_WORDBREAK | DT_EDITCONTROL, 40, 0, true},
      {"line breaks", u"a\nb\r\nc", DT_LEFT, 200, 3, true},
      {"single line ignores them", u"a\nb\r\nc", DT_SINGLELINE, 200, 1, true},
      {"Chinese wraps between characters", u"显示桌面图标名称很长很长的名字", DT_WORDBREAK, 60, 0, true},
  };
  ClearCanvas(m_canvas, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RECT rect{5, 7, 5 + row.width, 9};
    const int height = DrawTextW(m_dc, row.text.c_str(), -1, &rect, row.format | DT_CALCRECT);
    EXPECT_EQ(rect.left, 5);
    EXPECT_EQ(rect.top, 7);
    EXPECT_EQ(rect.bottom - rect.top, height);
    EXPECT_EQ(height % line, 0) << "whole lines";
    if (row.lines) {
      EXPECT_EQ(height, row.lines * line);
    } else {
      EXPECT_GT(height, line) << "more than one line";
    }
    if (row.fits) {
      EXPECT_LE(rect.right - rect.left, row.width);
    } else {
      EXPECT_GT(rect.right - rect.left, row.width);
    }
  }
  EXPECT_EQ(Drawn().count, 0) << "nothing drawn";
  SIZE extent{};
  GetTextExtentPoint32W(m_dc, u"Desktop", 7, &extent);
  EXPECT_EQ(Measure(u"Desktop", DT_SINGLELINE).right, extent.cx);
  RECT empty{3, 3, 50, 50};
  EXPECT_EQ(DrawTextW(m_dc, u"", -1, &empty, DT_CALCRECT), 0);
  EXPECT_EQ(Describe(empty), Describe(RECT{3, 3, 3, 3}));
}

TEST_F(GdiTextTest, AlignmentPlacesTheTextInItsRectangle) {
  const int line = LineHeight();
  RECT rect{20, 10, 220, 60};  // 200 x 50
  struct Row {
    const char* name;
    UINT format;
    int result;  // the answer: the text's height, or its bottom offset
  } rows[] = {
      {"left top", DT_LEFT | DT_SINGLELINE, line},
      {"centre, vertical centre", DT_CENTER | DT_VCENTER | DT_SINGLELINE, (50 - line) / 2 + line},
      {"right bottom", DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 50},
      {"vertical centre needs a single line", DT_VCENTER, line},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Clear();
    RECT r = rect;
    EXPECT_EQ(DrawTextW(m_dc, u"Desk", -1, &r, row.format), row.result);
    Changed changed = Drawn();
    ASSERT_GT(changed.count, 0);
    const int leftGap = changed.bounds.left - rect.left;
    const int rightGap = rect.right - changed.bounds.right;
    if (row.format & DT_CENTER) {
      EXPECT_NEAR(leftGap, rightGap, 3);
    } else if (row.format & DT_RIGHT) {
      EXPECT_LE(rightGap, 2);
    } else {
      EXPECT_LE(leftGap, 2);
    }
    if ((row.format & DT_BOTTOM) && (row.format & DT_SINGLELINE)) {
      EXPECT_GE(changed.bounds.top, rect.bottom - line);
    } else if ((row.format & DT_VCENTER) && (row.format & DT_SINGLELINE)) {
      EXPECT_GE(changed.bounds.top, rect.top + (50 - line) / 2);
      EXPECT_LE(changed.bounds.bottom, rect.top + (50 - line) / 2 + line);
    } else {
      EXPECT_LE(changed.bounds.bottom, rect.top + line);
    }
  }
}

TEST_F(GdiTextTest, EllipsesShortenWhatDoesNotFit) {
  const int line = LineHeight();
  const std::u16string longText = u"A caption far too long for its little box";
  RECT plain = Measure(longText, DT_SINGLELINE, RECT{0, 0, 80, 20});
  EXPECT_GT(plain.right, 80);
  RECT end = Measure(longText, DT_SINGLELINE | DT_END_ELLIPSIS, RECT{0, 0, 80, 20});
  EXPECT_LE(end.right, 80);
  EXPECT_TRUE(sim::pixmill::TextStats().lastEllipsized);

  Clear();
  RECT path{0, 0, 150, 20};
  DrawTextW(m_dc, u"C:\\Program Files\\Some Folder\\Deep\\file_name.txt", -1, &path, DT_SINGLELINE | DT_PATH_ELLIPSIS);
  const std::string shown = sim::pixmill::TextStats().lastText;
  EXPECT_EQ(shown.rfind("C:\\", 0), 0u) << shown;
  EXPECT_NE(shown.find("..."), std::string::npos) << shown;
  EXPECT_EQ(shown.substr(shown.size() - 14), "\\file_name.txt") << "the file name is kept";
  EXPECT_LE(Drawn().bounds.right, 151);

  // An icon caption: two whole lines in a box that holds two and a half.
  Clear();
  RECT caption{0, 0, 70, line * 5 / 2};
  const int height = DrawTextW(m_dc, u"A very long application name that goes on", -1, &caption,
                               DT_CENTER | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
  EXPECT_EQ(height, 2 * line);
  EXPECT_TRUE(sim::pixmill::TextStats().lastEllipsized);
  EXPECT_LE(Drawn().bounds.bottom, 2 * line);
}

TEST_F(GdiTextTest, TextIsClippedToItsRectangleUnlessToldNot) {
  RECT rect{10, 10, 40, 30};
  DrawTextW(m_dc, u"Much wider than thirty pixels", -1, &rect, DT_SINGLELINE);
  Changed clipped = Drawn();
  EXPECT_LE(clipped.bounds.right, 40);
  EXPECT_GE(clipped.bounds.left, 10);
  Clear();
  DrawTextW(m_dc, u"Much wider than thirty pixels", -1, &rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Drawn().bounds.right, 60);
}

TEST_F(GdiTextTest, PrefixesAreTakenOut) {
  struct Row {
    std::u16string text;
    UINT format;
    const char* shown;
  } rows[] = {{u"&File", 0, "File"},
              {u"A&&B", 0, "A&B"},
              {u"&File", DT_NOPREFIX, "&File"},
              {u"&File", DT_HIDEPREFIX, "File"},
              {u"End&", 0, "End"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    Measure(row.text, row.format | DT_SINGLELINE);
    EXPECT_EQ(sim::pixmill::TextStats().lastText, row.shown);
  }
  EXPECT_EQ(Measure(u"&File", DT_SINGLELINE).right, Measure(u"File", DT_SINGLELINE).right);
}

TEST_F(GdiTextTest, OpaqueModeFillsTheLineBox) {
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, 100, 30);
  SelectObject(memory, bitmap);
  SelectObject(memory, m_fonts.front());
  EXPECT_EQ(GetBkMode(memory), OPAQUE) << "as on Windows";
  SetBkColor(memory, RGB(0, 0, 255));
  SetTextColor(memory, RGB(255, 255, 255));
  RECT rect{0, 0, 100, 30};
  RECT measured = rect;
  DrawTextW(memory, u"Box", -1, &measured, DT_CALCRECT);
  DrawTextW(memory, u"Box", -1, &rect, 0);
  EXPECT_EQ(sim::pixmill::DcPixel(memory, measured.right - 1, measured.bottom - 1), 0xFF0000FFu)
      << "the box around the text";
  EXPECT_EQ(sim::pixmill::DcPixel(memory, measured.right + 2, 1), 0u) << "nothing beyond it";
  DeleteDC(memory);
  DeleteObject(bitmap);
  // A canvas's device context is transparent: only the glyphs change pixels.
  RECT canvasRect{0, 0, 100, 30};
  DrawTextW(m_dc, u"Box", -1, &canvasRect, 0);
  EXPECT_EQ(sim::pixmill::CanvasPixel(m_canvas, measured.right - 1, measured.bottom - 1), 0u);
}

TEST_F(GdiTextTest, ShadowTextPutsTheShadowBehindAndOffset) {
  UseFont(-16, u"Microsoft YaHei", 700);
  const COLORREF before = GetTextColor(m_dc);
  RECT rect{10, 10, 200, 50};
  RECT measured = rect;
  const int calc = DrawShadowText(m_dc, u"Shadow 阴影", static_cast<UINT>(-1), &measured, DT_CALCRECT | DT_SINGLELINE,
                                  RGB(255, 0, 0), RGB(0, 0, 255), 3, 3);
  RECT plain = rect;
  EXPECT_EQ(calc, DrawTextW(m_dc, u"Shadow 阴影", -1, &plain, DT_CALCRECT | DT_SINGLELINE));
  EXPECT_EQ(Describe(measured), Describe(plain));
  EXPECT_EQ(Drawn().count, 0);

  ASSERT_GT(DrawShadowText(m_dc, u"Shadow 阴影", static_cast<UINT>(-1), &rect, DT_SINGLELINE, RGB(255, 0, 0),
                           RGB(0, 0, 255), 3, 3),
            0);
  EXPECT_EQ(GetTextColor(m_dc), before) << "the device context's colour is not touched";
  auto reddish = [&](int x, int y) {
    Px p(sim::pixmill::CanvasPixel(m_canvas, x, y));
    return p.r > 128 && p.r > p.b ? 1u : 0u;
  };
  auto bluish = [&](int x, int y) {
    Px p(sim::pixmill::CanvasPixel(m_canvas, x, y));
    return p.b > 64 && p.b > p.r ? 1u : 0u;
  };
  Changed text = ChangedPixels(kWidth, kHeight, 0, reddish);
  Changed shadow = ChangedPixels(kWidth, kHeight, 0, bluish);
  ASSERT_GT(text.count, 20);
  ASSERT_GT(shadow.count, 20);
  EXPECT_GT(shadow.bounds.right, text.bounds.right) << "the shadow reaches further right";
  EXPECT_GT(shadow.bounds.bottom, text.bounds.bottom) << "and further down";
}

TEST_F(GdiTextTest, TextOutFollowsTheAlignment) {
  SIZE extent{};
  GetTextExtentPoint32W(m_dc, u"Out", 3, &extent);
  ASSERT_TRUE(TextOutW(m_dc, 100, 10, u"Out", 3));
  Changed left = Drawn();
  EXPECT_GE(left.bounds.left, 99);
  EXPECT_LE(left.bounds.right, 100 + extent.cx + 1);
  Clear();
  SetTextAlign(m_dc, TA_RIGHT | TA_TOP);
  ASSERT_TRUE(TextOutW(m_dc, 100, 10, u"Out", -1));
  EXPECT_LE(Drawn().bounds.right, 101);
  EXPECT_FALSE(ExtTextOutW(m_dc, 0, 0, 0, nullptr, u"x", 1, reinterpret_cast<const INT*>(&extent)));
}

TEST_F(GdiTextTest, PaintsAreCountedApartFromMeasures) {
  sim::pixmill::ResetTextStats();
  Measure(u"count", 0);
  auto stats = sim::pixmill::TextStats();
  EXPECT_EQ(stats.paints, 0u);
  EXPECT_EQ(stats.layouts, 1u);
  RECT rect{0, 0, 100, 20};
  DrawTextW(m_dc, u"count", -1, &rect, 0);
  DrawShadowText(m_dc, u"count", 5, &rect, 0, 0, 0, 1, 1);
  EXPECT_EQ(sim::pixmill::TextStats().paints, 2u);
}

TEST_F(GdiTextTest, BadCallsFailWithoutHarm) {
  RECT rect{0, 0, 100, 20};
  EXPECT_EQ(DrawTextW(m_dc, nullptr, -1, &rect, 0), 0);
  EXPECT_EQ(DrawTextW(m_dc, u"x", -2, &rect, 0), 0);
  EXPECT_EQ(DrawTextW(m_dc, u"x", 1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextW(nullptr, u"x", 1, &rect, 0), 0);
  EXPECT_EQ(DrawShadowText(m_dc, nullptr, 1, &rect, 0, 0, 0, 1, 1), 0);
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(m_dc, u"x", -1, &size));
  EXPECT_FALSE(GetTextMetricsW(reinterpret_cast<HDC>(m_canvas), nullptr));
  EXPECT_EQ(DrawTextW(m_dc, u"abc", 2, &rect, DT_CALCRECT), LineHeight()) << "count limits the text";
  EXPECT_EQ(sim::pixmill::TextStats().lastText, "ab");
  EXPECT_EQ(Drawn().count, 0);
}

TEST_F(GdiTextTest, BottomUpBitmapsGetUprightText) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(nullptr);
  SelectObject(memory, dib);
  SelectObject(memory, m_fonts.front());
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, RGB(255, 255, 255));
  RECT rect{5, 5, 200, 60};
  DrawTextW(memory, u"Upright 正", -1, &rect, DT_WORDBREAK);
  DrawTextW(m_dc, u"Upright 正", -1, &rect, DT_WORDBREAK);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (sim::pixmill::DcPixel(memory, x, y) != sim::pixmill::CanvasPixel(m_canvas, x, y)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(Drawn().count, 0);
  DeleteDC(memory);
  DeleteObject(dib);
}

}  // namespace
}  // namespace pandrel::test
