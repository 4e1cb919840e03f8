// The US layout's scan codes and key names, and the machine's hotkey table:
// conflicts with this process and with other programs, WM_HOTKEY on a
// press, a window's hotkeys going with it.
#include "DispatcherTestSupport.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

class HotkeyTest : public DispatcherTest {};

std::u16string NameOf(UINT vk, bool extended) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  WCHAR buffer[64];
  const LONG lParam = static_cast<LONG>((scan << 16) | (extended ? (1u << 24) : 0));
  const int n = GetKeyNameTextW(lParam, buffer, 64);
  return std::u16string(buffer, static_cast<size_t>(n));
}

TEST_F(HotkeyTest, KeyNamesOverTheUsLayout) {
  struct Row {
    UINT vk;
    bool extended;
    UINT scan;
    std::u16string name;
  };
  const Row rows[] = {
      {VK_CONTROL, false, 0x1D, u"Ctrl"}, {VK_SHIFT, false, 0x2A, u"Shift"},
      {VK_MENU, false, 0x38, u"Alt"},     {'D', false, 0x20, u"D"},
      {VK_F1, false, 0x3B, u"F1"},        {VK_F12, false, 0x58, u"F12"},
      {VK_HOME, false, 0x47, u"Num 7"},   {VK_HOME, true, 0x47, u"Home"},
      {VK_DELETE, true, 0x53, u"Delete"}, {VK_SPACE, false, 0x39, u"Space"},
      {VK_OEM_3, false, 0x29, u"`"},      {VK_LWIN, true, 0x5B, u"Left Windows"},
      {0xE8, false, 0, u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << row.vk);
    EXPECT_EQ(MapVirtualKeyW(row.vk, MAPVK_VK_TO_VSC), row.scan);
    EXPECT_EQ(NameOf(row.vk, row.extended), row.name);
  }
  // A short buffer takes what fits.
  WCHAR small[4];
  EXPECT_EQ(GetKeyNameTextW(0x3A << 16, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Cap");
  EXPECT_EQ(GetKeyNameTextW(0x3A << 16, nullptr, 4), 0);
  EXPECT_EQ(MapVirtualKeyW(0x20, MAPVK_VSC_TO_VK), UINT{'D'});
}

TEST_F(HotkeyTest, OneTableForTheWholeMachine) {
  HWND a = Create(u"a");
  HWND b = Create(u"b");
  ASSERT_TRUE(RegisterHotKey(a, 4, MOD_CONTROL | MOD_ALT, 'D'));
  // The same combination for anyone else, or the same id again, is refused.
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(b, 1, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'D'));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  EXPECT_FALSE(RegisterHotKey(a, 4, MOD_SHIFT, VK_F1));
  EXPECT_TRUE(RegisterHotKey(b, 4, MOD_SHIFT, VK_F1));

  // Another program holds Ctrl+Alt+E.
  sim::winapi::HoldHotkeyElsewhere(MOD_CONTROL | MOD_ALT, 'E');
  EXPECT_FALSE(RegisterHotKey(a, 5, MOD_CONTROL | MOD_ALT, 'E'));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));
  sim::winapi::HoldHotkeyElsewhere(MOD_CONTROL | MOD_ALT, 'E', false);
  EXPECT_TRUE(RegisterHotKey(a, 5, MOD_CONTROL | MOD_ALT, 'E'));

  EXPECT_TRUE(UnregisterHotKey(a, 5));
  EXPECT_FALSE(UnregisterHotKey(a, 5));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));
  EXPECT_FALSE(RegisterHotKey(reinterpret_cast<HWND>(0x7777), 1, MOD_ALT, 'Q'));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));

  // A window's hotkeys go with it.
  DestroyWindow(a);
  EXPECT_EQ(sim::winapi::RegisteredHotkeys().size(), 1u);
  EXPECT_TRUE(RegisterHotKey(b, 6, MOD_CONTROL | MOD_ALT, 'D'));
}

TEST_F(HotkeyTest, APressPostsWmHotkeyToTheOwner) {
  HWND a = Create(u"a");
  ASSERT_TRUE(RegisterHotKey(a, 4, MOD_CONTROL | MOD_SHIFT, VK_F1));
  EXPECT_FALSE(sim::winapi::PressHotkey(MOD_CONTROL, VK_F1));
  ASSERT_TRUE(sim::winapi::PressHotkey(MOD_CONTROL | MOD_SHIFT, VK_F1));
  sim::winapi::RunUntilIdle();
  const auto all = Log().All();
  auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.message == WM_HOTKEY; });
  ASSERT_NE(it, all.end());
  EXPECT_EQ(it->hwnd, a);
  EXPECT_EQ(it->wParam, 4u);
  EXPECT_EQ(static_cast<DWORD>(it->lParam), (DWORD{VK_F1} << 16) | (MOD_CONTROL | MOD_SHIFT));
}

}  // namespace
}  // namespace pandrel::test
