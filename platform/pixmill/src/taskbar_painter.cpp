// The simulated taskbar's look, drawn with GDI for winapi's taskbar window
// (winapi/taskbar_look.h): a dark bar, a start button, the notification
// area's icons at 16 x 16 and a two-line clock.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "Log.h"
#include "winapi/icon_file.h"
#include "winapi/icons.h"
#include "winapi/shellnotify.h"
#include "winapi/taskbar_look.h"
#include "winapi/text.h"
#include "winapi/whole_file.h"
#include "winapi_gdi/gdi.h"
#include "winapi_gdi/icon.h"

namespace pixmill {
namespace {

using winapi::internal::IconPixels;
using winapi::internal::TaskbarPicture;

constexpr COLORREF kBar = RGB(0x1E, 0x26, 0x31);
constexpr COLORREF kEdge = RGB(0x3A, 0x46, 0x55);
constexpr COLORREF kText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kLogo = RGB(0x4C, 0xB0, 0xF0);

void DrawIcon(HDC hdc, const winapi::internal::TaskbarIconSlot& slot) {
  const int side = slot.rect.right - slot.rect.left;
  std::optional<IconPixels> pixels = winapi::internal::PixelsOfIcon(slot.icon);
  if (!pixels && !slot.iconPath.empty()) {
    std::string bytes;
    const auto host = winapi::internal::ToHostPath(slot.iconPath);
    if (host && winapi::internal::ReadWholeFile(*host, &bytes)) pixels = winapi::internal::DecodeIconFile(bytes);
    if (!pixels) LogLine(2, "taskbar: the notification icon's file cannot be drawn");
  }
  if (!pixels) return;
  HICON icon = winapi::internal::CreatePixelIcon(std::move(*pixels));
  if (icon == nullptr) return;
  (void)DrawIconEx(hdc, slot.rect.left, slot.rect.top, icon, side, side, 0, nullptr, DI_NORMAL);
  (void)DestroyIcon(icon);
}

void Fill(HDC hdc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  (void)FillRect(hdc, &rect, brush);
  (void)DeleteObject(brush);
}

// Four panes in the middle of the start button.
void DrawStartButton(HDC hdc, const RECT& button) {
  constexpr int kPane = 7;
  constexpr int kGap = 2;
  const int left = (button.left + button.right - 2 * kPane - kGap) / 2;
  const int top = (button.top + button.bottom - 2 * kPane - kGap) / 2;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const int x = left + column * (kPane + kGap);
      const int y = top + row * (kPane + kGap);
      Fill(hdc, RECT{x, y, x + kPane, y + kPane}, kLogo);
    }
  }
}

void DrawClock(HDC hdc, const TaskbarPicture& picture) {
  LOGFONTW font{};
  font.lfHeight = -12;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  const std::u16string_view face = u"Microsoft YaHei";
  std::copy(face.begin(), face.end(), font.lfFaceName);
  HFONT hfont = CreateFontIndirectW(&font);
  HGDIOBJ old = hfont != nullptr ? SelectObject(hdc, hfont) : nullptr;
  (void)SetTextColor(hdc, kText);
  (void)SetBkMode(hdc, TRANSPARENT);
  const RECT& clock = picture.clock;
  const int middle = (clock.top + clock.bottom) / 2;
  RECT time{clock.left, clock.top, clock.right, middle};
  RECT date{clock.left, middle, clock.right, clock.bottom};
  (void)DrawTextW(hdc, picture.time.c_str(), static_cast<int>(picture.time.size()), &time,
                  DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
  (void)DrawTextW(hdc, picture.date.c_str(), static_cast<int>(picture.date.size()), &date,
                  DT_CENTER | DT_TOP | DT_SINGLELINE);
  if (old != nullptr) SelectObject(hdc, old);
  if (hfont != nullptr) DeleteObject(hfont);
}

bool PaintTaskbar(HDC hdc, const TaskbarPicture& picture) {
  const int saved = SaveDC(hdc);
  if (saved == 0) return false;
  Fill(hdc, RECT{0, 0, picture.size.cx, picture.size.cy}, kBar);
  // A lighter line along the top parts it from what stands above it.
  Fill(hdc, RECT{0, 0, picture.size.cx, 1}, kEdge);
  DrawStartButton(hdc, picture.startButton);
  for (const auto& slot : picture.icons) DrawIcon(hdc, slot);
  DrawClock(hdc, picture);
  (void)RestoreDC(hdc, saved);
  return true;
}

// Set while this module is loaded: winapi's taskbar asks it to draw.
struct PainterRegistration {
  PainterRegistration() { winapi::internal::SetTaskbarPainter(&PaintTaskbar); }
  ~PainterRegistration() { winapi::internal::SetTaskbarPainter(nullptr); }
  PainterRegistration(const PainterRegistration&) = delete;
  PainterRegistration& operator=(const PainterRegistration&) = delete;
};
const PainterRegistration g_registration;

}  // namespace
}  // namespace pixmill
