// The cell under the pointer, through the framework's input: clicks and
// double clicks by time and distance, right clicks, the hover cursor and
// backgrounds, and the events an event listener on a cell in a plain
// container hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CellTestSupport.h"
#include "core/LXListeners.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kApp = 300000301;
// The cell stands at (100, 200) of a window at the screen's origin; its hit
// rectangle is (103, 203)-(179, 283).
constexpr POINT kMiddle{141, 243};
// Two pixels left of the hit rectangle, which starts at x = 103, yet inside the cell, which starts
// at x = 100. A test can thus tell the cell's bounds from the area that reacts.
constexpr POINT kRim{101, 243};
constexpr POINT kFar{400, 100};

// Shifts sideways only, so dx is the whole distance between press and release.
POINT Moved(POINT p, LONG dx) { return POINT{p.x + dx, p.y}; }

class OrvixItemInputTest : public CellFixture {
 protected:
  void SetUp() override {
    CellFixture::SetUp();
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                           reinterpret_cast<void**>(&m_window)));
    ASSERT_EQ(S_OK, m_window->Create(nullptr, 0));
    // With the window at the origin, the cell's place in it is also its place on the screen, so
    // the points above go to the input calls unconverted.
    ASSERT_EQ(S_OK, m_window->SetRect(RECT{0, 0, 800, 400}));
    ASSERT_EQ(S_OK, m_window->ShowFloating(TRUE, TRUE));
    // The cell's plain container, as the guide screen's pages are.
    ASSERT_EQ(S_OK, m_window->AddChild(m_container, 0));
    // The points above are worked out from this position; if the cell moves, they must move with
    // it.
    m_cell = MakeCell(kApp, 1, {100, 200});
    ASSERT_TRUE(m_cell);
    m_listener.SetMethod(&OrvixItemInputTest::OnEvent);
    ATL::CComQIPtr<ILXEventSupporter> events(m_cell);
    ASSERT_TRUE(events);
    for (DWORD id : {kItemEventClick, kItemEventDoubleClick, kItemEventRightClick}) {
      ASSERT_EQ(S_OK, events->AddEventListener(id, m_listener));
    }
  }
  // The cell is let go before its window is destroyed, and both before the base fixture tears
  // down. The window is tested because a failed assertion in SetUp can leave it null.
  void TearDown() override {
    m_cell.Release();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    CellFixture::TearDown();
  }

  // Keeps the ids in the order they arrive, so a test checks sequence as well as number.
  HRESULT OnEvent(DWORD eventId, ILXElement* sender, IUnknown*) {
    EXPECT_EQ(static_cast<ILXElement*>(m_cell.p), sender);
    m_events.push_back(eventId);
    return S_OK;
  }

  // Reduces the background to one comparable string: the picture's path, or a bracketed word when
  // there is no background or it is not an image.
  std::u16string BackgroundPicture() {
    ATL::CComPtr<IUnknown> background;
    if (FAILED(m_cell->GetBackground(&background)) || !background) return u"(none)";
    ATL::CComQIPtr<ILXImage> picture(background);
    if (!picture) return u"(other)";
    CZRBSTR path;
    EXPECT_EQ(S_OK, picture->GetPath(&path));
    return path.ToString().Str();
  }

  ATL::CComPtr<ILXFloatingWnd> m_window;
  ATL::CComPtr<IOrvixItem> m_cell;
  CLXEventListenerPtr<OrvixItemInputTest> m_listener{this};
  std::vector<DWORD> m_events;
};

TEST_F(OrvixItemInputTest, ClicksAndDoubleClicksByTimeAndDistance) {
  struct Press {
    // Counted from the previous press's release, as the clock stands still between a press and its
    // own release.
    uint64_t afterMs;
    POINT down;
    POINT up;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    std::vector<DWORD> events;
  };
  // Event 1 is a click and 2 a double click. The third quick press gives 1 again, because a double
  // click uses up the pair. The 200 and 600 ms gaps lie on either side of the double-click time,
  // the 3 and 6 px moves on either side of the distance allowed within a press. The rim is 40 px
  // from the middle and still completes a double click, so the gap between two presses is not held
  // to that distance. A late rim press fires nothing and does not count as a first click: the
  // press 100 ms after it is a plain 1.
  const Case cases[] = {
      {"three presses 200 ms apart, each moving 3 px",
       {{0, kMiddle, Moved(kMiddle, 3)}, {200, kMiddle, Moved(kMiddle, 3)}, {200, kMiddle, Moved(kMiddle, 3)}},
       {1, 2, 1}},
      {"a second press that moves 6 px", {{0, kMiddle, kMiddle}, {200, kMiddle, Moved(kMiddle, 6)}}, {1, 1}},
      {"a second press after the double-click time", {{0, kMiddle, kMiddle}, {600, kMiddle, kMiddle}}, {1, 1}},
      {"a first press released outside", {{0, kMiddle, kFar}}, {}},
      {"a still press on the rim soon after a click", {{0, kMiddle, kMiddle}, {200, kRim, kRim}}, {1, 2}},
      {"a press on the rim late, then one inside",
       {{0, kMiddle, kMiddle}, {600, kRim, kRim}, {100, kMiddle, kMiddle}},
       {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_events.clear();
    AdvanceAndRun(5000);  // no click before this case counts
    for (const Press& press : c.presses) {
      AdvanceAndRun(press.afterMs);
      ASSERT_TRUE(sim::uikit::LeftDown(press.down));
      ASSERT_TRUE(sim::uikit::LeftUp(press.up));
    }
    EXPECT_EQ(c.events, m_events);
  }
}

TEST_F(OrvixItemInputTest, ARightClickNeedsItsPressOnTheCellAndItsReleaseInside) {
  ASSERT_TRUE(sim::uikit::RightDown(kMiddle));
  ASSERT_TRUE(sim::uikit::RightUp(kMiddle));
  // The list is not emptied between the steps, so the same single 3 further down means that
  // nothing was added.
  EXPECT_EQ(std::vector<DWORD>{3}, m_events);
  ASSERT_TRUE(sim::uikit::RightDown(kMiddle));
  ASSERT_TRUE(sim::uikit::RightUp(kRim));
  EXPECT_EQ(std::vector<DWORD>{3}, m_events);
  // The release cleared the press: a release alone fires nothing.
  ASSERT_TRUE(sim::uikit::RightUp(kMiddle));
  EXPECT_EQ(std::vector<DWORD>{3}, m_events);
}

TEST_F(OrvixItemInputTest, HoverShowsTheCursorAndThePicturesOfTheCell) {
  ASSERT_EQ(S_OK, m_cell->put_HoverCursor(CZRBSTR(u"hand")));
  ASSERT_TRUE(sim::uikit::MouseMove(kMiddle));
  EXPECT_EQ(u"hand", sim::uikit::CurrentCursor());
  EXPECT_EQ(Res(COrvixItem::kHoverPicture), BackgroundPicture());
  // Still over the cell but off its hit rectangle, which is enough to end the hover.
  ASSERT_TRUE(sim::uikit::MouseMove(kRim));
  EXPECT_EQ(u"arrow", sim::uikit::CurrentCursor());
  EXPECT_EQ(u"(none)", BackgroundPicture());
  ASSERT_TRUE(sim::uikit::MouseMove(kMiddle));
  ASSERT_TRUE(sim::uikit::LeftDown(kMiddle));
  EXPECT_EQ(Res(COrvixItem::kPressedPicture), BackgroundPicture());
  ASSERT_TRUE(sim::uikit::LeftUp(kMiddle));
  EXPECT_EQ(Res(COrvixItem::kHoverPicture), BackgroundPicture());
  ASSERT_TRUE(sim::uikit::MouseMove(kFar));
  EXPECT_EQ(u"(none)", BackgroundPicture());
  // A selected cell rests on the pressed picture and keeps it after a click.
  ASSERT_EQ(S_OK, m_cell->put_Selected(1));
  EXPECT_EQ(Res(COrvixItem::kPressedPicture), BackgroundPicture());
  // The click leaves the pointer on the cell, where an unselected one would show the hover
  // picture; selection outranks hover.
  ASSERT_TRUE(sim::uikit::Click(kMiddle));
  EXPECT_EQ(Res(COrvixItem::kPressedPicture), BackgroundPicture());
}

}  // namespace
}  // namespace pandrel::test
