// The drawing objects that their owners draw themselves: the image object
// into a canvas rectangle, its picture as a texture and its natural size;
// the text object with its font, format and size; the progress bar under
// its second class id.
#include "UikitTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "pixmill/pixmill_sim.h"
#include "uikit/ZRCore.h"
#include "uikit/uikit_render_sim.h"
#include "winapi_gdi/gdi.h"

namespace uikit_test {
namespace {

// Colours are written as alpha, red, green, blue, so kRed is opaque; kClear is what a canvas pixel
// holds where nothing was drawn.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kClear = 0x00000000;

// Makes objects by class id and keeps the canvases of a test until TearDown, so a test may leave
// at a failed ASSERT without losing one.
class DrawingObjectsTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    // Names the fonts that text is measured and drawn with, so it has to be set before a test uses
    // a text object.
    sim::pixmill::SetFontConfigFile(pandrel::test::SourceDir() / "res/fonts/fonts.conf");
  }
  void TearDown() override {
    for (HCANVAS c : m_canvases) (void)DeleteCanvas(c);
    UikitTest::TearDown();
  }

  // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. On failure the
  // result is null, so callers assert it before use.
  template <class I>
  static CComPtr<I> New(REFCLSID clsid) {
    CComPtr<I> object;
    EXPECT_EQ(S_OK, Util::LX::CreateObject(clsid, __uuidof(I), reinterpret_cast<void**>(&object)));
    return object;
  }

  // The canvas belongs to the fixture; a test must not delete it, or TearDown would do so a second
  // time.
  HCANVAS Canvas(int width, int height) {
    HCANVAS canvas = CreateCanvas(width, height, nullptr);
    EXPECT_NE(nullptr, canvas);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    m_canvases.push_back(canvas);
    return canvas;
  }

  static uint32_t Pixel(HCANVAS canvas, int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); }

  // Asks an object for its size under the given limits, where -1 stands for no limit. The result
  // begins as -1 by -1, so an object without the interface, or one that writes nothing, cannot
  // pass for an empty size of 0 by 0.
  static SIZE NaturalSize(IUnknown* object, LONG width = -1, LONG height = -1) {
    CComQIPtr<ILXCalcSizeSupporter> calc(object);
    EXPECT_TRUE(calc);
    SIZE size{-1, -1};
    if (calc) {
      EXPECT_EQ(S_OK, calc->CalcSize(width, height, &size));
    }
    return size;
  }

  std::vector<HCANVAS> m_canvases;
};

// The right and bottom edges are not painted: of the rectangle 10, 20, 58, 36 the last red pixel
// is (57, 35), while column 58 and row 36 stay clear. The picture is 24 by 16, so it is also
// stretched to the width of 48.
TEST_F(DrawingObjectsTest, AnImageDrawsItselfIntoACanvasRectangle) {
  CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image);
  ASSERT_TRUE(image);
  HCANVAS canvas = Canvas(64, 64);
  const RECT empty{0, 0, 8, 8};
  // An image with nothing to draw answers S_FALSE, which is still a success code; a null canvas is
  // an error.
  EXPECT_EQ(S_FALSE, image->Draw(canvas, &empty));  // nothing loaded yet
  EXPECT_EQ(E_INVALIDARG, image->Draw(nullptr, nullptr));
  ASSERT_EQ(S_OK, image->LoadFromFile(u"platformres:test\\red.png"));
  const RECT where{10, 20, 58, 36};
  ASSERT_EQ(S_OK, image->Draw(canvas, &where));
  EXPECT_EQ(kRed, Pixel(canvas, 10, 20));
  EXPECT_EQ(kRed, Pixel(canvas, 57, 35));
  EXPECT_EQ(kClear, Pixel(canvas, 9, 20));
  EXPECT_EQ(kClear, Pixel(canvas, 58, 35));
  EXPECT_EQ(kClear, Pixel(canvas, 30, 36));

  // A texture it carries stands in for the file.
  CComPtr<HeldTexture> held = Make<HeldTexture>(SolidTexture(0xFF0000FF));
  ASSERT_EQ(S_OK, image->SetTexture(held));
  const RECT corner{0, 0, 8, 8};
  ASSERT_EQ(S_OK, image->Draw(canvas, &corner));
  // The file is still loaded, but blue appears: the texture that was set comes before the picture.
  EXPECT_EQ(0xFF0000FFu, Pixel(canvas, 7, 7));
}

// The size is 0 by 0 when empty, then 40 by 30 from the file, then 4 by 4 once a texture is set,
// although the file is still loaded.
TEST_F(DrawingObjectsTest, AnImagesNaturalSizeIsItsTexturesElseItsPictures) {
  CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image);
  ASSERT_TRUE(image);
  SIZE size = NaturalSize(image);
  EXPECT_EQ(0, size.cx);
  EXPECT_EQ(0, size.cy);
  ASSERT_EQ(S_OK, image->LoadFromFile(u"platformres:test\\blue.png"));
  size = NaturalSize(image, 10, 10);  // the limits do not shrink it
  EXPECT_EQ(40, size.cx);
  EXPECT_EQ(30, size.cy);
  CComPtr<HeldTexture> held = Make<HeldTexture>(SolidTexture(0xFF00FF00));
  ASSERT_EQ(S_OK, image->SetTexture(held));
  size = NaturalSize(image);
  EXPECT_EQ(4, size.cx);
  EXPECT_EQ(4, size.cy);
}

TEST_F(DrawingObjectsTest, AFilesPictureIsHandedOutAsATextureDecodedOncePerLoad) {
  CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image);
  ASSERT_TRUE(image);
  CComPtr<IUnknown> none;
  // A failed call must also leave the pointer null.
  EXPECT_EQ(E_FAIL, image->GetPictureTexture(&none));
  EXPECT_EQ(nullptr, none.p);

  ASSERT_EQ(S_OK, image->LoadFromFile(u"platformres:test\\red.png"));
  CComPtr<IUnknown> first;
  ASSERT_EQ(S_OK, image->GetPictureTexture(&first));
  // Holds a reference of its own, which keeps the red texture readable after the image has loaded
  // another picture.
  CComQIPtr<ITextureContent> content(first);
  ASSERT_TRUE(content);
  SIZE size{};
  ASSERT_TRUE(GetTextureSize(content->Texture(), &size));
  EXPECT_EQ(24, size.cx);
  EXPECT_EQ(16, size.cy);
  EXPECT_EQ(kRed, sim::pixmill::TexturePixel(content->Texture(), 12, 8));
  CComPtr<IUnknown> again;
  ASSERT_EQ(S_OK, image->GetPictureTexture(&again));
  // The same object comes back, so a second request does not decode the file again.
  EXPECT_EQ(first.p, again.p);
  // The texture set is another thing: there is none.
  CComPtr<IUnknown> set;
  EXPECT_EQ(E_FAIL, image->GetTexture(&set));

  // A new picture is decoded anew; the old texture lives with its holders.
  ASSERT_EQ(S_OK, image->LoadFromFile(u"platformres:test\\blue.png"));
  CComPtr<IUnknown> blue;
  ASSERT_EQ(S_OK, image->GetPictureTexture(&blue));
  // The first texture is still held here, so its address cannot have been reused and different
  // pointers mean different objects.
  EXPECT_NE(first.p, blue.p);
  EXPECT_EQ(kRed, sim::pixmill::TexturePixel(content->Texture(), 0, 0));

  // A missing file has no picture to hand out.
  EXPECT_NE(S_OK, image->LoadFromFile(u"platformres:test\\missing.png"));
  CComPtr<IUnknown> missing;
  EXPECT_EQ(E_FAIL, image->GetPictureTexture(&missing));
}

TEST_F(DrawingObjectsTest, AnImageKeepsItsDrawAndDisplayOptions) {
  CComPtr<ILXImage> image = New<ILXImage>(uikit::clsid::Image);
  ASSERT_TRUE(image);
  // Starts at -1 so that the zeros checked below must have come from the image.
  LONG option = -1, first = -1, second = -1;
  ASSERT_EQ(S_OK, image->GetDrawOption(&option));
  ASSERT_EQ(S_OK, image->GetDisplayOptions(&first, &second));
  EXPECT_EQ(0, option);
  EXPECT_EQ(0, first);
  EXPECT_EQ(0, second);
  ASSERT_EQ(S_OK, image->SetDrawOption(7));
  ASSERT_EQ(S_OK, image->SetDisplayOptions(1, 3));
  ASSERT_EQ(S_OK, image->GetDrawOption(&option));
  ASSERT_EQ(S_OK, image->GetDisplayOptions(&first, &second));
  EXPECT_EQ(7, option);
  EXPECT_EQ(1, first);
  EXPECT_EQ(3, second);
  // Both results are required; giving only the first is refused.
  EXPECT_EQ(E_POINTER, image->GetDisplayOptions(&first, nullptr));
}

TEST_F(DrawingObjectsTest, ATextObjectKeepsItsSettingsAndDrawsInsideItsRectangle) {
  CComPtr<ILXTextObject> text = New<ILXTextObject>(uikit::clsid::TextObject);
  ASSERT_TRUE(text);
  HCANVAS canvas = Canvas(120, 40);
  const RECT where{10, 8, 110, 30};
  // As with the image, nothing to draw is S_FALSE, but here the rectangle is required as well.
  EXPECT_EQ(S_FALSE, text->Draw(canvas, &where));  // no text
  EXPECT_EQ(E_INVALIDARG, text->Draw(canvas, nullptr));

  ASSERT_EQ(S_OK, text->SetText(u"Caption"));
  ASSERT_EQ(S_OK, text->SetTextColor(0xFF000000));
  ASSERT_EQ(S_OK, text->SetTextFormat(DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS));
  for (LONG which : {0, 1}) {
    ASSERT_EQ(S_OK, text->SetSwitch(which, TRUE));
  }
  // Only the switches 0 and 1 exist, so 2 is the first number refused.
  EXPECT_EQ(E_INVALIDARG, text->SetSwitch(2, TRUE));
  BOOL on = FALSE;
  ASSERT_EQ(S_OK, text->GetSwitch(1, &on));
  EXPECT_TRUE(on);
  CComBSTR value;
  ASSERT_EQ(S_OK, text->GetText(&value));
  EXPECT_EQ(std::u16string(u"Caption"), std::u16string(value.m_str));
  DWORD format = 0;
  ASSERT_EQ(S_OK, text->GetTextFormat(&format));
  // The flags come back as they were set: 0x1 for centred, 0x4 for vertically centred, 0x20 for a
  // single line and 0x8000 for the ellipsis add up to 0x8025.
  EXPECT_EQ(0x8025u, format);

  ASSERT_EQ(S_OK, text->Draw(canvas, &where));
  const RECT ink = InkBox(canvas, 0);
  // Checked before the edges, because an empty box has its left at or beyond its right and says
  // nothing about where text lies.
  ASSERT_LT(ink.left, ink.right) << "no ink";
  EXPECT_GE(ink.left, where.left);
  EXPECT_LE(ink.right, where.right);
  EXPECT_GE(ink.top, where.top);
  EXPECT_LE(ink.bottom, where.bottom);
  // Centred: about as much room on either side.
  EXPECT_LE(std::abs((ink.left - where.left) - (where.right - ink.right)), 4);

  // A clear colour draws nothing.
  HCANVAS clear = Canvas(120, 40);
  // The alpha is zero, so Draw succeeds and yet leaves no ink.
  ASSERT_EQ(S_OK, text->SetTextColor(0x00FFFFFF));
  ASSERT_EQ(S_OK, text->Draw(clear, &where));
  EXPECT_GE(InkBox(clear, 0).left, InkBox(clear, 0).right);
}

TEST_F(DrawingObjectsTest, ATextObjectsSizeIsOneLineOrWrappedAtTheGivenWidth) {
  CComPtr<ILXTextObject> text = New<ILXTextObject>(uikit::clsid::TextObject);
  ASSERT_TRUE(text);
  SIZE none = NaturalSize(text);
  EXPECT_EQ(0, none.cx);
  EXPECT_EQ(0, none.cy);
  ASSERT_EQ(S_OK, text->SetText(u"one two three four five six"));
  // The width of 60 has no effect without DT_WORDBREAK, so the line is wider than asked.
  const SIZE line = NaturalSize(text, 60, -1);  // no word breaks: one line
  EXPECT_GT(line.cx, 60);
  ASSERT_EQ(S_OK, text->SetTextFormat(DT_CENTER | DT_WORDBREAK));
  const SIZE wrapped = NaturalSize(text, 60, -1);
  EXPECT_LE(wrapped.cx, 60);
  // Stated as at least three line heights and not as an exact number, since the breaks depend on
  // the font.
  EXPECT_GE(wrapped.cy, 3 * line.cy);
  EXPECT_EQ(line.cx, NaturalSize(text, -1, -1).cx);  // no width: one line

  // A larger font makes a larger line.
  CComPtr<ILXFont> font = New<ILXFont>(uikit::clsid::Font);
  ASSERT_TRUE(font);
  ASSERT_EQ(S_OK, font->SetPointSize(18.0));
  ASSERT_EQ(S_OK, text->SetFont(font));
  // Larger than the line measured before any font was set.
  EXPECT_GT(NaturalSize(text, -1, -1).cy, line.cy);
}

TEST_F(DrawingObjectsTest, TheProgressBarIsAlsoMadeUnderItsSecondIdAndKeepsItsStyleName) {
  CComPtr<IZRCore> core;
  ASSERT_TRUE(Util::Core::GetPlatformCore(&core));
  for (const CLSID& clsid : {uikit::clsid::Progress, uikit::clsid::ProgressBar}) {
    CComPtr<IUnknown> made;
    // The class id is passed as the interface id too, so the result is taken as an IUnknown and
    // then asked for ILXProgress.
    ASSERT_EQ(S_OK, core->QueryPlatformService(clsid, clsid, reinterpret_cast<void**>(&made)));
    CComQIPtr<ILXProgress> bar(made);
    ASSERT_TRUE(bar);
    CLSID classId{};
    ASSERT_EQ(S_OK, bar->GetClassId(&classId));
    // The bar reports the id it was made under, not one common to both.
    EXPECT_TRUE(classId == clsid);
    ASSERT_EQ(S_OK, bar->SetStyleName(u"orvix_progress"));
    CComBSTR style;
    ASSERT_EQ(S_OK, bar->GetStyleName(&style));
    EXPECT_EQ(std::u16string(u"orvix_progress"), std::u16string(style.m_str));
    ASSERT_EQ(S_OK, bar->SetRange(0, 100));
    ASSERT_EQ(S_OK, bar->SetPos(40));
    LONG pos = 0;
    ASSERT_EQ(S_OK, bar->GetPos(&pos));
    EXPECT_EQ(40, pos);
  }
}

}  // namespace
}  // namespace uikit_test

namespace uikit_test {
namespace {

// A known font resource gives its own values, and an unknown one loads as well, with Tahoma, 9
// points and weight 400. In both cases the name asked for is kept.
TEST_F(UikitTest, AFontResourceGivesItsFaceSizeAndWeight) {
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before LoadResource reads it.
  std::ofstream(HostPath(std::u16string(sim::PlatformLayout::kResPath) + u"xtml\\fonts.xml")) << "<xtml><font name=\"big\" face=\"Georgia\" size=\"14\" weight=\"700\"/></xtml>";
  struct Case {
    const char16_t* name;
    const char16_t* face;
    DOUBLE points;
    LONG weight;
  };
  for (const Case& c : {Case{u"big", u"Georgia", 14.0, 700}, Case{u"unknown", u"Tahoma", 9.0, 400}}) {
    SCOPED_TRACE(ToText(c.name));
    CComPtr<ILXFont> font;
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Font, __uuidof(ILXFont), reinterpret_cast<void**>(&font)));
    ASSERT_EQ(S_OK, font->LoadResource(c.name));
    CComBSTR face, resource;
    DOUBLE points = 0;
    LONG weight = 0;
    ASSERT_EQ(S_OK, font->GetFaceName(&face));
    ASSERT_EQ(S_OK, font->GetPointSize(&points));
    ASSERT_EQ(S_OK, font->GetWeight(&weight));
    ASSERT_EQ(S_OK, font->GetResourceName(&resource));
    EXPECT_EQ(std::u16string(face.m_str), c.face);
    EXPECT_EQ(points, c.points);
    EXPECT_EQ(weight, c.weight);
    EXPECT_EQ(std::u16string(resource.m_str), c.name);
  }
}

// Follows a tip through both of its ends: closed by a call, and released while it is still shown.
TEST_F(DrawingObjectsTest, ABalloonTipShowsItsTextAtAPointUntilClosedOrReleased) {
  CComPtr<IZRCore> core;
  ASSERT_TRUE(Util::Core::GetPlatformCore(&core));
  CComPtr<ILXBalloonTip> tip;
  ASSERT_EQ(S_OK, core->QueryPlatformService(uikit::clsid::BalloonTip, __uuidof(ILXBalloonTip),
                                             reinterpret_cast<void**>(&tip)));
  ASSERT_TRUE(tip);
  ASSERT_EQ(S_OK, tip->SetTipText(u"tip"));
  // Setting the text alone shows nothing; that takes ShowTipAt.
  EXPECT_TRUE(sim::uikit::ShownBalloonTips().empty());
  ASSERT_EQ(S_OK, tip->ShowTipAt(POINT{40, 50}, 5));
  auto shown = sim::uikit::ShownBalloonTips();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(u"tip", shown[0].text);
  EXPECT_EQ(40, shown[0].point.x);
  EXPECT_EQ(50, shown[0].point.y);
  EXPECT_EQ(5, shown[0].mode);
  // The screen shows it: a grey border at the point, the pale plate inside,
  // dark text on the plate.
  const auto pixelAt = [](LONG x, LONG y) {
    // Composes an area of a single pixel and reads it at (0, 0). The canvas belongs to the caller
    // and is deleted at once.
    HCANVAS canvas = sim::uikit::ComposeScreenArea(RECT{x, y, x + 1, y + 1});
    const uint32_t pixel = canvas != nullptr ? sim::pixmill::CanvasPixel(canvas, 0, 0) : 0;
    if (canvas != nullptr) (void)DeleteCanvas(canvas);
    return pixel;
  };
  EXPECT_EQ(0xFF8C8C8Cu, pixelAt(40, 50));
  // Three pixels further in on both axes, past the border.
  EXPECT_EQ(0xFFFFFFE1u, pixelAt(43, 53));
  HCANVAS plate = sim::uikit::ComposeScreenArea(RECT{40, 50, 80, 80});
  ASSERT_NE(nullptr, plate);
  size_t dark = 0;
  for (LONG y = 0; y < 30; ++y) {
    // Looks at the lowest byte, blue: the plate has 0xE1 and the border 0x8C, both above 0x80, so
    // neither is counted as dark and what remains is the text.
    for (LONG x = 0; x < 40; ++x) dark += (sim::pixmill::CanvasPixel(plate, x, y) & 0xFF) < 0x80 ? 1 : 0;
  }
  (void)DeleteCanvas(plate);
  EXPECT_GT(dark, 0u);
  BOOL on = FALSE;
  ASSERT_EQ(S_OK, tip->IsTipShown(&on));
  EXPECT_TRUE(on);
  ASSERT_EQ(S_OK, tip->CloseTip());
  EXPECT_TRUE(sim::uikit::ShownBalloonTips().empty());
  // The screen has to lose the plate as well, not just the list of shown tips.
  EXPECT_NE(0xFFFFFFE1u, pixelAt(43, 53));
  ASSERT_EQ(S_OK, tip->ShowTipAt(POINT{1, 2}, 5));
  // Gives up the reference without CloseTip, so the tip has to disappear when the object ends.
  tip.Release();
  EXPECT_TRUE(sim::uikit::ShownBalloonTips().empty());
}

}  // namespace
}  // namespace uikit_test
