// The Alt double press: the hot-key window of the local search manager, the
// timing of two presses on the virtual clock, and what Uninit leaves behind.
#include <gtest/gtest.h>

#include "LocalSearchTestSupport.h"
#include "search/LocalSearchAllWin.h"
#include "winapi/clock_sim.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/module.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

class LocalSearchHotkeyTest : public LocalSearchFixture {
 protected:
  // Presses Alt at the given tick; true when the all-results window opened.
  bool PressAt(uint64_t tick) {
    sim::clock::SetTick(tick);
    const bool pressed = sim::winapi::PressHotkey(MOD_ALT, 0);
    RunUntilIdle();
    const bool opened = Mgr()->AllWin() != nullptr;
    if (opened) (void)Mgr()->AllWin()->Destroy();
    RunUntilIdle();
    return pressed && opened;
  }
};

TEST_F(LocalSearchHotkeyTest, RegisteredOnlyWhenEnabledAtStart) {
  StoreFlags(0, 0);
  EXPECT_EQ(Mgr()->HotkeyWindow(), nullptr);
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  ResetMgr();
  StoreFlags(0, 1);
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  const auto keys = sim::winapi::RegisteredHotkeys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].id, 16);
  EXPECT_EQ(keys[0].modifiers, static_cast<UINT>(MOD_ALT));
  EXPECT_EQ(keys[0].virtualKey, 0u);
  char16_t name[64] = {};
  ASSERT_GT(GetClassNameW(Mgr()->HotkeyWindow(), name, 64), 0);
  EXPECT_EQ(std::u16string(name), u"OrvixLSHotkeyHandler");
}

TEST_F(LocalSearchHotkeyTest, TwoPressesApart) {
  struct Case {
    uint64_t gap;
    bool opens;
  };
  const Case cases[] = {{10, false}, {11, true}, {499, true}, {500, false}};
  StoreFlags(0, 1);
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  uint64_t tick = 5'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    tick += 10'000;
    (void)PressAt(tick);
    EXPECT_EQ(PressAt(tick + c.gap), c.opens);
  }
}

TEST_F(LocalSearchHotkeyTest, ThreePressesOpenTwice) {
  StoreFlags(0, 1);
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  EXPECT_FALSE(PressAt(6'000'000));
  EXPECT_TRUE(PressAt(6'000'200));
  EXPECT_TRUE(PressAt(6'000'400));
}

TEST_F(LocalSearchHotkeyTest, FirstPressAgainstZeroAndAWrappingTick) {
  StoreFlags(0, 1);
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  EXPECT_TRUE(PressAt(300)) << "the first press is measured against 0";
  ResetMgr();
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  EXPECT_FALSE(PressAt(7'000'000));
  ResetMgr();
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  EXPECT_FALSE(PressAt(0xFFFFFF00ull));
  EXPECT_TRUE(PressAt(0x100000050ull)) << "0x150 ms across the wrap";
}

TEST_F(LocalSearchHotkeyTest, NothingWhileDisabled) {
  StoreFlags(0, 1);
  ASSERT_NE(Mgr()->HotkeyWindow(), nullptr);
  Mgr()->SetAllow(false);
  EXPECT_FALSE(PressAt(8'000'000));
  EXPECT_FALSE(PressAt(8'000'100));
  EXPECT_EQ(sim::winapi::RegisteredHotkeys().size(), 1u) << "disabling keeps the hot key";
}

TEST_F(LocalSearchHotkeyTest, UninitTakesWindowAndClassAway) {
  StoreFlags(0, 1);
  const HWND window = Mgr()->HotkeyWindow();
  ASSERT_NE(window, nullptr);
  ResetMgr();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(sim::winapi::RegisteredHotkeys().empty());
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), u"OrvixLSHotkeyHandler", &info));
  EXPECT_FALSE(sim::winapi::PressHotkey(MOD_ALT, 0));
  EXPECT_FALSE(PostMessageW(window, WM_HOTKEY, 16, 0));
  RunUntilIdle();
}

}  // namespace
}  // namespace pandrel::test
