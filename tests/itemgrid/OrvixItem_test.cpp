// The item cell: its geometry, caption, tooltip, alpha, progress, badge,
// highlight, selection event, drag payload, registration with the update
// manager and with COM, and what it leaves behind when it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CellTestSupport.h"
#include "core/RegistryDump.h"
#include "core/LXListeners.h"
#include "core/TextPainter.h"
#include "itemgrid/ItemMgr.h"
#include "winapi/input.h"
#include "winapi_gdi/gdi.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kApp = 300000201;

// Adds an event listener to the cell fixture. It records each event id and, where the event brings
// data, the bSelected value, so that a test can compare whole sequences.
class OrvixItemTest : public CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    m_events.SetMethod(&OrvixItemTest::OnEvent);
  }

  HRESULT OnEvent(DWORD eventId, ILXElement*, IUnknown* argument) {
    m_seen.push_back(eventId);
    // The query gives null for a missing argument or one of another type. The event id is then
    // recorded without a value, which would show up as two lists of different length.
    if (ATL::CComQIPtr<IZRData> data{argument}) {
      LONG selected = -1;
      if (SUCCEEDED(data->GetInt(u"bSelected", &selected))) m_selectedValues.push_back(selected);
    }
    return S_OK;
  }

  static LONG Alpha(IOrvixItem* cell) {
    LONG alpha = -1;
    EXPECT_EQ(S_OK, cell->GetAlpha(&alpha));
    return alpha;
  }
  // Reads any UINT32 property through a pointer to its getter. The odd start value shows up in the
  // comparison if a getter reports success without writing.
  static UINT32 Get(IOrvixItem* cell, HRESULT (STDMETHODCALLTYPE IOrvixItem::*getter)(UINT32*)) {
    UINT32 value = 0xDEAD;
    EXPECT_EQ(S_OK, (cell->*getter)(&value));
    return value;
  }

  CLXEventListenerPtr<OrvixItemTest> m_events{this};
  std::vector<DWORD> m_seen;
  std::vector<LONG> m_selectedValues;
};

// Pins the default layout as screen-independent numbers: the size belongs to the cell, while the
// two rectangles include its position in the container.
TEST_F(OrvixItemTest, DefaultGeometryAndRectangles) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1, {100, 200});
  ASSERT_TRUE(cell);
  SIZE size{};
  ASSERT_EQ(S_OK, cell->GetSize(&size));
  EXPECT_EQ(82, size.cx);
  EXPECT_EQ(86, size.cy);
  ASSERT_EQ(S_OK, cell->get_IconSize(&size));
  EXPECT_EQ(48, size.cx);
  EXPECT_EQ(48, size.cy);
  RECT rect{};
  ASSERT_EQ(S_OK, cell->GetIconRect(&rect));
  // The icon rectangle is 52 wide, a 48 icon with 2 on each side, and centred: (82 - 52) / 2 = 15,
  // so left is 100 + 15 = 115. It starts 9 below the cell's top, at 209, and ends at 261.
  EXPECT_TRUE(rect == (RECT{115, 209, 167, 261})) << Show(rect);
  ASSERT_EQ(S_OK, cell->GetTextRect(&rect));
  // The caption begins where the icon rectangle ends, at 261, and is 22 high. It is inset 7 on
  // both sides: 100 + 7 = 107 and 182 - 7 = 175.
  EXPECT_TRUE(rect == (RECT{107, 261, 175, 283})) << Show(rect);
  // A smaller icon leaves the icon rectangle 52 wide.
  ASSERT_EQ(S_OK, cell->put_IconSize(40, 40));
  ASSERT_EQ(S_OK, cell->get_IconSize(&size));
  EXPECT_EQ(40, size.cx);
  ASSERT_EQ(S_OK, cell->GetIconRect(&rect));
  EXPECT_TRUE(rect == (RECT{115, 209, 167, 261})) << Show(rect);
  EXPECT_EQ(E_FAIL, cell->GetIconRect(nullptr));
  EXPECT_EQ(E_FAIL, cell->GetTextRect(nullptr));
}

TEST_F(OrvixItemTest, TheIconBoxIsPaintedCentredAtItsSize) {
  // A fully transparent shadow adds nothing to the pixels, so the alpha values read below come
  // from the icon alone.
  ReplaceSkinPicture(u"48_shadow.png", 52, 52, 0);
  const std::u16string icon = WritePicture(u"C:\\Icons\\blue.png", 48, 48, 0xFF0000FF);
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  // Mask and caption are switched off for the same reason: either could put pixels where the test
  // expects none.
  ASSERT_EQ(S_OK, cell->put_MaskIcon(0));
  ASSERT_EQ(S_OK, cell->put_CaptionHidden(1));
  ASSERT_EQ(S_OK, cell->put_IconPath(CZRBSTR(icon.c_str())));
  // 40 plus 2 on each side makes 44, and (82 - 44) / 2 = 19. The box therefore covers x 19 to 63
  // and y 9 to 53.
  ASSERT_EQ(S_OK, cell->put_IconSize(40, 40));  // the box 44 x 44 at (19, 9)
  ATL::CComPtr<ILXRender> renderer;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                         reinterpret_cast<void**>(&renderer)));
  ASSERT_EQ(S_OK, renderer->Attach(cell));
  HCANVAS canvas = CreateCanvas(82, 86, nullptr);
  (void)SetCanvasFilter(canvas, PMF_ALPHA);
  ASSERT_EQ(S_OK, renderer->Render(canvas, 0));
  // The top byte of a pixel is its alpha, which is enough to tell painted from empty.
  const auto alpha = [&](int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y) >> 24; };
  EXPECT_GT(alpha(41, 30), 200u);
  // The points surround the box edges. x 22 is just inside the left edge, while x 17, y 7 and y 60
  // lie outside. A box left at 52 would reach from 15 to 67 and from 9 to 61 and so cover both x
  // 17 and y 60.
  EXPECT_GT(alpha(22, 30), 200u);
  EXPECT_EQ(0u, alpha(17, 30));
  EXPECT_EQ(0u, alpha(41, 7));
  EXPECT_EQ(0u, alpha(41, 60));
  (void)DeleteCanvas(canvas);
  // Detaches the renderer so that it lets go of the cell before the cell is used further.
  ASSERT_EQ(S_OK, renderer->Attach(nullptr));
  HTEXTURE texture = nullptr;
  ASSERT_EQ(S_OK, cell->GetIconTexture(&texture));
  EXPECT_NE(nullptr, texture);
  EXPECT_EQ(E_INVALIDARG, cell->GetIconTexture(nullptr));
}

TEST_F(OrvixItemTest, WithoutALogicNoIconTextureIsWritten) {
  // NewCell gives a cell that has received no id, and without one it has no logic object to ask
  // for an icon.
  ATL::CComPtr<IOrvixItem> cell = NewCell(m_container);
  // A marker that is never dereferenced. The call reports success and leaves the variable alone,
  // so a caller must set it to null beforehand to learn whether a texture came back.
  HTEXTURE texture = reinterpret_cast<HTEXTURE>(0x10);
  EXPECT_EQ(S_OK, cell->GetIconTexture(&texture));
  EXPECT_EQ(reinterpret_cast<HTEXTURE>(0x10), texture);
  HCANVAS canvas = CreateCanvas(82, 86, nullptr);
  EXPECT_EQ(E_FAIL, cell->DrawDragImage(canvas, 0, nullptr));
  EXPECT_EQ(E_FAIL, cell->DrawDragImage(nullptr, 0, nullptr));
  (void)DeleteCanvas(canvas);
}

TEST_F(OrvixItemTest, CaptionsTheUnknownTextAndResettingIt) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  const std::u16string unknown = Bundle(u"MYAPP_TOOLTIP_UNKNOWN");
  ASSERT_FALSE(unknown.empty());
  EXPECT_EQ(unknown, Caption(cell));
  // The unknown text is only what the getter answers. The painter comes into being with the first
  // real caption, so code that uses CaptionPainter has to expect null before that.
  EXPECT_EQ(nullptr, Impl(cell)->CaptionPainter());

  ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(u"Mail")));
  EXPECT_EQ(u"Mail", Caption(cell));
  ILXTextObject* painter = Impl(cell)->CaptionPainter();
  ASSERT_NE(nullptr, painter);
  DWORD format = 0, colour = 0;
  BOOL on = FALSE;
  ASSERT_EQ(S_OK, painter->GetTextFormat(&format));
  ASSERT_EQ(S_OK, painter->GetTextColor(&colour));
  EXPECT_EQ(0x8025u, format);
  EXPECT_EQ(0xFF000000u, colour);
  // Both switches of the painter have to be on from the start.
  for (LONG which : {0, 1}) {
    ASSERT_EQ(S_OK, painter->GetSwitch(which, &on));
    EXPECT_TRUE(on);
  }
  // Nothing set a tip here: storing the caption also stores it as the caption tip, which is what
  // the tooltip falls back to.
  CZRBSTR tip;
  ASSERT_EQ(S_OK, cell->get_CaptionTip(&tip));
  EXPECT_EQ(u"Mail", tip.ToString().Str());
  EXPECT_EQ(u"Mail", Tooltip(cell));

  // A null text changes nothing; an empty one is the unknown text.
  ASSERT_EQ(S_OK, cell->put_Caption(nullptr));
  EXPECT_EQ(u"Mail", Caption(cell));
  // The getter must not return the empty string, so an empty caption reads the same as one that
  // was never set.
  ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(u"")));
  EXPECT_EQ(unknown, Caption(cell));

  // A reset keeps the painter's text and the tip, and drops the icon path.
  ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(u"Mail")));
  ASSERT_EQ(S_OK, cell->put_IconPath(CZRBSTR(u"C:\\Icons\\mail.png")));
  ASSERT_EQ(S_OK, cell->ResetCaption());
  // After the reset the getter and the painter disagree on purpose: the caption reads as unknown
  // while the painter still holds "Mail". The painter pointer taken earlier is used again below,
  // so the reset must not replace the object.
  EXPECT_EQ(unknown, Caption(cell));
  EXPECT_TRUE(Impl(cell)->Logic()->GetIconPath().IsEmpty());
  CZRBSTR kept;
  ASSERT_EQ(S_OK, painter->GetText(&kept));
  EXPECT_EQ(u"Mail", kept.ToString().Str());
  EXPECT_EQ(u"Mail", Tooltip(cell));

  // Any value hides the caption.
  ASSERT_EQ(S_OK, cell->put_CaptionHidden(0));
  // The setter was given 0 and the property still reads 1. A caller cannot show the caption again
  // by passing 0.
  EXPECT_EQ(1u, Get(cell, &IOrvixItem::get_CaptionHidden));
}

// Three texts compete for the tooltip: the override, then the status, then the caption. An empty
// text passes the turn to the next one, and the switch silences all three.
TEST_F(OrvixItemTest, TheTooltipFollowsItsTextsInOrder) {
  struct Case {
    const char* name;
    UINT32 enabled;
    const char16_t* overrideTip;
    const char16_t* statusTip;
    std::u16string shown;
  };
  const Case cases[] = {
      {"override first", 1, u"a", u"b", u"a"},
      {"status next", 1, u"", u"b", u"b"},
      {"the caption last", 1, u"", u"", u"Caption"},
      {"switched off", 0, u"a", u"b", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
    ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(u"Caption")));
    ASSERT_EQ(S_OK, cell->put_OverrideTip(CZRBSTR(c.overrideTip)));
    ASSERT_EQ(S_OK, cell->put_StatusTip(CZRBSTR(c.statusTip)));
    ASSERT_EQ(S_OK, cell->put_TooltipEnabled(c.enabled));
    // The last row has texts to show and still expects "", so the switch is tested before any text
    // is chosen.
    EXPECT_EQ(c.shown, Tooltip(cell));
    (void)cell->Destroy();
  }
}

// Both states write the one alpha value of the cell: 128 for cut, 155 for dimmed, 255 for neither.
// With both set, cut wins.
TEST_F(OrvixItemTest, CutAndDimmedSetTheAlpha) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  struct Step {
    HRESULT (STDMETHODCALLTYPE IOrvixItem::*put)(UINT32);
    UINT32 value;
    LONG alpha;
  };
  // The order matters. Step 3 clears dimmed while cut still holds, so alpha returns to 128 and not
  // to 255. Step 7 clears cut while dimmed holds and gives 155. A setter that looked only at its
  // own value would fail at these two steps.
  const Step steps[] = {{&IOrvixItem::put_Cut, 1, 128},    {&IOrvixItem::put_Dimmed, 1, 155},
                        {&IOrvixItem::put_Dimmed, 0, 128}, {&IOrvixItem::put_Cut, 0, 255},
                        {&IOrvixItem::put_Dimmed, 1, 155}, {&IOrvixItem::put_Cut, 1, 128},
                        {&IOrvixItem::put_Cut, 0, 155},    {&IOrvixItem::put_Dimmed, 0, 255}};
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++index));
    ASSERT_EQ(S_OK, (cell->*step.put)(step.value));
    EXPECT_EQ(step.alpha, Alpha(cell));
  }
}

TEST_F(OrvixItemTest, TheProgressBarComesBelow100AndGoesAt100) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  // A draw option other than 0 is set first, so that its reset at 100 can be seen.
  ASSERT_EQ(S_OK, cell->put_IconDrawOption(5));
  // Progress 0 already makes the bar, since each value below 100 counts as running.
  ASSERT_EQ(S_OK, cell->put_Progress(0));
  ILXProgress* bar = Impl(cell)->ProgressBar();
  ASSERT_NE(nullptr, bar);
  LONG pos = -1, low = -1, high = -1;
  ASSERT_EQ(S_OK, bar->GetPos(&pos));
  ASSERT_EQ(S_OK, bar->GetRange(&low, &high));
  EXPECT_EQ(0, pos);
  EXPECT_EQ(0, low);
  EXPECT_EQ(100, high);
  RECT rect{};
  ASSERT_EQ(S_OK, bar->GetRect(&rect));
  // The bar is 44 wide and centred, (82 - 44) / 2 = 19, and 6 high, ending at 53.
  EXPECT_TRUE(rect == (RECT{19, 47, 63, 53})) << Show(rect);
  CZRBSTR style;
  ASSERT_EQ(S_OK, bar->GetStyleName(&style));
  EXPECT_EQ(u"orvix_progress", style.ToString().Str());
  EXPECT_FALSE(HiddenOf(bar));
  ATL::CComPtr<ILXElement> parent;
  ASSERT_EQ(S_OK, bar->GetParentElement(&parent));
  // The cast picks the same interface as the parent pointer. Pointers to different interfaces of
  // one object need not be equal.
  EXPECT_EQ(static_cast<ILXElement*>(cell.p), parent.p);

  ASSERT_EQ(S_OK, cell->put_Progress(99));
  // Later values move the existing bar. Making a new one for each step would leave children
  // behind.
  EXPECT_EQ(bar, Impl(cell)->ProgressBar());
  ASSERT_EQ(S_OK, bar->GetPos(&pos));
  EXPECT_EQ(99, pos);
  EXPECT_EQ(99u, Get(cell, &IOrvixItem::get_Progress));

  // Counting live elements shows that the bar was destroyed and not just taken out of the cell.
  const size_t live = sim::uikit::LiveElementCount();
  ASSERT_EQ(S_OK, cell->put_Progress(100));
  EXPECT_EQ(nullptr, Impl(cell)->ProgressBar());
  EXPECT_EQ(live - 1, sim::uikit::LiveElementCount());
  UINT32 option = 7;
  ASSERT_EQ(S_OK, cell->get_IconDrawOption(&option));
  EXPECT_EQ(0u, option);
  ASSERT_EQ(S_OK, cell->put_IconDrawOption(5));
  // The clean-up at 100 belongs to removing a bar. Without one, the draw option keeps its 5 and
  // the call still succeeds.
  ASSERT_EQ(S_OK, cell->put_Progress(100));  // no bar: nothing happens
  ASSERT_EQ(S_OK, cell->get_IconDrawOption(&option));
  EXPECT_EQ(5u, option);

  // Hidden progress: the bar goes and progress is refused, not stored.
  ASSERT_EQ(S_OK, cell->put_Progress(30));
  ASSERT_NE(nullptr, Impl(cell)->ProgressBar());
  ASSERT_EQ(S_OK, cell->put_ProgressVisible(0));
  EXPECT_EQ(nullptr, Impl(cell)->ProgressBar());
  EXPECT_EQ(E_FAIL, cell->put_Progress(50));
  // The refused 50 leaves the last accepted value, 30, in place.
  EXPECT_EQ(30u, Get(cell, &IOrvixItem::get_Progress));
  EXPECT_EQ(E_FAIL, cell->get_ProgressVisible(nullptr));
  EXPECT_EQ(E_FAIL, cell->get_IconDrawOption(nullptr));
  // The getters do not agree on the error for a null pointer: this one gives E_INVALIDARG, the two
  // above E_FAIL. Callers that compare codes depend on it.
  EXPECT_EQ(E_INVALIDARG, cell->get_Progress(nullptr));
}

TEST_F(OrvixItemTest, TheBadgeIsMadeOnceAndCoversTheCell) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1, {100, 200});
  ASSERT_EQ(S_OK, cell->SetNotify(2, nullptr));
  CItemNotifyCtrl* badge = Impl(cell)->Badge();
  ASSERT_NE(nullptr, badge);
  RECT rect{};
  ASSERT_EQ(S_OK, badge->GetRect(&rect));
  // The rectangle starts at 0, 0 although the cell stands at (100, 200), because a child is placed
  // relative to its parent.
  EXPECT_TRUE(rect == (RECT{0, 0, 82, 86})) << Show(rect);
  // State 0 empties the badge but keeps the control, so the pointer stays valid for the next
  // state.
  ASSERT_EQ(S_OK, cell->SetNotify(0, nullptr));
  EXPECT_EQ(badge, Impl(cell)->Badge());
  // An unknown state is refused without harm to the badge that exists.
  EXPECT_EQ(E_FAIL, cell->SetNotify(9, nullptr));
  EXPECT_EQ(badge, Impl(cell)->Badge());
}

TEST_F(OrvixItemTest, TheHighlightGoesAwayByItselfAndLightsAgainLater) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  ASSERT_EQ(S_OK, cell->put_Highlight(1));
  CItemLightCtrl* light = Impl(cell)->Light();
  ASSERT_NE(nullptr, light);
  EXPECT_EQ(1u, Get(cell, &IOrvixItem::get_Highlight));
  RECT rect{};
  ASSERT_EQ(S_OK, light->GetRect(&rect));
  EXPECT_TRUE(rect == (RECT{0, 0, 82, 86})) << Show(rect);
  // Sixteen frame ticks, then the fade down to nothing.
  AdvanceAndRun(16 * 300);
  // After 16 x 300 = 4800 ms the frames are through but the fade is not, so it must still be the
  // same control.
  EXPECT_EQ(light, Impl(cell)->Light());
  AdvanceAndRun(3000);
  // Nobody called put_Highlight(0). The light takes itself out of the cell when its fade ends, and
  // the cell has to drop its pointer and its flag at that moment, or the getter would go on
  // reporting 1.
  EXPECT_EQ(nullptr, Impl(cell)->Light());
  EXPECT_EQ(0u, Get(cell, &IOrvixItem::get_Highlight));
  LONG children = -1;
  ASSERT_EQ(S_OK, cell->GetChildCount(&children));
  EXPECT_EQ(0, children);

  // Lit again, a new glow runs; turned off, it goes at once.
  ASSERT_EQ(S_OK, cell->put_Highlight(1));
  ASSERT_NE(nullptr, Impl(cell)->Light());
  // 600 ms is in the middle of the glow, so turning it off has to stop a light whose ticks are
  // still running.
  AdvanceAndRun(600);
  ASSERT_EQ(S_OK, cell->put_Highlight(0));
  EXPECT_EQ(nullptr, Impl(cell)->Light());
  EXPECT_EQ(0u, Get(cell, &IOrvixItem::get_Highlight));
  ASSERT_EQ(S_OK, cell->GetChildCount(&children));
  EXPECT_EQ(0, children);
  // Runs well past the length of a whole glow. A tick left over from the removed light would fire
  // here, on a control that is gone.
  AdvanceAndRun(6000);
}

// Both directions of put_Selected fire the event, and the bSelected value in its data tells them
// apart.
TEST_F(OrvixItemTest, SelectionFiresEvent7WithItsValueAndBringsTheCellToTheFront) {
  ATL::CComPtr<IOrvixItem> first = MakeCell(kApp, 1);
  ATL::CComPtr<IOrvixItem> second = MakeCell(kApp + 1, 1, {82, 0});
  ATL::CComQIPtr<ILXEventSupporter> events(first);
  ASSERT_TRUE(events);
  ASSERT_EQ(S_OK, events->AddEventListener(kItemEventSelected, m_events));
  ASSERT_EQ(S_OK, first->put_Selected(1));
  ASSERT_EQ(S_OK, first->put_Selected(0));
  EXPECT_EQ((std::vector<DWORD>{7, 7}), m_seen);
  EXPECT_EQ((std::vector<LONG>{1, 0}), m_selectedValues);
  LONG index = -1, count = -1;
  ASSERT_EQ(S_OK, m_container->GetChildIndex(first, &index));
  ASSERT_EQ(S_OK, m_container->GetChildCount(&count));
  // The last child is the one in front. The first cell was made before the second and so started
  // behind it, which means that the selection moved it.
  EXPECT_EQ(count - 1, index);
  // Selected, the cell rests on the pressed picture.
  ASSERT_EQ(S_OK, first->put_Selected(1));
  ATL::CComPtr<IUnknown> background;
  ASSERT_EQ(S_OK, first->GetBackground(&background));
  ATL::CComQIPtr<ILXImage> picture(background);
  ASSERT_TRUE(picture);
  CZRBSTR path;
  ASSERT_EQ(S_OK, picture->GetPath(&path));
  // The picture stays on the pressed one with no mouse involved, as long as the cell is selected.
  EXPECT_EQ(Res(COrvixItem::kPressedPicture), path.ToString().Str());
  ASSERT_EQ(S_OK, events->RemoveEventListenerFromAll(m_events));
}

TEST_F(OrvixItemTest, AMoveAnimationPlaysOnlyBetweenTwoPoints) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  const size_t before = sim::uikit::RunningAnimationCount();
  // Equal start and end points succeed without starting an animation.
  ASSERT_EQ(S_OK, cell->AnimateMove(10, 10, 10, 10));
  EXPECT_EQ(before, sim::uikit::RunningAnimationCount());
  ASSERT_EQ(S_OK, cell->AnimateMove(0, 0, 164, 86));
  EXPECT_EQ(before + 1, sim::uikit::RunningAnimationCount());
  // Stopping has to end the running animation at once, with no time passing.
  ASSERT_EQ(S_OK, cell->StopMoveAnimation());
  EXPECT_EQ(before, sim::uikit::RunningAnimationCount());
  ASSERT_EQ(S_OK, cell->AnimateMove(0, 0, 164, 86));
  // This time it is left to finish. 330 ms is enough for it to end by itself and leave the cell
  // exactly at the end point.
  AdvanceAndRun(10 * 30 + 30);
  EXPECT_EQ(before, sim::uikit::RunningAnimationCount());
  RECT rect{};
  ASSERT_EQ(S_OK, cell->GetRect(&rect));
  EXPECT_EQ(164, rect.left);
  EXPECT_EQ(86, rect.top);
}

// Compares pictures pixel by pixel in place of reading text. The second cell carries the
// many-items text as its real caption and so supplies the picture that the first must produce when
// asked for many.
TEST_F(OrvixItemTest, TheDragPictureShowsTheManyItemsTextWhenManyAreDragged) {
  ATL::CComPtr<IOrvixItem> named = MakeCell(kApp, 1);
  ATL::CComPtr<IOrvixItem> many = MakeCell(kApp + 1, 1);
  ASSERT_EQ(S_OK, named->put_Caption(CZRBSTR(u"Mail")));
  ASSERT_EQ(S_OK, many->put_Caption(CZRBSTR(Bundle(u"APP_SCREEN_DRAG_MULTI_FILE").c_str())));
  // Each call draws on a new canvas, so no picture contains remains of the one before.
  const auto picture = [](IOrvixItem* cell, UINT32 multi) {
    HCANVAS canvas = CreateCanvas(100, 100, nullptr);
    (void)SetCanvasFilter(canvas, PMF_ALPHA);
    POINT offset{5, 5};
    EXPECT_EQ(S_OK, cell->DrawDragImage(canvas, multi, &offset));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) pixels.push_back(sim::pixmill::CanvasPixel(canvas, x, y));
    }
    (void)DeleteCanvas(canvas);
    return pixels;
  };
  // The two place modes draw the caption with different painters, and the exchange of the text has
  // to work in both.
  for (UINT32 mode : {1u, 2u}) {
    SCOPED_TRACE("place mode " + std::to_string(mode));
    ASSERT_EQ(S_OK, named->put_PlaceMode(mode));
    ASSERT_EQ(S_OK, many->put_PlaceMode(mode));
    EXPECT_EQ(picture(many, 0), picture(named, 1));
    // Guards the comparison above, which would also hold if no caption were drawn at all.
    EXPECT_NE(picture(named, 0), picture(named, 1));
  }
  // The caption painter gets the name back.
  CZRBSTR text;
  // Drawing for many items puts the other text into the cell's own painter for a moment. If it
  // were not put back, the cell would keep showing it after the drag.
  ASSERT_EQ(S_OK, Impl(named)->CaptionPainter()->GetText(&text));
  EXPECT_EQ(u"Mail", text.ToString().Str());
}

// A press on a cell with a long caption lets it grow to the full text, and losing the focus
// shrinks it again. Single-line cells take no part in this.
TEST_F(OrvixItemTest, AnExpandedCaptionGrowsTheCellUntilTheFocusGoes) {
  struct Row {
    LONG h;
    LONG height;
  };
  for (const Row& row : {Row{44, 111}, Row{42, 109}, Row{51, 118}}) {
    // The caption's 22 are exchanged for the measured height, plus 3: 86 - 22 + 44 + 3 = 111, and
    // likewise 109 for 42 and 118 for 51.
    EXPECT_EQ(row.height, COrvixItem::ExpandedHeight(86, 22, 3, row.h)) << "h " << row.h;
  }
  const char16_t* longName = u"一个很长很长的应用名称还要更长一些的文字";
  for (UINT32 mode : {1u, 2u}) {
    SCOPED_TRACE("place mode " + std::to_string(mode));
    ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1, {100, 200});
    ASSERT_EQ(S_OK, cell->put_PlaceMode(mode));
    ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(longName)));
    // What the cell's painters measure for the caption.
    HCANVAS scratch = CreateCanvas(82, 86, nullptr);
    // A copy, because Draw receives the rectangle by a pointer that is not const.
    RECT r = COrvixItem::kCaptionRect;
    CNormalText normal;
    // Mode 1 measures with the plain text and mode 2 with the shadowed one. Their heights may
    // differ, so the expected height has to come from the painter that the mode uses.
    CShadowText shadow;
    const int h = mode == 1 ? normal.Draw(scratch, longName, -1, &r, 0xA411)
                            : shadow.Draw(scratch, longName, -1, &r, 0xA411, 0xFFFFFF, 0, 2, 2);
    (void)DeleteCanvas(scratch);
    // The name has to need more than one line here, or the growth expected below would prove
    // nothing.
    ASSERT_GT(h, 22);

    // A single-line cell does not grow.
    LXMessage down{};
    // Word 0 holds the message and words 4 and 5 the point. (140, 240) is 40 to the right of and
    // 40 below the corner of the cell at (100, 200), so it falls inside.
    down.words[0] = LXM_LBUTTONDOWN;
    down.words[4] = 140;
    down.words[5] = 240;
    BOOL handled = FALSE;
    LXWORD result = 0;
    ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &down, &handled, &result, 0));
    SIZE size{};
    ASSERT_EQ(S_OK, cell->GetSize(&size));
    EXPECT_EQ(86, size.cy);
    EXPECT_FALSE(Impl(cell)->IsExpanded());

    ASSERT_EQ(S_OK, cell->put_SingleLineCaption(0));
    // The same press again. Only the single-line setting has changed, so the growth depends on it
    // alone.
    ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &down, &handled, &result, 0));
    ASSERT_EQ(S_OK, cell->GetSize(&size));
    EXPECT_EQ(82, size.cx);
    EXPECT_EQ(COrvixItem::ExpandedHeight(86, 22, 3, h), size.cy);
    EXPECT_TRUE(Impl(cell)->IsExpanded());
    RECT text{};
    ASSERT_EQ(S_OK, cell->GetTextRect(&text));
    // Only the bottom edge moves: the text keeps its place at 261 and extends down by the measured
    // h. The width of the cell stays 82 as well.
    EXPECT_TRUE(text == (RECT{107, 261, 175, 261 + h})) << Show(text);

    // Focus gained changes nothing; focus lost collapses.
    LXMessage focus{};
    focus.words[0] = LXM_FOCUSCHANGE;
    // Word 4 carries the new state, 1 for focus gained and 0 for focus lost.
    focus.words[4] = 1;
    ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &focus, &handled, &result, 0));
    EXPECT_TRUE(Impl(cell)->IsExpanded());
    focus.words[4] = 0;
    ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &focus, &handled, &result, 0));
    ASSERT_EQ(S_OK, cell->GetSize(&size));
    EXPECT_EQ(86, size.cy);
    EXPECT_FALSE(Impl(cell)->IsExpanded());
    ASSERT_EQ(S_OK, cell->GetTextRect(&text));
    // The text rectangle has to shrink with the cell, back to 261 + 22 = 283.
    EXPECT_TRUE(text == (RECT{107, 261, 175, 283})) << Show(text);
  }
}

// The cell allocates the payload when a drag begins, hands it out through the message words, and
// frees it at the end of the drag or with itself. The payload in the message is borrowed, so a
// receiver must not free it or keep it beyond the drag.
TEST_F(OrvixItemTest, TheDragPayloadIsTheCellsOwnAndFreedByIt) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  LXMessage begin{};
  begin.words[0] = LXM_DRAGBEGIN;
  BOOL handled = FALSE;
  LXWORD result = 0;
  ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &begin, &handled, &result, 0));
  const auto* payload = reinterpret_cast<const OrvixItemDragPayload*>(begin.words[kDragPayloadWord]);
  ASSERT_NE(nullptr, payload);
  EXPECT_EQ(payload, Impl(cell)->DragPayload());
  EXPECT_EQ(48, begin.words[kDragPayloadSizeWord]);
  EXPECT_EQ(kApp, payload->itemId);
  ASSERT_NE(nullptr, payload->block);
  EXPECT_EQ(kApp, payload->block->itemId);
  const BYTE* raw = reinterpret_cast<const BYTE*>(payload);
  // Reads the block pointer at byte 40 directly. This pins the layout for readers that know the
  // payload only as 48 raw bytes, so adding or moving a field breaks them.
  EXPECT_EQ(reinterpret_cast<const void*>(payload->block), *reinterpret_cast<void* const*>(raw + 40));

  // A message naming another 48-byte block leaves it alone (freeing it would
  // be a fault the sanitizer reports).
  OrvixItemDragPayload someoneElses{};
  LXMessage foreign{};
  foreign.words[0] = LXM_DRAGEND;
  foreign.words[kDragPayloadWord] = reinterpret_cast<LXWORD>(&someoneElses);
  // The size matches that of a real payload, which leaves the address as the only way to tell the
  // blocks apart.
  foreign.words[kDragPayloadSizeWord] = 48;
  ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &foreign, &handled, &result, 0));
  EXPECT_EQ(reinterpret_cast<LXWORD>(&someoneElses), foreign.words[kDragPayloadWord]);
  // The cell's own payload is released all the same: the drag is over, whatever block the message
  // names.
  EXPECT_EQ(nullptr, Impl(cell)->DragPayload());

  // Its own payload named at the end is freed and the pointer cleared.
  ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &begin, &handled, &result, 0));
  LXMessage end{};
  end.words[0] = LXM_DRAGEND;
  // The second begin has overwritten the payload word in the reused message, so this is the new
  // payload and not the one already freed.
  end.words[kDragPayloadWord] = begin.words[kDragPayloadWord];
  end.words[kDragPayloadSizeWord] = 48;
  ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &end, &handled, &result, 0));
  // Clearing the word keeps whoever reads the message next from following a freed pointer.
  EXPECT_EQ(0, end.words[kDragPayloadWord]);
  EXPECT_EQ(nullptr, Impl(cell)->DragPayload());

  // A drag that never ends is freed with the cell (the leak checker watches).
  ASSERT_EQ(S_OK, Impl(cell)->HandleMessage(cell, &begin, &handled, &result, 0));
  ASSERT_EQ(S_OK, cell->Destroy());
}

TEST_F(OrvixItemTest, ANewIdMovesTheCellInTheUpdateManager) {
  ATL::CComPtr<IOrvixItem> cell = MakeCell(kApp, 1);
  COrvixItemUpdateMgr* updates = Singlton<COrvixItemUpdateMgr>::Instance();
  EXPECT_TRUE(updates->FindItems(kApp, nullptr));
  // The cell must leave its old id before or while it takes the new one. If it stayed under both,
  // events for the old application would still change it.
  ASSERT_EQ(S_OK, cell->put_Id(kApp + 5));
  EXPECT_FALSE(updates->FindItems(kApp, nullptr));
  std::vector<ATL::CComPtr<IOrvixItem>> cells;
  ASSERT_TRUE(updates->FindItems(kApp + 5, &cells));
  ASSERT_EQ(1u, cells.size());
  EXPECT_EQ(cell.p, cells[0].p);
  // The list holds a reference to the cell, which is given up before the cell is destroyed.
  cells.clear();
  ASSERT_EQ(S_OK, cell->Destroy());
  EXPECT_EQ(0u, updates->ItemIdCount());
}

// Gives each cell everything it can own at once, a caption, badge, bar, light and running move,
// and then drops the manager while all of that is still active.
TEST_F(OrvixItemTest, AManagersCellsLeaveNoElementAndNoRegistrationBehind) {
  // Taken before the manager exists, so the final comparison covers every element made in the
  // block.
  const size_t before = sim::uikit::LiveElementCount();
  {
    ItemMgr manager;
    // Two application ids and two from the lower range, so that more than one kind of cell is
    // taken down.
    for (UINT32 id : {kApp, kApp + 1, 200001501u, 200001601u}) {
      ATL::CComPtr<IOrvixItem> cell;
      // The flag lets GetItem make the cell if it does not exist. The local pointer ends with each
      // round, so it is not what keeps the cells alive.
      manager.GetItem(id, &cell, true);
      ASSERT_TRUE(cell);
      ASSERT_EQ(S_OK, m_container->AddChild(cell, 0));
      ASSERT_EQ(S_OK, cell->put_Caption(CZRBSTR(u"Name")));
      ASSERT_EQ(S_OK, cell->SetNotify(1, nullptr));
      ASSERT_EQ(S_OK, cell->put_Progress(20));
      ASSERT_EQ(S_OK, cell->put_Highlight(1));
      ASSERT_EQ(S_OK, cell->AnimateMove(0, 0, 10, 10));
    }
    EXPECT_EQ(4u, Singlton<COrvixItemUpdateMgr>::Instance()->ItemIdCount());
  }
  // The end of the block destroyed the manager, and its cells must have left both the update
  // manager and the container by now.
  EXPECT_EQ(0u, Singlton<COrvixItemUpdateMgr>::Instance()->ItemIdCount());
  LONG children = -1;
  ASSERT_EQ(S_OK, m_container->GetChildCount(&children));
  EXPECT_EQ(0, children);
  // Lets the timers and animations that were running at the time come due. The elements are
  // counted only afterwards, so those whose release was delayed are not taken for leaks.
  AdvanceAndRun(6000);
  EXPECT_EQ(before, sim::uikit::LiveElementCount());
}

// The class is entered under two class ids. Its own has the program ids, while the service id has
// only the description and the server.
TEST_F(OrvixItemTest, TheCellIsRegisteredUnderItsClassIdAndTheServiceId) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  // Each line of the dump is a key, a bar, and a value name with its data, where @ is the default
  // value. A set makes the checks independent of the order of registration.
  const std::set<std::string> all = regdump::ClassesRoot();
  const std::string own = "{82B740C2-A498-41CE-AE39-833168FD4980}";
  const std::string service = "{331C841A-B92F-482E-B604-02F0A7030062}";
  EXPECT_TRUE(all.count("COrvixItem.COrvixItem.1\\CLSID|@=" + own));
  EXPECT_TRUE(all.count("COrvixItem.COrvixItem\\CLSID|@=" + own));
  EXPECT_TRUE(all.count("CLSID\\" + own + "\\ProgID|@=COrvixItem.COrvixItem.1"));
  EXPECT_TRUE(all.count("CLSID\\" + service + "|@=COrvixItem Object"));
  EXPECT_TRUE(all.count("CLSID\\" + service + "\\InprocServer32|ThreadingModel=apartment"));
  // A program id under the service id would give the names a second class to lead to, so each line
  // is searched for one.
  for (const std::string& line : all) {
    EXPECT_EQ(std::string::npos, line.find("CLSID\\" + service + "\\ProgID")) << line;
    EXPECT_EQ(std::string::npos, line.find("CLSID\\" + service + "\\VersionIndependentProgID")) << line;
  }
  for (const char* name : {"CItemNotifyCtrl.CItemNotifyCtrl.1", "CItemLightCtrl.CItemLightCtrl.1"}) {
    bool found = false;
    // Matches lines that begin with the name, since any key below the program id is proof enough.
    for (const std::string& line : all) found = found || line.rfind(name, 0) == 0;
    EXPECT_TRUE(found) << name;
  }
  // Takes the entries out again so that they do not stay for later tests.
  ASSERT_EQ(S_OK, DllUnregisterServer());
}

}  // namespace
}  // namespace pandrel::test
