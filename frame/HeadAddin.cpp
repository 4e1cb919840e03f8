#include "frame/HeadAddin.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventBus.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/HeadImage.h"
#include "frame/ShellAidAccount.h"
#include "frame/UserInfoRecord.h"
#include "infohub/login_cancel.h"
#include "sharedkit/ZRString.h"
#include "uikit/LXUtil.h"

using ATL::CComPtr;

namespace {

constexpr int kShowNormal = 5;
constexpr LPCWSTR kLoginTag = u"Login";
constexpr int kLoginLogLevel = 2;
constexpr DWORD kKindFullLogin = 3;
constexpr DWORD kKindReconnect = 4;

const AddinFactoryRegistration s_register(AddinSlot::Head, []() -> IOrvixAddin* { return new CHeadAddin(); });

void LoginLog(LPCWSTR text) { LogWrite(u"HeadAddin.cpp", 0, u"CHeadAddin", kLoginLogLevel, kLoginTag, u"%s", text); }

CZRStringW ResPicture(LPCWSTR name) {
  CZRStringW path = Util::GetResPrefix();
  path += name;
  return path;
}

// The platform's callbacks name the addin by its context.
void CALLBACK LoginStatusCallback(DWORD value, DWORD status, const LoginStatusRecord* record, void* context) {
  if (context) static_cast<CHeadAddin*>(context)->OnLoginStatusChanged(value, status, record);
}
void CALLBACK BasicInfoCallback(DWORD changed, DWORD, void* context) {
  if (context) static_cast<CHeadAddin*>(context)->OnBasicInfoChanged(changed);
}
void CALLBACK CustomHeadCallback(DWORD account, void* context) {
  if (context) static_cast<CHeadAddin*>(context)->OnCustomHeadChanged(account);
}
void CALLBACK VasFlagCallback(DWORD account, DWORD value, DWORD flag, void* context) {
  if (context) static_cast<CHeadAddin*>(context)->OnVasFlagChanged(account, value, flag);
}

bool HasPath(ILXImage* image) {
  ATL::CComBSTR path;
  return image != nullptr && SUCCEEDED(image->GetPath(&path)) && path.Length() > 0;
}

}  // namespace

CHeadAddin::CHeadAddin() = default;

CHeadAddin::~CHeadAddin() {
  // The manager must not be left holding the card; a manager that was never
  // made holds nothing.
  if (FloatingCardMgr* cards = Singlton<FloatingCardMgr>::InstanceIfCreated()) (void)cards->HideCard(&m_card);
  m_timer.Erase(0);
  if (m_loginCallbackAdded) (void)DelLoginStatusChangedCallback(&LoginStatusCallback);
  UnregisterDataCallbacks();
  m_pictureHolder.Release();
  m_spinner.Release();
  if (m_headFrame) (void)m_headFrame->Destroy();
  m_headFrame.Release();
  m_cover.Release();
  m_headImage.Release();
}

bool CHeadAddin::Create() {
  const CZRStringW layout = Util::GetXtmlPrefix() + u"toolbar.xml|headframe";
  if (FAILED(CreateLXElementByXtmlAs<ILXFrame>(layout, &m_headFrame, nullptr, nullptr)) || !m_headFrame) {
    LogWrite(u"HeadAddin.cpp", __LINE__, u"Create", 2, u"HeadAddin", u"%s", u"no head layout; no head");
    return false;
  }

  if (SUCCEEDED(Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame),
                                       reinterpret_cast<void**>(&m_pictureHolder))) &&
      m_pictureHolder) {
    (void)m_pictureHolder->Create(m_headFrame, 0);
    (void)m_pictureHolder->SetName(u"OrvixHeadImage");
    (void)m_pictureHolder->SetHidden(TRUE);
  }

  // Without the spinner the logging-in look is left out; the rest works.
  (void)GetChildElementAs(m_headFrame, u"loginingIS", &m_spinner);

  if (Util::CreateLXImageObject(&m_cover) && m_cover) {
    (void)m_cover->LoadFromFile(ResPicture(u"NewDesktopFrame\\Addins\\HeadTool\\head_coverbig.lxt"));
  }

  m_messages.SetMethods(&CHeadAddin::OnMessage);
  CComPtr<ILXMessageSupporter> supporter;
  if (SUCCEEDED(m_headFrame->QueryInterface(__uuidof(ILXMessageSupporter), reinterpret_cast<void**>(&supporter))) &&
      supporter && m_messages.Get()) {
    (void)supporter->AttachMessageListener(m_messages);
  }

  ShowLoginIdle();
  (void)Desk_AddToolbarElement(m_headFrame, 0, 0);
  (void)m_headFrame->Show(kShowNormal);
  return true;
}

bool CHeadAddin::Init() {
  if (!m_loginCallbackAdded) m_loginCallbackAdded = AddLoginStatusChangedCallback(&LoginStatusCallback, this) != FALSE;
  if (GetLoginStatus() == LOGIN_STATUS_LOGGEDIN) {
    LoadHeadImage();
    RegisterDataCallbacks();
  }
  m_timer.SetMethod(&CHeadAddin::OnTimer);
  return true;
}

bool CHeadAddin::Uninit() {
  if (FloatingCardMgr* cards = Singlton<FloatingCardMgr>::InstanceIfCreated()) (void)cards->HideCard(&m_card);
  m_card.Reset();
  // The spinner goes with the head; a tick left running would only find it
  // gone, but there is no reason to keep it.
  m_timer.Erase(kSpinnerTimerId);
  m_headImage.Release();
  m_cover.Release();
  m_spinner.Release();
  m_pictureHolder.Release();
  if (m_headFrame) (void)m_headFrame->Destroy();
  m_headFrame.Release();
  // A late message reaches nothing.
  m_messages.SetMethods(nullptr, nullptr);
  if (m_loginCallbackAdded) (void)DelLoginStatusChangedCallback(&LoginStatusCallback);
  m_loginCallbackAdded = false;
  UnregisterDataCallbacks();
  return true;
}

void CHeadAddin::RegisterDataCallbacks() {
  // Every login of the full kind comes here; the callbacks stand once.
  if (m_dataCallbacksAdded) return;
  m_dataCallbacksAdded = true;
  (void)DataCenterRegisterBasicInfoCallback(&BasicInfoCallback, this);
  (void)DataCenterAddCustomHeadChangedCallback(&CustomHeadCallback, this);
  (void)DataCenterRegisterVasFlagSingleChangedCallback(&VasFlagCallback, this);
}

void CHeadAddin::UnregisterDataCallbacks() {
  if (!m_dataCallbacksAdded) return;
  m_dataCallbacksAdded = false;
  (void)DataCenterUnRegisterBasicInfoCallback(&BasicInfoCallback);
  (void)RemoveCustomHeadChangedCallback(&CustomHeadCallback, this);
  (void)DataCenterUnRegisterVasFlagSingleChangedCallback(&VasFlagCallback);
}

HRESULT CHeadAddin::OnMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD*, LXWORD, LXWORD) {
  if (message == nullptr) {
    return E_FAIL;
  }
  // The listener hears the head's children too; only the head's own
  // messages count.
  if (!m_headFrame || sender != static_cast<ILXElement*>(m_headFrame.p)) return S_OK;
  switch (message->Id()) {
    case LXM_SETCURSOR:
      return OnSetCursor();
    case LXM_PAINT:
      return OnPaint(message, handled);
    case LXM_CLICK:
      return OnClick();
    case LXM_MOUSEENTER:
      return OnHover();
    default:
      return S_OK;
  }
}

HRESULT CHeadAddin::OnSetCursor() {
  (void)m_headFrame->SetCursor(u"hand");
  return S_OK;
}

HRESULT CHeadAddin::OnPaint(LXMessage* message, BOOL* handled) {
  return PaintHeadMessage(message, m_headFrame, handled, m_headImage, m_cover);
}

HRESULT CHeadAddin::OnHover() {
  (void)m_card.BuildCard();
  const bool hasRankData = m_card.KeptLevel() != -1 && m_card.KeptLeft() != 0;
  if (hasRankData || GetLoginStatus() == LOGIN_STATUS_LOGGEDIN) {
    // The manager compares the anchor with the cursor: screen coordinates.
    RECT anchor{};
    if (SUCCEEDED(m_headFrame->GetScreenRect(&anchor))) {
      (void)Singlton<FloatingCardMgr>::Instance()->ShowCard(anchor, &m_card);
      (void)ReportClick("0x8001dbe");
    }
  }
  return S_OK;
}

HRESULT CHeadAddin::OnClick() {
  (void)ReportClick("0x8001e8f");
  (void)Singlton<FloatingCardMgr>::Instance()->HideCard(&m_card);
  const DWORD status = GetLoginStatus();
  if (status != LOGIN_STATUS_LOGGEDIN && status != LOGIN_STATUS_OFFLINE) {
    m_loginFromHead = true;
    ShellAid_UnregisterOfflineLogic(0);
    ShellAid_Login();
    EventBus::Instance()->Fire(kLoginFromHeadEvent, nullptr, 0);
  } else {
    OpenAccountApp();
  }
  return S_OK;
}

void CHeadAddin::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord* record) {
  LoginLog(u"Begin OnLoginStatusChanged");
  switch (status) {
    case LOGIN_STATUS_LOGGINGIN:
      StartLoginAnimation();
      break;
    case LOGIN_STATUS_NOTLOGIN:
      ShowLoginIdle();
      break;
    case LOGIN_STATUS_LOGGEDIN:
      m_offlineSeen = false;
      OnLoginSucc(record);
      break;
    case LOGIN_STATUS_CANCEL:
      (void)CancelLogin();
      break;
    case LOGIN_STATUS_OFFLINE:
      m_offlineSeen = true;
      (void)OnLogout(record);
      break;
    default:
      break;
  }
  LoginLog(u"End OnLoginStatusChanged");
}

void CHeadAddin::SetTooltip(LPCWSTR text) {
  if (m_headFrame) (void)m_headFrame->SetTooltip(text);
}

void CHeadAddin::ShowSpinnerPicture(int number) {
  CZRStringW name;
  name.Format(u"NewDesktopFrame\\Common\\Loading\\24X24_%d.png", number);
  (void)m_spinner->SetImagePath(ResPicture(name));
}

void CHeadAddin::StartLoginAnimation() {
  if (!m_spinner) return;
  SetTooltip(LoadConfigString(u"TrayToolTips_logining"));
  (void)m_spinner->SetHidden(FALSE);
  m_spinnerFrame = 0;
  ShowSpinnerPicture(1);
  // A second logging-in report starts over rather than adding a timer.
  m_timer.Erase(kSpinnerTimerId);
  (void)m_timer.SetInterval(kSpinnerIntervalMs, kSpinnerTimerId);
  m_spinnerFrame = (m_spinnerFrame + 1) % kSpinnerPictures;
  (void)m_spinner->Redraw(0);
}

HRESULT CHeadAddin::OnTimer(UINT timerId) {
  if (timerId != kSpinnerTimerId || !m_spinner) return S_OK;
  ShowSpinnerPicture(m_spinnerFrame + 1);
  m_spinnerFrame = (m_spinnerFrame + 1) % kSpinnerPictures;
  (void)m_spinner->Redraw(0);
  return S_OK;
}

void CHeadAddin::StopLoginAnimation() {
  if (!m_spinner) return;
  (void)m_spinner->SetHidden(TRUE);
  m_timer.Erase(kSpinnerTimerId);
}

void CHeadAddin::ShowLoginIdle() {
  StopLoginAnimation();
  SetTooltip(LoadConfigString(u"TrayToolTips_loginIdle"));
  // After an offline state the head keeps its grey picture.
  if (m_offlineSeen) return;
  CComPtr<ILXImage> login;
  if (Util::CreateLXImageObject(&login) && login) {
    (void)login->LoadFromFile(ResPicture(u"NewDesktopFrame\\Addins\\HeadTool\\login_images.png"));
    (void)SetHeadImage(login);
  }
}

void CHeadAddin::OnLoginSucc(const LoginStatusRecord* record) {
  LoginLog(u"Begin Login Succ");
  if (m_loginFromHead) {
    (void)ReportClick("0x8001c27");
    m_loginFromHead = false;
  }
  SetTooltip(u"");
  StopLoginAnimation();
  if (record) {
    if (record->reason == kKindFullLogin) {
      LoadHeadImage();
      RegisterDataCallbacks();
    } else if (record->reason == kKindReconnect) {
      SetHeadImageGray(false);
    }
  }
  LoginLog(u"End Login Succ");
}

bool CHeadAddin::OnLogout(const LoginStatusRecord* record) {
  if (record == nullptr) return false;
  if (record->reason == REASON_SERVERKICKOUT) {
    LoginLog(u"Begin Login REASON_SERVERKICKOUT");
    OnKickOut(record->first, record->second, record->third);
    LoginLog(u"End Login REASON_SERVERKICKOUT");
  } else if (record->reason == REASON_NETOUT) {
    LoginLog(u"Begin Login REASON_NETOUT");
    OnNetOut();
    LoginLog(u"End Login REASON_NETOUT");
  }
  return true;
}

void CHeadAddin::OnKickOut(DWORD first, DWORD second, DWORD third) {
  SetTooltip(LoadConfigString(u"TrayToolTips_offline"));
  SetHeadImageGray(true);
  ShellAid_KickOut(first, second, third);
}

void CHeadAddin::OnNetOut() {
  SetTooltip(LoadConfigString(u"TrayToolTips_offline"));
  SetHeadImageGray(true);
}

void CHeadAddin::LoadHeadImage() {
  bool custom = false;
  CComPtr<ILXImage> image = LoadAccountHeadImage(&custom);
  if (!image) return;
  m_customHead = custom;
  (void)SetHeadImage(image);
}

void CHeadAddin::OnBasicInfoChanged(DWORD changed) {
  if ((changed & 0xFF) == 0) return;
  const DWORD account = GetCurrentAccount();
  UserInfoRecord record;
  (void)DataCenterQueryUserInfo(account, &record);
  if (!m_customHead) return;
  CComPtr<ILXImage> image;
  (void)CreateHeadImage(account, &image);
  if (image) (void)SetHeadImage(image);
}

void CHeadAddin::OnCustomHeadChanged(DWORD account) {
  if (account != ShellAid_GetCurrentAccount()) return;
  CComPtr<ILXImage> image;
  (void)CreateHeadImage(account, &image);
  if (image) (void)SetHeadImage(image);
}

void CHeadAddin::OnVasFlagChanged(DWORD account, DWORD, DWORD flag) {
  if (account != ShellAid_GetCurrentAccount() || (flag & 0xFF) == 0) return;
  CComPtr<ILXImage> image;
  (void)CreateHeadImage(account, &image);
  if (image) (void)SetHeadImage(image);
}

HRESULT CHeadAddin::SetHeadImage(ILXImage* image) {
  if (image == nullptr) return E_POINTER;
  if (image != m_headImage.p) m_headImage = image;
  if (m_headFrame) (void)m_headFrame->Redraw(0);
  if (m_pictureHolder) (void)m_pictureHolder->SetContent(image);
  return S_OK;
}

void CHeadAddin::SetHeadImageGray(bool gray) {
  LoginLog(u"Begin SetHeadImageGray");
  const bool hadPath = HasPath(m_headImage);
  if (!hadPath) {
    // A picture from bytes cannot be switched back to colour: make it anew.
    CComPtr<ILXImage> fresh;
    (void)CreateHeadImage(GetCurrentAccount(), &fresh);
    m_headImage = fresh;
  }
  if (!m_headImage) return;
  if (!HasPath(m_headImage)) RestoreImage(m_headImage);
  if (hadPath) {
    (void)m_headImage->SetGray(gray ? TRUE : FALSE);
  } else if (gray) {
    GrayImageTexture(m_headImage);
  }
  CComPtr<ILXImage> current = m_headImage;
  (void)SetHeadImage(current);
  m_card.SetHeadImageGray(hadPath, gray);
  LoginLog(u"End SetHeadImageGray");
}
