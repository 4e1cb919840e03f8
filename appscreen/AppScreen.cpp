/*
 * Runs the application screen from its layout to its teardown. Create loads the layout, finds the
 * frame container, prepares the login guide, sizes everything and then shows the saved mode.
 * SetMode builds a view when it is first needed and points m_activeView at the one on show, which
 * focus, scroll bar and item commands go through. Both views and the folder card share one item
 * manager and one clipboard, members that must outlive them. The guide polls for its toolbar
 * anchor on a timer until it can be placed, and its removal is stored so that later runs skip it.
 */
#include "appscreen/AppScreen.h"

#include <cstdint>

#include "appscreen/AppScreenRules.h"
#include "appscreen/ClassModeView.h"
#include "appscreen/NormalModeView.h"
#include "core/ClickReport.h"
#include "core/ConfigInfoRegister.h"
#include "core/ConfigString.h"
#include "core/DesktopMetrics.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/PathUtil.h"
#include "core/ShellAidBinding.h"
#include "core/TextConv.h"
#include "deployer/deployer.h"
#include "frame/DesktopFacade.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub.h"
#include "itemgrid/IItemListCtrl.h"
#include "itemgrid/ItemListCtrl.h"
#include "itemgrid/RightButtonMenu.h"
#include "pairvault/pairvault.h"
#include "uikit/LXUtil.h"
#include "winapi/input.h"

// Adds the class to ATL's object map, so it can also be created by its CLSID.
OBJECT_ENTRY_AUTO(CLSID_AppScreen, CAppScreen)

namespace {

constexpr LPCWSTR kPerfTag = u"PerfStand.AppScreen";

std::string MiscConfigPath() {
  const std::string dir = PathUtil::GetAllUsersDataDirA();
  // Joined without a separator, so the directory has to end with one. An empty path makes the
  // flag's load and save skip the store.
  return dir.empty() ? std::string() : dir + "MiscConfig.db";
}

bool IsKnownMode(int mode) { return mode == appscreen::kModePaged || mode == appscreen::kModeCategory; }

// The saved mode, 1 for nothing saved or a value that shows no view.
int SavedMode() {
  const int mode = static_cast<int>(ConfigInfoRegister::Instance()->GetAppScreenMode());
  return IsKnownMode(mode) ? mode : appscreen::kModePaged;
}

}  // namespace

CAppScreen::CAppScreen() {
  // Read before Create, because ShowLoginGuide and the anchor checks depend on it.
  m_firstOpen = LoadFirstOpenFlag();
  m_clipBoard.AddListener(&m_itemMgr);
  m_folderPopup.SetClipBoardHelper(&m_clipBoard);
  m_folderPopup.SetItemMgr(&m_itemMgr);
}

// Repeats the teardown of OnDestroy for a screen released without being destroyed; the flag and
// the emptied pointers make a second pass do nothing twice.
CAppScreen::~CAppScreen() {
  if (m_preInstallRegistered) (void)ODUnRegisterAppPreInstallAskCallback(&CAppScreen::OnPreInstallAsk, this);
  m_preInstallRegistered = false;
  m_clipBoard.RemoveListener(&m_itemMgr);
  TearDownViews();
  m_menu.reset();
  m_folderPopup.Close();
  m_itemMgr.SetOwnerScreen(nullptr);
}

STDMETHODIMP CAppScreen::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) {
    const CZRStringW layout = Util::GetXtmlPrefix() + u"appscreen.xml|AppScreen";
    hr = InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0);
  }
  if (FAILED(hr)) return E_FAIL;
  m_frameContainer.Release();
  if (!Util::GetChildFrame(ThisElement(), u"FrameContainer", &m_frameContainer) || !m_frameContainer) {
    m_frameContainer.Release();
    return E_FAIL;
  }
  // Comes before the resizing, whose anchor check needs m_loginGuide to be set.
  ShowLoginGuide();
  (void)OnResolutionChange(0, 0);
  // The manager must know its screen before SetMode creates a view on it.
  m_itemMgr.SetOwnerScreen(this);
  (void)SetMode(SavedMode(), 0);
  // Registered last, so the failure returns above leave no handler or callback behind.
  m_resolutionHandler = AddEventHandler(0x10001, this, &CAppScreen::OnResolutionEvent);
  m_preInstallRegistered = ODRegisterAppPreInstallAskCallback(&CAppScreen::OnPreInstallAsk, this) != FALSE;
  return S_OK;
}

STDMETHODIMP CAppScreen::OnDestroy() {
  // The callback carries a raw pointer to this object, so it goes before anything is taken down.
  if (m_preInstallRegistered) (void)ODUnRegisterAppPreInstallAskCallback(&CAppScreen::OnPreInstallAsk, this);
  m_preInstallRegistered = false;
  EventBus::RemoveHandlerById(m_resolutionHandler);
  EventBus::RemoveHandlerById(m_guideDismissHandler);
  m_guideDismissHandler = EventBus::kNoHandler;
  m_guideTimer.Erase(kGuideTimer);
  m_guideTimer.SetMethod(nullptr);
  m_events.RemoveAll();
  m_resolutionHandler = EventBus::kNoHandler;
  m_frameContainer.Release();
  m_activeView = nullptr;
  // A guide still present when the screen closes counts as seen, and the next run will not show
  // it.
  if (m_loginGuide) {
    m_loginGuide.Release();
    SaveFirstOpenFlag();
  }
  m_menu.reset();
  TearDownViews();
  // The card's window is the screen's; it closes with the screen, not later.
  m_folderPopup.Close();
  return Base::OnDestroy();
}

STDMETHODIMP CAppScreen::SetFocus() {
  const HRESULT hr = Base::SetFocus();
  if (m_activeView != nullptr) m_activeView->RelayControlOperation();
  return hr;
}

void CAppScreen::TearDownViews() {
  // This raw pointer aims into one of the two views, so it is cleared before they are deleted.
  m_activeView = nullptr;
  if (m_pagedView) {
    m_pagedView->Logic().UnregisterAppPosCallbacks();
    // The lists go before their ancestors: their cells are the manager's.
    ATL::CComPtr<IItemListCtrl> list(m_pagedView->GetList());
    // These references keep the elements alive past the view's deletion, so they can be destroyed
    // afterwards, the list before its parent.
    ATL::CComPtr<ILXFrame> element(m_pagedView->GetElement());
    m_pagedView.reset();
    if (list) (void)list->Destroy();
    if (element) (void)element->Destroy();
  }
  m_categoryView.reset();
}

STDMETHODIMP CAppScreen::ToggleMode() {
  return SetMode(m_mode == appscreen::kModePaged ? appscreen::kModeCategory : appscreen::kModePaged, 1);
}

// Views are created on first use and kept, so a later switch only hides one and shows the other.
// The menu, Create and the login handler all switch through here, and the new mode is stored each
// time, whoever asked for it.
STDMETHODIMP CAppScreen::SetMode(int mode, int animate) {
  // A mode without a view would leave the screen blank with no menu out.
  if (!IsKnownMode(mode)) return E_INVALIDARG;
  m_mode = mode;
  if (mode == appscreen::kModePaged) {
    if (!m_pagedView) {
      m_pagedView = std::make_unique<CNormalModeView>();
      m_pagedView->SetClipBoardHelper(&m_clipBoard);
      m_pagedView->SetFolderPopup(&m_folderPopup);
      (void)m_pagedView->Create(m_frameContainer, &m_itemMgr);
    }
    // Hidden rather than deleted, so coming back does not build the view again.
    if (m_categoryView) m_categoryView->Hide(animate);
    m_pagedView->Show(animate);
    m_activeView = m_pagedView.get();
  } else {
    ItemListCtrl::SetCategoryRun(true);
    LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"%s", u"First Run App Classsify");
    if (!m_categoryView) {
      m_categoryView = std::make_unique<CClassModeView>();
      m_categoryView->SetClipBoardHelper(&m_clipBoard);
      m_categoryView->SetFolderPopup(&m_folderPopup);
      (void)m_categoryView->Create(m_frameContainer, &m_itemMgr);
    }
    if (m_pagedView) m_pagedView->Hide(animate);
    m_categoryView->Show(animate);
    m_activeView = m_categoryView.get();
  }
  (void)ConfigInfoRegister::Instance()->SetAppScreenMode(static_cast<uint32_t>(mode));
  return S_OK;
}

STDMETHODIMP CAppScreen::DismissLoginGuide() {
  if (m_firstOpen) (void)RemoveLoginGuide();
  return S_OK;
}

STDMETHODIMP CAppScreen::GetMode() { return m_mode; }

STDMETHODIMP CAppScreen::UpdateScrollBar(int hide) {
  // There is no active view before the first SetMode or after the teardown.
  if (m_activeView != nullptr) m_activeView->UpdateScrollBar(hide);
  return S_OK;
}

STDMETHODIMP CAppScreen::UpdateLoginGuide() {
  (void)UpdateScrollBar(0);
  if (m_firstOpen) {
    // Each entry to the screen gives the anchor a fresh set of checks, even if the last set ran
    // out.
    m_guideChecks = 0;
    CheckGuideAnchor();
  }
  return S_OK;
}

STDMETHODIMP CAppScreen::HideLoginGuide() {
  // Just hides it: the guide stays attached and the flag is not stored, so the next entry can
  // bring it back.
  if (m_loginGuide) (void)m_loginGuide->SetHidden(TRUE);
  return S_OK;
}

// Returns 1 when there is no view or the view allows no menu. Without an active login nothing is
// shown, yet the result is 0.
STDMETHODIMP CAppScreen::ShowBackgroundMenu(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  if (m_activeView == nullptr || !m_activeView->IsBackgroundMenuAllowed()) return 1;
  if (appscreen::IsActiveLogin()) {
    // The menu object is kept between showings, while Create and the commands below run for each
    // one.
    if (!m_menu) m_menu = std::make_unique<RightButtonMenu>();
    ATL::CComPtr<ILXElement> hostElement(ThisElement());
    m_menu->Create(hostElement, this);
    m_activeView->PrepareBackgroundMenu(m_menu.get());
    if (m_mode == appscreen::kModePaged) {
      m_menu->AddCommand(RightButtonMenu::kSort, true);
      m_menu->AddCommand(RightButtonMenu::kRefresh, true);
      m_menu->AddCommand(RightButtonMenu::kSeparator, true);
      // Reads the clipboard as the menu opens, so Paste reflects the items held at that moment.
      m_menu->AddCommand(RightButtonMenu::kPaste, m_clipBoard.HasItems());
      m_menu->AddCommand(RightButtonMenu::kSeparator, true);
      m_menu->AddCommand(RightButtonMenu::kNewFolder, true);
      m_menu->AddCommand(RightButtonMenu::kSeparator, true);
      m_menu->AddCommand(RightButtonMenu::kMessageCenter, true);
      m_menu->AddCommand(RightButtonMenu::kChangeBackground, true);
    } else if (m_mode == appscreen::kModeCategory) {
      m_menu->AddCommand(RightButtonMenu::kCancelSort, true);
      m_menu->AddCommand(RightButtonMenu::kRefresh, true);
      m_menu->AddCommand(RightButtonMenu::kSeparator, true);
      m_menu->AddCommand(RightButtonMenu::kMessageCenter, true);
      m_menu->AddCommand(RightButtonMenu::kChangeBackground, true);
    }
    m_menu->ShowAtCursor();
    (void)ReportClick("0x8001c7c");
  }
  return 0;
}

STDMETHODIMP CAppScreen::CommitRename(ILXElement*, LXMessage*, LXWORD, LXWORD, BOOL*) {
  // Goes to the paged list even while the category view is showing, and does nothing until a paged
  // view exists.
  if (m_pagedView && m_pagedView->GetList() != nullptr) m_pagedView->GetList()->CommitRename();
  return 0;
}

bool CAppScreen::OnMenuCommand(int command, POINT* point) {
  // Without a point the view receives {-1, -1}.
  const POINT at = point != nullptr ? *point : POINT{-1, -1};
  switch (command) {
    case RightButtonMenu::kOpen:
    case RightButtonMenu::kShareApp:
    case RightButtonMenu::kRemove:
    case RightButtonMenu::kCut:
    case RightButtonMenu::kNewFolder:
    case RightButtonMenu::kRefresh:
    case RightButtonMenu::kPaste:
      // Commands on items and folders belong to the view on show; the screen itself carries out
      // the ones below.
      if (m_activeView != nullptr) (void)m_activeView->OnBackgroundMenuCommand(command, at);
      break;
    case RightButtonMenu::kChangeBackground:
      (void)RunApp(200000103, u"");
      (void)ReportClick("0x8001ece");
      break;
    case RightButtonMenu::kMessageCenter:
      (void)RunApp(200000002, u"mode=app");
      (void)ReportClick("0x8001dd4");
      break;
    // Sort does not reorder the paged list: it switches to category mode, and Cancel Sort switches
    // back.
    case RightButtonMenu::kSort:
      (void)SetMode(appscreen::kModeCategory, 1);
      (void)ReportClick("0x8001dd3");
      break;
    case RightButtonMenu::kCancelSort:
      (void)SetMode(appscreen::kModePaged, 1);
      (void)ReportClick("0x8001dde");
      break;
    default:
      break;
  }
  return true;
}

STDMETHODIMP CAppScreen::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                       LXWORD reserved) {
  if (message != nullptr) {
    switch (message->words[0]) {
      case LXM_RCLICK:
        (void)ShowBackgroundMenu(sender, message, 0, 0, handled);
        return S_OK;
      case LXM_KEYDOWN:
        OnKeyDown(message);
        return S_OK;
      case LXM_RBUTTONDOWN: {
        ATL::CComPtr<ILXElement> self(ThisElement());
        // A press on a child does not commit the rename. IsEqualObject compares COM identity,
        // since the same element can arrive through a different interface pointer. The message
        // then still goes on to the base.
        if (sender != nullptr && self && self.IsEqualObject(sender)) (void)CommitRename(sender, message, 0, 0, handled);
        break;
      }
      default:
        break;
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

void CAppScreen::OnKeyDown(LXMessage* message) {
  if (message == nullptr) return;
  // The high bit means the key is down; the low bit is just its toggle state.
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  // Ctrl must be held alone. Refusing Alt also leaves out AltGr, which many keyboard layouts
  // report as Ctrl+Alt.
  if (!ctrl || shift || alt) return;
  uint32_t event = 0;
  // Virtual-key codes of letters equal their capital ASCII letters, so 'X' matches whatever the
  // Caps Lock state.
  switch (static_cast<uint16_t>(message->words[4])) {
    case 'X':
      event = 0x20001;
      break;
    case 'C':
      event = 0x20002;
      break;
    case 'V':
      event = 0x20003;
      break;
    default:
      return;
  }
  EventBus::Instance()->Fire(event, nullptr, 0);
}

bool CAppScreen::OnResolutionChange(int width, int height) {
  if (!m_frameContainer) return false;
  (void)SetRect(::GetScreenRect());
  // The element covers the whole screen while the container keeps to the inset work area: {0, 0,
  // 1920, 1040} becomes {0, 28, 1910, 1010}. The width and height passed in are just logged, which
  // is why Create can pass zeros.
  RECT work = ::GetWorkAreaRect();
  work.top += 28;
  work.right -= 10;
  work.bottom -= 30;
  LogWrite(u"file", __LINE__, u"func", 3, u"appscreen", u"resolution change, %d, %d, {%d, %d}", width, height,
           static_cast<int>(work.left), static_cast<int>(work.top));
  (void)m_frameContainer->SetRect(work);
  // The toolbar may have moved with the new resolution, so the guide is placed again.
  if (m_firstOpen) CheckGuideAnchor();
  (void)Redraw(0);
  return true;
}

BOOL CALLBACK CAppScreen::OnPreInstallAsk(DWORD appId, DWORD kind, void* user) {
  if (user == nullptr) return FALSE;
  return static_cast<CAppScreen*>(user)->CheckInstallLimit(appId, kind) ? TRUE : FALSE;
}

bool CAppScreen::CheckInstallLimit(DWORD appId, DWORD) {
  // With 499 applications the install passes at once; from 500 on it needs the exemption below.
  if (OXGetAllAppCount() < kInstallLimit) return true;
  auto allow = orvix_settingroam_wrapper::Instance()->Entry<orvix_settingroam_wrapper::AllowBeyondLimitFn>(
      orvix_settingroam_wrapper::kAllowBeyondLimit);
  // If the entry point cannot be found, there is no exemption and the limit holds.
  if (allow != nullptr && allow(appId)) return true;
  const std::string text = WideToUtf8(LoadConfigString(u"APPSCREEN_INSTALL_APP_NUMBER_EXCEED"));
  const std::string caption = WideToUtf8(LoadConfigString(u"OD_TIP"));
  (void)Util::ShowODMessageBox(nullptr, text.c_str(), caption.c_str(), 0x30);
  return false;
}

// ---- the login guide

void CAppScreen::ShowLoginGuide() {
  // At status 2 the guide is not even looked up, so m_loginGuide stays null and the later checks
  // return early.
  if (!m_firstOpen || GetLoginStatus() == 2) return;
  ATL::CComPtr<ILXFrame> guide;
  if (!Util::GetChildFrame(ThisElement(), u"LoginGuideFrame", &guide) || !guide) return;
  m_loginGuide = guide;
  ATL::CComPtr<ILXFrame> close;
  if (Util::GetChildFrame(m_loginGuide, u"CloseButton", &close) && close) {
    (void)m_events.AddEventListener(close, kCloseEvent, &CAppScreen::OnGuideClose);
  }
  // The method must be set before StartGuideTimer below can arm the timer.
  m_guideTimer.SetMethod(&CAppScreen::OnGuideTimer);
  m_guideChecks = 0;
  // Starts as hidden, so a query that writes nothing leads to another try later instead of a guide
  // without an anchor.
  int hidden = 1;
  (void)Desk_GetToolbarElementState(kToolbarGuideKey, nullptr, &hidden);
  if (hidden == 1) {
    (void)m_loginGuide->SetHidden(TRUE);
    StartGuideTimer();
  } else {
    PositionLoginGuide();
    (void)m_loginGuide->SetHidden(FALSE);
  }
}

void CAppScreen::CheckGuideAnchor() {
  if (!m_loginGuide) return;
  int hidden = 1;
  (void)Desk_GetToolbarElementState(kToolbarGuideKey, nullptr, &hidden);
  if (hidden == 1) {
    StartGuideTimer();
  } else {
    PositionLoginGuide();
    (void)m_loginGuide->SetHidden(FALSE);
  }
}

void CAppScreen::StartGuideTimer() {
  // Clears a pending timer first, since entering the screen and changing the resolution can both
  // arrive while one is running.
  m_guideTimer.Erase(kGuideTimer);
  (void)m_guideTimer.SetTimeout(kGuideTimerMs, kGuideTimer);
}

HRESULT CAppScreen::OnGuideTimer(UINT timerId) {
  if (timerId != kGuideTimer) return S_OK;
  // Ticks 1 to 10 query the anchor and arm the timer again; tick 11 gives up, about 11 seconds
  // after the start at 1000 ms each.
  if (++m_guideChecks > kGuideChecks) {
    m_guideChecks = 0;
    m_guideTimer.Erase(kGuideTimer);
    return S_OK;
  }
  int hidden = 1;
  (void)Desk_GetToolbarElementState(kToolbarGuideKey, nullptr, &hidden);
  if (hidden == 1) {
    (void)m_guideTimer.SetTimeout(kGuideTimerMs, kGuideTimer);
    return S_OK;
  }
  if (m_loginGuide) {
    PositionLoginGuide();
    (void)m_loginGuide->SetHidden(FALSE);
  }
  m_guideChecks = 0;
  m_guideTimer.Erase(kGuideTimer);
  return S_OK;
}

void CAppScreen::PositionLoginGuide() {
  if (!m_loginGuide) return;
  RECT head{};
  (void)Desk_GetToolbarElementState(kToolbarHeadKey, &head, nullptr);
  // Screen coordinates, 112 left of the head and 3 below it: a head with left 800 and bottom 28
  // gives (688, 31). They are converted next because SetRect works within this element.
  POINT at{head.left - 112, head.bottom + 3};
  ATL::CComPtr<ILXElement> self(ThisElement());
  (void)Util::LX::ScreenPoint2ClientPoint(self, &at);
  SIZE size{};
  (void)m_loginGuide->GetSize(&size);
  (void)m_loginGuide->SetRect(RECT{at.x, at.y, at.x + size.cx, at.y + size.cy});
  // Placement happens repeatedly, so the handler is added once. Until the guide has been placed,
  // event 106 does not dismiss it.
  if (m_guideDismissHandler == EventBus::kNoHandler) {
    m_guideDismissHandler = AddEventHandler(106, this, &CAppScreen::RemoveLoginGuide);
  }
}

HRESULT CAppScreen::OnGuideClose(ILXElement*) {
  (void)RemoveLoginGuide();
  return S_OK;
}

// Ends the guide for good, from its close button, from event 106 or from DismissLoginGuide.
// m_firstOpen keeps its value, so the null m_loginGuide is what turns later checks and repeated
// calls into no-ops.
bool CAppScreen::RemoveLoginGuide() {
  if (!m_loginGuide) return true;
  m_events.RemoveAll();
  m_guideTimer.Erase(kGuideTimer);
  (void)m_loginGuide->SetHidden(TRUE);
  (void)RemoveChild(m_loginGuide);
  m_loginGuide.Release();
  SaveFirstOpenFlag();
  return true;
}

bool CAppScreen::LoadFirstOpenFlag() {
  const std::string path = MiscConfigPath();
  // Each failure here counts as a first opening: no path, no store or no lock leaves the guide
  // pending.
  if (path.empty()) return true;
  const DWORD store = OpenKeyValueStorage(path.c_str());
  if (store == 0) return true;
  DWORD value = 0;
  // Under the store's lock: another process may be writing the flag.
  if (GetStorageLock(store)) {
    (void)GetDword(store, kFirstOpenKey, &value);
    (void)ReleaseStorageLock(store);
  }
  (void)CloseKeyValueStorage(store);
  return value == 0;
}

// Failures are silent; the flag then stays unset and the guide is pending again in the next run.
void CAppScreen::SaveFirstOpenFlag() {
  const std::string path = MiscConfigPath();
  if (path.empty()) return;
  const DWORD store = OpenKeyValueStorage(path.c_str());
  if (store == 0) return;
  if (GetStorageLock(store)) {
    (void)SetDword(store, kFirstOpenKey, 1);
    (void)ReleaseStorageLock(store);
  }
  (void)CloseKeyValueStorage(store);
}
