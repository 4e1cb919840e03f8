// The record of the shell's context menu objects (winapi/shellfolder.h):
// what InvokeCommand was asked and what HandleMenuMsg and HandleMenuMsg2
// were handed. Cleared by sim::winapi::Reset.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

namespace sim::shellfolder {

struct Invocation {
  std::u16string verb;  // "open", "cut", ..., or a registry verb
  UINT offset = 0;      // the command offset that chose it
  std::vector<std::u16string> paths;
  HWND hwnd = nullptr;
  int show = 0;
  DWORD cbSize = 0;
};
std::vector<Invocation> Invocations();

struct MenuMessage {
  bool second = false;  // HandleMenuMsg2
  UINT message = 0;
  WPARAM wParam = 0;
};
std::vector<MenuMessage> MenuMessages();

// Context menu objects alive.
size_t LiveContextMenus();
void Reset();

}  // namespace sim::shellfolder
