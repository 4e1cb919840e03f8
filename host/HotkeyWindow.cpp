#include "HotkeyWindow.h"

#include <cstdio>
#include <map>

#include "infohub/infohub.h"
#include "infohub/infohub_sim.h"
#include "winapi/hotkey.h"

namespace host {

namespace {

constexpr const char16_t* kClassName = u"OrvixHotkeyHandler";

struct State {
  HWND window = nullptr;
  std::vector<HotkeyWindow::Failure> failures;
  std::map<int, int> presses;
  bool loginHooked = false;
};

State& TheState() {
  static State state;
  return state;
}

// The hotkey control's flags (1 Shift, 2 Ctrl, 4 Alt) as RegisterHotKey's.
UINT ModFlags(DWORD hotkeyFlags) {
  UINT mods = MOD_NOREPEAT;
  if (hotkeyFlags & 0x01) mods |= MOD_SHIFT;
  if (hotkeyFlags & 0x02) mods |= MOD_CONTROL;
  if (hotkeyFlags & 0x04) mods |= MOD_ALT;
  return mods;
}

LRESULT CALLBACK HotkeyWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) {
    ++TheState().presses[static_cast<int>(wParam)];
    return 0;
  }
  if (message == WM_NCDESTROY && TheState().window == hwnd) TheState().window = nullptr;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CALLBACK OnLoginStatus(DWORD, DWORD status, const LoginStatusRecord*, void*) {
  if (status != LOGIN_STATUS_LOGGEDIN || TheState().window == nullptr) return;
  for (int id : HotkeyWindow::kHotkeyIds) (void)HotkeyWindow::Register(id);
}

}  // namespace

HWND HotkeyWindow::Create() {
  State& state = TheState();
  if (state.window != nullptr && IsWindow(state.window)) return state.window;
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = HotkeyWindowProc;
  wcx.hInstance = GetModuleHandleW(nullptr);
  wcx.lpszClassName = kClassName;
  (void)RegisterClassExW(&wcx);
  // Found by its class and title; never shown.
  state.window = CreateWindowExW(0, kClassName, kClassName, WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
  state.failures.clear();
  state.presses.clear();
  if (state.window == nullptr) return nullptr;
  state.loginHooked = AddLoginStatusChangedCallback(&OnLoginStatus, nullptr) != FALSE;
  sim::infohub::SetRoamNumberObserver([](DWORD index) {
    if (index == 4 && TheState().window != nullptr) (void)HotkeyWindow::Register(4);
  });
  if (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN) {
    for (int id : kHotkeyIds) (void)Register(id);
  }
  return state.window;
}

void HotkeyWindow::Destroy() {
  State& state = TheState();
  if (state.loginHooked) (void)DelLoginStatusChangedCallback(&OnLoginStatus);
  state.loginHooked = false;
  sim::infohub::SetRoamNumberObserver(nullptr);
  if (state.window != nullptr && IsWindow(state.window)) {
    for (int id : kHotkeyIds) (void)UnregisterHotKey(state.window, id);
    DestroyWindow(state.window);
  }
  state.window = nullptr;
}

HWND HotkeyWindow::Window() { return TheState().window; }

bool HotkeyWindow::Register(int id) {
  State& state = TheState();
  if (state.window == nullptr) return false;
  (void)UnregisterHotKey(state.window, id);
  const DWORD stored = DLW_stGetRoamNumber(static_cast<DWORD>(id));
  const UINT key = stored & 0xFF;
  if (key == 0) return true;
  if (RegisterHotKey(state.window, id, ModFlags((stored >> 8) & 0xFF), key)) return true;
  const DWORD error = GetLastError();
  state.failures.push_back(Failure{id, stored, error});
  std::fprintf(stderr, "pandrel-host: hotkey %d (0x%04x) cannot be registered (error %u)\n", id,
               static_cast<unsigned>(stored), static_cast<unsigned>(error));
  return false;
}

std::vector<HotkeyWindow::Failure> HotkeyWindow::Failures() { return TheState().failures; }

int HotkeyWindow::Presses(int id) {
  auto it = TheState().presses.find(id);
  return it == TheState().presses.end() ? 0 : it->second;
}

}  // namespace host
