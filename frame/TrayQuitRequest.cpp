#include "frame/TrayQuitRequest.h"

#include <cstdio>

#include "core/Log.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

constexpr const char16_t* kLogFile = u"TrayQuitRequest.cpp";

BOOL PostToHost(WPARAM wParam, LPARAM lParam) {
  HWND window = FindQuitProcessWindow();
  if (window == nullptr) return FALSE;
  return PostMessageW(window, kQuitProcessMessage, wParam, lParam);
}

}  // namespace

std::u16string MakeQuitProcessWindowName() {
  char name[64];
  std::snprintf(name, sizeof(name), "%s%lu", "Orvix_QuitProcess_Window_",
                static_cast<unsigned long>(GetCurrentProcessId()));
  return std::u16string(name, name + std::char_traits<char>::length(name));
}

HWND FindQuitProcessWindow() {
  const std::u16string name = MakeQuitProcessWindowName();
  HWND window = FindWindowW(nullptr, name.c_str());
  if (window == nullptr || !IsWindow(window)) return nullptr;
  // Any process may make a window of that title; a request goes to ours only.
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != GetCurrentProcessId()) {
    LogWrite(kLogFile, __LINE__, u"FindQuitProcessWindow", 2, u"Tray",
             u"quit window of process %lu ignored", static_cast<unsigned long>(pid));
    return nullptr;
  }
  return window;
}

BOOL PostRestartToHost(LPARAM code) { return PostToHost(1, code); }

BOOL PostQuitToHost() { return PostToHost(0, 0); }
