// The notification area: Shell_NotifyIconW's record rules, the sim view of
// the icons, injected mouse activity, and the icon handles of LoadImageW.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/desktop_sim.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/rect.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// Adds, changes and removes notification icons through Shell_NotifyIconW and checks them from two
// sides: the simulated tray's view and the messages reaching the owner window. SetUp switches to
// virtual time, creates the taskbar that an add requires, and then makes the owner, whose
// procedure appends callback messages to a global list. Tests build requests with one record
// helper and clear the list before each new gesture they measure. The last tests follow icon
// handles from LoadImageW through copying and destruction to the path the tray remembers.
constexpr UINT kCallback = WM_USER + 1;

struct Received {
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure is a plain function without access to the fixture. It outlives
// a test, so SetUp clears it.
std::vector<Received> g_received;

// Records the tray's callback message alone; creation and other window traffic would upset the
// counts the tests compare.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallback) g_received.push_back({wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ShellNotifyTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    // Balloon time-outs then pass by Advance instead of by waiting; TearDown puts the real clock
    // back.
    sim::clock::UseVirtual();
    sim::winapi::SetUiThread();
    sim::desktop::CreateShellWindows();
    g_received.clear();
    WNDCLASSEXW wcx{};
    wcx.cbSize = sizeof(wcx);
    wcx.lpfnWndProc = OwnerProc;
    wcx.lpszClassName = u"TrayOwnerTest";
    // Registering a class name twice fails, and this runs before each test, so the Reset in
    // TearDown has to drop the class.
    ASSERT_NE(RegisterClassExW(&wcx), 0);
    // The window is never shown and has no size; it serves as the icon's owner and message target.
    m_owner = CreateWindowExW(0, u"TrayOwnerTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(m_owner, nullptr);
  }
  void TearDown() override {
    sim::winapi::Reset();
    sim::clock::UseReal();
    FsTestRoot::TearDown();
  }

  // Gives a zeroed request for icon 1 of the owner. The callback message is filled in regardless,
  // but it counts only when NIF_MESSAGE is among the flags.
  NOTIFYICONDATAW Record(UINT flags, DWORD cbSize = NOTIFYICONDATAW_V2_SIZE_32) const {
    NOTIFYICONDATAW data{};
    data.cbSize = cbSize;
    data.hWnd = m_owner;
    data.uID = 1;
    data.uFlags = flags;
    data.uCallbackMessage = kCallback;
    return data;
  }

  void WriteFile(const char16_t* windowsPath, const std::string& bytes) {
    WriteHost(Host(windowsPath), bytes);
  }

  HWND m_owner = nullptr;
};

TEST_F(ShellNotifyTest, LayoutHasTheWindowsOffsetsOfThisBuild) {
  // With 8-byte handles, hWnd ends at 16 and three 4-byte fields follow up to 28, so four bytes of
  // padding put hIcon at 32.
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, hIcon), 32u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, szTip), 40u);
  // The tip's 128 characters take 256 bytes from 40 to 296, and two 4-byte state fields fill the
  // gap to 304.
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, szInfo), 304u);
  // The 256 characters of szInfo take 512 bytes: 304 + 512 = 816.
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, uTimeout), 816u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAW, szInfoTitle), 820u);
  // The title's 128 bytes end at 948 and the flags end at 952. V3 adds a 16-byte GUID to make 968,
  // and an 8-byte handle completes the 976.
  EXPECT_EQ(NOTIFYICONDATAW_V2_SIZE, 952u);
  EXPECT_EQ(NOTIFYICONDATAW_V3_SIZE, 968u);
  EXPECT_EQ(sizeof(NOTIFYICONDATAW), 976u);
}

TEST_F(ShellNotifyTest, RecordSizes) {
  // Sizes are matched exactly, not as a range: 940 lies between two accepted sizes and is refused.
  // 936 is the V2 layout with 4-byte handles, which has no padding before hIcon.
  struct Row {
    DWORD cbSize;
    bool accepted;
  } rows[] = {{936, true}, {952, true}, {968, true}, {976, true}, {0, false}, {88, false},
              {504, false}, {940, false}, {1000, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "cbSize " << row.cbSize);
    NOTIFYICONDATAW data = Record(NIF_MESSAGE, row.cbSize);
    EXPECT_EQ(Shell_NotifyIconW(NIM_ADD, &data), row.accepted ? TRUE : FALSE);
    // A refused add must leave nothing behind, so the view is counted as well as the result.
    EXPECT_EQ(sim::tray::Icons().size(), row.accepted ? 1u : 0u);
    if (!row.accepted) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // Clears the icon for the next row, whose add would otherwise fail as a duplicate. For a
    // refused size there is nothing to delete, hence the ignored result.
    data = Record(0, row.cbSize);
    (void)Shell_NotifyIconW(NIM_DELETE, &data);
  }
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, nullptr));
}

TEST_F(ShellNotifyTest, AddModifyDeleteShowInTheView) {
  NOTIFYICONDATAW data = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "the same icon twice";

  data = Record(NIF_TIP);
  // Longer than the field, so the 128 characters copied from it leave no terminator. The view must
  // then hold 127.
  std::u16string longTip(200, u'x');
  std::copy_n(longTip.data(), 128, data.szTip);  // unterminated: cut at the field
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  auto icon = sim::tray::Find(m_owner, 1);
  ASSERT_TRUE(icon);
  // The modify carried NIF_TIP alone, so the callback message from the add has to survive.
  EXPECT_EQ(icon->callbackMessage, kCallback);
  EXPECT_EQ(icon->tip, std::u16string(127, u'x'));

  data = Record(NIF_INFO);
  // The counts include the terminator: four letters and one, then five and one for the title.
  std::copy_n(u"Body", 5, data.szInfo);
  std::copy_n(u"Title", 6, data.szInfoTitle);
  data.uTimeout = 3000;
  data.dwInfoFlags = NIIF_INFO;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  icon = sim::tray::Find(m_owner, 1);
  ASSERT_TRUE(icon->balloon);
  EXPECT_EQ(icon->balloon->text, u"Body");
  EXPECT_EQ(icon->balloon->title, u"Title");
  EXPECT_EQ(icon->balloon->timeout, 3000u);
  EXPECT_EQ(icon->balloon->flags, static_cast<DWORD>(NIIF_INFO));
  EXPECT_EQ(icon->tip, std::u16string(127, u'x')) << "only the flagged fields change";

  data = Record(NIF_INFO);  // empty text takes the balloon away
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_FALSE(sim::tray::Find(m_owner, 1)->balloon);

  data = Record(0);
  // A version that is not known is refused, and the icon stays in place for the delete that
  // follows.
  data.uVersion = 7;
  EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  // The window and the id alone select the icon, so a record without flags is enough to delete it.
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_TRUE(sim::tray::Icons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
}

// A balloon shows for its time-out held within the documented bounds, then
// goes by itself; a new one starts its time again.
TEST_F(ShellNotifyTest, ABalloonGoesAfterItsTimeHeldWithinItsBounds) {
  NOTIFYICONDATAW data = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // 3000 is raised to the lower bound, 20000 lies within the bounds and stays as it is, and 60000
  // is cut to the upper bound.
  const struct {
    UINT timeout;
    UINT shown;
  } rows[] = {{3000, sim::tray::kBalloonShortestMs}, {20000, 20000}, {60000, sim::tray::kBalloonLongestMs}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.timeout);
    data = Record(NIF_INFO);
    std::copy_n(u"Body", 5, data.szInfo);
    data.uTimeout = row.timeout;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    // Stops one millisecond before the end, the last moment at which the balloon must still show.
    sim::clock::Advance(row.shown - 1);
    EXPECT_TRUE(sim::tray::Find(m_owner, 1)->balloon);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data)) << "shown again: its time starts over";
    // For the 20000 row, 39998 ms have now passed since the first showing and the balloon is still
    // up, which is possible only if the second request restarted its time. One more millisecond
    // ends it.
    sim::clock::Advance(row.shown - 1);
    EXPECT_TRUE(sim::tray::Find(m_owner, 1)->balloon);
    sim::clock::Advance(1);
    EXPECT_FALSE(sim::tray::Find(m_owner, 1)->balloon);
  }
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

TEST_F(ShellNotifyTest, AddFailsWithoutTaskbarAndIconsGoWithIt) {
  NOTIFYICONDATAW data = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  sim::desktop::DestroyShellWindows();
  EXPECT_TRUE(sim::tray::Icons().empty());
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  // The error code separates a missing taskbar from the refusal of a duplicate icon.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  sim::desktop::CreateShellWindows();
  EXPECT_TRUE(sim::tray::Icons().empty()) << "a new taskbar starts empty";
  // The same record is accepted again, so nothing of the earlier icon was kept across the two
  // taskbars.
  EXPECT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));

  // The icon is not deleted first; losing its owner must be enough to remove it.
  DestroyWindow(m_owner);
  EXPECT_TRUE(sim::tray::Icons().empty()) << "the icon of a destroyed window goes";
}

TEST_F(ShellNotifyTest, InjectedGesturesReachTheCallback) {
  NOTIFYICONDATAW data = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of another
  // WM_LBUTTONDOWN, so four messages are expected.
  struct Row {
    const char* name;
    sim::tray::Mouse gesture;
    std::vector<UINT> messages;
  } rows[] = {
      {"click", sim::tray::Mouse::Click, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
      {"double click",
       sim::tray::Mouse::DoubleClick,
       {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
      {"right click", sim::tray::Mouse::RightClick, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
      {"hover", sim::tray::Mouse::Hover, {WM_MOUSEMOVE}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The list goes on growing across gestures, so each row starts from an empty one.
    g_received.clear();
    ASSERT_TRUE(sim::tray::Inject(m_owner, 1, row.gesture));
    ASSERT_EQ(g_received.size(), row.messages.size());
    for (size_t i = 0; i < row.messages.size(); ++i) {
      // Before a version is set, wParam carries the icon id and lParam the bare message.
      EXPECT_EQ(g_received[i].wParam, 1u);
      EXPECT_EQ(g_received[i].lParam, static_cast<LPARAM>(row.messages[i]));
    }
  }
  EXPECT_FALSE(sim::tray::Inject(m_owner, 2, sim::tray::Mouse::Click)) << "no such icon";

  data = Record(0);
  // Under version 4 the message moves to the low word of lParam with the icon id in the high word,
  // and wParam carries the screen point.
  data.uVersion = NOTIFYICON_VERSION_4;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  g_received.clear();
  ASSERT_TRUE(sim::tray::Inject(m_owner, 1, sim::tray::Mouse::Hover, POINT{300, 400}));
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].lParam, MAKELPARAM(WM_MOUSEMOVE, 1));
  EXPECT_EQ(g_received[0].wParam, MAKEWPARAM(300, 400));
}

// The notification area ends at the clock, 80 pixels from the bar's end:
// each shown icon a 24-pixel slot in the order added, 16 x 16 in its middle.
TEST_F(ShellNotifyTest, IconsSitInTheNotificationAreaBeforeTheClock) {
  NOTIFYICONDATAW first = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &first));
  NOTIFYICONDATAW second = Record(NIF_MESSAGE);
  second.uID = 2;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &second));
  // At the bottom the area ends at 1920 - 80 = 1840, so two 24-pixel slots start at 1792 and 1816.
  // A 16-pixel icon is inset by 4, giving 1796, and centred in the 40-pixel bar it starts at 1040
  // + 12 = 1052. At the right the same sums run downwards: 1080 - 80 - 48 = 952, and 956 after the
  // inset.
  struct Row {
    const char* name;
    sim::desktop::Edge edge;
    RECT first;
    RECT second;
  } rows[] = {
      // The bar {0, 1040, 1920, 1080}: slots at 1792 and 1816.
      {"at the bottom", sim::desktop::Edge::Bottom, {1796, 1052, 1812, 1068}, {1820, 1052, 1836, 1068}},
      {"at the top", sim::desktop::Edge::Top, {1796, 12, 1812, 28}, {1820, 12, 1836, 28}},
      // A side bar {1880, 0, 1920, 1080} stacks them down to its clock.
      {"at the right", sim::desktop::Edge::Right, {1892, 956, 1908, 972}, {1892, 980, 1908, 996}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::desktop::Taskbar bar;
    bar.edge = row.edge;
    sim::desktop::SetTaskbar(bar);
    // Asked again after the bar has moved, as the places follow the current edge.
    const auto a = sim::tray::IconRect(m_owner, 1);
    const auto b = sim::tray::IconRect(m_owner, 2);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(EqualRect(&*a, &row.first)) << a->left << "," << a->top;
    EXPECT_TRUE(EqualRect(&*b, &row.second)) << b->left << "," << b->top;
  }
  sim::desktop::SetTaskbar(sim::desktop::Taskbar{});
  // A hidden icon leaves its slot; the others close up to the clock.
  second.uFlags = NIF_STATE;
  // The mask names the state bits to change and dwState gives their values, so the hidden bit must
  // be in both.
  second.dwState = second.dwStateMask = NIS_HIDDEN;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &second));
  EXPECT_FALSE(sim::tray::IconRect(m_owner, 2));
  const auto alone = sim::tray::IconRect(m_owner, 1);
  ASSERT_TRUE(alone);
  // The first icon has moved from 1796 to 1820, the place the hidden one had next to the clock.
  EXPECT_EQ(alone->left, 1820);
  EXPECT_FALSE(sim::tray::IconRect(m_owner, 3)) << "no such icon";
  sim::desktop::DestroyShellWindows();
  EXPECT_FALSE(sim::tray::IconRect(m_owner, 1)) << "no taskbar";
}

// The mouse that the taskbar window takes over an icon reaches the icon's
// owner: over its slot only, the right button's release followed by the
// context menu for an icon of NOTIFYICON_VERSION.
TEST_F(ShellNotifyTest, TheMouseOnTheTaskbarReachesTheIconUnderIt) {
  NOTIFYICONDATAW data = Record(NIF_MESSAGE);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  const auto icon = sim::tray::IconRect(m_owner, 1);
  ASSERT_TRUE(icon);
  HWND taskbar = sim::desktop::TaskbarWindow();
  RECT bar{};
  ASSERT_TRUE(GetWindowRect(taskbar, &bar));
  // Mouse messages carry points relative to the window, while IconRect gives screen coordinates,
  // so the bar's origin is subtracted.
  auto at = [&](LONG x, LONG y) { return MAKELPARAM(x - bar.left, y - bar.top); };
  const LONG x = (icon->left + icon->right) / 2;
  const LONG y = (icon->top + icon->bottom) / 2;
  SendMessageW(taskbar, WM_MOUSEMOVE, 0, at(x, y));
  SendMessageW(taskbar, WM_LBUTTONDOWN, MK_LBUTTON, at(icon->left - 3, y));  // the slot's margin
  // Three pixels below the picture is still inside the slot, so the release is delivered too.
  SendMessageW(taskbar, WM_LBUTTONUP, 0, at(x, icon->bottom + 3));
  // With the icon at 1820 this is x = 1790, left of its slot, which begins at 1816.
  SendMessageW(taskbar, WM_LBUTTONDOWN, MK_LBUTTON, at(icon->left - 30, y));  // another slot: nothing
  // Four messages were sent to the bar; the one outside the slot is missing here.
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].lParam, static_cast<LPARAM>(WM_MOUSEMOVE));
  EXPECT_EQ(g_received[1].lParam, static_cast<LPARAM>(WM_LBUTTONDOWN));
  EXPECT_EQ(g_received[2].lParam, static_cast<LPARAM>(WM_LBUTTONUP));

  data.uVersion = NOTIFYICON_VERSION_4;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
  g_received.clear();
  SendMessageW(taskbar, WM_RBUTTONDOWN, MK_RBUTTON, at(x, y));
  SendMessageW(taskbar, WM_RBUTTONUP, 0, at(x, y));
  // Two messages sent, three received: the right button's release also produces WM_CONTEXTMENU,
  // after the release itself.
  ASSERT_EQ(g_received.size(), 3u);
  EXPECT_EQ(g_received[0].lParam, MAKELPARAM(WM_RBUTTONDOWN, 1));
  EXPECT_EQ(g_received[1].lParam, MAKELPARAM(WM_RBUTTONUP, 1));
  EXPECT_EQ(g_received[2].lParam, MAKELPARAM(WM_CONTEXTMENU, 1));
  EXPECT_EQ(g_received[2].wParam, MAKEWPARAM(x, y)) << "the screen point";
}

TEST_F(ShellNotifyTest, IconWithoutCallbackMessageGetsNoInput) {
  NOTIFYICONDATAW data = Record(NIF_TIP);
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // The record does hold a callback message, but without NIF_MESSAGE it was not taken over.
  EXPECT_FALSE(sim::tray::Inject(m_owner, 1, sim::tray::Mouse::Click));
  EXPECT_TRUE(g_received.empty());
}

TEST_F(ShellNotifyTest, LoadImageChecksTheIconHeader) {
  // The lengths are given because the bytes contain zeros, at which a plain C string would end.
  WriteFile(u"C:\\good.ico", std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0'));
  WriteFile(u"C:\\cursor.cur", std::string("\0\0\2\0\1\0", 6));
  WriteFile(u"C:\\empty.ico", std::string("\0\0\1\0\0\0", 6));
  WriteFile(u"C:\\short.ico", std::string("\0\0", 2));
  struct Row {
    const char16_t* path;
    DWORD error;  // 0: loads
  } rows[] = {{u"C:\\good.ico", 0},
              {u"C:\\cursor.cur", ERROR_BAD_FORMAT},
              {u"C:\\empty.ico", ERROR_BAD_FORMAT},
              {u"C:\\short.ico", ERROR_BAD_FORMAT},
              {u"C:\\missing.ico", ERROR_FILE_NOT_FOUND}};
  for (const Row& row : rows) {
    // The row is a reference into the array, so the difference of addresses is its index.
    SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
    HANDLE image = LoadImageW(nullptr, row.path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
    if (row.error == 0) {
      ASSERT_NE(image, nullptr);
      // The handle leads back to the file it was loaded from, which is how the tray's view can
      // name an icon.
      EXPECT_EQ(sim::tray::IconPath(static_cast<HICON>(image)), row.path);
      EXPECT_TRUE(DestroyIcon(static_cast<HICON>(image)));
    } else {
      EXPECT_EQ(image, nullptr);
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
  // The file itself is good; here the image type, and below the absent LR_LOADFROMFILE, makes the
  // load fail.
  EXPECT_EQ(LoadImageW(nullptr, u"C:\\good.ico", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  EXPECT_EQ(LoadImageW(nullptr, u"C:\\good.ico", IMAGE_ICON, 0, 0, 0), nullptr);
  // The one handle that loaded was destroyed in the loop, so a count above zero would mean that a
  // failed load left one behind.
  EXPECT_EQ(sim::tray::LiveIconCount(), 0u);
}

TEST_F(ShellNotifyTest, IconHandlesCopyDestroyAndReachTheView) {
  WriteFile(u"C:\\a.ico", std::string("\0\0\1\0\1\0", 6));
  // The file is six bytes long, so the header alone is enough for a load.
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, u"C:\\a.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  HICON copy = CopyIcon(icon);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, icon);
  // A copy is a handle of its own and has to be destroyed separately.
  EXPECT_EQ(sim::tray::LiveIconCount(), 2u);

  NOTIFYICONDATAW data = Record(NIF_MESSAGE | NIF_ICON);
  data.hIcon = copy;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  // The copy is the handle the tray was given. Destroying it succeeds while the icon is shown, and
  // the view keeps the path.
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_FALSE(DestroyIcon(copy)) << "twice";
  EXPECT_EQ(CopyIcon(copy), nullptr);
  auto view = sim::tray::Find(m_owner, 1);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->iconPath, u"C:\\a.ico") << "the file stays known after the handle went";
  // The add counts as one change of picture; destroying the handle adds none.
  EXPECT_EQ(view->iconChanges, 1u);
  // The original is still live, so destroying the copy did not touch it.
  EXPECT_TRUE(DestroyIcon(icon));
}

}  // namespace
}  // namespace pandrel::test
