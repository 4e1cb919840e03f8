// The live display's parts that need no display server: which rectangles a
// change of the framework or of the windows repaints, how they are merged,
// the keys, and the clipboard's file lists. The display itself is tested
// under Xvfb (tests/host/LiveDesktop_test.cpp).
#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>
#include <stdlib.h>

#include "DisplayClipboard.h"
#include "ScreenDamage.h"
#include "display/display_sim.h"
#include "platform/uikit/UikitTestSupport.h"
#include "uikit/uikit_render_sim.h"
#include "uikit/uikit.h"
#include "uikit/uikit_sim.h"
#include "winapi/input.h"
#include "winapi/window.h"

namespace {

using sim::display::DisplayClipboard;
using sim::display::MergeDamage;
using sim::display::ScreenDamage;

const RECT kScreen{0, 0, 1920, 1080};

bool Covers(const std::vector<RECT>& rects, const RECT& want) {
  for (const RECT& r : rects) {
    if (r.left <= want.left && r.top <= want.top && r.right >= want.right && r.bottom >= want.bottom) return true;
  }
  return false;
}

TEST(DisplayKeysTest, ScancodesBecomeTheStandInsVirtualKeys) {
  struct Row {
    int scancode;
    UINT vk;
  } rows[] = {
      {SDL_SCANCODE_A, 'A'},          {SDL_SCANCODE_Z, 'Z'},         {SDL_SCANCODE_1, '1'},
      {SDL_SCANCODE_9, '9'},          {SDL_SCANCODE_0, '0'},         {SDL_SCANCODE_F1, VK_F1},
      {SDL_SCANCODE_F12, VK_F12},     {SDL_SCANCODE_RETURN, VK_RETURN}, {SDL_SCANCODE_KP_ENTER, VK_RETURN},
      {SDL_SCANCODE_BACKSPACE, VK_BACK}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE}, {SDL_SCANCODE_LSHIFT, VK_SHIFT},
      {SDL_SCANCODE_RSHIFT, VK_SHIFT}, {SDL_SCANCODE_RCTRL, VK_CONTROL}, {SDL_SCANCODE_LALT, VK_MENU},
      {SDL_SCANCODE_DELETE, VK_DELETE}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT}, {SDL_SCANCODE_KP_0, VK_NUMPAD0},
      {SDL_SCANCODE_KP_9, VK_NUMPAD9}, {SDL_SCANCODE_SLASH, VK_OEM_2}, {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scancode);
    EXPECT_EQ(sim::display::VirtualKeyOfScancode(row.scancode), row.vk);
  }
}

TEST(DisplayDamageTest, MergingJoinsNearbyRectanglesCutsToTheScreenAndGivesUpOnMost) {
  // Apart: kept apart.
  auto apart = MergeDamage({RECT{0, 0, 10, 10}, RECT{500, 500, 510, 510}}, kScreen);
  ASSERT_EQ(apart.size(), 2u);
  // Within the slack of each other: one.
  auto near = MergeDamage({RECT{0, 0, 10, 10}, RECT{20, 0, 30, 10}}, kScreen);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_TRUE(EqualRect(&near[0], std::data({RECT{0, 0, 30, 10}})));
  // Off the screen: cut, or gone.
  auto cut = MergeDamage({RECT{-50, -50, 10, 10}, RECT{3000, 0, 3100, 10}}, kScreen);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_TRUE(EqualRect(&cut[0], std::data({RECT{0, 0, 10, 10}})));
  // Pieces covering most of the screen: the whole screen at once.
  auto most = MergeDamage({RECT{0, 0, 1920, 500}, RECT{0, 600, 1920, 1080}}, kScreen);
  ASSERT_EQ(most.size(), 1u);
  EXPECT_TRUE(EqualRect(&most[0], &kScreen));
  EXPECT_TRUE(MergeDamage({}, kScreen).empty());
}

class DisplayDamageWindowTest : public uikit_test::UikitTest {};

TEST_F(DisplayDamageWindowTest, AChangedElementAndAMovedWindowRepaintWhereTheyWereAndAre) {
  // The fixture's window at (100, 100), 400 x 300; its button "okbutton" at
  // (30, 40) in the panel at (10, 20).
  CComPtr<ILXElement> window = Load(u"testwin.xml|mainwnd");
  ASSERT_TRUE(window);
  CComPtr<ILXElement> button = sim::uikit::FindElement(window, u"okbutton");
  ASSERT_TRUE(button);
  const RECT buttonRect = ScreenRect(button);
  ASSERT_EQ(buttonRect.left, 140);
  ASSERT_EQ(buttonRect.top, 160);

  ScreenDamage damage;
  // The first look is the whole screen.
  EXPECT_TRUE(Covers(damage.Take(kScreen), kScreen));
  // Painting clears the marks; nothing changed since.
  HCANVAS screen = sim::uikit::ComposeScreen();
  ASSERT_NE(screen, nullptr);
  (void)DeleteCanvas(screen);
  EXPECT_TRUE(damage.Take(kScreen).empty());

  // The button's look changes: its rectangle on the screen, not the window's.
  ASSERT_EQ(S_OK, As<ILXFrame>(button)->SetAlpha(128));
  auto changed = damage.Take(kScreen);
  EXPECT_TRUE(Covers(changed, buttonRect));
  for (const RECT& r : changed) EXPECT_LT((r.right - r.left) * (r.bottom - r.top), 400 * 300);
  screen = sim::uikit::ComposeScreen();
  (void)DeleteCanvas(screen);

  // The window moves: where it was and where it is now.
  HWND hwnd = nullptr;
  ASSERT_EQ(S_OK, As<ILXFrame>(window)->GetWindowHandle(&hwnd));
  RECT was{};
  ASSERT_TRUE(GetWindowRect(hwnd, &was));
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 900, 600, was.right - was.left, was.bottom - was.top,
                           SWP_NOZORDER | SWP_NOACTIVATE));
  auto moved = damage.Take(kScreen);
  EXPECT_TRUE(Covers(moved, was));
  EXPECT_TRUE(Covers(moved, RECT{900, 600, 900 + was.right - was.left, 600 + was.bottom - was.top}));

  // Hidden: where it was.
  ASSERT_EQ(S_OK, As<ILXFrame>(window)->Show(SW_HIDE));
  EXPECT_TRUE(Covers(damage.Take(kScreen), RECT{900, 600, 900 + was.right - was.left, 600 + was.bottom - was.top}));
}

TEST(DisplayClipboardTest, TextOfFilesOnTheDriveBecomesAFileListAndAnythingElseStaysText) {
  const std::string drive = "/root/drives/c";
  struct Row {
    std::string text;
    std::vector<std::u16string> files;  // empty: not a file list
  } rows[] = {
      {"/root/drives/c/Users/user/Desktop/a.txt", {u"C:\\Users\\user\\Desktop\\a.txt"}},
      {"file:///root/drives/c/a%20b.txt\r\nfile:///root/drives/c/d/e.doc\r\n", {u"C:\\a b.txt", u"C:\\d\\e.doc"}},
      {"# comment\nfile:///root/drives/c/x", {u"C:\\x"}},
      {"/root/drives/c/\xe6\x96\x87.txt", {u"C:\\\u6587.txt"}},
      {"hello world", {}},
      {"/etc/passwd", {}},                           // not on the platform's drive
      {"/root/drives/c/a\n/tmp/b", {}},              // one line elsewhere: text
      {"file://otherhost/root/drives/c/a", {}},      // another machine's file
      {"file:///root/drives/c/a%zz", {}},            // a broken escape
      {"/root/drives/c/../../secret", {}},           // leaves the drive
      {"/root/drives/c/a/..", {}},                   // a ".." component
      {std::string("/root/drives/c/a\0b.txt", 22), {}},  // a NUL would split the name
      {"/root/drives/c/a\tb.txt", {}},              // a control character
      {"", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    auto files = DisplayClipboard::FilesOfText(row.text, drive);
    if (row.files.empty()) {
      EXPECT_FALSE(files.has_value());
    } else {
      ASSERT_TRUE(files.has_value());
      EXPECT_EQ(*files, row.files);
    }
  }
}

TEST(DisplayOpenTest, WithoutADisplayServerOpeningFailsAndSaysWhy) {
  const char* old = getenv("DISPLAY");
  const std::string kept = old != nullptr ? old : "";
  setenv("DISPLAY", ":65000", 1);  // no server there
  unsetenv("WAYLAND_DISPLAY");
  std::string error;
  auto display = sim::display::LiveDisplay::Open(sim::display::Options{}, &error);
  EXPECT_EQ(display, nullptr);
  EXPECT_FALSE(error.empty());
  if (old != nullptr) setenv("DISPLAY", kept.c_str(), 1); else unsetenv("DISPLAY");
}

}  // namespace
