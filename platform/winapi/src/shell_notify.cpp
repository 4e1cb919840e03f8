// Shell_NotifyIconW: the notification area of the simulated taskbar.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "desktop_shell.h"
#include "error_log.h"
#include "shell_notify_icons.h"
#include "shell_tray_area.h"
#include "winapi/clock.h"
#include "winapi/dispatch.h"
#include "winapi/error.h"
#include "winapi/shellnotify.h"
#include "winapi/tray_sim.h"
#include "winapi/window.h"

namespace {

struct TrayIcon {
  sim::tray::Icon view;
  HWND taskbar = nullptr;  // the taskbar that accepted it
};

struct TrayArea {
  std::mutex mutex;
  std::vector<TrayIcon> icons;
};

TrayArea& Area() {
  static TrayArea* area = new TrayArea;
  return *area;
}

// Icons go with the taskbar that held them and with their owner windows,
// balloons when their time is up. The caller holds the lock; IsWindow takes
// no lock of ours.
void PruneLocked(TrayArea& area) {
  HWND taskbar = winapi::detail::LiveTaskbar();
  std::erase_if(area.icons, [&](const TrayIcon& icon) {
    return icon.taskbar != taskbar || !IsWindow(icon.view.owner);
  });
  const ULONGLONG now = GetTickCount64();
  for (TrayIcon& icon : area.icons) {
    std::optional<sim::tray::Balloon>& balloon = icon.view.balloon;
    if (!balloon) continue;
    const UINT shown = std::clamp(balloon->timeout, sim::tray::kBalloonShortestMs, sim::tray::kBalloonLongestMs);
    if (now - balloon->shownAt >= shown) balloon.reset();
  }
}

TrayIcon* FindLocked(TrayArea& area, HWND owner, UINT id) {
  for (TrayIcon& icon : area.icons) {
    if (icon.view.owner == owner && icon.view.id == id) return &icon;
  }
  return nullptr;
}

bool SizeAccepted(DWORD cbSize) {
  return cbSize == NOTIFYICONDATAW_V2_SIZE_32 || cbSize == NOTIFYICONDATAW_V2_SIZE ||
         cbSize == NOTIFYICONDATAW_V3_SIZE || cbSize == sizeof(NOTIFYICONDATAW);
}

template <size_t N>
std::u16string FieldText(const WCHAR (&field)[N]) {
  size_t length = 0;
  while (length < N - 1 && field[length] != 0) ++length;
  return std::u16string(field, length);
}

void ApplyLocked(TrayIcon& icon, const NOTIFYICONDATAW& data) {
  sim::tray::Icon& view = icon.view;
  if (data.uFlags & NIF_MESSAGE) view.callbackMessage = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    view.icon = data.hIcon;
    view.iconPath = winapi::detail::IconFile(data.hIcon).value_or(std::u16string());
    ++view.iconChanges;
  }
  if (data.uFlags & NIF_TIP) view.tip = FieldText(data.szTip);
  if (data.uFlags & NIF_STATE) {
    view.state = (view.state & ~data.dwStateMask) | (data.dwState & data.dwStateMask);
  }
  if (data.uFlags & NIF_INFO) {
    std::u16string text = FieldText(data.szInfo);
    if (text.empty()) {
      view.balloon.reset();
    } else {
      sim::tray::Balloon balloon;
      balloon.text = std::move(text);
      balloon.title = FieldText(data.szInfoTitle);
      balloon.timeout = data.uTimeout;
      balloon.flags = data.dwInfoFlags;
      balloon.icon = data.hIcon;
      balloon.shownAt = GetTickCount64();
      view.balloon = std::move(balloon);
    }
  }
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

[[maybe_unused]] const bool g_resetHandlerAdded = [] {
  winapi::internal::AddResetHandler([] {
    TrayArea& area = Area();
    std::lock_guard lock(area.mutex);
    area.icons.clear();
  });
  return true;
}();

}  // namespace

BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData) {
  if (lpData == nullptr || !SizeAccepted(lpData->cbSize)) {
    winapi::detail::LogFault("Shell_NotifyIconW: refused record size %u",
                             lpData == nullptr ? 0u : static_cast<unsigned>(lpData->cbSize));
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Read only what cbSize covers; the short sizes end at dwInfoFlags.
  NOTIFYICONDATAW data{};
  const size_t covered = std::min<size_t>(std::max<size_t>(lpData->cbSize, NOTIFYICONDATAW_V2_SIZE),
                                          sizeof(NOTIFYICONDATAW));
  std::memcpy(&data, lpData, covered);

  TrayArea& area = Area();
  std::lock_guard lock(area.mutex);
  PruneLocked(area);
  TrayIcon* icon = FindLocked(area, data.hWnd, data.uID);
  switch (dwMessage) {
    case NIM_ADD: {
      HWND taskbar = winapi::detail::LiveTaskbar();
      if (taskbar == nullptr || icon != nullptr || !IsWindow(data.hWnd)) {
        return Fail(ERROR_FILE_NOT_FOUND);
      }
      TrayIcon added;
      added.taskbar = taskbar;
      added.view.owner = data.hWnd;
      added.view.id = data.uID;
      ApplyLocked(added, data);
      area.icons.push_back(std::move(added));
      return TRUE;
    }
    case NIM_MODIFY:
      if (icon == nullptr) return Fail(ERROR_FILE_NOT_FOUND);
      ApplyLocked(*icon, data);
      return TRUE;
    case NIM_DELETE:
      if (icon == nullptr) return Fail(ERROR_FILE_NOT_FOUND);
      area.icons.erase(area.icons.begin() + (icon - area.icons.data()));
      return TRUE;
    case NIM_SETVERSION:
      if (icon == nullptr) return Fail(ERROR_FILE_NOT_FOUND);
      if (data.uVersion != 0 && data.uVersion != NOTIFYICON_VERSION &&
          data.uVersion != NOTIFYICON_VERSION_4) {
        return Fail(ERROR_INVALID_PARAMETER);
      }
      icon->view.version = data.uVersion;
      return TRUE;
    case NIM_SETFOCUS:
      return icon == nullptr ? Fail(ERROR_FILE_NOT_FOUND) : TRUE;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
}

namespace winapi::detail {

void DeliverTrayMouse(const sim::tray::Icon& icon, UINT mouseMessage, POINT at) {
  if (icon.callbackMessage == 0) return;
  // Sent without our lock: the owner may well modify or delete its icon.
  if (icon.version >= NOTIFYICON_VERSION_4) {
    SendMessageW(icon.owner, icon.callbackMessage, MAKEWPARAM(at.x, at.y), MAKELPARAM(mouseMessage, icon.id));
  } else {
    SendMessageW(icon.owner, icon.callbackMessage, icon.id, static_cast<LPARAM>(mouseMessage));
  }
}

}  // namespace winapi::detail

namespace sim::tray {

std::optional<RECT> IconRect(HWND owner, UINT id) { return winapi::detail::TrayIconScreenRect(owner, id); }

std::vector<Icon> Icons() {
  TrayArea& area = Area();
  std::lock_guard lock(area.mutex);
  PruneLocked(area);
  std::vector<Icon> out;
  for (const TrayIcon& icon : area.icons) out.push_back(icon.view);
  return out;
}

std::optional<Icon> Find(HWND owner, UINT id) {
  TrayArea& area = Area();
  std::lock_guard lock(area.mutex);
  PruneLocked(area);
  if (TrayIcon* icon = FindLocked(area, owner, id)) return icon->view;
  return std::nullopt;
}

bool Inject(HWND owner, UINT id, Mouse gesture, POINT at) {
  const std::optional<Icon> icon = Find(owner, id);
  if (!icon || icon->callbackMessage == 0) return false;
  auto deliver = [&](UINT mouseMessage) { winapi::detail::DeliverTrayMouse(*icon, mouseMessage, at); };
  switch (gesture) {
    case Mouse::Click:
      deliver(WM_LBUTTONDOWN);
      deliver(WM_LBUTTONUP);
      break;
    case Mouse::DoubleClick:
      deliver(WM_LBUTTONDOWN);
      deliver(WM_LBUTTONUP);
      deliver(WM_LBUTTONDBLCLK);
      deliver(WM_LBUTTONUP);
      break;
    case Mouse::RightClick:
      deliver(WM_RBUTTONDOWN);
      deliver(WM_RBUTTONUP);
      if (icon->version >= NOTIFYICON_VERSION) deliver(WM_CONTEXTMENU);
      break;
    case Mouse::Hover:
      deliver(WM_MOUSEMOVE);
      break;
  }
  return true;
}

}  // namespace sim::tray
