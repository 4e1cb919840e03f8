#include "frame/AppStoreAddin.h"

#include <unordered_map>

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/OrvixCoreBinding.h"
#include "core/TextConv.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ToolbarButton.h"
#include "frame/UpAppTip.h"
#include "sharedkit/ZRFmtString.h"
#include "uikit/LXUtil.h"

using ATL::CComPtr;

namespace {

constexpr LONG kBadgeX = 14;
constexpr LONG kBadgeY = 0;
// The badge picture's size when it cannot be read from the file.
constexpr LONG kBadgeFallbackSize = 12;
// The framework switches the badge gets, as every badge of the desktop.
constexpr DWORD kBadgeOptions[] = {67, 69, 146};
constexpr size_t kParameterChars = 260;
constexpr LPCWSTR kTag = u"AppStoreAddin";
constexpr LPCWSTR kSkinFolder = u"NewDesktopFrame\\Addins\\AppStoreTool\\";
constexpr ToolbarButtonLook kLook{u"appstore", kSkinFolder, u"store-normal.png", u"store-hover.png",
                                  u"store-down.png", 26, u"AppStoreAddin.cpp", kTag};

const AddinFactoryRegistration s_register(AddinSlot::AppStore,
                                          []() -> IOrvixAddin* { return new CAppStoreAddin(); });

void StoreLog(int line, LPCWSTR func, LPCWSTR text) { LogWriteText(u"AppStoreAddin.cpp", line, func, 3, kTag, text); }

CZRStringW SkinPath(LPCWSTR name) {
  CZRStringW path = Util::GetResPrefix();
  path += kSkinFolder;
  path += name;
  return path;
}

// The addins by the key their new-apps request carries. UpAppTip keeps the
// user value of a request until it ends; an addin deleted meanwhile must not
// be called, and a new addin must not be mistaken for it, so the key is a
// number never used twice rather than the address.
std::unordered_map<uintptr_t, CAppStoreAddin*>& LiveAddins() {
  static std::unordered_map<uintptr_t, CAppStoreAddin*> addins;
  return addins;
}
uintptr_t g_nextKey = 1;

void OnNewAppsCount(uint32_t count, uint32_t updateTime, void* user) {
  auto it = LiveAddins().find(reinterpret_cast<uintptr_t>(user));
  if (it == LiveAddins().end()) return;
  it->second->ShowNewAppsTip(count, updateTime);
}

void CALLBACK OnLoginStatus(DWORD, DWORD status, const LoginStatusRecord*, void* context) {
  if (context) static_cast<CAppStoreAddin*>(context)->OnLoginStatusChanged(status);
}

void CALLBACK OnUpdateFinished(DWORD count, const DWORD* appIds, void* user) {
  if (user) static_cast<CAppStoreAddin*>(user)->UpdateTooltip(count, appIds);
}

}  // namespace

CAppStoreAddin::CAppStoreAddin() : m_liveKey(g_nextKey++) { LiveAddins()[m_liveKey] = this; }

CAppStoreAddin::~CAppStoreAddin() {
  LiveAddins().erase(m_liveKey);
  // Deleted without Uninit: nothing may call a deleted addin.
  UnregisterCallbacks();
  m_listener.SetMethods(nullptr, nullptr);
  m_badge.Release();
  m_button.Release();
}

bool CAppStoreAddin::Create() {
  if (m_button) return true;
  m_button = CreateToolbarButton(kLook);
  if (!m_button) return false;
  CreateBadge();
  SetTooltip(LoadConfigString(u"OD_APPSTORE_TITLE"));
  RegisterCallbacks();
  m_listener.SetMethods(&CAppStoreAddin::OnMessage);
  AttachButtonListener(m_button, m_listener.Get());
  AddButtonToToolbar(m_button, 1, 3);
  return true;
}

void CAppStoreAddin::CreateBadge() {
  if (!Util::QueryPlatformService(uikit::clsid::ImageElement, __uuidof(ILXImageElement),
                                  reinterpret_cast<void**>(&m_badge)) ||
      !m_badge) {
    // The button works without it; only the hint is lost.
    m_badge.Release();
    StoreLog(__LINE__, u"CAppStoreAddin::CreateBadge", u"no picture element; no badge");
    return;
  }
  for (DWORD option : kBadgeOptions) (void)m_badge->SetOption(option, 1);
  (void)m_badge->SetImagePath(SkinPath(u"new.png"));
  SIZE size{kBadgeFallbackSize, kBadgeFallbackSize};
  CComPtr<ILXImage> picture;
  if (SUCCEEDED(m_badge->GetImage(&picture)) && picture) {
    SIZE read{};
    if (SUCCEEDED(picture->GetImageSize(&read)) && read.cx > 0 && read.cy > 0) size = read;
  }
  (void)m_badge->SetRectValues(kBadgeX, kBadgeY, kBadgeX + size.cx, kBadgeY + size.cy);
  (void)m_badge->Create(m_button, 0);
  (void)m_badge->SetHidden(TRUE);
}

void CAppStoreAddin::RegisterCallbacks() {
  if (m_callbacksAdded) return;
  m_callbacksAdded = true;
  (void)AddLoginStatusChangedCallback(&OnLoginStatus, this);
  (void)DLW_ODRegisterAppUpdateFinishCallback(&OnUpdateFinished, this);
}

void CAppStoreAddin::UnregisterCallbacks() {
  if (!m_callbacksAdded) return;
  m_callbacksAdded = false;
  (void)DLW_ODUnRegisterAppUpdateFinishCallback(&OnUpdateFinished, this);
  (void)DelLoginStatusChangedCallback(&OnLoginStatus);
}

bool CAppStoreAddin::Uninit() {
  UnregisterCallbacks();
  DetachButtonListener(m_button, m_listener.Get());
  // A late message reaches nothing.
  m_listener.SetMethods(nullptr, nullptr);
  m_button.Release();
  m_badge.Release();
  return true;
}

HRESULT CAppStoreAddin::OnMessage(ILXElement* sender, LXMessage* message, BOOL*, LXWORD*, LXWORD, LXWORD) {
  return HandleToolbarButtonMessage(m_button, sender, message, [this] { return OnClick(); });
}

HRESULT CAppStoreAddin::OnClick() {
  const bool newAppsShown = m_newAppsPending != 0;
  CZRStringW parameter;
  parameter.Format(newAppsShown ? u"startSource=%s&orvix_classid=100000" : u"startSource=%s", u"button_addin");
  parameter.Truncate(static_cast<int>(kParameterChars) - 1);

  // Only a store that really opened has shown the user what the badge is
  // about: after a failed start the badge, the tip and the unsaved time
  // stamp stay, so the next click tries again with the same parameter.
  if (RunApp(kAppStoreAppId, parameter) == 0) {
    StoreLog(__LINE__, u"CAppStoreAddin::OnClick", u"the app store did not start; the badge stays");
    return S_OK;
  }
  SetTooltip(LoadConfigString(u"OD_APPSTORE_TITLE"));
  ShowBadge(false);
  if (newAppsShown) {
    Singlton<UpAppTip>::Instance()->SaveUpdateTime(m_pendingUpdateTime);
    m_pendingUpdateTime = 0;
    m_newAppsPending = 0;
  }
  return S_OK;
}

void CAppStoreAddin::OnLoginStatusChanged(DWORD status) {
  if (status != LOGIN_STATUS_LOGGEDIN) return;
  if (!Singlton<UpAppTip>::Instance()->DownLoadUpApp(&OnNewAppsCount, reinterpret_cast<void*>(m_liveKey))) {
    StoreLog(__LINE__, u"CAppStoreAddin::OnLoginStatusChanged", u"the new-apps request did not start");
  }
}

CZRStringW CAppStoreAddin::NewAppsText(uint32_t count) {
  if (count > kMaxCountedNewApps) return CZRStringW(u"有新应用上线");
  CZRStringW text;
  text.Format(u"有%u个新应用上线", count);
  return text;
}

void CAppStoreAddin::ShowNewAppsTip(uint32_t count, uint32_t updateTime) {
  m_newAppsPending = 0;
  if (count == 0) return;
  m_pendingUpdateTime = updateTime;
  ShowBadge(true);
  SetTooltip(NewAppsText(count));
  m_newAppsPending = 1;
}

void CAppStoreAddin::UpdateTooltip(DWORD count, const DWORD* appIds) {
  if (m_newAppsPending != 0 || count == 0 || appIds == nullptr) return;
  ShowBadge(true);
  CZRStringW text(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_UPDATE"));
  text += u"\r\n";
  const DWORD listed = count < kMaxListedUpdates ? count : kMaxListedUpdates;
  for (DWORD i = 0; i < listed; ++i) {
    LPSTR name = nullptr;
    if (DLW_OXQueryAppInfo(appIds[i], "name", &name) && name != nullptr) {
      text += Utf8ToWide(name).c_str();
      text += u"\r\n";
    }
    delete[] name;
  }
  if (count > kMaxListedUpdates) {
    CFmtString fmt;
    fmt.PropertyDWord(u"NUM", count - kMaxListedUpdates, u"%lu");
    text += fmt.DoFormat(LoadConfigString(u"APPSTORE_TOOLTIP_NEED_NUMBER"));
  }
  SetTooltip(text);
}

void CAppStoreAddin::ShowBadge(bool show) {
  if (m_badge) (void)m_badge->SetHidden(show ? FALSE : TRUE);
}

void CAppStoreAddin::SetTooltip(LPCWSTR text) {
  if (m_button) (void)m_button->SetTooltip(text);
}
