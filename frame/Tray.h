// The desktop's icon in the notification area: the login state by icon and
// tip, a stack of states pushed by other components, mouse activity on the
// icon turned into actions and events (102, 104, 105), the update-ready
// signal with its restart prompt, balloons, and the tray menu (events 103
// and 101) built from the entry list.
//
// The framework's popup menu stays behind ITrayMenuView, and the few outside
// services (texts, icon paths, the screens, the prompt) behind
// CTray::Services, so the logic runs without the GUI.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/LXPlatformCallbacks.h"
#include "frame/TrayMenuModel.h"
#include "frame/TrayStateStack.h"
#include "infohub/infohub.h"
#include "winapi/shellnotify.h"
#include "winapi/window.h"

// The popup menu of one showing.
class ITrayMenuView {
 public:
  virtual ~ITrayMenuView() = default;
  // Builds the items in order and pops the menu up at the screen point;
  // chosen gets the id of the entry the user picks (-1 for an item without
  // one).
  virtual void Popup(const std::vector<TrayMenuEntry>& entries, POINT at,
                     std::function<void(int32_t itemId)> chosen) = 0;
  virtual bool IsVisible() const = 0;
  // The item named by the entry's text.
  virtual void SetItemEnabled(const std::u16string& name, bool enabled) = 0;
  virtual void Close() = 0;
};

class CTrayAccountLogic {
 public:
  class Event {
   public:
    virtual ~Event() = default;
    virtual void OnAccountChanged() = 0;
  };

  explicit CTrayAccountLogic(const std::u16string& resPrefix);
  ~CTrayAccountLogic();
  CTrayAccountLogic(const CTrayAccountLogic&) = delete;
  CTrayAccountLogic& operator=(const CTrayAccountLogic&) = delete;

  void AddObserver(Event* observer);
  void RemoveObserver(Event* observer);  // first match

  static uint32_t GetLoginStatus();
  size_t GetIconCount() const;
  std::u16string GetIconPath(size_t n) const;

  // The infohub callbacks.
  static void CALLBACK OnLoginStatusChanged(DWORD, DWORD, const LoginStatusRecord*, void* user);
  static void CALLBACK OnBasicInfoChanged(DWORD, DWORD, void* user);

 private:
  void Notify();

  std::vector<Event*> m_observers;
  std::u16string m_idleIcon;
  std::u16string m_logedIcon;
  std::vector<std::u16string> m_logingIcons;
};

class CTray : public CTrayAccountLogic::Event {
 public:
  static constexpr UINT kCallbackMessage = WM_USER + 1;
  static constexpr ULONG_PTR kUpdateReadyData = 0x640064;
  static constexpr UINT kHoverTimer = 11001;
  static constexpr UINT kFrameTimer = 11002;

  struct Services {
    std::u16string resPrefix = u"platformres:";
    // Bundle text of a key ("TrayToolTips_loginIdle", ...).
    std::function<std::u16string(const std::u16string& key)> text;
    // A resource path or plain path to a file path for LoadImageW.
    std::function<std::u16string(const std::u16string& path)> resolvePath;
    std::function<void()> showOrvixScreens;
    // The restart prompt: IDOK (1) or anything else.
    std::function<int(const std::u16string& text, const std::u16string& caption, UINT type)> messageBox;
    std::function<POINT()> cursorPos;
    // A new, empty menu for one showing (the framework's by default).
    std::function<std::unique_ptr<ITrayMenuView>()> createMenu;
  };
  // Services the caller leaves empty get the system's own.
  static Services DefaultServices();

  explicit CTray(Services services = DefaultServices());
  ~CTray() override;
  CTray(const CTray&) = delete;
  CTray& operator=(const CTray&) = delete;

  void Start() {}

  uint32_t PushState(const std::u16string& icon, uint32_t flash);
  void RemoveState(uint32_t id);
  int32_t GetTopState() const { return m_states.GetTopId(); }
  void SetStateText(uint32_t id, const std::u16string& text);
  void ShowBalloon(const std::u16string& title, const std::u16string& text, const std::u16string& iconFile,
                   UINT timeoutMs);

  int32_t AddMenuItem(const std::u16string& text, const std::u16string& icon, uint32_t group, uint32_t order);
  void RemoveMenuItem(int32_t id) { m_menuList.RemoveItem(id); }
  bool SetMenuItemFlag(int32_t id, uint32_t enabled);
  void ShowMenu();
  bool IsMenuVisible() const;
  // A chosen entry: fires 101 with its id.
  void OnMenuCommand(int32_t itemId);

  HWND HostWindow() const { return m_hwnd; }
  bool IsUpdateStateOnTop() const;
  const TrayMenuList& MenuList() const { return m_menuList; }

  // The tip of the login state for the current status.
  std::u16string GetLoginToolTip() const;
  // "%s(%u)" of nickname and account in a buffer of `bytes` (the terminator
  // included), the nickname cut at a UTF-8 character boundary so that the
  // account number stays whole.
  static std::string FormatLoggedInTip(const std::string& nickname, uint32_t account, size_t bytes = 64);

  void OnAccountChanged() override;
  HRESULT OnTimer(UINT id);

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void RetryAddIcon(UINT id, void* context);

  void CreateHostWindow();
  bool AddIcon();
  void OnTrayMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnIconMouse(UINT mouseMessage);
  void OnCopyData(HWND sender, const COPYDATASTRUCT* data);
  void UpdateIcon();
  void UpdateToolTip();
  void ShowUpdateIcon();
  bool PromptRestart();
  void ClearFrames();
  HICON LoadIconFile(const std::u16string& path) const;
  std::u16string Text(const char16_t* key) const;
  BOOL Notify(DWORD message, UINT flags);

  Services m_services;
  HWND m_hwnd = nullptr;
  NOTIFYICONDATAW m_nid{};
  TrayMenuList m_menuList;
  TrayStateStack m_states;
  CTrayAccountLogic m_account;
  std::vector<HICON> m_frames;
  uint32_t m_frameIndex = 0;
  CZRTimerCallbackPtr<CTray> m_timer{this};
  std::unique_ptr<ITrayMenuView> m_menu;
  int32_t m_updateStateId = -1;
  POINT m_hoverPoint{};
  HICON m_balloonIcon = nullptr;
  bool m_swallowButtonUp = false;
  bool m_retrying = false;
};

// Fires the event with no packet.
void FireEmptyEvent(uint32_t eventId);
