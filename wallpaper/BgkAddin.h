// CBgkAddin: the wallpaper addin (addin id 32). It puts the wallpaper button
// "changeBackground" on the toolbar (group 1, order 4, hidden on the Windows
// desktop), opens the chooser card while the pointer rests on it and starts
// the wallpaper application (200000103) on a click; it shows the reminder's
// red dot on the button and hands its recommendations to the tips popup.
//
// It chooses the wallpaper the first time the user leaves the Windows
// desktop in a run and at every later login: the account's newest history
// entry, else "last0" of the account's "desktop\desktopinfo.ini", else the
// built-in default picture; before any login, the user-wide current record.
// The exports SetWallPaper (which records the pictures in the history of the
// shell's current account) and RevertWallPaper come here.
//
// Callbacks that carry no usable context (the reminder's, the offline
// logic's, infohub's login status) find the addin through one process-wide
// pointer, which the destructor clears; the destructor also makes the
// reminder forget its callbacks, so a check still in flight reaches nothing.
//
// UI thread only.
#pragma once

#include <memory>
#include <string>

#include "atl/atlbase.h"
#include "core/EventBus.h"
#include "core/LXListeners.h"
#include "core/RedPoint.h"
#include "frame/IOrvixAddin.h"
#include "uikit/uikit.h"
#include "wallpaper/BkgPopups.h"
#include "wallpaper/WallpaperHistory.h"

class CBgkAddin : public IOrvixAddin, public IWallpaperAddin {
 public:
  static constexpr DWORD kWallpaperAppId = 200000103;
  static constexpr int kToolbarGroup = 1;
  static constexpr int kToolbarOrder = 4;
  // The small red dot's rectangle on the button's top-right corner.
  static constexpr int kDotSize = 6;

  CBgkAddin();
  ~CBgkAddin() override;
  CBgkAddin(const CBgkAddin&) = delete;
  CBgkAddin& operator=(const CBgkAddin&) = delete;

  bool Create() override;
  bool Init() override;
  void Notify() override {}
  bool Uninit() override;

  // The export's five values and a reserved sixth; 1 when the background
  // window took the pictures.
  int SetWallPaper(int count, BSTR* paths, int interval, int mode, bool noHistory, int reserved) override;
  // The user-wide current record applied again: 1 when its pictures were
  // applied, 0 when it lists none or the background window refused them.
  int RevertWallPaper() override;

  // The process's wallpaper addin, null once it is gone.
  static CBgkAddin* Current();

  HRESULT OnElementEvent(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved1,
                         LXWORD reserved2);
  HRESULT OnButtonHover();
  HRESULT ShowChooserCard();
  HRESULT OnButtonClick();
  void OnOfflineResolved();
  bool OnDesktopReady(int from, int to);
  bool OnSwitchEnd(int from, int to);
  bool OnGuideShown();
  bool OnGuideClosed();
  void OnLoginStatusChanged(DWORD status);
  void OnLoggedIn();
  void ShowRedDot(bool show);
  void OnTipsReady(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                   const std::u16string& firstLine, const std::u16string& secondLine);

  void ApplyAccountWallpaper();
  void LoadHistoryPics();
  bool RestoreLastWallpaper();
  void ApplyDefaultWallpaper();

  // State, for the popups, tests and the host.
  ILXButton* Button() const { return m_button; }
  RedPoint& RedDot() { return m_redDot; }
  WallpaperHistory* History() const { return m_history.get(); }
  IBkgChooserCard* ChooserCard() const { return m_card.get(); }
  IBkgTipsPopup* TipsPopup() const { return m_tips.get(); }
  bool IsFirstSwitchPending() const { return m_firstSwitch; }
  bool IsGuideShowing() const { return m_guideShowing; }

 private:
  void StartReminder();
  void ShowTips();
  void HideTips();
  void HideChooserCard();
  void SetTooltip(LPCWSTR text);
  void RemoveEventHandlers();
  // The account folder + "HistoryPics"; empty when the folder cannot be had.
  static std::u16string HistoryFolderOf(DWORD account);

  std::unique_ptr<WallpaperHistory> m_history;
  CLXMessageListenerPtr<CBgkAddin> m_listener{this};
  ATL::CComPtr<ILXButton> m_button;
  EventBus::HandlerId m_switchBeginHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_switchEndHandler = EventBus::kNoHandler;
  std::unique_ptr<IBkgChooserCard> m_card;
  bool m_firstSwitch = true;
  RedPoint m_redDot;
  std::unique_ptr<IBkgTipsPopup> m_tips;
  EventBus::HandlerId m_guideShownHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_guideClosedHandler = EventBus::kNoHandler;
  bool m_guideShowing = false;
  bool m_loginCallbackAdded = false;
};
