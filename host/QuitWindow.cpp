#include "QuitWindow.h"

#include <string>

namespace host {

namespace {

constexpr const char16_t* kClassName = u"Orvix_QuitProcess_Window_Class";

struct State {
  HWND window = nullptr;
  std::vector<QuitWindow::Request> requests;
};

State& TheState() {
  static State state;
  return state;
}

LRESULT CALLBACK QuitWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QuitWindow::kRequestMessage) {
    TheState().requests.push_back({message, wParam, lParam});
    const bool restart = wParam == 1 && lParam == 2;
    const bool quit = wParam == 0 && lParam == 0;
    if (restart || quit) PostQuitMessage(0);
    return 0;
  }
  if (message == WM_NCDESTROY && TheState().window == hwnd) TheState().window = nullptr;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::u16string QuitWindow::Title() {
  std::u16string title = u"Orvix_QuitProcess_Window_";
  for (char c : std::to_string(GetCurrentProcessId())) title += static_cast<char16_t>(c);
  return title;
}

HWND QuitWindow::Create() {
  State& state = TheState();
  if (state.window != nullptr && IsWindow(state.window)) return state.window;
  WNDCLASSEXW wcx{};
  wcx.cbSize = sizeof(wcx);
  wcx.lpfnWndProc = QuitWindowProc;
  wcx.hInstance = GetModuleHandleW(nullptr);
  wcx.lpszClassName = kClassName;
  // A second registration after a Destroy fails harmlessly: the class stays.
  (void)RegisterClassExW(&wcx);
  // Top-level rather than message-only: the system finds it with FindWindowW,
  // which does not see message-only windows. It is never shown.
  const std::u16string title = Title();
  state.window = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  state.requests.clear();
  return state.window;
}

void QuitWindow::Destroy() {
  State& state = TheState();
  if (state.window != nullptr && IsWindow(state.window)) DestroyWindow(state.window);
  state.window = nullptr;
}

HWND QuitWindow::Window() { return TheState().window; }

std::vector<QuitWindow::Request> QuitWindow::Requests() { return TheState().requests; }

bool QuitWindow::RestartRequested() {
  for (const Request& r : TheState().requests) {
    if (r.wParam == 1 && r.lParam == 2) return true;
  }
  return false;
}

bool QuitWindow::QuitRequested() {
  for (const Request& r : TheState().requests) {
    if (r.wParam == 0 && r.lParam == 0) return true;
  }
  return false;
}

}  // namespace host
