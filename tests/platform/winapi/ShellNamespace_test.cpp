// The desktop folder of the shell namespace, item-id lists of paths, the
// context menu object of files and what its commands do, and the names of
// new shortcuts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/clipboard_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/file.h"
#include "winapi/fileop_sim.h"
#include "winapi/menu.h"
#include "winapi/new_link.h"
#include "winapi/ole.h"
#include "winapi/registry_sim.h"
#include "winapi/shell_sim.h"
#include "winapi/shellexec_sim.h"
#include "winapi/shellfolder.h"
#include "winapi/shellfolder_sim.h"
#include "winapi/shelllink.h"
#include "winapi/window.h"

namespace {

namespace fs = std::filesystem;

// Walks the simulated shell from paths to item-id lists, from lists to a context menu, and from
// menu offsets to effects on the clipboard, the recycle bin, the disk and the recorded launches.
// SetUp creates the standard folders and takes the desktop folder, which the helpers parse and
// enumerate through. A menu must be queried with a first id before the ids in the popup mean
// anything; the commands are then invoked by offset, counted from zero. The final test needs no
// menu and checks how shortcut names are chosen on the same desktop.
constexpr char16_t kDesktop[] = u"C:\\Users\\user\\Desktop";

class ShellNamespaceTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    ASSERT_TRUE(sim::winapi::CreateStandardFolders());
    ASSERT_EQ(S_OK, SHGetDesktopFolder(&desktop));
  }
  void TearDown() override {
    // TearDown also runs after a fatal failure in SetUp, when the folder may not have been
    // obtained. The reference goes back before the platform is reset.
    if (desktop != nullptr) desktop->Release();
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }
  static std::u16string OnDesktop(const std::u16string& name) { return std::u16string(kDesktop) + u"\\" + name; }
  void Make(const std::u16string& path, std::string_view bytes = "x") { WriteHost(Host(path), bytes); }

  // Lists the desktop one item at a time, giving the path of an item or "(virtual)" where no path
  // can be had. Without SHCONTF_INCLUDEHIDDEN in the flags, hidden files stay out.
  std::vector<std::u16string> Children() {
    std::vector<std::u16string> out;
    IEnumIDList* children = nullptr;
    EXPECT_EQ(S_OK, desktop->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &children));
    PITEMID_CHILD child = nullptr;
    ULONG fetched = 0;
    while (children->Next(1, &child, &fetched) == S_OK) {
      WCHAR path[MAX_PATH] = {};
      // The desktop is the root of the namespace, so a child list relative to it also works where
      // an absolute list is expected.
      out.push_back(SHGetPathFromIDListW(child, path) ? std::u16string(path) : u"(virtual)");
      // Next passes ownership of the fetched list, so it is freed once its path has been read.
      CoTaskMemFree(child);
    }
    children->Release();
    return out;
  }
  // The context menu of paths, through the lists the desktop parses.
  IContextMenu* MenuOf(const std::vector<std::u16string>& paths) {
    // The first vector owns the lists; the second holds pointers into them, as SHBindToParent
    // returns the last item inside the list it was given.
    std::vector<PIDLIST_RELATIVE> lists;
    std::vector<PCUITEMID_CHILD> last;
    for (const std::u16string& path : paths) {
      // ParseDisplayName takes a writable string, hence the copy of the const path.
      std::u16string text = path;
      PIDLIST_RELATIVE list = nullptr;
      EXPECT_EQ(S_OK, desktop->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &list, nullptr));
      IShellFolder* parent = nullptr;
      PCUITEMID_CHILD child = nullptr;
      EXPECT_EQ(S_OK, SHBindToParent(list, __uuidof(IShellFolder), reinterpret_cast<void**>(&parent), &child));
      // Only the child pointer is wanted. It belongs to the list, not to the parent, so the folder
      // can go at once.
      if (parent != nullptr) parent->Release();
      lists.push_back(list);
      last.push_back(child);
    }
    IContextMenu* menu = nullptr;
    EXPECT_EQ(S_OK, desktop->GetUIObjectOf(nullptr, static_cast<UINT>(last.size()), last.data(),
                                           __uuidof(IContextMenu), nullptr, reinterpret_cast<void**>(&menu)));
    // Freed only after GetUIObjectOf has used the child pointers. The tests invoke the menu after
    // this point, so it can't depend on these lists.
    for (PIDLIST_RELATIVE list : lists) CoTaskMemFree(list);
    return menu;
  }
  // Takes an offset, which is the menu id less the first id given to QueryContextMenu. With a
  // first id of 1, id 3 is offset 2.
  static HRESULT Invoke(IContextMenu* menu, UINT offset) {
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof(info);
    // A verb pointer whose high part is zero is read as a number, not as a string.
    info.lpVerb = MAKEINTRESOURCEA(offset);
    info.nShow = 1;
    return menu->InvokeCommand(&info);
  }
  // Separators and owner-drawn entries come out as empty strings, so positions in the result match
  // positions in the menu.
  static std::vector<std::u16string> Texts(HMENU menu) {
    std::vector<std::u16string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      WCHAR text[64] = {};
      (void)GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      out.emplace_back(text);
    }
    return out;
  }

  IShellFolder* desktop = nullptr;
};

TEST_F(ShellNamespaceTest, TheDesktopListsTheRecycleBinThenBothDesktopFoldersInNameOrder) {
  Make(OnDesktop(u"b.txt"));
  Make(OnDesktop(u"A.txt"));
  Make(u"C:\\Users\\Public\\Desktop\\shared.txt");
  Make(OnDesktop(u"desktop.ini"));
  // Hidden, so it must be missing from the list below, where its name would otherwise fall after
  // b.txt.
  ASSERT_TRUE(SetFileAttributesW(OnDesktop(u"desktop.ini").c_str(), FILE_ATTRIBUTE_HIDDEN));
  // The files were made with b.txt before A.txt, so the order here is not that of creation.
  EXPECT_EQ((std::vector<std::u16string>{u"(virtual)", OnDesktop(u"A.txt"), OnDesktop(u"b.txt"),
                                         u"C:\\Users\\Public\\Desktop\\shared.txt"}),
            Children());
  // A named variable because the parser needs writable characters.
  std::u16string missing = OnDesktop(u"missing.txt");
  PIDLIST_RELATIVE list = nullptr;
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
            desktop->ParseDisplayName(nullptr, nullptr, missing.data(), nullptr, &list, nullptr));
  EXPECT_EQ(nullptr, list);
}

TEST_F(ShellNamespaceTest, TheMenuOfFilesHasTheDocumentedEntriesWithRegistryVerbsOwnerDrawn) {
  // Three sources of verbs: the entry for files of every type, the ProgID that .txt points to, and
  // an "open" under that ProgID. The menu below gains two entries, not three, as "open" is already
  // its first item.
  ASSERT_TRUE(sim::winapi::registry::SeedKey(u"HKCR\\*\\shell\\scan"));
  ASSERT_TRUE(sim::winapi::registry::SeedString(u"HKCR\\.txt", u"", u"txtfile"));
  ASSERT_TRUE(sim::winapi::registry::SeedKey(u"HKCR\\txtfile\\shell\\print"));
  ASSERT_TRUE(sim::winapi::registry::SeedKey(u"HKCR\\txtfile\\shell\\open"));
  Make(OnDesktop(u"a.txt"));
  IContextMenu* menu = MenuOf({OnDesktop(u"a.txt")});
  ASSERT_NE(nullptr, menu);
  HMENU popup = CreatePopupMenu();
  const HRESULT hr = menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE);
  // The low word of a successful result is the highest offset used plus one. Eleven entries less
  // three separators leave ids 1 to 8.
  EXPECT_EQ(8, hr & 0xFFFF);  // ids used
  // Positions 1 and 2 are the owner-drawn registry verbs; the empty texts at 3, 6 and 9 are
  // separators.
  EXPECT_EQ((std::vector<std::u16string>{u"打开", u"", u"", u"", u"剪切", u"复制", u"", u"删除", u"重命名", u"",
                                         u"属性"}),
            Texts(popup));
  EXPECT_EQ(2u, GetMenuItemID(popup, 1));  // "scan", owner-drawn
  EXPECT_EQ(3u, GetMenuItemID(popup, 2));  // "print" of the ProgID

  IContextMenu3* third = nullptr;
  ASSERT_EQ(S_OK, menu->QueryInterface(__uuidof(IContextMenu3), reinterpret_cast<void**>(&third)));
  (void)third->HandleMenuMsg(WM_INITMENUPOPUP, 9, 0);
  // Starts at 5 so that the zero below must have been written by the handler.
  LRESULT result = 5;
  (void)third->HandleMenuMsg2(WM_MENUCHAR, 1, 0, &result);
  EXPECT_EQ(0, result);
  third->Release();
  const auto messages = sim::shellfolder::MenuMessages();
  ASSERT_EQ(2u, messages.size());
  // The second member tells the two entry points apart: false for HandleMenuMsg, true for
  // HandleMenuMsg2.
  EXPECT_FALSE(messages[0].second);
  EXPECT_EQ(9u, messages[0].wParam);
  EXPECT_TRUE(messages[1].second);

  ASSERT_EQ(S_OK, Invoke(menu, 2));  // print
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(u"print", calls[0].verb);
  EXPECT_EQ(OnDesktop(u"a.txt"), calls[0].file);
  CMINVOKECOMMANDINFO small{};
  // A structure size four bytes short must be refused before any command is run.
  small.cbSize = sizeof(small) - 4;
  EXPECT_EQ(E_INVALIDARG, menu->InvokeCommand(&small));
  DestroyMenu(popup);
  menu->Release();
  // The count reaches zero only because the IContextMenu3 reference was released above as well.
  EXPECT_EQ(0u, sim::shellfolder::LiveContextMenus());
}

TEST_F(ShellNamespaceTest, CommandsActThroughThePlatform) {
  Make(OnDesktop(u"a.txt"));
  Make(OnDesktop(u"b.txt"));
  const std::vector<std::u16string> paths = {OnDesktop(u"a.txt"), OnDesktop(u"b.txt")};
  IContextMenu* menu = MenuOf(paths);
  ASSERT_NE(nullptr, menu);
  HMENU popup = CreatePopupMenu();
  (void)menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE);
  // Offsets without registry verbs: open 0, cut 1, copy 2, delete 3.
  ASSERT_EQ(S_OK, Invoke(menu, 1));
  auto clipboard = sim::winapi::ReadClipboardFiles();
  ASSERT_TRUE(clipboard.has_value());
  EXPECT_EQ(paths, clipboard->paths);
  // 2 is DROPEFFECT_MOVE, the mark of a cut. The copy below gives 5, which is DROPEFFECT_COPY (1)
  // together with DROPEFFECT_LINK (4).
  EXPECT_EQ(2u, clipboard->effect.value_or(0));
  ASSERT_EQ(S_OK, Invoke(menu, 2));
  EXPECT_EQ(5u, sim::winapi::ReadClipboardFiles()->effect.value_or(0));
  // The answers are queued before the command, since the delete runs inside Invoke.
  sim::winapi::ScriptFileOpAnswers({sim::winapi::FileOpAnswer::Yes, sim::winapi::FileOpAnswer::Yes});
  ASSERT_EQ(S_OK, Invoke(menu, 3));
  EXPECT_EQ(2u, sim::winapi::RecycledItems().size());
  // Open still yields two launches after the files went to the recycle bin, so it works from the
  // paths the menu holds.
  ASSERT_EQ(S_OK, Invoke(menu, 0));
  EXPECT_EQ(2u, sim::shellexec::Calls().size());  // one open per file
  const auto invocations = sim::shellfolder::Invocations();
  // Cut, copy, delete and open, in the order invoked, which puts delete at index 2. The invalid
  // offset is tried after this count.
  ASSERT_EQ(4u, invocations.size());
  EXPECT_EQ(u"delete", invocations[2].verb);
  EXPECT_EQ(E_INVALIDARG, Invoke(menu, 99));
  DestroyMenu(popup);
  menu->Release();
}

// A folder alone offers paste after copy; a file's menu and a menu of
// several items have none. A cut's files move into the folder once, a
// copy's are copied; with no files on the clipboard paste fails.
TEST_F(ShellNamespaceTest, AFolderAloneTakesTheClipboardsFilesAndACutMovesThemOnce) {
  ASSERT_TRUE(CreateDirectoryW(OnDesktop(u"Box").c_str(), nullptr));
  Make(OnDesktop(u"a.txt"));
  Make(OnDesktop(u"b.txt"));
  // Position 4 tells the menus apart. Without registry verbs the entries run open, separator, cut,
  // copy, and then paste for a lone folder or a separator otherwise.
  const auto fifth = [&](const std::vector<std::u16string>& paths) {
    IContextMenu* menu = MenuOf(paths);
    HMENU popup = CreatePopupMenu();
    (void)menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE);
    const std::u16string text = Texts(popup)[4];
    DestroyMenu(popup);
    menu->Release();
    return text;
  };
  EXPECT_EQ(u"粘贴", fifth({OnDesktop(u"Box")}));
  EXPECT_EQ(u"", fifth({OnDesktop(u"a.txt")})) << "a file's menu has its separator there";
  EXPECT_EQ(u"", fifth({OnDesktop(u"Box"), OnDesktop(u"a.txt")}));

  IContextMenu* menu = MenuOf({OnDesktop(u"Box")});
  HMENU popup = CreatePopupMenu();
  (void)menu->QueryContextMenu(popup, 0, 1, 0x7FFF, CMF_EXPLORE);
  // Offsets without registry verbs: open 0, cut 1, copy 2, paste 3.
  EXPECT_EQ(E_FAIL, Invoke(menu, 3)) << "nothing to paste";
  // The effect stored with the files, not the command, decides between moving and copying.
  sim::winapi::PutFilesOnClipboard({OnDesktop(u"a.txt")}, DROPEFFECT_MOVE);
  ASSERT_EQ(S_OK, Invoke(menu, 3));
  EXPECT_TRUE(fs::exists(Host(OnDesktop(u"Box\\a.txt"))));
  EXPECT_FALSE(fs::exists(Host(OnDesktop(u"a.txt"))));
  EXPECT_FALSE(sim::winapi::ReadClipboardFiles().has_value()) << "a cut is pasted once";
  // The move emptied the clipboard, so the same command now fails as it did at first.
  EXPECT_EQ(E_FAIL, Invoke(menu, 3));
  sim::winapi::PutFilesOnClipboard({OnDesktop(u"b.txt")}, DROPEFFECT_COPY);
  ASSERT_EQ(S_OK, Invoke(menu, 3));
  EXPECT_TRUE(fs::exists(Host(OnDesktop(u"Box\\b.txt"))));
  EXPECT_TRUE(fs::exists(Host(OnDesktop(u"b.txt"))));
  // After a copy the files stay on the clipboard and could be pasted again.
  EXPECT_TRUE(sim::winapi::ReadClipboardFiles().has_value());
  DestroyMenu(popup);
  menu->Release();
}

TEST_F(ShellNamespaceTest, NewShortcutNamesAreNumberedWhileTaken) {
  WCHAR name[MAX_PATH] = {};
  // Starts as TRUE so that the FALSE below must come from the call.
  BOOL mustCopy = TRUE;
  ASSERT_TRUE(winapi::internal::GetNewLinkInfo(u"C:\\Docs\\a.txt", kDesktop, name, &mustCopy, 0));
  EXPECT_EQ(OnDesktop(u"a.txt - 快捷方式.lnk"), std::u16string(name));
  EXPECT_FALSE(mustCopy);
  // Putting the first choice on disk makes it taken, so the next call moves on to "(2)".
  Make(OnDesktop(u"a.txt - 快捷方式.lnk"));
  ASSERT_TRUE(winapi::internal::GetNewLinkInfo(u"C:\\Docs\\a.txt", kDesktop, name, nullptr, 0));
  EXPECT_EQ(OnDesktop(u"a.txt - 快捷方式 (2).lnk"), std::u16string(name));
  // SHGNLI_NOUNIQUE skips the search for a free name, giving the plain one although that file
  // exists.
  ASSERT_TRUE(winapi::internal::GetNewLinkInfo(u"C:\\Docs\\a.txt", kDesktop, name, nullptr, SHGNLI_NOUNIQUE));
  EXPECT_EQ(OnDesktop(u"a.txt - 快捷方式.lnk"), std::u16string(name));
  // The trailing backslash is dropped before the name is taken, and SHGNLI_NOLNK leaves off the
  // extension.
  ASSERT_TRUE(winapi::internal::GetNewLinkInfo(u"C:\\Docs\\Folder\\", kDesktop, name, nullptr, SHGNLI_NOLNK));
  EXPECT_EQ(OnDesktop(u"Folder - 快捷方式"), std::u16string(name));
  // A drive root has no last component to build a name from.
  EXPECT_FALSE(winapi::internal::GetNewLinkInfo(u"C:\\", kDesktop, name, nullptr, 0));
  EXPECT_FALSE(winapi::internal::GetNewLinkInfo(u"C:\\a.txt", kDesktop, name, nullptr, SHGNLI_PIDL));
}

}  // namespace
