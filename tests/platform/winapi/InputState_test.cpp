// The cursor point, the key-state table that the input layer sets, the
// double-click time and the mouse capture.
#include "DispatcherTestSupport.h"
#include "winapi/input.h"
#include "winapi/cursor_sim.h"
#include "winapi/input_state.h"

namespace pandrel::test {
namespace {

using InputStateTest = DispatcherTest;

// Checks the cursor, key states, double-click time and mouse capture by setting state and reading
// it back through the Win32 getters. The cursor can be moved by SetCursorPos or by the internal
// setter, and both act on one point. Keys are pressed and released through the internal setter
// alone, while capture changes are also checked against the messages logged for each window. State
// carries over from step to step within a test, so the order of presses, moves and captures
// matters.
TEST_F(InputStateTest, TheCursorIsThePointTheInputLayerKeepsAndStaysOnTheScreen) {
  POINT point{-1, -1};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(0, point.x);
  winapi::internal::SetCursorPoint(POINT{300, 400});
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(300, point.x);
  EXPECT_EQ(400, point.y);
  EXPECT_FALSE(GetCursorPos(nullptr));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

  struct Row {
    int x, y;
    LONG wantX, wantY;
  };
  // The screen is 1920 by 1080, so the last point on it is 1919, 1079. Each axis is limited on its
  // own: -50, 20 becomes 0, 20.
  const Row rows[] = {
      {10, 20, 10, 20}, {-50, 20, 0, 20}, {5000, 5000, 1919, 1079}, {1919, 0, 1919, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    ASSERT_TRUE(SetCursorPos(row.x, row.y));
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(row.wantX, point.x);
    EXPECT_EQ(row.wantY, point.y);
  }
}

TEST_F(InputStateTest, AClipRectangleHoldsTheCursorUntilFreed) {
  ASSERT_TRUE(SetCursorPos(50, 50));
  // Right and bottom lie outside the rectangle, so x may run from 100 to 299 and y can only be
  // 200.
  const RECT clip{100, 200, 300, 201};
  ASSERT_TRUE(ClipCursor(&clip));
  RECT read{};
  ASSERT_TRUE(sim::cursor::ClipRect(&read));
  EXPECT_TRUE(EqualRect(&read, &clip));
  POINT point{};
  ASSERT_TRUE(GetCursorPos(&point));  // moved inside at once
  EXPECT_EQ(100, point.x);
  EXPECT_EQ(200, point.y);
  struct Row {
    int x, y;
    LONG wantX, wantY;
  };
  const Row rows[] = {{150, 200, 150, 200}, {500, 900, 299, 200}, {-5, -5, 100, 200}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y));
    winapi::internal::SetCursorPoint(POINT{row.x, row.y});  // as injected input moves it
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(row.wantX, point.x);
    EXPECT_EQ(row.wantY, point.y);
  }
  ASSERT_TRUE(ClipCursor(nullptr));
  // With no clip set the call reports false, and it accepts a null pointer for the rectangle.
  EXPECT_FALSE(sim::cursor::ClipRect(nullptr));
  ASSERT_TRUE(SetCursorPos(700, 700));
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(700, point.x);
  // The Win32 getter still answers when the cursor is free: it gives the whole screen, whose right
  // edge 1920 is one past the last column.
  ASSERT_TRUE(GetClipCursor(&read));
  EXPECT_EQ(1920, read.right);
}

TEST_F(InputStateTest, AKeyReadsDownWhileHeldAndItsToggleFlipsWithEachPress) {
  EXPECT_EQ(0, GetKeyState('A'));
  winapi::internal::SetKeyState('A', true);
  EXPECT_LT(GetKeyState('A'), 0);
  // A held key reads as -128, and the toggle bit adds 1: -127 is 0xFF81 as 16 bits.
  EXPECT_EQ(0xFF81, static_cast<uint16_t>(GetKeyState('A')));  // down, toggled once
  // The asynchronous state has the high bit alone, without the toggle.
  EXPECT_EQ(static_cast<SHORT>(0x8000), GetAsyncKeyState('A'));
  winapi::internal::SetKeyState('A', true);  // a repeat is no new press
  EXPECT_EQ(0xFF81, static_cast<uint16_t>(GetKeyState('A')));
  winapi::internal::SetKeyState('A', false);
  EXPECT_EQ(1, GetKeyState('A'));  // up, still toggled
  EXPECT_EQ(0, GetAsyncKeyState('A'));
  winapi::internal::SetKeyState('A', true);
  winapi::internal::SetKeyState('A', false);
  // The second press turned the toggle off again, so nothing is left once the key is up.
  EXPECT_EQ(0, GetKeyState('A'));
  // Codes outside the table.
  winapi::internal::SetKeyState(300, true);
  EXPECT_EQ(0, GetKeyState(300));
  EXPECT_EQ(0, GetKeyState(-1));
  EXPECT_EQ(0, GetAsyncKeyState(256));
}

TEST_F(InputStateTest, AGenericModifierIsDownWhileEitherSideIs) {
  struct Row {
    UINT generic, left, right;
  };
  const Row rows[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                      {VK_MENU, VK_LMENU, VK_RMENU}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.generic);
    const int g = static_cast<int>(row.generic);
    // Only the sign is tested for the generic key, as the low bit may hold a toggle.
    EXPECT_GE(GetKeyState(g), 0);
    winapi::internal::SetKeyState(row.left, true);
    EXPECT_LT(GetKeyState(g), 0);
    winapi::internal::SetKeyState(row.right, true);
    // One side goes up while the other is still held, and the generic key must stay down.
    winapi::internal::SetKeyState(row.left, false);
    EXPECT_LT(GetKeyState(g), 0);
    EXPECT_LT(GetAsyncKeyState(g), 0);
    winapi::internal::SetKeyState(row.right, false);
    EXPECT_GE(GetKeyState(g), 0);
    EXPECT_EQ(0, GetAsyncKeyState(g));
    // The generic key set directly.
    winapi::internal::SetKeyState(row.generic, true);
    EXPECT_LT(GetKeyState(g), 0);
    // The link runs one way: pressing the generic key does not press the left one.
    EXPECT_GE(GetKeyState(static_cast<int>(row.left)), 0);
    winapi::internal::SetKeyState(row.generic, false);
  }
}

TEST_F(InputStateTest, ResetLiftsEveryKey) {
  winapi::internal::SetKeyState(VK_CONTROL, true);
  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  // Zero means that the toggle set by the press is gone too, not just the down state.
  EXPECT_EQ(0, GetKeyState(VK_CONTROL));
}

TEST_F(InputStateTest, TheDoubleClickTimeIs500Ms) { EXPECT_EQ(500u, GetDoubleClickTime()); }

TEST_F(InputStateTest, OneWindowHoldsTheCaptureAndTheLoserHearsOfIt) {
  HWND first = Create(u"first");
  HWND second = Create(u"second");
  EXPECT_EQ(nullptr, GetCapture());
  // SetCapture answers the previous holder, which is null here because nobody had the capture.
  EXPECT_EQ(nullptr, SetCapture(first));
  EXPECT_EQ(first, GetCapture());
  EXPECT_EQ(0u, Log().Count(first, WM_CAPTURECHANGED));

  EXPECT_EQ(first, SetCapture(second));
  EXPECT_EQ(second, GetCapture());
  ASSERT_EQ(1u, Log().Count(first, WM_CAPTURECHANGED));
  for (const auto& m : Log().All()) {
    if (m.message == WM_CAPTURECHANGED) {
      // The loser is told which window took the capture from it.
      EXPECT_EQ(reinterpret_cast<LPARAM>(second), m.lParam);
    }
  }
  // The same window again: nobody lost it.
  EXPECT_EQ(second, SetCapture(second));
  EXPECT_EQ(0u, Log().Count(second, WM_CAPTURECHANGED));

  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(1u, Log().Count(second, WM_CAPTURECHANGED));
  EXPECT_TRUE(ReleaseCapture());  // nothing held: still TRUE, nobody told
  EXPECT_EQ(1u, Log().Count(second, WM_CAPTURECHANGED));

  // Not a window: refused, the capture unchanged.
  ASSERT_EQ(nullptr, SetCapture(first));
  // Null is also the answer when nobody held the capture before, so the error code and the
  // unchanged holder are what show the refusal.
  EXPECT_EQ(nullptr, SetCapture(reinterpret_cast<HWND>(0x7777)));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
  EXPECT_EQ(first, GetCapture());
  // A destroyed window holds nothing.
  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_EQ(nullptr, GetCapture());
}

}  // namespace
}  // namespace pandrel::test
