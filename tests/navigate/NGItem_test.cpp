// The site button through painted canvases: the composed tile, the title
// that fits or takes the ellipsis, the tooltip chosen once, and the click
// filter of 3 pixels.
#include "navigate/NGItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NavigateFrameSupport.h"
#include "core/LXListeners.h"
#include "sharedkit/ZRData.h"

namespace {

// Checks a single site button by painting it on a canvas and reading pixels, by sending it mouse
// messages and by raising framework events on it. EventCounter receives the button's own events
// through the fixture's listener and records clicks and placements. Setters come before Paint,
// because painting is what composes the tile, measures the title and chooses the tip; the tests
// then read those results from the implementation object.
struct EventCounter {
  int clicks = 0;
  // "top,left,right" of each event 3.
  std::vector<std::string> placements;
  HRESULT OnEvent(DWORD id, ILXElement*, IUnknown* argument) {
    if (id == 1) ++clicks;
    if (id == 3) {
      ATL::CComQIPtr<IZRData> data(argument);
      // The start value of -1 and the checks below keep a missing field from passing as a real
      // coordinate: it is recorded as "no data".
      LONG top = -1, left = -1, right = -1;
      if (!data || FAILED(data->GetInt(u"top", &top)) || FAILED(data->GetInt(u"left", &left)) ||
          FAILED(data->GetInt(u"right", &right))) {
        placements.push_back("no data");
      } else {
        placements.push_back(std::to_string(top) + "," + std::to_string(left) + "," + std::to_string(right));
      }
    }
    return S_OK;
  }
};

class NGItemTest : public pandrel::test::NavigateFrameFixture {
 protected:
  ATL::CComPtr<INGItem> MakeItem(LONG width, LONG height = 78) {
    ATL::CComObject<NGItem>* made = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<NGItem>::CreateInstance(&made));
    // The new object starts with no references; this pointer takes the first one before Create
    // runs.
    ATL::CComPtr<INGItem> item(made);
    EXPECT_EQ(S_OK, item->Create(m_panel, 0));
    EXPECT_EQ(S_OK, item->SetSize(width, height));
    return item;
  }
  // The item's events of this id reach m_counter.
  ATL::CComQIPtr<ILXEventSupporter> Hear(INGItem* item, DWORD id) {
    // The listener gets its method before it is added, so an event fired right after
    // AddEventListener finds its target.
    m_listener.SetMethod(&EventCounter::OnEvent);
    ATL::CComQIPtr<ILXEventSupporter> events(item);
    if (events) EXPECT_EQ(S_OK, events->AddEventListener(id, m_listener));
    return events;
  }
  EventCounter m_counter;
  CLXEventListenerPtr<EventCounter> m_listener{&m_counter};
  static NGItem* Impl(INGItem* item) { return static_cast<NGItem*>(item); }
  static std::u16string Tooltip(INGItem* item) {
    BSTR text = nullptr;
    EXPECT_EQ(S_OK, item->GetTooltip(&text));
    // The caller owns the returned string and frees it once copied. A null result reads as empty
    // text, and SysFreeString accepts null.
    std::u16string out = text ? text : u"";
    SysFreeString(text);
    return out;
  }
  static LONG NaturalWidth(INGItem* item) {
    ATL::CComPtr<ILXCalcSizeSupporter> measure;
    EXPECT_EQ(S_OK, Impl(item)->TitleObject()->QueryInterface(__uuidof(ILXCalcSizeSupporter),
                                                             reinterpret_cast<void**>(&measure)));
    SIZE size{};
    // With -1 for both sides the title measures itself without a limit, which gives its full
    // one-line width.
    EXPECT_EQ(S_OK, measure->CalcSize(-1, -1, &size));
    return size.cx;
  }
  static void Send(INGItem* item, UINT id, LONG x = 0, LONG y = 0) {
    LXMessage message{};
    // The handler finds the message id in word 0 and the x and y of the pointer in words 4 and 5.
    message.words[0] = id;
    message.words[4] = static_cast<LXWORD>(x);
    message.words[5] = static_cast<LXWORD>(y);
    (void)Impl(item)->HandleMessage(nullptr, &message, nullptr, nullptr, 0);
  }
};

TEST_F(NGItemTest, TheTileSitsCentredWithPictureAndMaskInOne48AreaAndTheShadowOverAll52) {
  // The sizes and colours are chosen to tell the layers apart: the icon is pure red, the shadow
  // green at half alpha, and the shadow is 4 pixels larger than the icon each way.
  ReplaceSkinPicture(u"48_mask.png.lxt", 48, 48, 0);
  ReplaceSkinPicture(u"48_shadow.png", 52, 52, 0x8000FF00);
  const std::u16string icon = WritePicture(u"C:\\Icons\\red.png", 48, 48, 0xFFFF0000);
  ATL::CComPtr<INGItem> item = MakeItem(74);
  ASSERT_EQ(S_OK, item->SetIconTop(6));
  ASSERT_EQ(S_OK, item->SetIcon(const_cast<BSTR>(icon.c_str())));
  HCANVAS canvas = Paint(item, 74, 78);
  // The 52 tile is centred in the width of 74: (74 - 52) / 2 = 11, and 11 + 52 = 63. The top is
  // the icon top of 6, and 6 + 52 = 58.
  EXPECT_EQ(pandrel::test::Show(Impl(item)->LastIconRect()), pandrel::test::Show(RECT{11, 6, 63, 58}));
  // Pixels are 0xAARRGGBB, so a shift of 16 gives red and a shift of 8 gives green.
  const auto pixel = [&](int x, int y) { return sim::pixmill::CanvasPixel(canvas, x, y); };
  // Inside the 48 area: the picture (red) under the half-transparent shadow.
  EXPECT_GT((pixel(11 + 24, 6 + 24) >> 16) & 0xFF, 0x60u);
  EXPECT_EQ(Alpha(canvas, 11 + 24, 6 + 24), 0xFFu);
  // The shadow alone below the picture and beside it, within the 52 tile.
  EXPECT_EQ((pixel(11 + 25, 6 + 50) >> 16) & 0xFF, 0u);
  // The 48 area is centred in the tile and covers offsets 2 to 49, so row 50 is the first below
  // the picture and column 0 lies beside it.
  EXPECT_GT((pixel(11 + 25, 6 + 50) >> 8) & 0xFF, 0x60u);
  EXPECT_GT(Alpha(canvas, 11 + 0, 6 + 25), 0x60u);
  EXPECT_LT(Alpha(canvas, 11 + 0, 6 + 25), 0xFFu);
  // Nothing outside the tile.
  EXPECT_EQ(Alpha(canvas, 10, 30), 0u);
  // Right edges are exclusive: 63 is the first column past the tile, just as 10 is the last one
  // before it.
  EXPECT_EQ(Alpha(canvas, 63, 30), 0u);
  EXPECT_EQ(Alpha(canvas, 30, 5), 0u);
  (void)DeleteCanvas(canvas);
  // The tile is composed once and only drawn afterwards.
  (void)DeleteCanvas(Paint(item, 74, 78));
  EXPECT_EQ(Impl(item)->Compositions(), 1);
  ASSERT_EQ(S_OK, item->SetIcon(const_cast<BSTR>(icon.c_str())));
  (void)DeleteCanvas(Paint(item, 74, 78));
  // Setting an icon discards the composed tile even when the path is the same, so the next paint
  // composes again.
  EXPECT_EQ(Impl(item)->Compositions(), 2);
}

TEST_F(NGItemTest, ATitleExactlyTheWidthFitsAndOnePixelWiderTakesTheEllipsisAndBecomesTheTip) {
  ATL::CComPtr<INGItem> probe = MakeItem(74);
  ASSERT_EQ(S_OK, probe->SetTitle(const_cast<BSTR>(u"新闻中心网站")));
  // The width depends on the font at hand, so it is measured and not written as a number; the rows
  // below then sit exactly on the boundary.
  const LONG natural = NaturalWidth(probe);
  ASSERT_GT(natural, 20);
  struct Row {
    const char* name;
    LONG width;
    bool fits;
  };
  for (const Row& row : {Row{"exactly the width", natural, true}, Row{"one pixel short", natural - 1, false}}) {
    SCOPED_TRACE(row.name);
    ATL::CComPtr<INGItem> item = MakeItem(row.width, 78);
    ASSERT_EQ(S_OK, item->SetTitle(const_cast<BSTR>(u"新闻中心网站")));
    ASSERT_EQ(S_OK, item->SetTextHeight(20));
    ASSERT_EQ(S_OK, item->SetTextBottomMargin(-2));
    ASSERT_EQ(S_OK, item->SetTitleVisible(1));
    HCANVAS canvas = Paint(item, row.width, 78);
    const RECT title = Impl(item)->LastTitleRect();
    DWORD format = 0;
    ASSERT_EQ(S_OK, Impl(item)->TitleObject()->GetTextFormat(&format));
    if (row.fits) {
      // The band ends at 78 - (-2) = 80 and is 20 high, so it starts at 60. The negative margin
      // lets it reach 2 pixels below the item.
      EXPECT_EQ(pandrel::test::Show(title), pandrel::test::Show(RECT{0, 60, row.width, 80}));
      EXPECT_EQ(format, 0x825u);
      EXPECT_EQ(std::u16string(Impl(item)->TipText().GetString()), u"");
    } else {
      EXPECT_EQ(format, 0x8820u);
      EXPECT_EQ(std::u16string(Impl(item)->TipText().GetString()), u"新闻中心网站");
      // The shortened title stays within the item's 78 pixels, unlike the fitting one, which
      // reaches to 80.
      EXPECT_GE(title.top, 58);
      EXPECT_LE(title.bottom, 78);
    }
    // This holds in both rows: a title that fits also settles the choice, with an empty tip.
    EXPECT_TRUE(Impl(item)->TipChosen());
    // White text was painted in the title band.
    EXPECT_TRUE(Painted(canvas, RECT{0, 58, row.width, 78}));
    (void)DeleteCanvas(canvas);
  }
}

TEST_F(NGItemTest, TheTipIsChosenOnceAndReachesTheTooltipOnlyWhenEnabled) {
  ATL::CComPtr<INGItem> item = MakeItem(74);
  ASSERT_EQ(S_OK, item->SetTipText(const_cast<BSTR>(u"stored")));
  ASSERT_EQ(S_OK, item->SetTipEnabled(0));
  EXPECT_EQ(Tooltip(item), u"");
  ASSERT_EQ(S_OK, item->SetTitle(const_cast<BSTR>(u"ab")));
  ASSERT_EQ(S_OK, item->SetTitleVisible(1));
  (void)DeleteCanvas(Paint(item, 74, 78));
  // The first paint replaces "stored" with an empty tip, because "ab" fits.
  EXPECT_EQ(std::u16string(Impl(item)->TipText().GetString()), u"");
  ASSERT_EQ(S_OK, item->SetTitle(const_cast<BSTR>(u"a title far too long for seventy-four pixels")));
  (void)DeleteCanvas(Paint(item, 74, 78));
  // The new title is too long, but the choice was made at the first paint and is not repeated, so
  // the tip stays empty.
  EXPECT_EQ(std::u16string(Impl(item)->TipText().GetString()), u"");
  ASSERT_EQ(S_OK, item->SetTipEnabled(1));
  EXPECT_EQ(Tooltip(item), u"");
}

TEST_F(NGItemTest, AClickFiresOnlyWhenPressAndReleaseLieWithinThreePixels) {
  ATL::CComPtr<INGItem> item = MakeItem(74);
  EventCounter& counter = m_counter;
  ATL::CComQIPtr<ILXEventSupporter> events = Hear(item, 1);
  ASSERT_TRUE(events);
  struct Row {
    POINT press, release;
    int clicks;
  };
  // The limit counts per axis and in both directions: (10,10) to (13,13) is 3 each way and fires,
  // although the straight distance is over 4. A move of 4 on one axis alone is refused.
  const Row rows[] = {{{10, 10}, {13, 13}, 1}, {{10, 10}, {14, 10}, 0}, {{10, 10}, {10, 6}, 0}, {{20, 5}, {17, 8}, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.release.x << "," << row.release.y);
    counter.clicks = 0;
    Send(item, LXM_LBUTTONDOWN, row.press.x, row.press.y);
    Send(item, LXM_LBUTTONUP, row.release.x, row.release.y);
    // The messages just store the two points; the click itself is raised here by hand, and the
    // item decides whether it goes on to listeners.
    ASSERT_EQ(S_OK, events->FireEvent(LXE_CLICK, nullptr));
    EXPECT_EQ(counter.clicks, row.clicks);
    // The points are reset: a click without new presses fires.
    ASSERT_EQ(S_OK, events->FireEvent(LXE_CLICK, nullptr));
    // The counter is not cleared between the two events, so a refused click gives 0 and then 1, an
    // accepted one 1 and then 2.
    EXPECT_EQ(counter.clicks, row.clicks + 1);
  }
  (void)events->RemoveEventListener(1, m_listener);
}

// The framework's event 4101 on the item, raised as the framework raises
// its events: the item answers with event 3 carrying its rectangle's top,
// left and right, each time and after every move.
TEST_F(NGItemTest, FrameworkEvent4101ReportsThePlacementAsEvent3) {
  ATL::CComPtr<INGItem> item = MakeItem(74);
  EventCounter& counter = m_counter;
  ATL::CComQIPtr<ILXEventSupporter> events = Hear(item, 3);
  ASSERT_TRUE(events);
  ASSERT_EQ(S_OK, item->SetRect(RECT{20, 30, 94, 108}));
  // The event carries no argument, so the data in event 3 is made by the item from its current
  // rectangle.
  ASSERT_EQ(S_OK, events->FireEvent(4101, nullptr));
  ASSERT_EQ(S_OK, item->SetRect(RECT{120, 7, 194, 85}));
  ASSERT_EQ(S_OK, events->FireEvent(4101, nullptr));
  // The order is top, left, right, unlike the RECT's left, top, right, bottom: {20, 30, 94, 108}
  // becomes "30,20,94".
  EXPECT_EQ(counter.placements, (std::vector<std::string>{"30,20,94", "7,120,194"}));
  // Nothing else raises it: a click is no placement.
  ASSERT_EQ(S_OK, events->FireEvent(LXE_CLICK, nullptr));
  EXPECT_EQ(counter.placements.size(), 2u);
  (void)events->RemoveEventListener(3, m_listener);
}

}  // namespace
