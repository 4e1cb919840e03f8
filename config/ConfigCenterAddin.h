// The settings centre: a standard framework window with a tab per page, the
// page container and the buttons OK, Cancel, Apply and Help. It shows the
// chosen page, keeps Apply enabled while a page has unsaved changes, applies
// the pages on OK and Apply, asks whether to save when closed with changes,
// warns when settings are changed offline, and reloads the pages' roaming
// values after a login. Opened by event 201 (page name or none).
//
// Against the letter of the system's first settings centre:
// - the save question and the offline warning are modal boxes inside a
//   framework handler: while one (or a page's own box during an apply) is
//   up, further close requests, OK and Apply are refused, event 201 only
//   brings the window forward and a login reload waits; after a box returns
//   the handler touches nothing unless the token that the window's
//   destruction and the destructor clear shows that the addin and the same
//   window still stand;
// - Uninit leaves the window open, but the destructor closes it as a program
//   exit: no question, nothing written;
// - every switch leaves exactly one page shown.
#pragma once

#include <map>
#include <memory>

#include "atl/atlbase.h"
#include "config/ConfigPageBase.h"
#include "core/EventBus.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "frame/IOrvixAddin.h"
#include "infohub/infohub.h"
#include "uikit/uikit.h"

class ConfigCenterAddin : public IOrvixAddin {
 public:
  static constexpr UINT kReloadDelayMs = 50;
  static constexpr UINT kReloadTimerId = 0;

  ConfigCenterAddin();
  ~ConfigCenterAddin() override;

  bool Create() override;
  bool Init() override { return true; }
  void Notify() override {}
  bool Uninit() override;

  bool ShowPage(LPCWSTR pageName);

  // For the tests and the demo.
  ILXElement* Window() const { return m_window; }
  ConfigPageBase* CurrentPage() const { return m_currentPage; }
  int CurrentKind() const { return m_currentKind; }
  const std::map<int, std::unique_ptr<ConfigPageBase>>& Pages() const { return m_pages; }
  bool IsModal() const { return m_modalDepth > 0; }

 private:
  class ModalScope;

  bool OnShowConfigCenter(LPCWSTR pageName);
  bool OnSettingChanged();
  bool CreateWindow();
  void SetUpTabs();
  void PushTab(int kind);
  bool SwitchToPage(int kind);
  ConfigPageBase* GetPage(int kind);
  bool AnyPageChanged();
  bool ApplyAllPages();
  void DiscardAllPages();
  void CloseWindow();
  void SetApplyEnabled(bool enabled);
  HWND NativeWindow();
  void WarnIfOffline();
  void EndEdits();

  HRESULT OnTabClick(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnWindowDestroyed(ILXElement* sender);
  HRESULT OnKeyDown(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnCloseQuery(DWORD eventId, ILXElement* sender, IUnknown* argument);
  HRESULT OnOkClick(ILXElement* sender);
  HRESULT OnCancelClick(ILXElement* sender);
  HRESULT OnApplyClick(ILXElement* sender);
  HRESULT OpenHelpUrl(ILXElement* sender);
  HRESULT OnReloadTimer(UINT timerId);
  void ReloadPages();
  static void CALLBACK OnLoginStatusChanged(DWORD value, DWORD status, const LoginStatusRecord* record,
                                            void* context);

  ATL::CComPtr<ILXElement> m_window;
  ATL::CComPtr<ILXElement> m_tabPanel;
  ATL::CComPtr<ILXFrame> m_pageContainer;
  ATL::CComPtr<ILXControl> m_okButton;
  ATL::CComPtr<ILXControl> m_cancelButton;
  ATL::CComPtr<ILXControl> m_applyButton;
  ATL::CComPtr<ILXControl> m_helpButton;
  CLXEventListenerHelper<ConfigCenterAddin> m_events{this};
  CLXEventListenerPtr<ConfigCenterAddin> m_tabListener{this};
  std::map<int, std::unique_ptr<ConfigPageBase>> m_pages;
  ConfigPageBase* m_currentPage = nullptr;
  int m_currentKind = ConfigPageBase::kGeneral;
  bool m_reportsOn = true;
  EventBus::HandlerId m_showHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_changedHandler = EventBus::kNoHandler;
  CZRTimerCallbackPtr<ConfigCenterAddin> m_reloadTimer{this};

  // Alive while this window stands; a new one for each window.
  std::shared_ptr<int> m_windowToken;
  int m_modalDepth = 0;
  bool m_reloadWaiting = false;
  bool m_closingForExit = false;
  bool m_loginHooked = false;
};
