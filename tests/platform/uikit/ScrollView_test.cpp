// The scroll view: one content at the view's width moved by a clamped
// offset, the vertical bar over it, the wheel, the bar's own input and the
// repaint notice after each scroll.
#include "UikitTestSupport.h"

#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"

namespace uikit_test {
namespace {

// Drives a scroll view loaded from markup and checks, after each way of scrolling, that three
// readings agree: the offset the view reports, the bar's position and the content's top, which is
// the negated offset. The fixture loads the window, looks up the view, its content and its bar,
// and then attaches a message recorder to the content so that repaints can be counted. The tests
// move the view by direct calls, by simulated wheel and pointer input or by size changes, and read
// the outcome through the fixture's helpers. Rectangles are compared as text so that a failure
// prints all four edges.
std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// The numbers in the tests rest on the loaded layout: a view of 300 by 200 with a content 1000
// high, so the largest offset is 800.
class ScrollViewTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"scroll.xml|scrollwnd");
    ASSERT_TRUE(window);
    view = As<ILXScrollView>(Child(window, u"view"));
    ASSERT_TRUE(view);
    content = As<ILXFrame>(Child(window, u"content"));
    ASSERT_TRUE(content);
    ASSERT_EQ(S_OK, view->GetVScrollBar(&bar));
    paints = Make<MessageRecorder>();
    // Attached after loading, so paint messages sent during the load are not in the count.
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(content)->AttachMessageListener(paints));
  }

  LONG Offset() {
    // Starting at -1 keeps a call that leaves the output untouched from passing as offset 0.
    POINT offset{-1, -1};
    EXPECT_EQ(S_OK, view->GetScrollOffset(&offset));
    EXPECT_EQ(0, offset.x);
    return offset.y;
  }
  RECT ContentRect() {
    RECT r{};
    EXPECT_EQ(S_OK, content->GetRect(&r));
    return r;
  }
  LONG BarPos() {
    LONG pos = -1;
    EXPECT_EQ(S_OK, bar->GetScrollPos(&pos));
    return pos;
  }
  bool BarHidden() {
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, bar->GetHidden(&hidden));
    return hidden != FALSE;
  }
  size_t PaintNotices() { return paints->Count(LXM_PAINT, u"content"); }

  CComPtr<ILXElement> window;
  CComQIPtr<ILXScrollView> view;
  CComQIPtr<ILXFrame> content;
  CComPtr<ILXScrollBar> bar;
  CComPtr<MessageRecorder> paints;
};

TEST_F(ScrollViewTest, ContentTakesTheViewsWidthAndTheBarStandsOverItsRightEdge) {
  const RECT r = ContentRect();
  EXPECT_EQ(Show(RECT{0, 0, 300, 1000}), Show(r));
  CComPtr<ILXElement> shown;
  ASSERT_EQ(S_OK, view->GetScrollContent(&shown));
  EXPECT_EQ(u"content", NameOf(shown));

  EXPECT_FALSE(BarHidden());
  RECT barRect{};
  ASSERT_EQ(S_OK, bar->GetScreenRect(&barRect));
  const RECT viewRect = ScreenRect(view);
  // The bar covers the view's right strip instead of narrowing the content, which is still 300
  // wide above.
  EXPECT_EQ(Show(RECT{viewRect.right - kScrollBarWidth, viewRect.top, viewRect.right, viewRect.bottom}), Show(barRect));
  LONG range = 0, page = 0;
  ASSERT_EQ(S_OK, bar->GetScrollRange(&range));
  ASSERT_EQ(S_OK, bar->GetPageSize(&page));
  // The range is the largest offset, not the content's height: 1000 - 200 = 800.
  EXPECT_EQ(800, range);
  EXPECT_EQ(200, page);

  // A content put in later goes under the bar.
  CComPtr<ILXFrame> other;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&other)));
  // The width of 50 is wrong on purpose: the view must widen it to 300 and keep the height of 300.
  ASSERT_EQ(S_OK, other->SetRect(RECT{0, 0, 50, 300}));
  ASSERT_EQ(S_OK, view->SetScrollContent(other));
  LONG count = 0, barIndex = -1;
  ASSERT_EQ(S_OK, As<ILXFrame>(view)->GetChildCount(&count));
  ASSERT_EQ(S_OK, As<ILXFrame>(view)->GetChildIndex(bar, &barIndex));
  // The bar must still be the last child although the new content was added after it.
  EXPECT_EQ(count - 1, barIndex);
  RECT otherRect{};
  ASSERT_EQ(S_OK, other->GetRect(&otherRect));
  EXPECT_EQ(Show(RECT{0, 0, 300, 300}), Show(otherRect));
}

TEST_F(ScrollViewTest, ScrollByIsClampedToTheContentAndEachMoveIsAnnounced) {
  struct Step {
    LONG dy;
    HRESULT hr;
    LONG offset;
  };
  // A negative dy raises the offset. From 50, a dy of 100 would give -50 and stops at 0; from 0,
  // -5000 stops at 800. A step that cannot move returns S_FALSE, and each row starts from the
  // offset the row before it left.
  const Step steps[] = {
      {-100, S_OK, 100},   {50, S_OK, 50},    {100, S_OK, 0},     {10, S_FALSE, 0},
      {-5000, S_OK, 800},  {-1, S_FALSE, 800}, {799, S_OK, 1},    {0, S_FALSE, 1},
  };
  size_t moves = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("dy " + std::to_string(step.dy) + " to " + std::to_string(step.offset));
    EXPECT_EQ(step.hr, view->ScrollBy(7, step.dy));  // dx is ignored: the content has the view's width
    EXPECT_EQ(step.offset, Offset());
    EXPECT_EQ(step.offset, BarPos());
    EXPECT_EQ(-step.offset, ContentRect().top);
    EXPECT_EQ(0, ContentRect().left);
    // Only a step that moved may add a paint notice, so the S_FALSE rows leave the count as it
    // was.
    if (step.hr == S_OK) ++moves;
    EXPECT_EQ(moves, PaintNotices());
  }
  // The notice carries no canvas and the content's rectangle in the view.
  paints->messages.clear();
  // The 0 expected below differs from this start value, so it also proves that the notice arrived.
  LXWORD canvas = -1;
  RECT told{};
  CComPtr<ILXMessageListener> peek;
  // Copies the rectangle during delivery, because words[5] holds only a pointer to it.
  struct Peek final : ListenerBase<ILXMessageListener> {
    LXWORD* canvas;
    RECT* told;
    STDMETHODIMP OnMessageBefore(ILXElement*, LXMessage* m, BOOL*, LXWORD*, LXWORD, LXWORD) override {
      if (m->Id() == LXM_PAINT) {
        *canvas = m->words[4];
        *told = *reinterpret_cast<const RECT*>(m->words[5]);
      }
      return S_OK;
    }
    STDMETHODIMP OnMessageAfter(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) override { return S_OK; }
  };
  // The concrete type is needed to set the two targets; peek knows only the interface.
  auto* p = new Peek();
  p->canvas = &canvas;
  p->told = &told;
  peek = p;
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(content)->AttachMessageListener(peek));
  // ScrollTo takes the offset itself, so 300 puts the content from -300 to 700.
  ASSERT_EQ(S_OK, view->ScrollTo(0, 300));
  EXPECT_EQ(0, canvas);
  EXPECT_EQ(-300, told.top);
  EXPECT_EQ(700, told.bottom);
  // The listener writes through pointers to locals of this test, so it must be detached before
  // they go out of scope.
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(content)->RemoveMessageListener(peek));
}

TEST_F(ScrollViewTest, SizeChangesKeepTheOffsetWithinTheContent) {
  ASSERT_EQ(S_OK, view->ScrollTo(0, 800));
  struct Case {
    const char* what;
    RECT viewRect;
    LONG contentHeight;
    LONG offset;
    bool barHidden;
  };
  // Each case starts from the state the one before it left. The limit is content height less view
  // height: 500 - 200 = 300, then 500 - 400 = 100. A content of 150 fits, which resets the offset
  // to 0, and growing again does not bring the old offset back.
  const Case cases[] = {
      {"content shrinks", RECT{10, 10, 310, 210}, 500, 300, false},
      {"view grows", RECT{10, 10, 310, 410}, 500, 100, false},
      {"view narrows", RECT{10, 10, 200, 410}, 500, 100, false},
      {"content fits", RECT{10, 10, 200, 410}, 150, 0, true},
      {"content grows again", RECT{10, 10, 200, 410}, 900, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(S_OK, As<ILXFrame>(view)->SetRect(c.viewRect));
    // Read after the view's change, so that the call below passes back the width the view has just
    // given and alters only the height.
    const RECT now = ContentRect();
    ASSERT_EQ(S_OK, content->SetRect(RECT{now.left, now.top, now.right, now.top + c.contentHeight}));
    EXPECT_EQ(c.offset, Offset());
    EXPECT_EQ(-c.offset, ContentRect().top);
    EXPECT_EQ(c.viewRect.right - c.viewRect.left, ContentRect().right - ContentRect().left);
    EXPECT_EQ(c.barHidden, BarHidden());
  }
}

TEST_F(ScrollViewTest, TheWheelScrollsByItsStepAndNothingWhenTheContentFits) {
  // A fixed screen point, taken once; it does not follow the content as that scrolls.
  const POINT at = Center(Child(window, u"inside"));
  ASSERT_TRUE(sim::uikit::Wheel(at, -WHEEL_DELTA));
  EXPECT_EQ(kScrollWheelStep, Offset());
  // Two notches add two steps to the one already made.
  ASSERT_TRUE(sim::uikit::Wheel(at, -2 * WHEEL_DELTA));
  EXPECT_EQ(3 * kScrollWheelStep, Offset());
  ASSERT_TRUE(sim::uikit::Wheel(at, 10 * WHEEL_DELTA));
  EXPECT_EQ(0, Offset());
  ASSERT_EQ(S_OK, view->SetWheelStep(10));
  ASSERT_TRUE(sim::uikit::Wheel(at, -WHEEL_DELTA));
  EXPECT_EQ(10, Offset());

  // The wheel goes on to the window when there is nothing to scroll.
  auto onWindow = Make<MessageRecorder>();
  ASSERT_EQ(S_OK, As<ILXMessageSupporter>(window)->AttachMessageListener(onWindow));
  // A height of 100 in a view of 200 leaves no range to scroll.
  ASSERT_EQ(S_OK, content->SetSize(300, 100));
  ASSERT_TRUE(sim::uikit::Wheel(at, -WHEEL_DELTA));
  EXPECT_EQ(0, Offset());
  EXPECT_EQ(1u, onWindow->Count(LXM_MOUSEWHEEL));
}

TEST_F(ScrollViewTest, PressingAndDraggingOnTheBarScrollsToThePointer) {
  RECT barRect{};
  ASSERT_EQ(S_OK, bar->GetScreenRect(&barRect));
  const LONG x = (barRect.left + barRect.right) / 2;
  // The bottom edge is exclusive, so bottom - 1 is the bar's last pixel. The press alone already
  // jumps to the end.
  ASSERT_TRUE(sim::uikit::LeftDown(POINT{x, barRect.bottom - 1}));
  EXPECT_EQ(800, Offset());
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{x, barRect.top}));
  EXPECT_EQ(0, Offset());
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{x, (barRect.top + barRect.bottom) / 2}));
  // The thumb takes 40 of the bar's 200 pixels and can travel 160, so one pixel stands for 800 /
  // 160 = 5 units of offset.
  EXPECT_NEAR(400, Offset(), 5);
  ASSERT_TRUE(sim::uikit::LeftUp(POINT{x, (barRect.top + barRect.bottom) / 2}));
  const LONG kept = Offset();
  // Without the button the pointer no longer drags.
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{x, barRect.top}));
  EXPECT_EQ(kept, Offset());
}

TEST_F(ScrollViewTest, TheContentHeightAgainstTheViewDecidesTheBarAndTheRange) {
  struct Row {
    LONG height;
    bool barHidden;
    LONG afterWheel;
    LONG afterEnd;
  };
  // The view is 200 high.
  const Row rows[] = {
      {100, true, 0, 0},
      {200, true, 0, 0},
      {230, false, 30, 30},
      {1000, false, kScrollWheelStep, 800},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.height);
    ASSERT_EQ(S_OK, content->SetSize(300, row.height));
    (void)view->ScrollTo(0, 0);
    EXPECT_EQ(BarHidden(), row.barHidden);
    (void)sim::uikit::Wheel(Center(view), -WHEEL_DELTA);
    EXPECT_EQ(Offset(), row.afterWheel);
    (void)view->ScrollTo(0, 5000);
    EXPECT_EQ(Offset(), row.afterEnd);
    // The content shrinks under the offset: it stays within range.
    ASSERT_EQ(S_OK, content->SetSize(300, row.height / 2));
    // For 1000 the height drops to 500 and the offset from 800 to 300; for 230 it drops to 115,
    // which fits, so 0.
    EXPECT_EQ(Offset(), std::max<LONG>(0, row.height / 2 - 200));
  }
}

TEST_F(ScrollViewTest, ADisabledViewIgnoresTheWheelAndTheBar) {
  // An offset of 100 is at neither end, so a scroll either way would show.
  ASSERT_EQ(S_OK, view->ScrollTo(0, 100));
  ASSERT_EQ(S_OK, As<ILXFrame>(view)->SetEnabled(FALSE));
  const POINT middle = Center(view);
  (void)sim::uikit::Wheel(middle, -WHEEL_DELTA);
  EXPECT_EQ(100, Offset());
  RECT barRect{};
  ASSERT_EQ(S_OK, bar->GetScreenRect(&barRect));
  const LONG x = (barRect.left + barRect.right) / 2;
  (void)sim::uikit::LeftDown(POINT{x, barRect.bottom - 1});
  (void)sim::uikit::MouseMove(POINT{x, barRect.top});
  (void)sim::uikit::LeftUp(POINT{x, barRect.top});
  EXPECT_EQ(100, Offset());
  // Enabled again, both scroll.
  ASSERT_EQ(S_OK, As<ILXFrame>(view)->SetEnabled(TRUE));
  ASSERT_TRUE(sim::uikit::Wheel(middle, -WHEEL_DELTA));
  EXPECT_EQ(100 + kScrollWheelStep, Offset());
  ASSERT_TRUE(sim::uikit::LeftDown(POINT{x, barRect.top}));
  EXPECT_EQ(0, Offset());
  ASSERT_TRUE(sim::uikit::LeftUp(POINT{x, barRect.top}));
}

TEST_F(ScrollViewTest, TheBarIsPaintedOverTheContentWithItsThumbAtThePosition) {
  sim::pixmill::SetFontConfigFile(pandrel::test::SourceDir() / "res/fonts/fonts.conf");
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
  HCANVAS top = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(nullptr, top);
  ASSERT_EQ(S_OK, view->ScrollTo(0, 800));
  HCANVAS bottom = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(nullptr, bottom);
  // Window coordinates: the bar's column is x 302..309, the view y 10..209;
  // the thumb is a fifth of it (page 200 of 1000).
  const auto at = [](HCANVAS c, int x, int y) { return sim::pixmill::CanvasPixel(c, x, y); };
  // Hides the fixture's member of the same name: here it is a pixel's colour. The colours are only
  // compared with each other, so no palette is fixed.
  const uint32_t content = at(top, 100, 100);
  const uint32_t thumb = at(top, 306, 12);
  const uint32_t track = at(top, 306, 205);
  EXPECT_NE(content, thumb);
  EXPECT_NE(content, track);
  EXPECT_NE(thumb, track);
  // The thumb is 200 * 200 / 1000 = 40 pixels high and covers y 10 to 49, so 50 is the first row
  // of track.
  EXPECT_EQ(thumb, at(top, 306, 49));
  EXPECT_EQ(track, at(top, 306, 50));
  // At the end of the range the thumb covers y 170 to 209, so the two sample points swap colours.
  EXPECT_EQ(track, at(bottom, 306, 12));
  EXPECT_EQ(thumb, at(bottom, 306, 205));
  EXPECT_EQ(content, at(top, 300, 100));  // left of the bar the content shows
  (void)DeleteCanvas(top);
  (void)DeleteCanvas(bottom);
}

}  // namespace
}  // namespace uikit_test
