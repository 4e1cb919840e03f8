// The shell's context menu of selected desktop items: the single-item and
// the list paths, the owner's window procedure and properties while the
// menu is open, and the command handed to the shell.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mirrorscreen/ShellContextMenu.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"
#include "winapi/menu_sim.h"
#include "winapi/registry_sim.h"
#include "winapi/shellfolder_sim.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// What reached the owner's own procedure, in order. The procedure is a free function, so the
// record is global and SetUp clears it.
std::vector<UINT> g_ownMessages;

// Records four messages and passes everything on to the default handling. WM_INITMENUPOPUP is
// among them so that a menu message leaking through to the owner would show up in the record.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER || message == WM_PAINT || message == WM_MEASUREITEM || message == WM_INITMENUPOPUP) {
    g_ownMessages.push_back(message);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class ShellContextMenuTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    g_ownMessages.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"ShellContextMenuOwner";
    RegisterClassW(&wc);
    owner = CreateWindowExW(0, u"ShellContextMenuOwner", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
  }
  // The callback set by a test captures the fixture, so it is dropped first. The window goes next,
  // while the platform it lives in still stands.
  void TearDown() override {
    sim::menus::WhileTracking(nullptr);
    DestroyWindow(owner);
    PlatformFixture::TearDown();
  }
  // Creates the file in the host folder behind the path and hands the same path back, so that it
  // can be used directly in a list of files.
  std::u16string Make(const std::u16string& path) {
    std::filesystem::create_directories(HostPath(path).parent_path());
    std::ofstream(HostPath(path)) << "x";
    return path;
  }
  static std::u16string OnDesktop(const std::u16string& name) { return u"C:\\Users\\user\\Desktop\\" + name; }
  LONG_PTR Procedure() const { return GetWindowLongPtrW(owner, GWLP_WNDPROC); }
  // What the owner window looks like while the menu is tracked.
  struct Seen {
    LONG_PTR procedure = 0;
    HANDLE menu2 = nullptr;
    HANDLE menu3 = nullptr;
  };
  // Show puts the owner back in order before it returns, so its changed state can be seen only
  // from inside the tracking. The Seen object must live until Show has returned.
  void RecordWhileOpen(Seen* seen) {
    sim::menus::WhileTracking([this, seen](HMENU, HWND) {
      seen->procedure = Procedure();
      seen->menu2 = GetPropW(owner, ShellContextMenu::Menu2PropertyName().c_str());
      seen->menu3 = GetPropW(owner, ShellContextMenu::Menu3PropertyName().c_str());
    });
  }

  HWND owner = nullptr;
};

TEST_F(ShellContextMenuTest, OneDesktopItemTakesTheSingleItemPath) {
  const std::u16string file = Make(OnDesktop(u"a.txt"));
  // Taken before the menu opens, to compare with the procedure found afterwards.
  const LONG_PTR own = Procedure();
  Seen seen;
  RecordWhileOpen(&seen);
  EXPECT_TRUE(ShellContextMenu::Show(owner, {file}, POINT{5, 6}));
  // The two paths can be told apart by the procedure they install: HookWndProc for a single
  // desktop item, SubclassProc for a list.
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&ShellContextMenu::HookWndProc), seen.procedure);
  EXPECT_EQ(nullptr, seen.menu3);  // the single item's menu lives in the module, not in properties
  EXPECT_EQ(own, Procedure());
  const auto tracked = sim::menus::TrackedMenus();
  ASSERT_EQ(1u, tracked.size());
  EXPECT_EQ(u"打开", tracked[0].entries[0].text);
  // With TPM_RETURNCMD the chosen id comes back from the tracking call itself, and no WM_COMMAND
  // is sent to the owner.
  EXPECT_EQ(TPM_RETURNCMD, tracked[0].flags);
  EXPECT_TRUE(sim::shellfolder::Invocations().empty());  // dismissed: nothing invoked
  // A dismissed menu has to be cleaned up like a used one: both the shell's object and the menu
  // handle must be gone.
  EXPECT_EQ(0u, sim::shellfolder::LiveContextMenus());
  EXPECT_EQ(0u, sim::menus::LiveMenus());
}

TEST_F(ShellContextMenuTest, APathOutsideTheDesktopFallsToTheListPath) {
  const std::u16string file = Make(u"C:\\Temp\\outside.txt");
  // A path outside the desktop folder has no single-item menu. ShowForItem therefore reports
  // false, which is what sends Show on to the list path.
  EXPECT_EQ(nullptr, ShellContextMenu::GetMenuForDesktopItem(file));
  EXPECT_FALSE(ShellContextMenu::ShowForItem(owner, file, POINT{}));
  Seen seen;
  RecordWhileOpen(&seen);
  EXPECT_TRUE(ShellContextMenu::Show(owner, {file}, POINT{}));
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(&ShellContextMenu::SubclassProc), seen.procedure);
  // One menu in all: the refused ShowForItem call above opened none.
  EXPECT_EQ(1u, sim::menus::TrackedMenus().size());
  EXPECT_FALSE(ShellContextMenu::Show(owner, {u"C:\\Temp\\missing.txt"}, POINT{}));
}

TEST_F(ShellContextMenuTest, SeveralFilesShareOneMenuAndItsPropertiesOnlyWhileItIsOpen) {
  const std::vector<std::u16string> files = {Make(OnDesktop(u"a.txt")), Make(OnDesktop(u"b.txt")),
                                             Make(OnDesktop(u"c.txt"))};
  char hex[16] = {};
  // The property names end in the thread id in lower-case hex without padding, so thread 26 would
  // use "PCM2-1a".
  std::snprintf(hex, sizeof(hex), "%lx", static_cast<unsigned long>(GetCurrentThreadId()));
  const std::u16string tid(hex, hex + std::char_traits<char>::length(hex));
  EXPECT_EQ(u"PCM2-" + tid, ShellContextMenu::Menu2PropertyName());
  EXPECT_EQ(u"PCM3-" + tid, ShellContextMenu::Menu3PropertyName());
  Seen seen;
  RecordWhileOpen(&seen);
  // The choice has to be set before Show, which returns only after the menu has closed.
  sim::menus::ChooseCommand(5);
  EXPECT_TRUE(ShellContextMenu::Show(owner, files, POINT{}));
  EXPECT_NE(nullptr, seen.menu2);
  EXPECT_NE(nullptr, seen.menu3);
  // The names are spelled out here, so this checks that the properties are really removed and not
  // merely that the name functions agree with themselves.
  EXPECT_EQ(nullptr, GetPropW(owner, (u"PCM2-" + tid).c_str()));
  EXPECT_EQ(nullptr, GetPropW(owner, (u"PCM3-" + tid).c_str()));
  ASSERT_EQ(1u, sim::menus::TrackedMenus().size());
  // Command id 5 is the verb at offset 4, for all three files at once.
  const auto invocations = sim::shellfolder::Invocations();
  ASSERT_EQ(1u, invocations.size());
  EXPECT_EQ(4u, invocations[0].offset);
  EXPECT_EQ(files, invocations[0].paths);
  // The plain structure is passed, not the larger extended one; cbSize is how the shell tells them
  // apart.
  EXPECT_EQ(sizeof(CMINVOKECOMMANDINFO), invocations[0].cbSize);
  EXPECT_EQ(owner, invocations[0].hwnd);
  EXPECT_EQ(SW_SHOWNORMAL, invocations[0].show);
  EXPECT_EQ(0u, sim::shellfolder::LiveContextMenus());
}

TEST_F(ShellContextMenuTest, TheOwnerKeepsItsOwnMessagesWhileTheMenuIsOpen) {
  ASSERT_TRUE(sim::winapi::registry::SeedKey(u"HKCR\\*\\shell\\scan"));  // an owner-drawn entry
  struct Case {
    const char* label;
    std::vector<std::u16string> files;
  };
  // One file takes the single-item path and two take the list path, so both window procedures are
  // held to the same sorting of messages.
  const std::vector<Case> cases = {{"one desktop item", {OnDesktop(u"a.txt")}},
                                   {"several items", {OnDesktop(u"a.txt"), OnDesktop(u"b.txt")}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& file : c.files) Make(file);
    g_ownMessages.clear();
    // Clears what the previous case left behind, as the messages to the menu are compared as a
    // complete list below.
    sim::shellfolder::Reset();
    // The messages are sent from inside the tracking, the only time the replaced procedure is in
    // place.
    sim::menus::WhileTracking([this](HMENU, HWND) {
      (void)SendMessageW(owner, WM_TIMER, 7, 0);
      (void)SendMessageW(owner, WM_PAINT, 0, 0);
      // A menu's WM_MEASUREITEM has wParam 0 and the type ODT_MENU. This one has control id 3 and
      // a zeroed structure, so it belongs to a control of the owner.
      MEASUREITEMSTRUCT control{};
      (void)SendMessageW(owner, WM_MEASUREITEM, 3, reinterpret_cast<LPARAM>(&control));  // a control's
      // WM_MENUCHAR belongs to the menu. It is absent from the owner's list and must turn up in
      // the menu's.
      LRESULT answer = SendMessageW(owner, WM_MENUCHAR, 'x', 0);
      EXPECT_EQ(0, answer);
    });
    ASSERT_TRUE(ShellContextMenu::Show(owner, c.files, POINT{}));
    // The menu's own messages went to the menu; the rest reached the owner.
    EXPECT_EQ((std::vector<UINT>{WM_TIMER, WM_PAINT, WM_MEASUREITEM}), g_ownMessages);
    // The single WM_MEASUREITEM in this list is the one for the owner-drawn entry; the control's
    // message must not add a second.
    std::vector<UINT> toMenu;
    for (const auto& message : sim::shellfolder::MenuMessages()) toMenu.push_back(message.message);
    EXPECT_EQ((std::vector<UINT>{WM_INITMENUPOPUP, WM_MEASUREITEM, WM_DRAWITEM, WM_MENUCHAR}), toMenu);
  }
}

}  // namespace
}  // namespace pandrel::test
