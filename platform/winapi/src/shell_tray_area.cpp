// The taskbar's face: the start button at its start, the notification area's
// icons before the clock at its end, the picture it hands to the painter and
// the mouse over its icons.
#include "shell_tray_area.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "desktop_shell.h"
#include "winapi/clock.h"
#include "winapi/rect.h"
#include "winapi/shellnotify.h"
#include "winapi/taskbar_look.h"
#include "winapi/window.h"

namespace {

using winapi::internal::TaskbarIconSlot;
using winapi::internal::TaskbarPicture;

// Each icon has a slot of this many pixels along the bar, its 16 x 16
// pixels in the middle; the clock takes the end of the bar.
constexpr int kSlot = 24;
constexpr int kIconSide = 16;
constexpr int kClockLength = 80;
constexpr int kStartLength = 48;

std::atomic<winapi::internal::TaskbarPainter> g_painter{nullptr};

struct Face {
  SIZE size{};
  bool vertical = false;
  RECT startButton{};
  RECT clock{};
  std::vector<std::pair<sim::tray::Icon, RECT>> icons;
};

// A slot of the given length at `offset` along the bar, across all of it.
RECT Along(const Face& face, int offset, int length) {
  return face.vertical ? RECT{0, offset, face.size.cx, offset + length}
                       : RECT{offset, 0, offset + length, face.size.cy};
}

RECT IconIn(const RECT& slot) {
  const int left = slot.left + (slot.right - slot.left - kIconSide) / 2;
  const int top = slot.top + (slot.bottom - slot.top - kIconSide) / 2;
  return RECT{left, top, left + kIconSide, top + kIconSide};
}

Face FaceOf(HWND taskbar) {
  Face face;
  RECT client{};
  if (!GetClientRect(taskbar, &client)) return face;
  face.size = SIZE{client.right, client.bottom};
  // A bar at a side of the screen is taller than wide.
  face.vertical = face.size.cy > face.size.cx;
  const int length = face.vertical ? face.size.cy : face.size.cx;
  face.startButton = Along(face, 0, kStartLength);
  face.clock = Along(face, length - kClockLength, kClockLength);
  std::vector<sim::tray::Icon> shown;
  for (sim::tray::Icon& icon : sim::tray::Icons()) {
    if ((icon.state & NIS_HIDDEN) == 0) shown.push_back(std::move(icon));
  }
  // The icons end at the clock, in the order they were added.
  int offset = length - kClockLength - static_cast<int>(shown.size()) * kSlot;
  for (sim::tray::Icon& icon : shown) {
    face.icons.emplace_back(std::move(icon), IconIn(Along(face, offset, kSlot)));
    offset += kSlot;
  }
  return face;
}

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

TaskbarPicture PictureOf(const Face& face) {
  TaskbarPicture picture;
  picture.size = face.size;
  picture.startButton = face.startButton;
  picture.clock = face.clock;
  for (const auto& [icon, rect] : face.icons) {
    picture.icons.push_back(TaskbarIconSlot{rect, icon.icon, icon.iconPath});
  }
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[32];
  std::snprintf(text, sizeof text, "%02u:%02u", now.wHour, now.wMinute);
  picture.time = Ascii(text);
  std::snprintf(text, sizeof text, "%u/%u/%u", now.wYear, now.wMonth, now.wDay);
  picture.date = Ascii(text);
  return picture;
}

// The mouse over the bar: a message on an icon reaches its owner, a right
// button's release followed by the context menu where the icon asks for it.
bool OnMouse(HWND taskbar, UINT message, LPARAM lParam) {
  POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  const Face face = FaceOf(taskbar);
  for (const auto& [icon, rect] : face.icons) {
    // The whole slot answers, not only the icon's pixels.
    RECT slot = rect;
    InflateRect(&slot, (kSlot - kIconSide) / 2, (kSlot - kIconSide) / 2);
    if (!Inside(slot, at)) continue;
    POINT screen = at;
    ClientToScreen(taskbar, &screen);
    winapi::detail::DeliverTrayMouse(icon, message, screen);
    if (message == WM_RBUTTONUP && icon.version >= NOTIFYICON_VERSION) {
      winapi::detail::DeliverTrayMouse(icon, WM_CONTEXTMENU, screen);
    }
    return true;
  }
  return false;
}

}  // namespace

namespace winapi::internal {

void SetTaskbarPainter(TaskbarPainter painter) { g_painter.store(painter); }

}  // namespace winapi::internal

namespace winapi::detail {

bool HandleTaskbarFaceMessage(HWND taskbar, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_PRINTCLIENT: {
      const winapi::internal::TaskbarPainter painter = g_painter.load();
      HDC hdc = reinterpret_cast<HDC>(wParam);
      *result = painter != nullptr && hdc != nullptr && painter(hdc, PictureOf(FaceOf(taskbar))) ? 1 : 0;
      return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      (void)OnMouse(taskbar, message, lParam);
      *result = 0;
      return true;
    default:
      return false;
  }
}

std::optional<RECT> TrayIconScreenRect(HWND owner, UINT id) {
  HWND taskbar = LiveTaskbar();
  if (taskbar == nullptr || !IsWindowVisible(taskbar)) return std::nullopt;
  for (const auto& [icon, rect] : FaceOf(taskbar).icons) {
    if (icon.owner != owner || icon.id != id) continue;
    RECT screen = rect;
    POINT origin{0, 0};
    ClientToScreen(taskbar, &origin);
    OffsetRect(&screen, origin.x, origin.y);
    return screen;
  }
  return std::nullopt;
}

}  // namespace winapi::detail
