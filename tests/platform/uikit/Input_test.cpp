// Input routing: injected pointer and key input reaches the framework window
// under the point, its tree is hit-tested and the framework's messages and
// the click event are raised on the element hit.
#include "UikitTestSupport.h"

#include <functional>
#include <vector>

#include "pixmill/pixmill_sim.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/clock.h"
#include "winapi/dispatch_sim.h"
#include "winapi/clock_sim.h"
#include "winapi/input.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"
#include "winapi/window.h"

namespace uikit_test {
namespace {

class InputTest : public UikitTest {
 protected:
  void SetUp() override {
    UikitTest::SetUp();
    window = Load(u"testwin.xml|mainwnd");
    ASSERT_TRUE(window);
    button = Child(window, u"okbutton");
    recorder = Make<MessageRecorder>();
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(window)->AttachMessageListener(recorder));
    clicks = Make<EventRecorder>();
    ASSERT_EQ(S_OK, As<ILXEventSupporter>(button)->AddEventListener(LXE_CLICK, clicks));
  }

  CComPtr<ILXElement> window;
  CComPtr<ILXElement> button;
  CComPtr<MessageRecorder> recorder;
  CComPtr<EventRecorder> clicks;
};

// Every control raises its click event for a click on itself, not only a
// button; a click beside it on the panel raises none.
TEST_F(InputTest, ClickOnAnyControlRaisesItsClickEvent) {
  CComPtr<ILXImageElement> picture;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                                         reinterpret_cast<void**>(&picture)));
  ASSERT_EQ(S_OK, picture->Create(Child(window, u"panel"), 0));
  ASSERT_EQ(S_OK, picture->SetName(u"picture"));
  ASSERT_EQ(S_OK, picture->SetRect(RECT{200, 150, 260, 200}));
  ASSERT_EQ(S_OK, picture->SetMouseTransparent(FALSE));  // pictures let clicks through unless told
  CComPtr<ILXElement> label(picture);
  CComPtr<EventRecorder> onLabel = Make<EventRecorder>();
  ASSERT_EQ(S_OK, As<ILXEventSupporter>(label)->AddEventListener(LXE_CLICK, onLabel));
  ASSERT_TRUE(sim::uikit::Click(Center(label)));
  ASSERT_EQ(1u, onLabel->events.size());
  EXPECT_EQ(u"picture", onLabel->events[0].sender);
  const RECT area = ScreenRect(Child(window, u"panel"));
  ASSERT_TRUE(sim::uikit::Click(POINT{area.right - 5, area.bottom - 5}));
  EXPECT_EQ(1u, onLabel->events.size());
  EXPECT_TRUE(clicks->events.empty()) << "the button was not clicked";
  (void)picture->Destroy();
}

TEST_F(InputTest, ClickOnAButtonRaisesClickMessageAndEventWithEnterAndLeave) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::Click(at));
  // The button heard, in order: enter, cursor, move, the focus its press
  // gave it, down, up, click.
  EXPECT_EQ((std::vector<UINT>{LXM_MOUSEENTER, LXM_SETCURSOR, LXM_MOUSEMOVE, LXM_FOCUSCHANGE, LXM_LBUTTONDOWN,
                               LXM_LBUTTONUP, LXM_CLICK}),
            recorder->Ids(u"okbutton"));
  ASSERT_EQ(1u, clicks->events.size());
  EXPECT_EQ(LXE_CLICK, clicks->events[0].id);
  EXPECT_EQ(u"okbutton", clicks->events[0].sender);
  // The message carries the screen point.
  for (const auto& m : recorder->messages) {
    if (m.id == LXM_CLICK) {
      EXPECT_EQ(at.x, m.point.x);
      EXPECT_EQ(at.y, m.point.y);
    }
  }
  // The window and the panel were entered too, outermost first.
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSEENTER, u"mainwnd"));
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSEENTER, u"panel"));
  EXPECT_EQ(u"hand", sim::uikit::CurrentCursor());
  EXPECT_EQ(u"okbutton", NameOf(sim::uikit::HoveredElement()));

  // Leaving the button for the panel: leave for the button only.
  recorder->messages.clear();
  const RECT panel = ScreenRect(Child(window, u"panel"));
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{panel.right - 5, panel.bottom - 5}));
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSELEAVE, u"okbutton"));
  EXPECT_EQ(0u, recorder->Count(LXM_MOUSELEAVE, u"panel"));
  EXPECT_EQ(u"arrow", sim::uikit::CurrentCursor());
}

TEST_F(InputTest, PressOutsideEveryWindowReachesNothing) {
  recorder->messages.clear();
  EXPECT_FALSE(sim::uikit::Click(POINT{1500, 900}));
  EXPECT_FALSE(sim::uikit::Click(POINT{99, 99}));  // just outside the window
  EXPECT_TRUE(recorder->messages.empty());
  EXPECT_TRUE(clicks->events.empty());
  // Hidden, the window takes nothing either.
  As<ILXFrame>(window)->Show(SW_HIDE);
  EXPECT_FALSE(sim::uikit::Click(Center(button)));
  EXPECT_TRUE(clicks->events.empty());
}

TEST_F(InputTest, HitTestingSkipsHiddenTransparentAndDisabledElements) {
  struct Row {
    const char* what;
    const char16_t* element;  // whose centre is pressed
    const char16_t* hit;      // the element that takes the press
  };
  const Row rows[] = {
      // "ghost" covers the panel but its frame is hidden.
      {"under a hidden cover", u"okbutton", u"okbutton"},
      // A text element takes no pointer: the panel does.
      {"text element", u"label", u"panel"},
      // A disabled button leaves the press to its parent.
      {"disabled", u"offbutton", u"panel"},
      {"nested", u"deepest", u"deepest"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    recorder->messages.clear();
    ASSERT_TRUE(sim::uikit::Click(Center(Child(window, row.element))));
    ASSERT_FALSE(recorder->Ids().empty());
    EXPECT_EQ(1u, recorder->Count(LXM_LBUTTONDOWN, row.hit));
    EXPECT_EQ(1u, recorder->Count(LXM_LBUTTONDOWN));
  }
  // Shown, the cover takes the press.
  EXPECT_EQ(1u, clicks->events.size());
  As<ILXFrame>(Child(window, u"hiddenframe"))->SetHidden(FALSE);
  recorder->messages.clear();
  ASSERT_TRUE(sim::uikit::Click(Center(button)));
  EXPECT_EQ(1u, recorder->Count(LXM_LBUTTONDOWN, u"ghost"));
  EXPECT_EQ(1u, clicks->events.size());
}

TEST_F(InputTest, ReleaseElsewhereIsNoClickAndTheCaptureHoldsTheMoves) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  ASSERT_TRUE(sim::uikit::LeftDown(at));
  recorder->messages.clear();
  // While the button is held the moves go to the button, wherever they are.
  const POINT away{at.x + 200, at.y + 100};
  ASSERT_TRUE(sim::uikit::MouseMove(away));
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSEMOVE, u"okbutton"));
  DWORD state = 0;
  As<ILXControl>(button)->GetControlState(&state);
  EXPECT_TRUE(state & LXSTATE_PRESSED);
  ASSERT_TRUE(sim::uikit::LeftUp(away));
  EXPECT_EQ(1u, recorder->Count(LXM_LBUTTONUP, u"okbutton"));
  EXPECT_EQ(0u, recorder->Count(LXM_CLICK));
  EXPECT_TRUE(clicks->events.empty());
  // The hover catches up with the pointer after the release.
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSELEAVE, u"okbutton"));
  As<ILXControl>(button)->GetControlState(&state);
  EXPECT_FALSE(state & (LXSTATE_PRESSED | LXSTATE_HOVER));
}

TEST_F(InputTest, DoubleClickWithinTheTimeReplacesTheSecondClick) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::DoubleClick(at));
  EXPECT_EQ(1u, recorder->Count(LXM_CLICK, u"okbutton"));
  EXPECT_EQ(1u, recorder->Count(LXM_DBLCLICK, u"okbutton"));
  // A third click starts again.
  ASSERT_TRUE(sim::uikit::Click(at));
  EXPECT_EQ(2u, recorder->Count(LXM_CLICK, u"okbutton"));

  // Too slow, or too far apart: two clicks.
  recorder->messages.clear();
  sim::clock::Advance(1000);
  ASSERT_TRUE(sim::uikit::Click(at));
  sim::clock::Advance(sim::uikit::kDoubleClickMs + 1);
  ASSERT_TRUE(sim::uikit::Click(at));
  sim::clock::Advance(1000);
  ASSERT_TRUE(sim::uikit::Click(at));
  ASSERT_TRUE(sim::uikit::Click(POINT{at.x + 6, at.y}));
  EXPECT_EQ(4u, recorder->Count(LXM_CLICK, u"okbutton"));
  EXPECT_EQ(0u, recorder->Count(LXM_DBLCLICK));
  EXPECT_EQ(6u, clicks->events.size());
}

TEST_F(InputTest, APressGivesTheKeyboardFocusToTheControlUnderItAndKeysFollow) {
  EXPECT_NE(u"okbutton", NameOf(sim::uikit::KeysElement()));
  ASSERT_TRUE(sim::uikit::RightClick(Center(button)));
  EXPECT_EQ(u"okbutton", NameOf(sim::uikit::KeysElement()));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_EQ(1u, recorder->Count(LXM_KEYDOWN, u"okbutton"));
  // A press on a plain frame leaves the focus where it was.
  const RECT panel = ScreenRect(Child(window, u"panel"));
  ASSERT_TRUE(sim::uikit::Click(POINT{panel.right - 5, panel.bottom - 5}));
  EXPECT_EQ(u"okbutton", NameOf(sim::uikit::KeysElement()));
}

TEST_F(InputTest, ADoubleClickIsJudgedOnTheTimesItsInputWasStampedWith) {
  const POINT at = Center(button);
  sim::clock::Advance(1000);
  const DWORD first = GetTickCount();
  // Read late by a busy thread, stamped 100 ms apart: a double click.
  {
    const sim::uikit::ScopedInputTime stamp(first);
    ASSERT_TRUE(sim::uikit::Click(at));
  }
  sim::clock::Advance(sim::uikit::kDoubleClickMs + 300);
  {
    const sim::uikit::ScopedInputTime stamp(first + 100);
    ASSERT_TRUE(sim::uikit::Click(at));
  }
  EXPECT_EQ(1u, recorder->Count(LXM_DBLCLICK, u"okbutton"));
  // Read at once, stamped too far apart: two clicks.
  recorder->messages.clear();
  sim::clock::Advance(1000);
  const DWORD later = GetTickCount();
  {
    const sim::uikit::ScopedInputTime stamp(later - sim::uikit::kDoubleClickMs - 1);
    ASSERT_TRUE(sim::uikit::Click(at));
  }
  ASSERT_TRUE(sim::uikit::Click(at));  // unstamped: now
  EXPECT_EQ(2u, recorder->Count(LXM_CLICK, u"okbutton"));
  EXPECT_EQ(0u, recorder->Count(LXM_DBLCLICK));
}

TEST_F(InputTest, RightClickWheelAndKeys) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::RightClick(at));
  EXPECT_EQ(1u, recorder->Count(LXM_RBUTTONDOWN, u"okbutton"));
  EXPECT_EQ(1u, recorder->Count(LXM_RBUTTONUP, u"okbutton"));
  EXPECT_EQ(1u, recorder->Count(LXM_RCLICK, u"okbutton"));
  EXPECT_TRUE(clicks->events.empty());

  ASSERT_TRUE(sim::uikit::Wheel(at, -120));
  EXPECT_EQ(1u, recorder->Count(LXM_MOUSEWHEEL, u"okbutton"));

  // Keys go to the focused element of the focused window.
  ASSERT_EQ(S_OK, As<ILXControl>(button)->SetFocus());
  EXPECT_EQ(1u, recorder->Count(LXM_FOCUSCHANGE, u"okbutton"));
  recorder->messages.clear();
  ASSERT_TRUE(sim::uikit::KeyDown(0x41));
  ASSERT_TRUE(sim::uikit::TypeText(u"ab"));
  EXPECT_EQ((std::vector<UINT>{LXM_KEYDOWN, LXM_CHAR, LXM_CHAR}), recorder->Ids(u"okbutton"));
  // Moving the focus tells both.
  recorder->messages.clear();
  ASSERT_EQ(S_OK, As<ILXControl>(Child(window, u"deepest"))->SetFocus());
  EXPECT_EQ(1u, recorder->Count(LXM_FOCUSCHANGE, u"okbutton"));
  EXPECT_EQ(1u, recorder->Count(LXM_FOCUSCHANGE, u"deepest"));
  BOOL focused = TRUE;
  As<ILXControl>(button)->HasFocus(&focused);
  EXPECT_FALSE(focused);
}

TEST_F(InputTest, ElementRemovedWhilePressedGetsNoClick) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  ASSERT_TRUE(sim::uikit::LeftDown(at));
  CComPtr<ILXElement> panel = Child(window, u"panel");
  ASSERT_EQ(S_OK, As<ILXFrame>(panel)->RemoveChild(button));
  recorder->messages.clear();
  ASSERT_TRUE(sim::uikit::LeftUp(at));
  EXPECT_EQ(0u, recorder->Count(LXM_CLICK));
  EXPECT_TRUE(clicks->events.empty());
}

TEST_F(InputTest, TheTopmostOfTwoOverlappingWindowsTakesThePoint) {
  CComPtr<ILXElement> other = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(other);
  other->SetName(u"second");
  auto otherRecorder = Make<MessageRecorder>();
  As<ILXMessageSupporter>(other)->AttachMessageListener(otherRecorder);
  // Both windows are at the same place; the newer one is above.
  ASSERT_TRUE(sim::uikit::Click(Center(button)));
  EXPECT_EQ(0u, recorder->Count(LXM_CLICK));
  EXPECT_EQ(1u, otherRecorder->Count(LXM_CLICK));
  // Raised, the first takes it again.
  ASSERT_EQ(S_OK, As<ILXWin>(window)->BringToTop());
  ASSERT_TRUE(sim::uikit::Click(Center(button)));
  EXPECT_EQ(1u, recorder->Count(LXM_CLICK));
  EXPECT_EQ(1u, clicks->events.size());
}


// A press that ends without its release tells the pressed element (908) as
// long as the element stays: hidden, disabled or taken out of the tree. A
// destroyed element hears nothing; no release or click follows either way.
TEST_F(InputTest, APressLostWithoutItsReleaseIsReportedToThePressedElement) {
  struct Case {
    const char* what;
    std::function<void(ILXFrame* panel, ILXFrame* victim)> lose;
    size_t lost;
  };
  const Case cases[] = {
      {"hidden", [](ILXFrame*, ILXFrame* v) { v->SetHidden(TRUE); }, 1},
      {"disabled", [](ILXFrame*, ILXFrame* v) { v->SetEnabled(FALSE); }, 1},
      {"removed", [](ILXFrame* p, ILXFrame* v) { p->RemoveChild(v); }, 1},
      {"parent hidden", [](ILXFrame* p, ILXFrame*) { p->SetHidden(TRUE); }, 1},
      {"destroyed", [](ILXFrame*, ILXFrame* v) { v->Destroy(); }, 0},
  };
  CComQIPtr<ILXFrame> panel(Child(window, u"panel"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(S_OK, panel->SetHidden(FALSE));
    CComPtr<ILXFrame> victim;
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Button, __uuidof(ILXFrame),
                                           reinterpret_cast<void**>(&victim)));
    ASSERT_EQ(S_OK, victim->Create(panel, 0));
    ASSERT_EQ(S_OK, victim->SetName(u"victim"));
    ASSERT_EQ(S_OK, victim->SetRect(RECT{200, 150, 260, 200}));
    const POINT at = Center(victim);
    ASSERT_TRUE(sim::uikit::LeftDown(at));
    recorder->messages.clear();
    c.lose(panel, victim);
    EXPECT_EQ(c.lost, recorder->Count(LXM_CAPTURELOST, u"victim"));
    ASSERT_TRUE(sim::uikit::LeftUp(at));
    EXPECT_EQ(0u, recorder->Count(LXM_LBUTTONUP, u"victim"));
    EXPECT_EQ(0u, recorder->Count(LXM_CLICK, u"victim"));
    // Nothing is reported twice.
    EXPECT_EQ(c.lost, recorder->Count(LXM_CAPTURELOST));
    (void)victim->Destroy();
  }
}

// Injected keys stay down for GetKeyState until they come up, so a click
// made meanwhile sees Shift or Ctrl held.
TEST_F(InputTest, InjectedKeysStayDownForGetKeyStateUntilTheyComeUp) {
  for (UINT vk : {static_cast<UINT>(VK_SHIFT), static_cast<UINT>(VK_CONTROL)}) {
    SCOPED_TRACE("key " + std::to_string(vk));
    SHORT duringClick = 0;
    clicks->onEvent = [&](DWORD, ILXElement*) { duringClick = GetKeyState(static_cast<int>(vk)); };
    EXPECT_GE(GetKeyState(static_cast<int>(vk)), 0);
    (void)sim::uikit::KeyDown(vk);
    ASSERT_TRUE(sim::uikit::Click(Center(button)));
    EXPECT_LT(duringClick, 0);
    (void)sim::uikit::KeyUp(vk);
    EXPECT_GE(GetKeyState(static_cast<int>(vk)), 0);
    AdvanceAndRun(1000);  // a click, not a double click
    ASSERT_TRUE(sim::uikit::Click(Center(button)));
    EXPECT_GE(duringClick, 0);
    AdvanceAndRun(1000);
    clicks->onEvent = nullptr;
  }
  // A held mouse button reads as down too.
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::LeftDown(at));
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  ASSERT_TRUE(sim::uikit::LeftUp(at));
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

// Answers the sizing messages with a minimum size, as a sizing frame does.
class MinimumSizer final : public ListenerBase<ILXMessageListener> {
 public:
  STDMETHODIMP OnMessageBefore(ILXElement*, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) override {
    if (message->Id() == LXM_SIZETRACK || message->Id() == LXM_SIZEEND) {
      message->words[LXSIZING_WORD_MINWIDTH] = 60;
      message->words[LXSIZING_WORD_MINHEIGHT] = 50;
      message->words[LXSIZING_WORD_ANSWERED] = 1;
    }
    if (message->Id() >= LXM_SIZESTART && message->Id() <= LXM_SIZETRACK) {
      edges.push_back(message->words[LXSIZING_WORD_EDGES]);
    }
    return S_OK;
  }
  STDMETHODIMP OnMessageAfter(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) override { return S_OK; }
  std::vector<LXWORD> edges;
};

// A frame with its sizing switch on is sized by a press near its edge: 401,
// then 403 and the new size (1101) at each move, then 402; the press reaches
// no element, and the answered minimum is kept. Without the switch the same
// press is a press.
TEST_F(InputTest, APressNearTheEdgeOfASizingFrameSizesIt) {
  struct Row {
    const char* name;
    bool sizing;
    POINT from;  // from the frame's top-left on the screen
    POINT to;
    RECT rect;   // in its parent
    LXWORD edges;
  };
  // "deep" stands at 0, 100, 100, 200 of the panel.
  const Row rows[] = {
      {"the bottom-right corner, shrunk past the minimum", true, {99, 99}, {40, 30}, {0, 100, 60, 150},
       LXSIZING_RIGHT | LXSIZING_BOTTOM},
      {"the left edge", true, {1, 50}, {21, 50}, {20, 100, 100, 200}, LXSIZING_LEFT},
      {"the switch off", false, {99, 99}, {40, 30}, {0, 100, 100, 200}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CComPtr<ILXElement> deep = Child(window, u"deep");
    CComQIPtr<ILXFrame> frame(deep);
    ASSERT_EQ(S_OK, frame->SetRect(RECT{0, 100, 100, 200}));
    ASSERT_EQ(S_OK, frame->SetOption(LXOPTION_SIZING, row.sizing ? 1 : 0));
    CComPtr<MinimumSizer> sizer = Make<MinimumSizer>();
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(deep)->AttachMessageListener(sizer));
    recorder->messages.clear();
    const RECT at = ScreenRect(deep);
    const POINT from{at.left + row.from.x, at.top + row.from.y};
    const POINT to{at.left + row.to.x, at.top + row.to.y};
    ASSERT_TRUE(sim::uikit::LeftDown(from));
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}));
    ASSERT_TRUE(sim::uikit::MouseMove(to));
    ASSERT_TRUE(sim::uikit::LeftUp(to));
    RECT rect{};
    ASSERT_EQ(S_OK, frame->GetRect(&rect));
    EXPECT_EQ(row.rect.left, rect.left);
    EXPECT_EQ(row.rect.top, rect.top);
    EXPECT_EQ(row.rect.right, rect.right);
    EXPECT_EQ(row.rect.bottom, rect.bottom);
    std::vector<UINT> heard;
    for (UINT id : recorder->Ids(u"deep")) {
      if (id == LXM_SIZESTART || id == LXM_SIZETRACK || id == LXM_SIZEEND || id == LXM_SIZE || id == LXM_LBUTTONDOWN) {
        heard.push_back(id);
      }
    }
    if (row.sizing) {
      EXPECT_EQ((std::vector<UINT>{LXM_SIZESTART, LXM_SIZETRACK, LXM_SIZE, LXM_SIZETRACK, LXM_SIZE, LXM_SIZEEND}), heard);
      EXPECT_EQ(std::vector<LXWORD>(4, row.edges), sizer->edges);
    } else {
      EXPECT_EQ(std::vector<UINT>{LXM_LBUTTONDOWN}, heard);
    }
    ASSERT_EQ(S_OK, As<ILXMessageSupporter>(deep)->RemoveMessageListener(sizer));
    AdvanceAndRun(1000);
  }
}

}  // namespace
}  // namespace uikit_test

namespace uikit_test {
namespace {

constexpr UINT kTrayCallback = WM_USER + 7;
std::vector<LPARAM> g_trayMessages;

LRESULT CALLBACK TrayOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayCallback) g_trayMessages.push_back(lParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The pointer over the taskbar, a plain window of the shell, reaches it as
// Win32 mouse messages: over a notification icon they come to the icon's
// owner; the framework's own windows still take what lands on them.
TEST_F(InputTest, ThePointerOnTheTaskbarReachesTheNotificationIconUnderIt) {
  HWND owner = AddTrayIconOwner(u"InputTrayOwner", TrayOwnerProc, kTrayCallback, nullptr);
  ASSERT_NE(nullptr, owner);
  const auto icon = sim::tray::IconRect(owner, 1);
  ASSERT_TRUE(icon);
  const POINT at{(icon->left + icon->right) / 2, (icon->top + icon->bottom) / 2};
  g_trayMessages.clear();
  EXPECT_FALSE(sim::uikit::Click(at)) << "no framework window took it";
  EXPECT_FALSE(sim::uikit::RightClick(at));
  const std::vector<LPARAM> expected = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
  EXPECT_EQ(expected, g_trayMessages);
  // Beside the icons the bar takes the pointer and passes nothing on.
  g_trayMessages.clear();
  (void)sim::uikit::Click(POINT{at.x - 100, at.y});
  EXPECT_TRUE(g_trayMessages.empty());
  DestroyWindow(owner);
}

std::vector<std::pair<UINT, WPARAM>> g_plainKeys;

LRESULT CALLBACK PlainKeysProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) g_plainKeys.emplace_back(message, wParam);
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Keys for a plain window of the thread with the keyboard focus (a message
// box) reach it as the Win32 key messages; the framework's windows hear none.
TEST_F(InputTest, KeysForAFocusedPlainWindowReachItAsKeyMessages) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = PlainKeysProc;
  wc.lpszClassName = u"InputPlainKeys";
  ASSERT_NE(0, RegisterClassExW(&wc));
  HWND plain = CreateWindowExW(0, u"InputPlainKeys", u"", WS_POPUP | WS_VISIBLE, 700, 500, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(nullptr, plain);
  g_plainKeys.clear();
  (void)SetActiveWindow(plain);
  (void)SetFocus(plain);
  const size_t heardBefore = recorder->Ids(u"mainwnd").size();
  EXPECT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_TRUE(sim::uikit::Char(u'a'));
  EXPECT_TRUE(sim::uikit::KeyUp(VK_RETURN));
  const std::vector<std::pair<UINT, WPARAM>> expected = {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, u'a'}, {WM_KEYUP, VK_RETURN}};
  EXPECT_EQ(expected, g_plainKeys);
  EXPECT_EQ(heardBefore, recorder->Ids(u"mainwnd").size());
  // A disabled one hears nothing.
  g_plainKeys.clear();
  (void)EnableWindow(plain, FALSE);
  EXPECT_FALSE(sim::uikit::KeyDown(VK_ESCAPE));
  EXPECT_TRUE(g_plainKeys.empty());
  DestroyWindow(plain);
}

// The pointer resting on an element with a tooltip text shows the text below
// it: every move over the element starts the wait again, a press takes the
// tip away until the pointer has been on another element, and it goes by
// itself after its time. The screen shows its plate.
TEST_F(InputTest, AToolTipShowsWhereThePointerRestsUntilAPressOrItsTime) {
  const POINT at = Center(button);
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs - 100);
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 2, at.y}));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs - 1);
  EXPECT_FALSE(sim::uikit::ShownTooltip()) << "the pointer moved: the wait started again";
  sim::winapi::AdvanceAndRun(1);
  auto tip = sim::uikit::ShownTooltip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(u"Press me", tip->text);
  EXPECT_EQ(at.x + 2, tip->point.x);
  EXPECT_GT(tip->point.y, at.y) << "below the pointer";
  HCANVAS screen = sim::uikit::ComposeScreen();
  ASSERT_NE(nullptr, screen);
  EXPECT_EQ(0xFFFFFFE1u, sim::pixmill::CanvasPixel(screen, tip->point.x + 3, tip->point.y + 3)) << "the plate";
  (void)DeleteCanvas(screen);

  // A press takes it away; resting on the same button brings nothing back.
  ASSERT_TRUE(sim::uikit::Click(at));
  EXPECT_FALSE(sim::uikit::ShownTooltip());
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 1, at.y}));
  sim::winapi::AdvanceAndRun(2 * sim::uikit::kTooltipRestMs);
  EXPECT_FALSE(sim::uikit::ShownTooltip());

  // Over the panel (no text) and back: the tip shows, then goes by itself.
  const RECT panel = ScreenRect(Child(window, u"panel"));
  ASSERT_TRUE(sim::uikit::MouseMove(POINT{panel.right - 5, panel.bottom - 5}));
  sim::winapi::AdvanceAndRun(2 * sim::uikit::kTooltipRestMs);
  EXPECT_FALSE(sim::uikit::ShownTooltip()) << "the panel has no text";
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  ASSERT_TRUE(sim::uikit::ShownTooltip());
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipShownMs);
  EXPECT_FALSE(sim::uikit::ShownTooltip());
}

// A child without a text shows its parent's; a tip goes with its element
// when that is hidden, and a key takes it away.
TEST_F(InputTest, AToolTipComesFromTheNearestElementWithATextAndGoesWithIt) {
  CComPtr<ILXElement> panel = Child(window, u"panel");
  ASSERT_EQ(S_OK, As<ILXFrame>(panel)->SetTooltip(u"Panel\r\nsecond line"));
  CComPtr<ILXElement> deepest = Child(window, u"deepest");
  ASSERT_TRUE(sim::uikit::MouseMove(Center(deepest)));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  auto tip = sim::uikit::ShownTooltip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(u"Panel\r\nsecond line", tip->text);
  ASSERT_EQ(S_OK, As<ILXFrame>(panel)->SetHidden(TRUE));
  EXPECT_FALSE(sim::uikit::ShownTooltip());
  ASSERT_EQ(S_OK, As<ILXFrame>(panel)->SetHidden(FALSE));
  EXPECT_FALSE(sim::uikit::ShownTooltip()) << "shown again, its element needs another rest";
  ASSERT_TRUE(sim::uikit::MouseMove(Center(button)));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  ASSERT_TRUE(sim::uikit::ShownTooltip());
  EXPECT_EQ(u"Press me", sim::uikit::ShownTooltip()->text);
  (void)sim::uikit::KeyDown(VK_SHIFT);
  (void)sim::uikit::KeyUp(VK_SHIFT);
  EXPECT_FALSE(sim::uikit::ShownTooltip());
}

// Within the element that owns the tip it stays as the pointer moves over
// its children, shows a changed text at once, and goes when the pointer
// leaves every window or the element is destroyed.
TEST_F(InputTest, AToolTipStaysOverItsElementAndReadsItsTextWhileItShows) {
  CComPtr<ILXElement> deep = Child(window, u"deep");
  ASSERT_EQ(S_OK, As<ILXFrame>(deep)->SetTooltip(u"Deep"));
  const auto shown = [] {
    const auto tip = sim::uikit::ShownTooltip();
    return tip ? tip->text : std::u16string();
  };
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Child(window, u"deepest"))));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  EXPECT_EQ(u"Deep", shown());
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Child(window, u"deeper"))));
  EXPECT_EQ(u"Deep", shown()) << "a move within its element";
  ASSERT_EQ(S_OK, As<ILXFrame>(deep)->SetTooltip(u"Deeper still"));
  EXPECT_EQ(u"Deeper still", shown());
  ASSERT_FALSE(sim::uikit::MouseMove(POINT{5, 5}));
  EXPECT_EQ(u"", shown()) << "off every window";
  sim::winapi::AdvanceAndRun(2 * sim::uikit::kTooltipRestMs);
  EXPECT_EQ(u"", shown());
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Child(window, u"deeper"))));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  EXPECT_EQ(u"Deeper still", shown());
  ASSERT_EQ(S_OK, deep->Destroy());
  EXPECT_EQ(u"", shown()) << "destroyed with its element";
}

// A press, a wheel turn and a key each take the tip away for as long as the
// pointer stays on its element, however it rests there; after the pointer
// has been on another element it shows again.
TEST_F(InputTest, AToolTipTakenAwayByInputComesBackOnlyAfterThePointerLeft) {
  struct Case {
    const char* what;
    std::function<void(POINT)> act;
  };
  const Case cases[] = {
      {"press", [](POINT at) { (void)sim::uikit::LeftDown(at); (void)sim::uikit::LeftUp(at); }},
      {"wheel", [](POINT at) { (void)sim::uikit::Wheel(at, -120); }},
      {"key", [](POINT) { (void)sim::uikit::KeyDown(VK_SHIFT); (void)sim::uikit::KeyUp(VK_SHIFT); }},
  };
  const POINT at = Center(button);
  const POINT away = Center(Child(window, u"label"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(sim::uikit::MouseMove(away));
    ASSERT_TRUE(sim::uikit::MouseMove(at));
    sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
    ASSERT_TRUE(sim::uikit::ShownTooltip());
    c.act(at);
    sim::winapi::RunUntilIdle();
    EXPECT_FALSE(sim::uikit::ShownTooltip());
    ASSERT_TRUE(sim::uikit::MouseMove(POINT{at.x + 1, at.y}));
    sim::winapi::AdvanceAndRun(2 * sim::uikit::kTooltipRestMs);
    EXPECT_FALSE(sim::uikit::ShownTooltip()) << "not again on the same element";
  }
  ASSERT_TRUE(sim::uikit::MouseMove(away));
  ASSERT_TRUE(sim::uikit::MouseMove(at));
  sim::winapi::AdvanceAndRun(sim::uikit::kTooltipRestMs);
  ASSERT_TRUE(sim::uikit::ShownTooltip());
  EXPECT_EQ(u"Press me", sim::uikit::ShownTooltip()->text);
}

}  // namespace
}  // namespace uikit_test
