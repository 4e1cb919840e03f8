// CAppScreen: the element of screen 2. It keeps the screen's item manager,
// clipboard and folder card, shows the paged or the category view in its
// "FrameContainer" and stores the choice, offers the background menu, turns
// Ctrl+X / Ctrl+C / Ctrl+V into the screen's events, follows the work area,
// shows the login guide on a first opening without login, and refuses an
// install beyond 500 applications.
//
// UI thread only.
#pragma once

#include <memory>

#include "appscreen/AppScreenItemMgr.h"
#include "appscreen/ClipBoardHelper.h"
#include "appscreen/FolderPopupHolder.h"
#include "appscreen/IAppScreen.h"
#include "atl/atlcom.h"
#include "core/EventBus.h"
#include "core/LXCustomControl.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXPlatformCallbacks.h"
#include "itemgrid/RightButtonMenuEventListener.h"

class CModeView;
class CNormalModeView;
class CClassModeView;
class RightButtonMenu;

inline constexpr CLSID CLSID_AppScreen = winapi::MakeGuid("{DA184F7F-28E7-49E5-9EBC-77E9B8E75FEE}");

class ATL_NO_VTABLE CAppScreen : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                                 public ATL::CComCoClass<CAppScreen, &CLSID_AppScreen>,
                                 public TLXCustomControl<IAppScreen, ILXControl>,
                                 public RightButtonMenuEventListener {
  typedef TLXCustomControl<IAppScreen, ILXControl> Base;

 public:
  static constexpr DWORD kInstallLimit = 500;
  static constexpr UINT kGuideTimer = 0;
  static constexpr UINT kGuideTimerMs = 1000;
  // The guide's re-checks while its anchor stays hidden; then it waits for
  // the next UpdateLoginGuide.
  static constexpr int kGuideChecks = 10;
  static constexpr int kToolbarHeadKey = 0;
  static constexpr int kToolbarGuideKey = 4;
  static constexpr DWORD kCloseEvent = 0x1003;
  static constexpr const char* kFirstOpenKey = "Key_AppScreen_FirstOpen";

  CAppScreen();
  ~CAppScreen() override;

  DECLARE_REGISTRY_ENTRIES(CAppScreen)

  BEGIN_COM_MAP(CAppScreen)
    COM_INTERFACE_ENTRY(IAppScreen)
    COM_INTERFACE_ENTRY_CHAIN(Base)
  END_COM_MAP()

  LXCUSTOM_DISPATCH_METHODS

  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;
  // The screen takes the focus, then the active view's list does, so its
  // keys (arrows, Ctrl+X, Ctrl+V) reach the list.
  STDMETHODIMP SetFocus() override;
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                             LXWORD reserved) override;

  // IAppScreen
  STDMETHODIMP ToggleMode() override;
  STDMETHODIMP SetMode(int mode, int animate) override;
  STDMETHODIMP DismissLoginGuide() override;
  STDMETHODIMP GetMode() override;
  STDMETHODIMP UpdateScrollBar(int hide) override;
  STDMETHODIMP UpdateLoginGuide() override;
  STDMETHODIMP HideLoginGuide() override;
  STDMETHODIMP ShowBackgroundMenu(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2,
                                  BOOL* handled) override;
  STDMETHODIMP CommitRename(ILXElement* sender, LXMessage* message, LXWORD w1, LXWORD w2, BOOL* handled) override;

  // RightButtonMenuEventListener
  bool OnMenuCommand(int command, POINT* point) override;

  bool OnResolutionChange(int width, int height);
  [[nodiscard]] bool CheckInstallLimit(DWORD appId, DWORD kind);
  static BOOL CALLBACK OnPreInstallAsk(DWORD appId, DWORD kind, void* user);

  CNormalModeView* GetPagedView() const { return m_pagedView.get(); }
  CClassModeView* GetCategoryView() const { return m_categoryView.get(); }
  CModeView* GetActiveView() const { return m_activeView; }
  ILXFrame* GetFrameContainer() const { return m_frameContainer; }
  ILXFrame* GetLoginGuide() const { return m_loginGuide; }
  AppScreenItemMgr& ItemMgr() { return m_itemMgr; }
  CClipBoardHelper& ClipBoard() { return m_clipBoard; }
  bool IsFirstOpen() const { return m_firstOpen; }

 private:
  void OnKeyDown(LXMessage* message);
  void ShowLoginGuide();
  void CheckGuideAnchor();
  void StartGuideTimer();
  void PositionLoginGuide();
  HRESULT OnGuideTimer(UINT timerId);
  HRESULT OnGuideClose(ILXElement* sender);
  bool RemoveLoginGuide();
  bool OnResolutionEvent(int width, int height) { return OnResolutionChange(width, height); }
  // The stored "Key_AppScreen_FirstOpen": the guide is pending while it is 0
  // or absent.
  static bool LoadFirstOpenFlag();
  void SaveFirstOpenFlag();
  void TearDownViews();

  std::unique_ptr<CNormalModeView> m_pagedView;
  std::unique_ptr<CClassModeView> m_categoryView;
  ATL::CComPtr<ILXFrame> m_frameContainer;
  AppScreenItemMgr m_itemMgr;
  int m_mode = appscreen::kModePaged;
  CModeView* m_activeView = nullptr;
  CClipBoardHelper m_clipBoard;
  FolderPopupHolder m_folderPopup;
  std::unique_ptr<RightButtonMenu> m_menu;
  ATL::CComPtr<ILXFrame> m_loginGuide;
  CLXEventListenerHelper<CAppScreen> m_events{this};
  EventBus::HandlerId m_guideDismissHandler = EventBus::kNoHandler;
  CZRTimerCallbackPtr<CAppScreen> m_guideTimer{this};
  int m_guideChecks = 0;
  bool m_firstOpen = false;
  EventBus::HandlerId m_resolutionHandler = EventBus::kNoHandler;
  bool m_preInstallRegistered = false;
};
