// Window classes, creation and destruction, lookup, z-order, geometry,
// visibility, activation and window data.
#include <unistd.h>

#include <set>
#include <string>
#include <thread>

#include "DispatcherTestSupport.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Drives an emulated Win32 window manager through its public calls and checks return values, last
// errors, handle order and exact message sequences. Windows mostly come from the fixture's Create,
// whose optional handler can answer a message or return nullopt to let normal handling go on.
// Messages are read back from the shared Log(), so tests clear it just before the step they
// measure. Small helpers turn z-order walks, enumeration callbacks and titles into values that can
// be compared. Tests that call sim::winapi::Reset must set the UI thread and register kClass again
// before they create more windows.
class WindowTest : public DispatcherTest {};

// Follows GW_HWNDNEXT down from the top window until it gets null, so index 0 is the highest
// window. Tests compare the result by position.
std::vector<HWND> TopLevelZOrder() {
  std::vector<HWND> out;
  for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    out.push_back(h);
  }
  return out;
}

std::vector<HWND> Enumerated(HWND parent) {
  std::vector<HWND> out;
  // The lambda captures nothing so that it converts to a plain callback pointer; the vector
  // travels through the LPARAM instead. Enumeration finishes before the call returns, so the
  // address of a local is good for long enough.
  auto collect = [](HWND hwnd, LPARAM lParam) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    // TRUE asks for the next window. FALSE would end the enumeration after the first one.
    return TRUE;
  };
  if (parent == nullptr) {
    EnumWindows(collect, reinterpret_cast<LPARAM>(&out));
  } else {
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&out));
  }
  return out;
}

// Builds the string from the returned length, not from a terminator, so a count of 0 gives an
// empty string whatever the buffer holds. Titles are cut at 255 characters. When the window
// belongs to the calling thread the read sends WM_GETTEXT, which can show up in a log being
// checked.
std::u16string TextOf(HWND hwnd) {
  WCHAR buffer[256];
  const int n = GetWindowTextW(hwnd, buffer, 256);
  return std::u16string(buffer, static_cast<size_t>(n));
}

// Takes one class through its whole life: register, refuse a duplicate, look up, create by atom,
// refuse removal while in use, then remove. Each step needs the state left by the one before, and
// wcx is reused with single fields changed.
TEST_F(WindowTest, ClassRegistrationIsByNameWithoutCase) {
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.style = CS_DBLCLKS;
  wcx.lpfnWndProc = TestWindowProc;
  wcx.cbWndExtra = 16;
  wcx.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(6));
  wcx.lpszMenuName = u"MainMenu";
  wcx.lpszClassName = u"Pandrel.Probe";
  const ATOM atom = RegisterClassExW(&wcx);
  ASSERT_NE(atom, 0);
  // String atoms lie from 0xC000 to 0xFFFF, the same range as registered window messages. That is
  // why the RegisterWindowMessageW check below can expect the very same number.
  EXPECT_GE(atom, 0xC000);

  // Once per name, whatever the case.
  wcx.lpszClassName = u"PANDREL.PROBE";
  // Clears the last error so that the check after the refused call cannot pass on a leftover
  // value.
  SetLastError(0);
  EXPECT_EQ(RegisterClassExW(&wcx), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  // Class names and registered messages share their atoms.
  EXPECT_EQ(RegisterWindowMessageW(u"pandrel.probe"), atom);

  WNDCLASSEXW info{};
  // Success is reported as the class atom, not just as TRUE, so the lookup also proves that this
  // third spelling reaches the same class.
  ASSERT_EQ(GetClassInfoExW(nullptr, u"pandrel.PROBE", &info), atom);
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
  EXPECT_EQ(info.lpfnWndProc, &TestWindowProc);
  EXPECT_EQ(info.cbWndExtra, 16);
  EXPECT_EQ(info.hbrBackground, wcx.hbrBackground);
  EXPECT_EQ(std::u16string(info.lpszMenuName), u"MainMenu");

  // A window by atom; the class keeps the name it was registered with.
  HWND hwnd = CreateWindowExW(0, MAKEINTATOM(atom), u"by atom", WS_POPUP, 0, 0, 10, 10, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  WCHAR name[64];
  EXPECT_EQ(GetClassNameW(hwnd, name, 64), 13);
  EXPECT_EQ(std::u16string(name), u"Pandrel.Probe");
  // The size counts the terminator: room for 4 gives 3 characters and a null, "Pan". The full name
  // above needs 13 characters plus the null.
  EXPECT_EQ(GetClassNameW(hwnd, name, 4), 3);
  EXPECT_EQ(std::u16string(name), u"Pan");

  // A class with windows stays.
  EXPECT_FALSE(UnregisterClassW(u"Pandrel.Probe", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  // Removing the last window is what lets UnregisterClassW succeed next. The lookup after that
  // must fail, which shows the class is really gone and not merely marked.
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_TRUE(UnregisterClassW(u"pandrel.probe", nullptr));
  EXPECT_FALSE(GetClassInfoExW(nullptr, u"Pandrel.Probe", &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));

  // The structure size is checked, as on Windows.
  wcx.cbSize = 48;
  // The name is free again by now, so a duplicate cannot be the reason for this failure; only
  // cbSize can.
  EXPECT_EQ(RegisterClassExW(&wcx), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// What a plain procedure saw of its creation.
struct CreationSeen {
  // A shallow copy: the strings behind its pointers are not duplicated, which is why the title is
  // also kept by value in name.
  CREATESTRUCTW cs{};
  std::u16string name;
  std::u16string titleInCreate;
} g_creation;

// Logs before doing anything else, because the GetWindowTextW call below re-enters this procedure
// with WM_GETTEXT. Logging later would put WM_GETTEXT ahead of the WM_CREATE that caused it.
LRESULT CALLBACK CreationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().Add(LoggedMessage{hwnd, message, wParam, lParam, GetCurrentThreadId()});
  if (message == WM_CREATE) {
    const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    g_creation.cs = *cs;
    g_creation.name = cs->lpszName;
    // The default WM_NCCREATE has set the title by now.
    WCHAR title[64];
    g_creation.titleInCreate =
        std::u16string(title, static_cast<size_t>(GetWindowTextW(hwnd, title, 64)));
  }
  // Every message goes on to the default, WM_CREATE included. The default answer to WM_NCCREATE
  // stores the title and lets creation continue, so swallowing that message would break the checks
  // on both.
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, CreationSendsItsMessagesInOrder) {
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = CreationProc;
  wcx.lpszClassName = u"CreationProbe";
  ASSERT_NE(RegisterClassExW(&wcx), 0);
  // Only the address matters: it must arrive unchanged in lpCreateParams. The number stored here
  // is not read back.
  int param = 42;
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, u"CreationProbe", u"First", WS_OVERLAPPEDWINDOW, 5,
                              6, 100, 50, nullptr, nullptr, nullptr, &param);
  ASSERT_NE(hwnd, nullptr);
  // WM_GETTEXT is the procedure's own GetWindowTextW inside WM_CREATE.
  EXPECT_THAT(Log().Of(hwnd), ElementsAre(WM_NCCREATE, WM_CREATE, WM_GETTEXT, WM_SIZE, WM_MOVE));
  EXPECT_EQ(g_creation.cs.lpCreateParams, &param);
  EXPECT_EQ(g_creation.name, u"First");
  EXPECT_EQ(g_creation.titleInCreate, u"First");
  EXPECT_EQ(g_creation.cs.x, 5);
  EXPECT_EQ(g_creation.cs.y, 6);
  EXPECT_EQ(g_creation.cs.cx, 100);
  EXPECT_EQ(g_creation.cs.cy, 50);
  EXPECT_EQ(g_creation.cs.style, static_cast<LONG>(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(g_creation.cs.dwExStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_EQ(std::u16string(g_creation.cs.lpszClass), u"CreationProbe");
  // Both messages pack two values into lParam, the low word first. Width 100 and height 50 give
  // 0x00320064; x 5 and y 6 give 0x00060005.
  for (const auto& e : Log().All()) {
    if (e.message == WM_SIZE) {
      EXPECT_EQ(e.lParam, MAKELPARAM(100, 50));
    } else if (e.message == WM_MOVE) {
      EXPECT_EQ(e.lParam, MAKELPARAM(5, 6));
    }
  }

  RECT r{};
  ASSERT_TRUE(GetWindowRect(hwnd, &r));
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right, 105);
  EXPECT_EQ(r.bottom, 56);
  // The client area is the full 100 by 50 although the style asks for a caption and border: no
  // frame is taken off. The coordinate sums in the child window tests rely on this.
  ASSERT_TRUE(GetClientRect(hwnd, &r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_FALSE(IsWindowVisible(hwnd));

  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
}

// The filter passed to Of drops all other messages, so the test fixes the relative order of these
// five and leaves room for more between them.
TEST_F(WindowTest, VisibleAtCreationIsShownAndActivated) {
  HWND hwnd = Create(u"Shown", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_THAT(
      Log().Of(hwnd, {WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS}),
      ElementsAre(WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_SETFOCUS));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetForegroundWindow(), hwnd);
  EXPECT_EQ(GetFocus(), hwnd);
}

// The stage of the refusal decides the clean-up. A window refused at WM_NCCREATE never saw
// WM_CREATE and so gets only WM_NCDESTROY, while one refused at WM_CREATE gets WM_DESTROY as well.
TEST_F(WindowTest, FailedCreationLeavesNoWindow) {
  struct Row {
    const char* name;
    UINT refusing;
    LRESULT answer;
    std::vector<UINT> expected;
  };
  const Row rows[] = {
      {"WM_NCCREATE FALSE", WM_NCCREATE, FALSE, {WM_NCCREATE, WM_NCDESTROY}},
      {"WM_CREATE -1", WM_CREATE, -1, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Must be cleared in each round, because the handle is later taken from the first entry in the
    // log.
    Log().Clear();
    HWND hwnd = Create(u"Refused", WS_OVERLAPPEDWINDOW, nullptr,
                       [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                         if (m == row.refusing) return row.answer;
                         return std::nullopt;
                       });
    EXPECT_EQ(hwnd, nullptr);
    const auto all = Log().All();
    ASSERT_FALSE(all.empty());
    // Create returns null here, so the first logged message is the only way to learn which handle
    // the short-lived window had.
    HWND made = all.front().hwnd;
    EXPECT_THAT(Log().Of(made), ElementsAreArray(row.expected));
    EXPECT_FALSE(IsWindow(made));
    EXPECT_EQ(FindWindowW(kClass, u"Refused"), nullptr);
  }
}

TEST_F(WindowTest, CreationErrors) {
  SetLastError(0);
  EXPECT_EQ(
      CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // A child style without a parent is refused. The expected code differs from the previous one, so
  // the old last error cannot satisfy the check.
  EXPECT_EQ(Create(u"child", WS_CHILD, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

TEST_F(WindowTest, FindWindowByClassAndTitle) {
  HWND alpha = Create(u"Alpha");
  HWND beta = Create(u"Beta");
  HWND child = Create(u"Gamma", WS_CHILD, alpha);
  HWND message = Create(u"Delta", WS_OVERLAPPEDWINDOW, HWND_MESSAGE);
  ASSERT_TRUE(alpha && beta && child && message);
  WNDCLASSEXW other{};
  other.cbSize = sizeof(other);
  other.lpfnWndProc = DefWindowProcW;
  other.lpszClassName = u"OtherClass";
  ASSERT_NE(RegisterClassExW(&other), 0);
  // Made last on purpose. The z-order is then otherAlpha, beta, alpha, which lets a search by
  // title alone be told apart from one that also names the class.
  HWND otherAlpha = CreateWindowExW(0, u"OtherClass", u"Alpha", WS_POPUP, 0, 0, 1, 1, nullptr,
                                    nullptr, nullptr, nullptr);
  ASSERT_NE(otherAlpha, nullptr);

  struct Row {
    const char* name;
    HWND parent;
    const char16_t* cls;
    const char16_t* title;
    HWND expected;
  };
  // A null class or title matches anything. "Alpha" with no class therefore gives otherAlpha, the
  // higher of the two, while the same title with the test class skips it and gives alpha.
  const Row rows[] = {
      {"class and title", nullptr, kClass, u"Beta", beta},
      {"title without case", nullptr, kClass, u"bETA", beta},
      {"class without case", nullptr, u"pandreltestwindow", u"Alpha", alpha},
      {"title only, topmost first", nullptr, nullptr, u"Alpha", otherAlpha},
      {"other class", nullptr, u"OtherClass", nullptr, otherAlpha},
      {"no such title", nullptr, kClass, u"Zeta", nullptr},
      {"children are not top-level", nullptr, nullptr, u"Gamma", nullptr},
      {"a child under its parent", alpha, nullptr, u"Gamma", child},
      {"message-only windows are hidden from the desktop", nullptr, nullptr, u"Delta", nullptr},
      {"message-only windows under HWND_MESSAGE", HWND_MESSAGE, kClass, u"Delta", message},
      {"only message-only windows under HWND_MESSAGE", HWND_MESSAGE, nullptr, u"Beta", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(FindWindowExW(row.parent, nullptr, row.cls, row.title), row.expected);
    // FindWindowW has no parent argument and searches the top-level windows, so only rows with a
    // null parent can be repeated through it.
    if (row.parent == nullptr) {
      EXPECT_EQ(FindWindowW(row.cls, row.title), row.expected);
    }
  }

  // Walking on after a match finds the next in z-order.
  EXPECT_EQ(FindWindowExW(nullptr, otherAlpha, nullptr, u"Alpha"), alpha);
  // The search starts below the given window and does not wrap round. Alpha is the lowest of the
  // three, so nothing is left to find.
  EXPECT_EQ(FindWindowExW(nullptr, alpha, nullptr, u"Alpha"), nullptr);
  // A destroyed window is not found any more.
  ASSERT_TRUE(DestroyWindow(message));
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, u"Delta"), nullptr);
}

// Each row starts from three fresh windows, applies its steps and then reads the order in two
// ways, by walking and by enumerating, which must agree.
TEST_F(WindowTest, ZOrderOfTopLevelWindows) {
  struct Row {
    const char* name;
    // Each step: window index, insertAfter (an index as -10 - i, or a HWND_ value).
    std::vector<std::pair<int, LONG_PTR>> steps;
    std::vector<int> expected;  // top first
    // Indexed by window number, not by position as expected is. For {1, 0, 2} with {true, true,
    // false}, windows 0 and 1 are topmost and window 2 is not.
    std::vector<bool> topmost;
  };
  // Encodes a window index so that it cannot collide with the special values 1, 0, -1 and -2.
  // after(2) is -12, and the loop turns it back with -10 - (-12) = 2.
  auto after = [](int index) { return static_cast<LONG_PTR>(-10 - index); };
  // New windows go on top: created 0, 1, 2 they stand 2, 1, 0.
  const Row rows[] = {
      {"creation order", {}, {2, 1, 0}, {false, false, false}},
      {"to the top", {{0, 0}}, {0, 2, 1}, {false, false, false}},
      {"to the bottom", {{2, 1}}, {1, 0, 2}, {false, false, false}},
      {"after a window", {{2, after(0)}}, {1, 0, 2}, {false, false, false}},
      {"after itself is no move", {{1, after(1)}}, {2, 1, 0}, {false, false, false}},
      {"topmost stays above", {{0, -1}, {2, 0}}, {0, 2, 1}, {true, false, false}},
      {"no longer topmost goes to the top of the others",
       {{0, -1}, {1, -1}, {1, -2}},
       {0, 1, 2},
       {true, false, false}},
      {"topmost sent to the bottom stops being topmost",
       {{2, -1}, {2, 1}},
       {1, 0, 2},
       {false, false, false}},
      {"a normal window after a topmost one goes below the topmost band",
       {{0, -1}, {1, -1}, {2, after(0)}},
       {1, 0, 2},
       {true, true, false}},
      {"a topmost window after a normal one stops being topmost",
       {{0, -1}, {0, after(1)}},
       {2, 1, 0},
       {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND w[3];
    for (int i = 0; i < 3; ++i) w[i] = Create(u"z");
    // Takes the row for a window that is no longer topmost: from 2, 1, 0, making 0 topmost gives
    // 0, 2, 1; making 1 topmost gives 1, 0, 2; passing -2 for 1 drops it just below the topmost
    // band, giving 0, 1, 2.
    for (auto [index, insert] : row.steps) {
      HWND insertAfter = insert <= -10 ? w[-10 - insert] : reinterpret_cast<HWND>(insert);
      ASSERT_TRUE(SetWindowPos(w[index], insertAfter, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    }
    std::vector<HWND> expected;
    for (int i : row.expected) expected.push_back(w[i]);
    EXPECT_EQ(TopLevelZOrder(), expected);
    EXPECT_EQ(Enumerated(nullptr), expected);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((GetWindowLongPtrW(w[i], GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, row.topmost[i])
          << "window " << i;
    }
    // Asks for the first from the lowest window and for the last from the highest, so each answer
    // has to cross the whole list.
    EXPECT_EQ(GetWindow(w[row.expected.back()], GW_HWNDFIRST), w[row.expected.front()]);
    EXPECT_EQ(GetWindow(w[row.expected.front()], GW_HWNDLAST), w[row.expected.back()]);
    EXPECT_EQ(GetWindow(w[row.expected.front()], GW_HWNDPREV), nullptr);
    // Without a reset the windows of earlier rows would stay in the lists and spoil the
    // comparison. The reset also drops the UI thread and the registered class, so both are set up
    // again for the next row.
    sim::winapi::Reset();
    sim::winapi::SetUiThread();
    // The initialiser is positional and must follow the field order of WNDCLASSEXW. The fifth
    // value is the extra bytes per window: two LONG_PTR slots.
    WNDCLASSEXW wcx{sizeof(wcx), 0,       TestWindowProc, 0,       2 * sizeof(LONG_PTR),
                    nullptr,     nullptr, nullptr,        nullptr, nullptr,
                    kClass,      nullptr};
    ASSERT_NE(RegisterClassExW(&wcx), 0);
  }
}

TEST_F(WindowTest, OwnedWindowsStayAboveTheirOwner) {
  HWND owner = Create(u"owner");
  // With WS_POPUP the window argument becomes the owner, not a parent, so this stays a top-level
  // window and appears in the z-order list.
  HWND owned = Create(u"owned", WS_POPUP, owner);
  HWND other = Create(u"other");
  EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
  EXPECT_EQ(GetParent(owned), owner);  // a popup's parent is its owner
  EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{other, owned, owner}));
  // Raising the owner carries the owned window along, one place above it, instead of letting the
  // owner cover it.
  ASSERT_TRUE(SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{owned, owner, other}));
  ASSERT_TRUE(SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
  // The order before this call is other, owned, owner. SWP_NOOWNERZORDER moves the owner alone, so
  // it ends above its own popup: owner, other, owned.
  ASSERT_TRUE(
      SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER));
  EXPECT_EQ(TopLevelZOrder(), (std::vector<HWND>{owner, other, owned}));
}

TEST_F(WindowTest, SetWindowPosReportsWhatChanged) {
  std::vector<WINDOWPOS> changed;
  HWND hwnd = Create(u"pos", WS_OVERLAPPEDWINDOW, nullptr,
                     [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
                       // Copies the structure, since the pointer in lParam is only good while the
                       // message is being handled. The vector is never cleared; the later size of
                       // 1 also shows that creating the windows added no entry.
                       if (m == WM_WINDOWPOSCHANGED)
                         changed.push_back(*reinterpret_cast<WINDOWPOS*>(l));
                       if (m == WM_WINDOWPOSCHANGING) {
                         // The procedure may hold the width down.
                         auto* pos = reinterpret_cast<WINDOWPOS*>(l);
                         // The change is written into the caller's structure and takes effect
                         // there: min(500, 300) is 300, so the right edge becomes 30 + 300 = 330.
                         // With SWP_NOSIZE set, cx carries no request and is left alone.
                         if (!(pos->flags & SWP_NOSIZE)) pos->cx = std::min(pos->cx, 300);
                       }
                       return std::nullopt;
                     });
  HWND below = Create(u"below");
  Log().Clear();

  // SWP_NOZORDER makes the null insertAfter meaningless. Without it null would read as HWND_TOP
  // and lift the window, and the later check that it stands just under below would fail.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 30, 40, 500, 60, SWP_NOZORDER | SWP_NOACTIVATE));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 40);
  EXPECT_EQ(r.right, 330);
  EXPECT_EQ(r.bottom, 100);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].cx, 300);
  EXPECT_EQ(changed[0].flags & (SWP_NOMOVE | SWP_NOSIZE), 0u);
  // The default handling turns it into WM_MOVE and WM_SIZE.
  EXPECT_THAT(Log().Of(hwnd, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              ElementsAre(WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE));

  // A move only: no WM_SIZE.
  Log().Clear();
  // Only x differs, 30 to 31. The caller does not pass SWP_NOSIZE; the window manager adds it
  // after comparing the sizes, and that keeps WM_SIZE from being sent.
  ASSERT_TRUE(MoveWindow(hwnd, 31, 40, 300, 60, TRUE));
  EXPECT_EQ(Log().Count(hwnd, WM_MOVE), 1u);
  EXPECT_EQ(Log().Count(hwnd, WM_SIZE), 0u);
  EXPECT_EQ(changed.back().flags & SWP_NOSIZE, static_cast<UINT>(SWP_NOSIZE));

  // Nothing changes: no WM_WINDOWPOSCHANGED.
  const size_t before = changed.size();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 31, 40, 300, 60, SWP_NOZORDER | SWP_NOACTIVATE));
  EXPECT_EQ(changed.size(), before);

  // Already just below: no move. A z-order move alone says so.
  ASSERT_EQ(GetWindow(below, GW_HWNDNEXT), hwnd);
  ASSERT_TRUE(SetWindowPos(hwnd, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  EXPECT_EQ(changed.size(), before);
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
  ASSERT_EQ(changed.size(), before + 1);
  // A clear SWP_NOZORDER next to the two set flags means that the order changed and nothing else
  // did.
  EXPECT_EQ(changed.back().flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER),
            static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE));
  EXPECT_EQ(GetWindow(hwnd, GW_HWNDNEXT), below);
}

// WM_NCHITTEST's HTTRANSPARENT: a window of this thread that answers it
// lets the point pass to what lies beneath, its own children still take it,
// and windows of another thread are not asked.
TEST_F(WindowTest, AWindowAnsweringTransparentLetsThePointPassBeneathButNotPastItsChildren) {
  auto transparent = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    return std::nullopt;
  };
  // Both top-level windows fill the same square and cover is made later, so it lies above. Its
  // client area starts at the screen origin, which makes the children's coordinates screen
  // coordinates too.
  HWND below = Create(u"below", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {}, 0, RECT{0, 0, 400, 400});
  HWND cover = Create(u"cover", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, transparent, 0, RECT{0, 0, 400, 400});
  HWND inner = Create(u"inner", WS_CHILD | WS_VISIBLE, cover, {}, 0, RECT{10, 10, 60, 60});
  HWND seeThroughChild = Create(u"glass", WS_CHILD | WS_VISIBLE, cover, transparent, 0, RECT{100, 100, 200, 200});
  ASSERT_TRUE(below && cover && inner && seeThroughChild);
  ASSERT_EQ(GetTopWindow(nullptr), cover);
  struct Row {
    POINT point;
    HWND expected;
    const char* why;
  } rows[] = {
      {{30, 30}, inner, "the covering window's child takes the point"},
      {{300, 300}, below, "the covering window lets it through"},
      {{150, 150}, below, "so does its child that answers the same"},
      {{500, 500}, nullptr, "nothing there"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // At 150,150 the glass child answers transparent, then cover itself does, and the point
    // reaches below. At 30,30 inner takes the point before cover's own answer can matter.
    EXPECT_EQ(WindowFromPoint(row.point), row.expected);
  }
  // The stand-in desktop's view windows let the pointer through too: a
  // window made a child of the shell's top window beneath them takes it.
  sim::desktop::CreateShellWindows();
  HWND progman = sim::desktop::ProgmanWindow();
  ASSERT_NE(progman, nullptr);
  // Clears away the windows from the first half, which would otherwise take the points tested
  // next. The children of cover go with it.
  DestroyWindow(cover);
  DestroyWindow(below);
  HWND host = Create(u"host", WS_POPUP | WS_VISIBLE, nullptr, {}, 0, RECT{0, 0, 1920, 1040});
  SetParent(host, progman);
  // Puts host under the shell's view window, so that the hit below proves the pointer passed
  // through that view. At the top, host would take the point in any case.
  SetWindowPos(host, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ASSERT_EQ(GetWindow(sim::desktop::DefViewWindow(), GW_HWNDNEXT), host);
  EXPECT_EQ(WindowFromPoint(POINT{500, 500}), host);
  // The reverse case: a child of a view window that lets the pointer through still takes it, as
  // inner did under cover.
  HWND bar = Create(u"bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {}, 0, RECT{800, 10, 1900, 50});
  SetParent(bar, sim::desktop::FolderViewWindow());
  EXPECT_EQ(WindowFromPoint(POINT{900, 30}), bar);
}

TEST_F(WindowTest, ChildrenGeometryAndRelations) {
  HWND top =
      Create(u"top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {}, 0, RECT{100, 100, 500, 400});
  // Child rectangles are relative to the parent's client area. With top at 100,100 this one covers
  // 110 to 210 across and 110 to 160 down on the screen.
  HWND a = Create(u"a", WS_CHILD | WS_VISIBLE, top, {}, 0, RECT{10, 10, 110, 60});
  HWND b = Create(u"b", WS_CHILD | WS_VISIBLE, top, {}, 0, RECT{200, 10, 300, 60});
  HWND aa = Create(u"aa", WS_CHILD | WS_VISIBLE, a, {}, 0, RECT{5, 5, 15, 15});
  ASSERT_TRUE(top && a && b && aa);

  // Children keep creation order in z-order: the first made is the first child.
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  // Enumeration goes down into each child before moving to its next sibling, so the grandchild aa
  // comes between a and b.
  EXPECT_THAT(Enumerated(top), ElementsAre(a, aa, b));
  EXPECT_EQ(GetParent(aa), a);
  EXPECT_EQ(GetParent(top), nullptr);
  EXPECT_EQ(GetAncestor(aa, GA_ROOT), top);
  // The two parent queries differ for a top-level window: GetParent gives null, while GA_PARENT
  // gives the desktop.
  EXPECT_EQ(GetAncestor(top, GA_PARENT), GetDesktopWindow());
  EXPECT_TRUE(IsChild(top, aa));
  EXPECT_FALSE(IsChild(a, b));

  RECT r{};
  GetWindowRect(aa, &r);
  // The offsets add up through the chain: 100 for top, 10 for a and 5 for aa make 115.
  EXPECT_EQ(r.left, 115);
  EXPECT_EQ(r.top, 115);
  POINT p{0, 0};
  ClientToScreen(aa, &p);
  EXPECT_EQ(p.x, 115);
  // Reuses the screen point 115,115 and takes off b's origin, 300,110. The result, -185 and 5,
  // shows that points outside a client area are not clamped.
  ScreenToClient(b, &p);
  EXPECT_EQ(p.x, 115 - 300);
  EXPECT_EQ(p.y, 115 - 110);

  struct Row {
    POINT point;
    HWND expected;
  };
  const Row rows[] = {
      {{120, 120}, aa}, {{150, 150}, a}, {{350, 150}, b}, {{450, 350}, top}, {{50, 50}, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.point.x << "," << row.point.y);
    EXPECT_EQ(WindowFromPoint(row.point), row.expected);
  }
  // A hidden child is passed over, a disabled one gives its parent.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(WindowFromPoint(POINT{350, 150}), top);
  EnableWindow(a, FALSE);
  // This point lies over aa, which is itself enabled. Disabling a takes its whole subtree out of
  // hit testing, so the answer is top and not aa.
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), top);

  EnableWindow(a, TRUE);
  ShowWindow(b, SW_SHOW);
  // A parent's child is found before the parent is asked.
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), aa);

  // A hidden parent hides its children.
  EXPECT_TRUE(IsWindowVisible(aa));
  ShowWindow(top, SW_HIDE);
  EXPECT_FALSE(IsWindowVisible(aa));
  // Hiding an ancestor does not touch the child's own WS_VISIBLE bit. IsWindowVisible looks at the
  // ancestors as well, so the two answers may differ.
  EXPECT_NE(GetWindowLongPtrW(aa, GWL_STYLE) & WS_VISIBLE, 0);

  // SetParent moves a window between parents, and out to the desktop.
  HWND other = Create(u"other");
  // SetParent returns the former parent, so null means failure, as in the attempt below to make a
  // cycle.
  EXPECT_EQ(SetParent(b, other), top);
  EXPECT_EQ(GetParent(b), other);
  EXPECT_THAT(Enumerated(top), ElementsAre(a, aa));
  EXPECT_EQ(SetParent(other, b), nullptr) << "a window cannot go under its own child";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(SetParent(aa, HWND_MESSAGE), a);
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, u"aa"), aa);
}

// Sequence keeps the window next to each message, in one order across all windows, which a log
// filtered by window cannot show. The Clear before the destruction leaves creation out of the
// picture.
TEST_F(WindowTest, DestroyOrderChildrenAndOwnedWindows) {
  HWND parent = Create(u"parent");
  HWND child = Create(u"child", WS_CHILD, parent);
  HWND grandchild = Create(u"grandchild", WS_CHILD, child);
  HWND sibling = Create(u"sibling", WS_CHILD, parent);
  HWND owned = Create(u"owned", WS_POPUP, parent);
  Log().Clear();

  ASSERT_TRUE(DestroyWindow(parent));
  using P = std::pair<HWND, UINT>;
  // Owned windows first, whole; then WM_DESTROY parent first, WM_NCDESTROY children first.
  EXPECT_THAT(Log().Sequence({WM_DESTROY, WM_NCDESTROY}),
              ElementsAre(P{owned, WM_DESTROY}, P{owned, WM_NCDESTROY}, P{parent, WM_DESTROY},
                          P{child, WM_DESTROY}, P{grandchild, WM_DESTROY}, P{sibling, WM_DESTROY},
                          P{grandchild, WM_NCDESTROY}, P{child, WM_NCDESTROY},
                          P{sibling, WM_NCDESTROY}, P{parent, WM_NCDESTROY}));
  for (HWND h : {parent, child, grandchild, sibling, owned}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowTest, ChildrenStillExistDuringWmDestroy) {
  // Declared before the parent because the handler captures it by reference; it is filled in once
  // the parent exists and read during WM_DESTROY.
  HWND child = nullptr;
  bool childAlive = false;
  bool selfReadable = false;
  HWND parent = Create(u"parent", WS_OVERLAPPEDWINDOW, nullptr,
                       [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
                         if (m == WM_DESTROY) childAlive = IsWindow(child);
                         // Reading the title sends WM_GETTEXT to the very window being destroyed
                         // and so re-enters this handler, which lets it pass. Handle and text must
                         // both last until this final message.
                         if (m == WM_NCDESTROY)
                           selfReadable = IsWindow(h) && TextOf(h) == u"parent";
                         return std::nullopt;
                       });
  child = Create(u"child", WS_CHILD, parent);
  ASSERT_TRUE(DestroyWindow(parent));
  EXPECT_TRUE(childAlive);
  EXPECT_TRUE(selfReadable);
}

TEST_F(WindowTest, StaleHandlesAreDetectedAndNeverReused) {
  std::set<uintptr_t> seen;
  HWND first = Create(u"first");
  seen.insert(reinterpret_cast<uintptr_t>(first));
  ASSERT_TRUE(DestroyWindow(first));
  for (int i = 0; i < 50; ++i) {
    HWND h = Create(u"again");
    ASSERT_NE(h, nullptr);
    // insert reports false for a value already in the set. Each window is destroyed before the
    // next is made, so a freed handle would be free for reuse in every round.
    EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(h)).second) << "handle reused";
    EXPECT_LE(reinterpret_cast<uintptr_t>(h), 0xFFFFFFFFu) << "handles fit in 32 bits";
    ASSERT_TRUE(DestroyWindow(h));
  }
  // Not even across a reset.
  sim::winapi::Reset();
  sim::winapi::SetUiThread();
  WNDCLASSEXW wcx{sizeof(wcx), 0,       TestWindowProc, 0,       0,      nullptr,
                  nullptr,     nullptr, nullptr,        nullptr, kClass, nullptr};
  ASSERT_NE(RegisterClassExW(&wcx), 0);
  HWND after = Create(u"after reset");
  EXPECT_TRUE(seen.insert(reinterpret_cast<uintptr_t>(after)).second);

  // From here on each call gets a handle that was destroyed before the reset. Each must refuse it
  // with its neutral result, 0 or FALSE.
  SetLastError(0);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(GetWindowLongPtrW(first, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(DestroyWindow(first));
  EXPECT_FALSE(SetWindowPos(first, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
  EXPECT_FALSE(ShowWindow(first, SW_SHOW));
  EXPECT_EQ(SendMessageW(first, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, WindowData) {
  HWND hwnd = Create(u"data", WS_POPUP);
  HWND owner = Create(u"owner");
  // Indices of this class's window: the test procedure keeps its handler in user data.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
  EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0), 0);

  // Style and extended style; topmost is left to SetWindowPos.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
  // The topmost bit is dropped from the written value. It has to agree with the window's place in
  // the z-order, which this call does not move.
  SetWindowLongW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
  SetWindowLongPtrW(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  // Extra bytes, within bounds only.
  EXPECT_EQ(SetWindowLongPtrW(hwnd, 0, 0x1234567890LL), 0);
  // The value needs 37 bits, so a store cut to 32 would be noticed. It fills bytes 0 to 7, and the
  // 32-bit value written next starts at byte 8.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0x1234567890LL);
  EXPECT_EQ(SetWindowLongW(hwnd, 8, -5), 0);
  EXPECT_EQ(GetWindowLongW(hwnd, 8), -5);
  SetLastError(0);
  // An eight-byte read at offset 9 needs bytes 9 to 16, one past a sixteen-byte area. The whole
  // read is refused rather than cut short.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, 9), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  // Pointer-sized fields only through the LongPtr forms.
  SetLastError(0);
  // The plain form returns a 32-bit LONG, which could not hold a 64-bit procedure address, so the
  // index is refused instead of truncated.
  EXPECT_EQ(GetWindowLongW(hwnd, GWLP_WNDPROC), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

  // The owner, and the id.
  SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  // For a top-level window GWLP_HWNDPARENT sets the owner; it does not turn the window into a
  // child.
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner);
  SetWindowLongPtrW(hwnd, GWLP_ID, 77);
  EXPECT_EQ(GetWindowLongW(hwnd, GWL_ID), 77);

  // Properties, by name without case.
  int marker = 0;
  EXPECT_TRUE(SetPropW(hwnd, u"PCM2-x", &marker));
  EXPECT_EQ(GetPropW(hwnd, u"pcm2-X"), &marker);
  // Removing hands back the stored pointer, and the lookup after it gives null. The window keeps
  // only the address and does not own what it points to.
  EXPECT_EQ(RemovePropW(hwnd, u"PCM2-X"), &marker);
  EXPECT_EQ(GetPropW(hwnd, u"PCM2-x"), nullptr);
}

// A subclass procedure that replaces the window's and hands on to it.
WNDPROC g_previousProc = nullptr;
int g_subclassed = 0;
// Answers WM_USER + 5 itself, so the old procedure never sees it, and passes everything else on.
// g_previousProc must hold the replaced procedure before any other message arrives.
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 5) {
    ++g_subclassed;
    return 5;
  }
  return CallWindowProcW(g_previousProc, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheProcedure) {
  HWND hwnd = Create(u"sub");
  g_subclassed = 0;
  // The call returns the procedure it replaces, which is both what SubclassProc forwards to and
  // what is put back at the end.
  g_previousProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(g_previousProc, &TestWindowProc);
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 0, 0), 5);
  EXPECT_EQ(g_subclassed, 1);
  Log().Clear();
  SendMessageW(hwnd, WM_USER + 6, 0, 0);
  EXPECT_THAT(Log().Of(hwnd), ElementsAre(WM_USER + 6));
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previousProc));
  // With the old procedure back, the same message gives 0 instead of 5 and the counter stays at 1.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(g_subclassed, 1);
}

TEST_F(WindowTest, WindowText) {
  HWND hwnd = Create(u"Initial");
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 7);
  ASSERT_TRUE(SetWindowTextW(hwnd, u"Orvix_QuitProcess_Window_1234"));
  EXPECT_EQ(TextOf(hwnd), u"Orvix_QuitProcess_Window_1234");
  EXPECT_EQ(FindWindowW(nullptr, u"Orvix_QuitProcess_Window_1234"), hwnd);
  WCHAR small[5];
  // Five places include the terminator, so four characters fit.
  EXPECT_EQ(GetWindowTextW(hwnd, small, 5), 4);
  EXPECT_EQ(std::u16string(small), u"Orvi");
  ASSERT_TRUE(SetWindowTextW(hwnd, nullptr));
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 0);

  // A window of another thread is read without asking that thread.
  ASSERT_TRUE(SetWindowTextW(hwnd, u"kept"));
  std::u16string fromWorker;
  // This thread waits in join and handles no messages. If the read sent WM_GETTEXT here it would
  // not be answered and both threads would hang.
  std::thread([&] { fromWorker = TextOf(hwnd); }).join();
  EXPECT_EQ(fromWorker, u"kept");
}

TEST_F(WindowTest, ShowWindowStatesAndMessages) {
  HWND hwnd = Create(u"show", WS_OVERLAPPEDWINDOW, nullptr, {}, 0, RECT{10, 10, 210, 110});
  Log().Clear();
  // The return value is the earlier visibility, not success: FALSE because the window was hidden.
  // The SW_SHOW below returns TRUE for the same reason.
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNA));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(GetForegroundWindow(), nullptr) << "SW_SHOWNA does not activate";
  EXPECT_EQ(Log().Count(hwnd, WM_SHOWWINDOW), 1u);
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_EQ(Log().Count(hwnd, WM_SHOWWINDOW), 1u) << "no WM_SHOWWINDOW when already visible";
  EXPECT_EQ(GetForegroundWindow(), hwnd);

  // Maximize fills the desktop; restore brings the old rectangle back.
  const RECT desktop = winapi::internal::DesktopRect();
  ShowWindow(hwnd, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(hwnd));
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, desktop.right - desktop.left);
  EXPECT_EQ(r.bottom - r.top, desktop.bottom - desktop.top);
  const auto sizes = Log().All();
  // Searches backwards for the latest WM_SIZE, since the log also holds earlier ones. The log is
  // copied into sizes first so that both iterators belong to the same container.
  auto lastSize = std::find_if(sizes.rbegin(), sizes.rend(), [&](const auto& e) {
    return e.hwnd == hwnd && e.message == WM_SIZE;
  });
  ASSERT_NE(lastSize, sizes.rend());
  EXPECT_EQ(lastSize->wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  ShowWindow(hwnd, SW_RESTORE);
  EXPECT_FALSE(IsZoomed(hwnd));
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.right, 210);

  // Minimizing gives up activation.
  ShowWindow(hwnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hwnd));
  // No other window exists to take over, so the foreground becomes null.
  EXPECT_EQ(GetForegroundWindow(), nullptr);

  Log().Clear();
  // A minimized window still counts as visible, hence TRUE. The second hide changes nothing and
  // sends nothing, which leaves the count at 1.
  EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(hwnd));
  EXPECT_FALSE(ShowWindow(hwnd, SW_HIDE));
  EXPECT_EQ(Log().Count(hwnd, WM_SHOWWINDOW), 1u);
}

TEST_F(WindowTest, ActivationAndFocus) {
  HWND first = Create(u"first", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND child = Create(u"child", WS_CHILD | WS_VISIBLE, first);
  HWND second = Create(u"second", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Made last and shown, so it stands on top, yet WS_EX_NOACTIVATE leaves activation and focus
  // with second.
  HWND noActivate = Create(u"tool", WS_POPUP | WS_VISIBLE, nullptr, {}, WS_EX_NOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetFocus(), second);

  Log().Clear();
  EXPECT_EQ(SetFocus(child), second);
  // Focusing a child activates its top-level window and brings it up.
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(GetTopWindow(nullptr), first);
  EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), noActivate);
  using P = std::pair<HWND, UINT>;
  // Activation comes first and gives the focus to first itself; only then does it move on to
  // child. That is why first gains and loses the focus within a single SetFocus call.
  EXPECT_THAT(Log().Sequence({WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS}),
              ElementsAre(P{second, WM_ACTIVATE}, P{first, WM_ACTIVATE}, P{second, WM_KILLFOCUS},
                          P{first, WM_SETFOCUS}, P{first, WM_KILLFOCUS}, P{child, WM_SETFOCUS}));

  EXPECT_TRUE(SetForegroundWindow(second));
  EXPECT_EQ(GetActiveWindow(), second);
  EXPECT_EQ(GetTopWindow(nullptr), second);

  // Disabling the focused window takes the focus away; destroying the active one, activation.
  SetFocus(child);
  EnableWindow(child, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(child));
  // TRUE means the window was disabled before the call, not that enabling it worked.
  EXPECT_TRUE(EnableWindow(child, TRUE));
  ASSERT_TRUE(DestroyWindow(first));
  // The window destroyed was active because its child had taken the focus. Activation is not
  // passed on to second, although that window is still visible.
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

}  // namespace
}  // namespace pandrel::test
