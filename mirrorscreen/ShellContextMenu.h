// ShellContextMenu: the shell's own context menu of selected desktop items,
// shown at a screen point for an owner window of the screen; the chosen
// command is handed to the shell. While the menu is open the owner's window
// procedure is replaced so that the menu's owner-drawn entries and submenus
// reach the menu object; every other message goes to the owner's own
// procedure. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "winapi/shellfolder.h"

namespace ShellContextMenu {

// True when a menu was shown (also when closed without a choice).
bool Show(HWND owner, const std::vector<std::u16string>& paths, POINT point);
// The single-item path: the item must be a child of the desktop folder.
bool ShowForItem(HWND owner, const std::u16string& path, POINT point);
// The menu of one child of the desktop folder (by its file-system path),
// with a reference; null when none is.
IContextMenu* GetMenuForDesktopItem(const std::u16string& path);
// The menu of all the paths together and its second and third interfaces.
bool GetMenuForPaths(HWND owner, const std::vector<std::u16string>& paths, IContextMenu** menu,
                     IContextMenu2** menu2, IContextMenu3** menu3);
LRESULT CALLBACK HookWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window property names of the open menu of several items.
std::u16string Menu2PropertyName();
std::u16string Menu3PropertyName();

}  // namespace ShellContextMenu
