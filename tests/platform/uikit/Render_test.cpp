// The renderer: window trees painted into canvases (fills, pictures, texts,
// alpha, hidden elements, custom paint through message 901) and the screen
// composed from the windows in z-order.
#include "UikitTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/icons.h"
#include "winapi/region.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"
#include "winapi_gdi/gdi.h"
#include "winapi_gdi/icon.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"

namespace uikit_test {
namespace {

class RenderTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    sim::pixmill::SetFontConfigFile(pandrel::test::SourceDir() / "res/fonts/fonts.conf");
  }

  static HWND HandleOf(ILXElement* window) {
    HWND hwnd = nullptr;
    EXPECT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
    return hwnd;
  }

  // The rendered window, deleted with the test.
  HCANVAS Render(ILXElement* window) {
    HCANVAS canvas = sim::uikit::RenderWindow(HandleOf(window));
    EXPECT_NE(nullptr, canvas);
    if (canvas != nullptr) m_canvases.push_back(canvas);
    return canvas;
  }

  HCANVAS Screen() {
    HCANVAS canvas = sim::uikit::ComposeScreen();
    EXPECT_NE(nullptr, canvas);
    if (canvas != nullptr) m_canvases.push_back(canvas);
    return canvas;
  }

  void TearDown() override {
    for (HCANVAS c : m_canvases) (void)DeleteCanvas(c);
    sim::uikit::SetDesktopColor(m_desktop);
    UikitTest::TearDown();
  }

  static uint32_t Pixel(HCANVAS canvas, int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); }

  // Pixels of the rectangle that differ from the colour.
  static int CountDiffering(HCANVAS canvas, const RECT& r, uint32_t colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) count += Pixel(canvas, x, y) != colour ? 1 : 0;
    }
    return count;
  }

  std::vector<HCANVAS> m_canvases;
  DWORD m_desktop = sim::uikit::DesktopColor();
};

constexpr uint32_t kWhite = 0xFFFFFFFF;

TEST_F(RenderTest, TextInkStaysInTheTextRectangleAndThePngMatches) {
  CComPtr<ILXElement> window = Load(u"render.xml|textwnd");
  ASSERT_TRUE(window);
  HCANVAS canvas = Render(window);
  ASSERT_TRUE(canvas);
  SIZE size{};
  ASSERT_TRUE(GetCanvasSize(canvas, &size));
  EXPECT_EQ(300, size.cx);
  EXPECT_EQ(100, size.cy);

  const RECT label{20, 30, 220, 60};
  EXPECT_GT(CountDiffering(canvas, label, kWhite), 30);
  // Nothing drawn more than a couple of pixels away from the text's rectangle.
  const RECT ink = InkBox(canvas, kWhite);
  EXPECT_GE(ink.left, label.left - 2);
  EXPECT_GE(ink.top, label.top - 2);
  EXPECT_LE(ink.right, label.right + 2);
  EXPECT_LE(ink.bottom, label.bottom + 2);

  // The PNG holds the same pixels.
  const auto png = Root() / "textwnd.png";
  ASSERT_TRUE(sim::uikit::WriteWindowPng(HandleOf(window), png));
  HTEXTURE read = sim::pixmill::ReadPngTexture(png);
  ASSERT_NE(nullptr, read);
  for (POINT p : {POINT{0, 0}, POINT{ink.left, ink.top}, POINT{(ink.left + ink.right) / 2, 45}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(Pixel(canvas, p.x, p.y), sim::pixmill::TexturePixel(read, p.x, p.y));
  }
  (void)DeleteTexture(read);

  // Moved text, moved ink.
  As<ILXFrame>(Child(window, u"label"))->SetRect(RECT{120, 50, 280, 80});
  HCANVAS moved = Render(window);
  EXPECT_EQ(0, CountDiffering(moved, RECT{0, 0, 110, 100}, kWhite));
  EXPECT_GT(CountDiffering(moved, RECT{120, 50, 280, 80}, kWhite), 30);
}

TEST_F(RenderTest, ChineseTextRendersWithACjkFontNotBoxes) {
  CComPtr<ILXElement> window = Load(u"render.xml|textwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXElement> label = Child(window, u"label");
  CComPtr<ILXFont> font;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font)));
  font->SetFaceName(u"微软雅黑");
  font->SetPointSize(12);
  As<ILXTextElement>(label)->SetFont(font);

  As<ILXControl>(label)->SetText(u"桌面图标");
  sim::pixmill::ResetTextStats();
  HCANVAS chinese = Render(window);
  const auto stats = sim::pixmill::TextStats();
  EXPECT_EQ(1u, stats.paints);
  EXPECT_EQ(0, stats.lastUnknownGlyphs);
  ASSERT_FALSE(stats.lastFamilies.empty());
  EXPECT_EQ(sim::pixmill::ResolveFace(u"微软雅黑"), stats.lastFamilies.front());
  EXPECT_NE(std::string::npos, stats.lastFamilies.front().find("Hei")) << stats.lastFamilies.front();

  As<ILXControl>(label)->SetText(u"\uFFFD\uFFFD\uFFFD\uFFFD");
  HCANVAS boxes = Render(window);
  const RECT r{20, 30, 220, 60};
  EXPECT_GT(CountDiffering(chinese, r, kWhite), 30);
  int differing = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) differing += Pixel(chinese, x, y) != Pixel(boxes, x, y) ? 1 : 0;
  }
  EXPECT_GT(differing, 30);
}

TEST_F(RenderTest, FillsPicturesHiddenElementsAndAlpha) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  HCANVAS canvas = Render(window);
  ASSERT_TRUE(canvas);
  struct Row {
    const char* what;
    POINT at;
    uint32_t colour;
  };
  const Row rows[] = {
      {"window background", {5, 5}, 0xFF000000},
      {"colour fill inside", {10, 10}, 0xFF00FF00},
      {"colour fill last pixel", {49, 49}, 0xFF00FF00},
      {"just right of the fill", {50, 30}, 0xFF000000},
      {"picture", {72, 18}, 0xFFFF0000},
      {"picture top-left", {60, 10}, 0xFFFF0000},
      {"below the picture", {72, 27}, 0xFF000000},
      {"hidden frame not drawn", {120, 30}, 0xFF000000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.colour, Pixel(canvas, row.at.x, row.at.y));
  }
  // A parent at alpha 128 halves its white child over black.
  const uint32_t half = Pixel(canvas, 30, 80);
  EXPECT_EQ(0xFFu, half >> 24);
  for (int shift : {0, 8, 16}) {
    const int channel = static_cast<int>((half >> shift) & 0xFF);
    EXPECT_NEAR(128, channel, 2) << "shift " << shift;
  }

  // Shown again, the hidden frame is drawn; the parent back at 255 is white.
  As<ILXFrame>(Child(window, u"hidden"))->SetHidden(FALSE);
  As<ILXFrame>(Child(window, u"half"))->SetAlpha(255);
  HCANVAS again = Render(window);
  EXPECT_EQ(kWhite, Pixel(again, 120, 30));
  EXPECT_EQ(kWhite, Pixel(again, 30, 80));
  // A hidden parent hides its children.
  As<ILXFrame>(Child(window, u"half"))->SetHidden(TRUE);
  EXPECT_EQ(0xFF000000u, Pixel(Render(window), 30, 80));
}

TEST_F(RenderTest, FrameContentShowsACarriedTextureAndTheRendererPaintsOneElement) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXImage> image;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image)));
  CComPtr<HeldTexture> held = Make<HeldTexture>(SolidTexture(0xFF0000FF));
  ASSERT_EQ(S_OK, image->SetTexture(held));
  // The content is stretched over the frame and drawn again at every render:
  // the renderer borrows the texture, never deletes it.
  CComPtr<ILXFrame> fill = As<ILXFrame>(Child(window, u"fill"));
  ASSERT_EQ(S_OK, fill->SetContent(image));
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    HCANVAS canvas = Render(window);
    EXPECT_EQ(0xFF0000FFu, Pixel(canvas, 10, 10));
    EXPECT_EQ(0xFF0000FFu, Pixel(canvas, 49, 49));
    EXPECT_EQ(0xFF000000u, Pixel(canvas, 50, 30));
  }

  // The renderer alone paints the element at its rectangle, shifted by the
  // canvas origin; the element is painted even while hidden.
  ASSERT_EQ(S_OK, fill->SetHidden(TRUE));
  CComPtr<ILXRender> renderer;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                         reinterpret_cast<void**>(&renderer)));
  EXPECT_EQ(E_FAIL, renderer->Render(Render(window), 0));  // nothing attached
  ASSERT_EQ(S_OK, renderer->Attach(fill));
  HCANVAS own = CreateCanvas(40, 40, nullptr);
  ASSERT_TRUE(own);
  m_canvases.push_back(own);
  (void)SetCanvasFilter(own, PMF_ALPHA);
  (void)SetViewportOrg(own, -10, -10, nullptr);
  ASSERT_EQ(S_OK, renderer->Render(own, 0x3001E));
  EXPECT_EQ(0xFF0000FFu, Pixel(own, 0, 0));
  EXPECT_EQ(0xFF0000FFu, Pixel(own, 39, 39));
  EXPECT_EQ(E_INVALIDARG, renderer->Render(nullptr, 0));
  ASSERT_EQ(S_OK, renderer->Attach(nullptr));
}

// A progress bar fills the share of its range up to its position.
TEST_F(RenderTest, AProgressBarFillsItsShareFromTheLeft) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXProgress> bar;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Progress, __uuidof(ILXProgress),
                                         reinterpret_cast<void**>(&bar)));
  ASSERT_EQ(S_OK, bar->Create(window, 0));
  ASSERT_EQ(S_OK, bar->SetRect(RECT{100, 100, 200, 110}));
  struct Row {
    LONG low, high, pos;
    int filledUpTo;  // the first x (from the bar's left) left unfilled
  };
  const Row rows[] = {{0, 100, 25, 25}, {0, 100, 0, 0}, {0, 100, 150, 100}, {-50, 50, 0, 50}, {10, 10, 5, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.low << ".." << row.high << " at " << row.pos);
    ASSERT_EQ(S_OK, bar->SetRange(row.low, row.high));
    ASSERT_EQ(S_OK, bar->SetPos(row.pos));
    HCANVAS canvas = Render(window);
    if (row.filledUpTo > 0) {
      EXPECT_NE(0xFF000000u, Pixel(canvas, 100 + row.filledUpTo - 1, 105));
    }
    if (row.filledUpTo < 100) {
      EXPECT_EQ(0xFF000000u, Pixel(canvas, 100 + row.filledUpTo, 105));
    }
  }
  (void)bar->Destroy();
}

// The window with a rich text and a progress bar with a fill picture.
class RenderRunsAndFillTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    m_window = Load(u"render.xml|runswnd");
    ASSERT_TRUE(m_window);
  }
  void TearDown() override {
    m_window.Release();
    RenderTest::TearDown();
  }
  CComPtr<ILXElement> m_window;
};

// A progress bar with a fill picture shows that picture over the share up
// to its position; without one, the framework's colour.
TEST_F(RenderRunsAndFillTest, AProgressBarShowsItsFillPictureUpToItsPosition) {
  CComPtr<ILXProgress> bar = As<ILXProgress>(Child(m_window, u"bar"));
  ASSERT_TRUE(bar);
  CComPtr<ILXImage> fill;
  ASSERT_EQ(S_OK, bar->GetFillImage(&fill));
  SIZE pictureSize{};
  ASSERT_EQ(S_OK, fill->GetImageSize(&pictureSize));
  EXPECT_EQ(24, pictureSize.cx) << "the layout's picture";

  HCANVAS canvas = Render(m_window);
  EXPECT_EQ(0xFFFF0000u, Pixel(canvas, 10, 75));
  EXPECT_EQ(0xFFFF0000u, Pixel(canvas, 49, 75));
  EXPECT_EQ(0xFF000000u, Pixel(canvas, 50, 75)) << "the background beyond the position";

  ASSERT_EQ(S_OK, bar->SetFillImage(nullptr));
  fill.Release();
  EXPECT_EQ(E_FAIL, bar->GetFillImage(&fill));
  canvas = Render(m_window);
  const uint32_t plain = Pixel(canvas, 30, 75);
  EXPECT_NE(0xFFFF0000u, plain);
  EXPECT_NE(0xFF000000u, plain);
  EXPECT_EQ(0xFF000000u, Pixel(canvas, 50, 75));
}

// A rich text draws its runs one after the other on one baseline, each in
// its own colour and font; a run without a font takes the element's, and a
// plain text the element's colour.
TEST_F(RenderRunsAndFillTest, ARichTextDrawsEachRunInItsColourAndFont) {
  CComPtr<ILXRichText> rich = As<ILXRichText>(Child(m_window, u"rich"));
  ASSERT_TRUE(rich);
  CComPtr<ILXFont> big;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&big)));
  ASSERT_EQ(S_OK, big->SetPointSize(20.0));
  ASSERT_EQ(S_OK, rich->AppendRun(u"1280", 0xFFFF0000, big));
  ASSERT_EQ(S_OK, rich->AppendRun(u"  mm", 0xFF0000FF, nullptr));

  HCANVAS canvas = Render(m_window);
  const RECT line{10, 10, 290, 50};
  auto boxOf = [&](auto isColour) {
    RECT box{line.right, line.bottom, line.left, line.top};
    for (int y = line.top; y < line.bottom; ++y) {
      for (int x = line.left; x < line.right; ++x) {
        if (!isColour(Pixel(canvas, x, y))) continue;
        box.left = std::min<LONG>(box.left, x);
        box.top = std::min<LONG>(box.top, y);
        box.right = std::max<LONG>(box.right, x + 1);
        box.bottom = std::max<LONG>(box.bottom, y + 1);
      }
    }
    return box;
  };
  const RECT red = boxOf([](uint32_t p) { return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; });
  const RECT blue = boxOf([](uint32_t p) { return (p & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60; });
  ASSERT_LT(red.left, red.right) << "the first run in its colour";
  ASSERT_LT(blue.left, blue.right) << "the second run in its colour";
  EXPECT_LT(red.right, blue.left) << "the second run follows the first";
  EXPECT_GT(red.bottom - red.top, (blue.bottom - blue.top) * 3 / 2) << "each run in its own size";
  EXPECT_NEAR(red.bottom, blue.bottom, 1) << "one baseline";
  // Centred in the element's height as its format says.
  EXPECT_GE(red.top, line.top);
  EXPECT_LE(red.bottom, line.bottom);
  EXPECT_NEAR((line.top + line.bottom) / 2, (red.top + red.bottom) / 2, 6);
  // Sized to its content, it is as wide as its runs in their fonts.
  CComPtr<ILXRichText> sized = As<ILXRichText>(Child(m_window, u"sizedrich"));
  ASSERT_TRUE(sized);
  auto widthWith = [&](ILXFont* font) {
    (void)sized->ClearRuns();
    (void)sized->AppendRun(u"1280", 0xFFFF0000, font);
    (void)sized->AppendRun(u"  mm", 0xFF0000FF, nullptr);
    Render(m_window);
    RECT rect{};
    (void)As<ILXFrame>(sized)->GetRect(&rect);
    return rect.right - rect.left;
  };
  const LONG small = widthWith(nullptr);
  const LONG large = widthWith(big);
  EXPECT_GT(small, 0);
  EXPECT_GT(large, small + 10);
  EXPECT_NEAR(large, blue.right - red.left, 6) << "ink within the advance widths";

  // A plain text is drawn in the element's colour as it is when drawn.
  As<ILXControl>(rich)->SetText(u"plain");
  ASSERT_EQ(S_OK, rich->SetTextColor(0xFF00FF00));
  canvas = Render(m_window);
  int green = 0;
  for (int y = line.top; y < line.bottom; ++y) {
    for (int x = line.left; x < line.right; ++x) {
      const uint32_t p = Pixel(canvas, x, y);
      green += ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x60 && (p & 0xFF) < 0x60 ? 1 : 0;
    }
  }
  EXPECT_GT(green, 10);
}

// A text sized to its content is as wide as its text in its font: wide
// characters take more room than narrow ones.
TEST_F(RenderTest, TextSizedToItsContentIsMeasuredInItsFont) {
  CComPtr<ILXElement> window = Load(u"render.xml|sizedtext");
  ASSERT_TRUE(window);
  RECT cjk{};
  RECT ascii{};
  ASSERT_EQ(S_OK, As<ILXFrame>(Child(window, u"cjk"))->GetRect(&cjk));
  ASSERT_EQ(S_OK, As<ILXFrame>(Child(window, u"ascii"))->GetRect(&ascii));
  const LONG cjkWidth = cjk.right - cjk.left;
  const LONG asciiWidth = ascii.right - ascii.left;
  EXPECT_GT(asciiWidth, 0);
  EXPECT_GT(cjkWidth, 4 * 10) << "four wide characters at 10 points";
  EXPECT_GT(cjkWidth, 2 * asciiWidth);
  EXPECT_GT(cjk.bottom - cjk.top, 10);
  // All of the text is drawn: ink reaches the last character's half.
  HCANVAS canvas = Render(window);
  EXPECT_GT(CountDiffering(canvas, RECT{cjk.left + cjkWidth * 3 / 4, cjk.top, cjk.right, cjk.bottom}, 0xFF000000), 0);
}

TEST_F(RenderTest, RenderingClearsTheDirtyFlags) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXElement> fill = Child(window, u"fill");
  As<ILXFrame>(fill)->SetAlpha(200);
  EXPECT_TRUE(sim::uikit::IsDirty(fill));
  Render(window);
  EXPECT_FALSE(sim::uikit::IsDirty(fill));
}

TEST_F(RenderTest, ScreenComposesWindowsInZOrderOverTheDesktop) {
  CComPtr<ILXElement> below = Load(u"render.xml|paintwnd");  // 0,0 - 200,120, black
  CComPtr<ILXElement> above = Load(u"render.xml|textwnd");   // 100,100 - 400,200, white
  ASSERT_TRUE(below && above);
  const HWND belowHwnd = HandleOf(below);
  const HWND aboveHwnd = HandleOf(above);
  sim::uikit::SetDesktopColor(0xFF336699);
  ASSERT_TRUE(SetWindowPos(aboveHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));

  HCANVAS screen = Screen();
  ASSERT_TRUE(screen);
  SIZE size{};
  ASSERT_TRUE(GetCanvasSize(screen, &size));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), size.cx);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), size.cy);
  // The desktop's corner above the taskbar (the bar has a test of its own).
  EXPECT_EQ(0xFF336699u, Pixel(screen, size.cx - 1, size.cy - 41));
  EXPECT_EQ(0xFF00FF00u, Pixel(screen, 20, 20));  // the lower window's fill
  EXPECT_EQ(kWhite, Pixel(screen, 150, 110));     // overlap: the upper window

  ASSERT_TRUE(SetWindowPos(belowHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(0xFF000000u, Pixel(Screen(), 150, 110));

  // A hidden window is not on the screen.
  As<ILXFrame>(below)->Show(SW_HIDE);
  HCANVAS hidden = Screen();
  EXPECT_EQ(kWhite, Pixel(hidden, 150, 110));
  EXPECT_EQ(0xFF336699u, Pixel(hidden, 20, 20));

  const auto png = Root() / "screen.png";
  ASSERT_TRUE(sim::uikit::WriteScreenPng(png));
  HTEXTURE read = sim::pixmill::ReadPngTexture(png);
  ASSERT_NE(nullptr, read);
  EXPECT_EQ(kWhite, sim::pixmill::TexturePixel(read, 150, 110));
  (void)DeleteTexture(read);
}

// The screen's picture is composed a band of rows at a time: the file holds
// what one whole composition shows, also where texts, pictures and
// translucent elements cross from one band into the next, and the picture
// never needs the whole screen's pixels at once.
TEST_F(RenderTest, TheScreenPictureMatchesTheComposedScreenWithoutAWholeScreenOfPixels) {
  CComPtr<ILXElement> below = Load(u"render.xml|paintwnd");  // 0,0 - 200,120; its alpha frame at 60..100
  CComPtr<ILXElement> above = Load(u"render.xml|textwnd");   // 100,100 - 400,200; its text at 130..160
  ASSERT_TRUE(below && above);
  sim::uikit::SetDesktopColor(0xFF336699);
  ASSERT_TRUE(SetWindowPos(HandleOf(above), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  HCANVAS whole = Screen();
  ASSERT_TRUE(whole);

  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  const sim::pixmill::SurfaceCounts before = sim::pixmill::Surfaces();
  sim::pixmill::ResetSurfaceCounts();
  const auto png = Root() / "bands.png";
  ASSERT_TRUE(sim::uikit::WriteScreenPng(png));
  const uint64_t mostAtOnce = sim::pixmill::Surfaces().peakBytes - before.liveBytes;
  EXPECT_LT(mostAtOnce, static_cast<uint64_t>(width) * height) << "a quarter of the screen's pixels at most";
  EXPECT_EQ(sim::pixmill::Surfaces().live, before.live);

  HTEXTURE read = sim::pixmill::ReadPngTexture(png);
  ASSERT_NE(nullptr, read);
  int wrong = 0;
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 460; ++x) wrong += Pixel(whole, x, y) != sim::pixmill::TexturePixel(read, x, y) ? 1 : 0;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(CountDiffering(whole, RECT{120, 130, 320, 160}, kWhite), 30) << "the text is there";
  EXPECT_EQ(sim::pixmill::TexturePixel(read, width - 1, height - 41), 0xFF336699u) << "the desktop above the taskbar";
  EXPECT_EQ(sim::pixmill::TexturePixel(read, width - 1, height - 1), Pixel(whole, width - 1, height - 1))
      << "the taskbar's last row";
  (void)DeleteTexture(read);
}

// A part of the screen composes as that part of the whole screen, at its
// own size; a part over the screen's edge is cut there, one off it is none.
TEST_F(RenderTest, APartOfTheScreenMatchesThatPartOfTheWholeScreen) {
  CComPtr<ILXElement> below = Load(u"render.xml|paintwnd");  // 0,0 - 200,120; its alpha frame at 60..100
  CComPtr<ILXElement> above = Load(u"render.xml|textwnd");   // 100,100 - 400,200; its text at 130..160
  ASSERT_TRUE(below && above);
  sim::uikit::SetDesktopColor(0xFF336699);
  ASSERT_TRUE(SetWindowPos(HandleOf(above), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  HCANVAS whole = Screen();
  ASSERT_TRUE(whole);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  struct Row {
    const char* what;
    RECT area;
    RECT expected;  // on the screen
  };
  const Row rows[] = {
      {"across both windows", {50, 90, 350, 180}, {50, 90, 350, 180}},
      {"over the top left corner", {-30, -20, 120, 70}, {0, 0, 120, 70}},
      {"over the bottom right corner", {width - 40, height - 30, width + 50, height + 60},
       {width - 40, height - 30, width, height}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HCANVAS part = sim::uikit::ComposeScreenArea(row.area);
    ASSERT_NE(nullptr, part);
    SIZE size{};
    ASSERT_TRUE(GetCanvasSize(part, &size));
    EXPECT_EQ(size.cx, row.expected.right - row.expected.left);
    EXPECT_EQ(size.cy, row.expected.bottom - row.expected.top);
    int wrong = 0;
    for (LONG y = 0; y < size.cy; ++y) {
      for (LONG x = 0; x < size.cx; ++x) {
        wrong += Pixel(part, x, y) != Pixel(whole, row.expected.left + x, row.expected.top + y) ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0);
    (void)DeleteCanvas(part);
  }
  EXPECT_EQ(sim::uikit::ComposeScreenArea(RECT{width, 0, width + 100, 100}), nullptr) << "off the screen";
  EXPECT_EQ(sim::uikit::ComposeScreenArea(RECT{10, 10, 10, 50}), nullptr) << "no width";
}

// The desktop's screens live in framework windows made children of a plain
// host window: the screen composes them inside their host, clipped to the
// host's window region.
TEST_F(RenderTest, FrameworkWindowsUnderAPlainHostAreComposedWithinItsRegion) {
  HWND host = MakePlainWindow(u"render_test_host", 200, 120);
  ASSERT_TRUE(host);
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");  // 0,0 - 200,120
  ASSERT_TRUE(window);
  const HWND inner = HandleOf(window);
  SetParent(inner, host);
  sim::uikit::SetDesktopColor(0xFF336699);
  EXPECT_EQ(0xFF00FF00u, Pixel(Screen(), 20, 20)) << "the child framework window is composed";

  // The host's region (here its right half) clips what shows of its children.
  ASSERT_NE(0, SetWindowRgn(host, CreateRectRgn(100, 0, 200, 120), TRUE));
  HCANVAS clipped = Screen();
  EXPECT_EQ(0xFF336699u, Pixel(clipped, 20, 20));
  EXPECT_EQ(0xFF000000u, Pixel(clipped, 150, 100));
  // A hidden host hides its children.
  ShowWindow(host, SW_HIDE);
  EXPECT_EQ(0xFF336699u, Pixel(Screen(), 150, 100));
  SetParent(inner, nullptr);
  DestroyWindow(host);
}

// A framework window made under a window host is drawn in the host's
// window, from that window's origin, wherever the window stands.
TEST_F(RenderTest, AWindowUnderAWindowHostIsPaintedInTheHostsWindow) {
  HWND outside = MakePlainWindow(u"render_test_bar", 10, 10);
  ASSERT_TRUE(outside);
  CComPtr<ILXWin> host;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::WindowHost, __uuidof(ILXWin),
                                         reinterpret_cast<void**>(&host)));
  ASSERT_EQ(S_OK, host->AttachWindow(outside));
  CComPtr<ILXElement> bar;
  ASSERT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(u"platformxtml:render.xml|hostedbar", &bar, host, nullptr, 0));
  ASSERT_EQ(S_OK, As<ILXFrame>(bar)->SetRect(RECT{300, 500, 500, 540}));
  HCANVAS canvas = sim::uikit::RenderWindow(outside);
  ASSERT_NE(nullptr, canvas);
  m_canvases.push_back(canvas);
  EXPECT_EQ(0xFF000000u, Pixel(canvas, 5, 5)) << "the bar's background";
  EXPECT_EQ(0xFF00FF00u, Pixel(canvas, 150, 20)) << "its right panel";
  sim::uikit::SetDesktopColor(0xFF336699);
  HCANVAS screen = Screen();
  EXPECT_EQ(0xFF000000u, Pixel(screen, 305, 505));
  EXPECT_EQ(0xFF00FF00u, Pixel(screen, 450, 520));
  EXPECT_EQ(0xFF336699u, Pixel(screen, 505, 505));
  (void)bar->Destroy();
  DestroyWindow(outside);
}

TEST_F(RenderTest, NotAFrameworkWindowRendersNothing) {
  EXPECT_EQ(nullptr, sim::uikit::RenderWindow(nullptr));
  EXPECT_FALSE(sim::uikit::WriteWindowPng(nullptr, Root() / "none.png"));
}

// A custom element that paints itself from message 901.
class PaintingElement final : public OuterElement {
 public:
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override {
    if (message->Id() == LXM_PAINT) {
      ++paints;
      sender_ = sender;
      canvas = reinterpret_cast<HCANVAS>(message->words[4]);
      const RECT* rect = reinterpret_cast<const RECT*>(message->words[5]);
      if (rect != nullptr) {
        where = *rect;
        (void)FillSolidRect(canvas, rect, 0xFF0000FF);
      }
      *handled = TRUE;
      return S_OK;
    }
    return OuterElement::HandleMessage(sender, message, handled, result, reserved);
  }

  int paints = 0;
  ILXElement* sender_ = nullptr;
  HCANVAS canvas = nullptr;
  RECT where{};
};

TEST_F(RenderTest, CustomElementPaintsFromMessage901WithTheCanvas) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<PaintingElement> custom = Make<PaintingElement>();
  ASSERT_EQ(S_OK, custom->Create(Child(window, u"fill"), 0));
  CComQIPtr<ILXFrame>(static_cast<ILXElement*>(custom.p))->SetRect(RECT{5, 5, 15, 15});

  HCANVAS canvas = Render(window);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(1, custom->paints);
  EXPECT_EQ(canvas, custom->canvas);
  EXPECT_EQ(static_cast<ILXElement*>(custom.p), custom->sender_);
  // Its rectangle on the canvas: the parent's position added.
  EXPECT_EQ(15, custom->where.left);
  EXPECT_EQ(15, custom->where.top);
  EXPECT_EQ(25, custom->where.right);
  EXPECT_EQ(25, custom->where.bottom);
  EXPECT_EQ(0xFF0000FFu, Pixel(canvas, 20, 20));
  EXPECT_EQ(0xFF00FF00u, Pixel(canvas, 12, 12));

  // Hidden, it is not asked to paint.
  CComQIPtr<ILXFrame>(static_cast<ILXElement*>(custom.p))->SetHidden(TRUE);
  Render(window);
  EXPECT_EQ(1, custom->paints);
  ASSERT_EQ(S_OK, window->Destroy());
}

// A bare picture name (no folder, no extension) is the skin's picture of that
// name; a name the skin lacks loads nothing.
TEST_F(RenderTest, ABarePictureNameIsTheSkinsPictureOfThatName) {
  const auto load = [](const char16_t* path, SIZE* size) {
    CComPtr<ILXImage> image;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&image)));
    const HRESULT hr = image->LoadFromFile(path);
    BOOL loaded = FALSE;
    EXPECT_EQ(S_OK, image->IsLoaded(&loaded));
    *size = SIZE{};
    (void)image->GetImageSize(size);
    return SUCCEEDED(hr) && loaded;
  };
  SIZE named{}, pathed{}, missing{};
  EXPECT_TRUE(load(u"bandpic", &named));
  EXPECT_TRUE(load(u"platformres:test\\blue.png", &pathed));
  EXPECT_EQ(pathed.cx, named.cx);
  EXPECT_EQ(pathed.cy, named.cy);
  EXPECT_FALSE(load(u"nosuchpicture", &missing));
}

// Decoded pictures are kept between renders and decoded again once their
// file changes, in size or in time.
TEST_F(RenderTest, APictureIsDecodedOnceAndAgainWhenItsFileChanges) {
  const std::u16string path = u"C:\\pictures\\kept.png";
  const std::filesystem::path host = HostPath(path);
  std::filesystem::create_directories(host.parent_path());
  const auto write = [&](int side, uint32_t colour) {
    HCANVAS picture = CreateCanvas(side, side, nullptr);
    ASSERT_NE(nullptr, picture);
    (void)ClearCanvas(picture, colour);
    ASSERT_TRUE(sim::pixmill::WriteCanvasPng(picture, host));
    (void)DeleteCanvas(picture);
  };
  write(20, 0xFFFF0000);
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComQIPtr<ILXImageElement> pic(Child(window, u"pic"));
  ASSERT_EQ(S_OK, pic->SetImagePath(path.c_str()));
  const size_t before = sim::uikit::KeptPictureCount();
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(window), 70, 15));
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(window), 70, 15));
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());
  // Another size.
  write(24, 0xFF0000FF);
  EXPECT_EQ(0xFF0000FFu, Pixel(Render(window), 70, 15));
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());
  // The same size, a later time.
  write(24, 0xFF00FF00);
  std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) + std::chrono::seconds(5));
  EXPECT_EQ(0xFF00FF00u, Pixel(Render(window), 70, 15));
  // Gone: nothing drawn, nothing kept of it.
  std::filesystem::remove(host);
  EXPECT_EQ(0xFF000000u, Pixel(Render(window), 70, 15));
  EXPECT_EQ(before, sim::uikit::KeptPictureCount());
}

// A kept picture is shared by the objects that name its file and goes with
// the last of them (its card closed); a new object has it decoded again.
TEST_F(RenderTest, AKeptPictureGoesWithTheLastObjectThatNamesIt) {
  const std::u16string path = u"C:\\pictures\\shared.png";
  const std::filesystem::path host = HostPath(path);
  std::filesystem::create_directories(host.parent_path());
  {
    HCANVAS picture = CreateCanvas(20, 20, nullptr);
    ASSERT_NE(nullptr, picture);
    (void)ClearCanvas(picture, 0xFFFF0000);
    ASSERT_TRUE(sim::pixmill::WriteCanvasPng(picture, host));
    (void)DeleteCanvas(picture);
  }
  const size_t before = sim::uikit::KeptPictureCount();
  CComPtr<ILXElement> first = Load(u"render.xml|paintwnd");
  CComPtr<ILXElement> second = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(first && second);
  {
    CComQIPtr<ILXImageElement> pic(Child(first, u"pic"));
    ASSERT_EQ(S_OK, pic->SetImagePath(path.c_str()));
  }
  {
    CComQIPtr<ILXImageElement> pic(Child(second, u"pic"));
    ASSERT_EQ(S_OK, pic->SetImagePath(path.c_str()));
  }
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(first), 70, 15));
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(second), 70, 15));
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());

  {
    CComQIPtr<ILXImageElement> pic(Child(first, u"pic"));
    ASSERT_EQ(S_OK, pic->SetImagePath(nullptr));
  }
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(second), 70, 15));
  ASSERT_EQ(S_OK, second->Destroy());
  second.Release();
  EXPECT_EQ(before, sim::uikit::KeptPictureCount());

  // Opened again: decoded again and kept again.
  CComPtr<ILXElement> again = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(again);
  {
    CComQIPtr<ILXImageElement> pic(Child(again, u"pic"));
    ASSERT_EQ(S_OK, pic->SetImagePath(path.c_str()));
  }
  EXPECT_EQ(0xFFFF0000u, Pixel(Render(again), 70, 15));
  EXPECT_EQ(before + 1, sim::uikit::KeptPictureCount());
  ASSERT_EQ(S_OK, again->Destroy());
  (void)first->Destroy();
}

// What lies outside its parent's rectangle is not painted at all: it hears
// no paint message.
TEST_F(RenderTest, ElementsOutsideTheClipAreLeftOut) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXElement> fill = Child(window, u"fill");
  const auto child = [&](RECT rect, const char16_t* name) {
    CComPtr<ILXFrame> frame;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)));
    EXPECT_EQ(S_OK, frame->Create(fill, 0));
    EXPECT_EQ(S_OK, frame->SetRect(rect));
    EXPECT_EQ(S_OK, frame->SetName(name));
    return frame;
  };
  CComPtr<ILXFrame> inside = child(RECT{5, 5, 20, 20}, u"inside");
  CComPtr<ILXFrame> across = child(RECT{30, 30, 60, 60}, u"across");
  CComPtr<ILXFrame> outside = child(RECT{45, 0, 80, 20}, u"outside");
  // The paint message is delivered to the painted element alone.
  auto paints = Make<MessageRecorder>();
  for (ILXFrame* frame : {inside.p, across.p, outside.p}) {
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(frame)->AttachMessageListener(paints));
  }
  ASSERT_TRUE(Render(window));
  EXPECT_EQ(1u, paints->Count(LXM_PAINT, u"inside"));
  EXPECT_EQ(1u, paints->Count(LXM_PAINT, u"across"));
  EXPECT_EQ(0u, paints->Count(LXM_PAINT, u"outside"));
}

}  // namespace
}  // namespace uikit_test

namespace uikit_test {
namespace {

// An image fill with an icon and no picture draws the icon, centred.
TEST_F(RenderTest, AnIconFillDrawsItsIconCentred) {
  CComPtr<ILXElement> window = Load(u"render.xml|paintwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXFrame> frame;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&frame)));
  ASSERT_EQ(S_OK, frame->Create(window, 0));
  ASSERT_EQ(S_OK, frame->SetRect(RECT{100, 100, 120, 120}));
  // A 16 x 16 opaque red icon.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 16;
  info.bmiHeader.biHeight = -16;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ICONINFO icon{};
  icon.fIcon = TRUE;
  icon.hbmColor = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 256; ++i) static_cast<uint32_t*>(bits)[i] = 0xFFFF0000;
  icon.hbmMask = CreateCompatibleBitmap(nullptr, 16, 16);
  HICON handle = CreateIconIndirect(&icon);
  DeleteObject(icon.hbmColor);
  DeleteObject(icon.hbmMask);
  ASSERT_NE(handle, nullptr);
  CComPtr<ILXImageFill> fill;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ImageFill, __uuidof(ILXImageFill),
                                         reinterpret_cast<void**>(&fill)));
  ASSERT_EQ(S_OK, fill->SetIcon(handle));
  ASSERT_EQ(S_OK, frame->SetBackground(fill));
  HCANVAS canvas = Render(window);
  ASSERT_TRUE(canvas);
  EXPECT_EQ(Pixel(canvas, 102, 102), 0xFFFF0000u);  // 20 x 20 holds 16: from (102, 102)
  EXPECT_EQ(Pixel(canvas, 117, 117), 0xFFFF0000u);
  EXPECT_NE(Pixel(canvas, 101, 101), 0xFFFF0000u);
  EXPECT_NE(Pixel(canvas, 118, 110), 0xFFFF0000u);
  (void)frame->Destroy();
  DestroyIcon(handle);
}

}  // namespace
}  // namespace uikit_test

namespace uikit_test {
namespace {

// The Windows desktop's taskbar is on the screen: a dark bar along the
// bottom with the notification area's icon drawn from its pixels before a
// white two-line clock; the desktop colour ends where the bar begins.
TEST_F(RenderTest, TheTaskbarShowsItsIconsAndClockAlongTheBottom) {
  winapi::internal::IconPixels red{16, 16, std::vector<uint32_t>(256, 0xFFE01010u)};
  HICON icon = winapi::internal::CreatePixelIcon(red);
  ASSERT_NE(nullptr, icon);
  HWND owner = AddTrayIconOwner(u"RenderTrayOwner", DefWindowProcW, 0, icon);
  ASSERT_NE(nullptr, owner);
  const auto where = sim::tray::IconRect(owner, 1);
  ASSERT_TRUE(where);
  sim::uikit::SetDesktopColor(0xFF336699);

  HCANVAS screen = Screen();
  ASSERT_TRUE(screen);
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(sim::desktop::TaskbarWindow(), &bar));
  EXPECT_EQ(1040, bar.top);
  EXPECT_EQ(0xFF336699u, Pixel(screen, 960, bar.top - 1)) << "the desktop above the bar";
  const uint32_t barColour = Pixel(screen, 960, bar.top + 20);
  EXPECT_NE(0xFF336699u, barColour);
  EXPECT_EQ(0xFFu, barColour >> 24) << "an opaque bar";
  EXPECT_EQ(0xFFE01010u, Pixel(screen, (where->left + where->right) / 2, (where->top + where->bottom) / 2));
  EXPECT_EQ(barColour, Pixel(screen, where->left - 30, where->top + 8)) << "nothing left of the icon";
  // The clock's ink, in the last 80 pixels of the bar.
  int light = 0;
  for (int y = bar.top; y < bar.bottom; ++y) {
    for (int x = bar.right - 80; x < bar.right; ++x) light += (Pixel(screen, x, y) & 0xFF) > 0xC0 ? 1 : 0;
  }
  EXPECT_GT(light, 40) << "the clock's two lines";

  // Gone with the taskbar: the desktop to the screen's bottom.
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  EXPECT_EQ(0xFF336699u, Pixel(Screen(), 960, 1060));
  DestroyIcon(icon);
  DestroyWindow(owner);
}

// A notification icon's balloon stands above the taskbar at its icon, its
// stem down to the icon, until its time is up.
TEST_F(RenderTest, ATrayBalloonStandsAboveTheTaskbarAtItsIconUntilItsTime) {
  HWND owner = AddTrayIconOwner(u"RenderBalloonOwner", DefWindowProcW, 0, nullptr);
  ASSERT_NE(nullptr, owner);
  const auto where = sim::tray::IconRect(owner, 1);
  ASSERT_TRUE(where);
  sim::uikit::SetDesktopColor(0xFF336699);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = owner;
  data.uID = 1;
  data.uFlags = NIF_INFO;
  std::copy_n(u"Index built", 12, data.szInfo);
  std::copy_n(u"Search", 7, data.szInfoTitle);
  data.uTimeout = 3000;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(sim::desktop::TaskbarWindow(), &bar));
  const LONG middle = (where->left + where->right) / 2;
  HCANVAS screen = Screen();
  ASSERT_TRUE(screen);
  constexpr uint32_t kPlate = 0xFFFFFFE1u;
  EXPECT_EQ(kPlate, Pixel(screen, middle, bar.top - 3)) << "the stem over the icon";
  int plate = 0;
  int ink = 0;
  for (LONG y = bar.top - 80; y < bar.top; ++y) {
    for (LONG x = middle - 200; x < middle + 40; ++x) {
      const uint32_t pixel = Pixel(screen, x, y);
      plate += pixel == kPlate ? 1 : 0;
      ink += (pixel & 0xFF) < 0x80 ? 1 : 0;
    }
  }
  EXPECT_GT(plate, 2000) << "the plate above the bar";
  EXPECT_GT(ink, 30) << "its title and text";
  EXPECT_EQ(0xFF336699u, Pixel(screen, middle - 400, bar.top - 20)) << "the desktop beside it";
  sim::winapi::AdvanceAndRun(sim::tray::kBalloonShortestMs);
  EXPECT_EQ(0xFF336699u, Pixel(Screen(), middle, bar.top - 3)) << "gone after its time";
  DestroyWindow(owner);
}

}  // namespace
}  // namespace uikit_test
