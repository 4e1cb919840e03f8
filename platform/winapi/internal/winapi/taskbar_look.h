// Platform-internal: what the simulated taskbar shows, for the painting
// module that draws it. The taskbar window answers WM_PRINTCLIENT by handing
// its picture to the painter that module set; winapi itself cannot draw.
#pragma once

#include <string>
#include <vector>

#include "winapi/types.h"

namespace winapi::internal {

struct TaskbarIconSlot {
  RECT rect{};            // the icon's 16 x 16 pixels, client coordinates
  HICON icon = nullptr;   // as the owner gave it
  std::u16string iconPath;  // its file, when LoadImageW read it from one
};

struct TaskbarPicture {
  SIZE size{};            // the client area
  RECT startButton{};     // client coordinates
  std::vector<TaskbarIconSlot> icons;  // the notification area, in order
  RECT clock{};
  std::u16string time;    // "HH:MM" of the local time
  std::u16string date;    // "YYYY/M/D"
};

// Draws the picture into the device context's logical (0, 0)-based client
// area; true when it drew.
using TaskbarPainter = bool (*)(HDC hdc, const TaskbarPicture& picture);

// The painter of every taskbar; null takes it back.
void SetTaskbarPainter(TaskbarPainter painter);

}  // namespace winapi::internal
