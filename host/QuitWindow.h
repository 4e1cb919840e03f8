// The host's quit window: a hidden top-level window titled
// "Orvix_QuitProcess_Window_" + the process id, through which the system asks
// the host to quit or restart (message 1124: wParam 1 with lParam 2 is a
// restart, 0 with 0 a quit). Either request ends the host's message loop; the
// window records every request it received, for the host and the tests.
// One per process, on the UI thread.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace host {

class QuitWindow {
 public:
  static constexpr UINT kRequestMessage = WM_USER + 100;  // 1124

  struct Request {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };

  // Creates the window once; later calls return the existing one. Null when
  // the window cannot be made.
  static HWND Create();
  static void Destroy();
  static HWND Window();

  // "Orvix_QuitProcess_Window_" followed by the decimal process id.
  static std::u16string Title();

  static std::vector<Request> Requests();
  static bool RestartRequested();
  static bool QuitRequested();
};

}  // namespace host
