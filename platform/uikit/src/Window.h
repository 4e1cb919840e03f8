// The winapi window behind a window element: its own top-level window of
// class "LXWindow", the window of the host it was created under, or (for a
// window host) a window made by someone else. Window handles map back to
// the element that takes their input (an own window's element or the host).
#pragma once

#include <functional>
#include <string>

#include "ElementCore.h"
#include "winapi/window.h"

namespace uikit {

inline constexpr char16_t kWindowClassName[] = u"LXWindow";

class WindowState {
 public:
  WindowState(ElementCore* owner, bool host);
  ~WindowState();
  WindowState(const WindowState&) = delete;
  WindowState& operator=(const WindowState&) = delete;

  HWND Handle() const { return m_hwnd; }
  bool OwnsHandle() const { return m_owns; }
  bool IsHost() const { return m_host; }

  // Makes the element's window, or binds it to the window of the host it
  // stands under; null when there is none (a host not attached yet).
  HWND Ensure();
  HRESULT Attach(HWND hwnd);
  void Detach();
  // At the destruction notification: an own window is destroyed, a host detached.
  void Close();
  // Every window of the process goes (sim::uikit::Reset).
  static void CloseAll();

  RECT RectInParent() const;
  void MoveTo(const RECT& rect);
  // Tells every element drawn in this window whose size changed.
  void CheckSize();
  bool IsShown() const;
  void Show(int command);

  HRESULT ModifyStyle(bool extended, DWORD remove, DWORD add, UINT swpFlags);
  DWORD Style() const;
  DWORD ExStyle() const;
  void SetTitle(std::u16string_view title);
  const std::u16string& Title() const { return m_title; }
  void SetOwnerWindow(HWND owner);
  void SetTopMost(bool topMost);

  // The close request: event 256 with its data object, then destruction
  // unless refused (a program exit cannot be refused).
  HRESULT RequestClose(bool exitProgram = false);
  // Every framework window of its own is asked to close for a program exit.
  static void CloseAllForExit();
  // The modal run of ILXPopupWin::RunModal and its end.
  HRESULT RunModal(LONG* result);
  void EndModal(LONG result);

  // The window's icons (picture paths), small and big.
  void SetIcon(bool big, std::u16string_view path) { (big ? m_bigIcon : m_smallIcon) = path; }
  const std::u16string& Icon(bool big) const { return big ? m_bigIcon : m_smallIcon; }

  bool AutoHide() const { return m_autoHide; }
  void SetAutoHide(bool value) { m_autoHide = value; }
  bool Resizable() const { return m_resizable; }
  void SetResizable(bool value) { m_resizable = value; }

  WeakElement& Focus() { return m_focus; }

  // The sim hook called at the start of every modal run.
  static void SetModalHook(std::function<void(ILXElement*)> hook);

  // The element that takes the input of hwnd or of its nearest ancestor
  // window that is a framework window; null when none is.
  static ElementCore* RootForHandle(HWND hwnd);
  // The framework windows (own windows and attached hosts), bottom first as
  // winapi keeps no order for us: in creation order.
  static void ForEachRoot(const std::function<void(HWND, ElementCore*)>& fn);

  void OnHandleDestroyed();

 private:
  ElementCore* m_owner;
  bool m_host;
  HWND m_hwnd = nullptr;
  bool m_owns = false;
  SIZE m_lastSize{-1, -1};
  DWORD m_style = WS_POPUP;
  DWORD m_exStyle = WS_EX_TOOLWINDOW;
  std::u16string m_title;
  bool m_inModalRun = false;
  bool m_modalEnded = false;
  LONG m_modalResult = 0;
  HWND m_ownerHwnd = nullptr;
  bool m_autoHide = false;
  bool m_resizable = true;
  WeakElement m_focus;
  std::u16string m_smallIcon;
  std::u16string m_bigIcon;
};

}  // namespace uikit
