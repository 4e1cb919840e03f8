// Hotkeys: one holder per combination and per window id, what is refused,
// a press delivered as WM_HOTKEY, and a destroyed window's hotkeys freed.
#include <gtest/gtest.h>

#include <vector>

#include "DispatcherTestSupport.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"

using pandrel::test::DispatcherTest;
using pandrel::test::Log;

namespace {

class HotkeyTest : public DispatcherTest {};

TEST_F(HotkeyTest, RegistrationRules) {
  HWND a = Create(u"a");
  HWND b = Create(u"b");
  ASSERT_TRUE(RegisterHotKey(a, 3, MOD_CONTROL | MOD_ALT, 'D'));
  struct Row {
    const char* name;
    HWND hwnd;
    int id;
    UINT modifiers;
    UINT key;
    DWORD error;  // 0: accepted
  };
  const std::vector<Row> rows = {
      {"combination taken by another window", b, 1, MOD_CONTROL | MOD_ALT, 'D', ERROR_HOTKEY_ALREADY_REGISTERED},
      {"no-repeat flag is the same combination", b, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'D',
       ERROR_HOTKEY_ALREADY_REGISTERED},
      {"id taken on the same window", a, 3, MOD_SHIFT, 'E', ERROR_HOTKEY_ALREADY_REGISTERED},
      {"same id on another window", b, 3, MOD_SHIFT, 'E', 0},
      {"no window", reinterpret_cast<HWND>(0x7fff0001), 1, MOD_ALT, 'F', ERROR_INVALID_WINDOW_HANDLE},
      {"unknown modifier bits", a, 5, 0x100, 'G', ERROR_INVALID_FLAGS},
      {"no key", a, 6, MOD_ALT, 0, ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetLastError(0);
    EXPECT_EQ(RegisterHotKey(row.hwnd, row.id, row.modifiers, row.key) != FALSE, row.error == 0);
    if (row.error) {
      EXPECT_EQ(GetLastError(), row.error);
    }
  }
  const auto listed = sim::winapi::RegisteredHotkeys();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].hwnd, a);
  EXPECT_EQ(listed[0].modifiers, static_cast<UINT>(MOD_CONTROL | MOD_ALT));
  EXPECT_EQ(listed[1].hwnd, b);

  SetLastError(0);
  EXPECT_FALSE(UnregisterHotKey(a, 4));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));
  EXPECT_TRUE(UnregisterHotKey(a, 3));
  EXPECT_FALSE(UnregisterHotKey(a, 3));
  // Freed: another window may take the combination now.
  EXPECT_TRUE(RegisterHotKey(b, 4, MOD_CONTROL | MOD_ALT, 'D'));
}

TEST_F(HotkeyTest, PressPostsToTheHolderAndDestroyFrees) {
  HWND a = Create(u"a");
  ASSERT_TRUE(RegisterHotKey(a, 4, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'D'));
  EXPECT_FALSE(sim::winapi::PressHotkey(MOD_CONTROL, 'D'));
  ASSERT_TRUE(sim::winapi::PressHotkey(MOD_CONTROL | MOD_ALT, 'D'));
  sim::winapi::RunUntilIdle();
  std::vector<pandrel::test::LoggedMessage> hotkeys;
  for (const auto& m : Log().All()) {
    if (m.hwnd == a && m.message == WM_HOTKEY) hotkeys.push_back(m);
  }
  ASSERT_EQ(hotkeys.size(), 1u);
  EXPECT_EQ(hotkeys[0].wParam, 4u);
  EXPECT_EQ(hotkeys[0].lParam, static_cast<LPARAM>(('D' << 16) | MOD_CONTROL | MOD_ALT));

  ASSERT_TRUE(DestroyWindow(a));
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  EXPECT_FALSE(sim::winapi::PressHotkey(MOD_CONTROL | MOD_ALT, 'D'));
}

}  // namespace
