// The local search hot-key window through libpandrel.so itself: made while
// the library runs with local search enabled, and gone with its class once
// the library is unloaded, so a late WM_HOTKEY finds no code to run.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hostrpc/RpcChannel.h"
#include "pairvault/pairvault.h"
#include "support/PlatformFixture.h"
#include "winapi/hotkey.h"
#include "winapi/hotkey_sim.h"
#include "winapi/module.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

using InitFn = bool (*)();
using ExitFn = BOOL (*)();

// Adds nothing to PlatformFixture; it only gives the suite its own name.
class LocalSearchHotkeyLibraryTest : public PlatformFixture {};

TEST_F(LocalSearchHotkeyLibraryTest, UnloadTakesTheWindowAway) {
  const std::u16string folder = u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\";
  // The storage below is opened inside this folder, so the folder has to be there first.
  std::filesystem::create_directories(HostPath(folder));
  const std::string misc = "C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\All Users\\MiscConfig.db";
  const DWORD storage = OpenKeyValueStorage(misc.c_str());
  ASSERT_NE(storage, 0u);
  // Both values are written and the storage closed before the library loads, because the hot-key
  // window is expected soon after ODInitDesktopMgr.
  SetDword(storage, "Key_bFirst", 0);
  SetDword(storage, "Key_bAllow", 1);
  CloseKeyValueStorage(storage);

  const std::string path = (BuildBinDir() / "libpandrel.so").string();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  ASSERT_TRUE(reinterpret_cast<InitFn>(dlsym(library, "ODInitDesktopMgr"))());
  AdvanceAndRun(100);
  // A message-only window is not among the top-level ones, so the search names HWND_MESSAGE as
  // parent. The handle is kept for the checks after the unload.
  const HWND window = FindWindowExW(HWND_MESSAGE, nullptr, u"OrvixLSHotkeyHandler", nullptr);
  ASSERT_NE(window, nullptr) << "the search addin started the manager";
  EXPECT_EQ(sim::winapi::RegisteredHotkeys().size(), 1u);
  EXPECT_EQ(reinterpret_cast<ExitFn>(dlsym(library, "ODExitDesktopMgr"))(), TRUE);
  ASSERT_EQ(dlclose(library), 0);

  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, u"OrvixLSHotkeyHandler", nullptr), nullptr);
  // A class left registered would still point at a window procedure in unmapped code.
  WNDCLASSEXW info{};
  info.cbSize = sizeof(info);
  EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), u"OrvixLSHotkeyHandler", &info));
  // Neither a key press nor a post to the old handle may find a target; the final run would
  // dispatch anything still queued.
  EXPECT_FALSE(sim::winapi::PressHotkey(MOD_ALT, 0));
  EXPECT_FALSE(PostMessageW(window, WM_HOTKEY, 16, 0));
  RunUntilIdle();
}

}  // namespace
}  // namespace pandrel::test
