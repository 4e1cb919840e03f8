// The host's hotkey window: hotkeys 3 and 4 from the roaming numbers at a
// login, hotkey 4 again after its number is written, a failure recorded.
#include <gtest/gtest.h>

#include <windows.h>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
// The host is a program, not a library; its one class under test is built in.
#include "../../host/HotkeyWindow.cpp"

namespace {

using host::HotkeyWindow;

class HotkeyWindowTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    HotkeyWindow::Destroy();
    PlatformFixture::TearDown();
  }
  static UINT ModsOf(int id) {
    for (const auto& h : sim::winapi::RegisteredHotkeys()) {
      if (h.id == id && h.hwnd == HotkeyWindow::Window()) return (h.modifiers << 16) | h.virtualKey;
    }
    return 0;
  }
};

TEST_F(HotkeyWindowTest, ALoginRegistersBothAndAWrittenNumberFourRegistersItAgain) {
  ASSERT_NE(HotkeyWindow::Create(), nullptr);
  EXPECT_EQ(FindWindowW(u"OrvixHotkeyHandler", nullptr), HotkeyWindow::Window());
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, 1001);
  DLW_stSetRoamNumber(3, 0x035A);
  DLW_stSetRoamNumber(4, 0x0644);
  RunUntilIdle();
  EXPECT_EQ(ModsOf(3), ((MOD_SHIFT | MOD_CONTROL) << 16) | 'Z');
  EXPECT_EQ(ModsOf(4), ((MOD_CONTROL | MOD_ALT) << 16) | 'D');

  DLW_stSetRoamNumber(4, 0x0370);
  RunUntilIdle();
  EXPECT_EQ(ModsOf(4), ((MOD_SHIFT | MOD_CONTROL) << 16) | VK_F1);
  ASSERT_TRUE(sim::winapi::PressHotkey(MOD_SHIFT | MOD_CONTROL, VK_F1));
  RunUntilIdle();
  EXPECT_EQ(HotkeyWindow::Presses(4), 1);

  // Another program holds the next one: logged, recorded, nothing held.
  sim::winapi::HoldHotkeyElsewhere(MOD_CONTROL | MOD_ALT, 'E');
  DLW_stSetRoamNumber(4, 0x0645);
  RunUntilIdle();
  EXPECT_EQ(ModsOf(4), 0u);
  ASSERT_EQ(HotkeyWindow::Failures().size(), 1u);
  EXPECT_EQ(HotkeyWindow::Failures()[0].id, 4);
  EXPECT_EQ(HotkeyWindow::Failures()[0].stored, 0x0645u);
  EXPECT_EQ(HotkeyWindow::Failures()[0].error, static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));

  HotkeyWindow::Destroy();
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
}

}  // namespace
