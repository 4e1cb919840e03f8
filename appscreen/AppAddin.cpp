/*
 * Puts the application screen behind a switch button and builds it on first demand. Create
 * registers the button and keeps its key, which the switch handlers compare against to tell this
 * screen's events from others. OnEnterScreen builds the screen and hands it out; the begin and end
 * of a switch then drive its scroll bar and login guide. Login changes arrive through a static
 * callback that gets back to the instance by its user pointer. The entry count and first-entry
 * flag belong to the process, so they outlive a single addin.
 */
#include "appscreen/AppAddin.h"

#include "appscreen/AppScreen.h"
#include "core/ConfigInfoRegister.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenInfo.h"
#include "iconplace/iconplace.h"
#include "itemgrid/ItemListCtrl.h"

namespace {

constexpr LPCWSTR kPerfTag = u"PerfStand.AppScreen";

int g_enterCount = 0;
bool g_firstEnter = false;

// Registered during static initialisation; no addin exists until the lambda is called.
const AddinFactoryRegistration s_register(AddinSlot::App, []() -> IOrvixAddin* { return new CAppAddin(); });

CZRStringW AddinImage(LPCWSTR name) {
  CZRStringW path = Util::GetResPrefix();
  path += u"NewDesktopFrame\\Addins\\";
  path += name;
  return path;
}

void Timing(LPCWSTR text) { LogWrite(u"file", __LINE__, u"func", 2, kPerfTag, u"%s", text); }

// The low 16 bits, high byte first; below zero is 0.
void ReportCount(DWORD reportId, long long value) {
  const uint16_t v = static_cast<uint16_t>(value < 0 ? 0 : value);
  // 300 is 0x012C and goes out as 01 2C; 65536 has no low bits set and goes out as 00 00.
  const BYTE buffer[2] = {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v & 0xFF)};
  (void)DLW_ODAddReportBuf(reportId, 0x1000000, 1, buffer, 2);
}

}  // namespace

int CAppAddin::EnterCount() { return g_enterCount; }
bool CAppAddin::FirstEnterFlag() { return g_firstEnter; }
void CAppAddin::ResetProcessValues() {
  g_enterCount = 0;
  g_firstEnter = false;
}

CAppAddin::~CAppAddin() {
  // OnEnterScreen hands out counted references, so releasing ours need not end the screen; Destroy
  // takes it down first.
  if (m_appScreen) (void)m_appScreen->Destroy();
  m_appScreen.Release();
}

bool CAppAddin::Create() {
  const ScreenInfo info = SameButtonInBothSets(AddinImage(u"AppScreen\\app-normal+.png"),
                                                 AddinImage(u"AppScreen\\app-hover+.png"),
                                                 AddinImage(u"AppScreen\\app-down+.png"), u"我的应用", u"AppScreenSwtich");
  m_screenKey = Desk_AddScreen(&info, kScreenId, kGroup, kOrder);
  m_frameWantedHandler = AddEventHandler(EventId::kScreenFrameWanted, this, &CAppAddin::OnEnterScreen);
  m_switchEndHandler = AddEventHandler(EventId::kScreenSwitchEnd, this, &CAppAddin::OnSwitchEnd);
  m_switchBeginHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CAppAddin::OnSwitchBegin);
  m_loginCallbackAdded = AddLoginStatusChangedCallback(&CAppAddin::LoginStatusCallback, this) != FALSE;
  return true;
}

bool CAppAddin::Uninit() {
  EventBus::RemoveHandlerById(m_frameWantedHandler);
  EventBus::RemoveHandlerById(m_switchEndHandler);
  EventBus::RemoveHandlerById(m_switchBeginHandler);
  m_frameWantedHandler = m_switchEndHandler = m_switchBeginHandler = EventBus::kNoHandler;
  Desk_RemoveScreen(m_screenKey);
  // Back to -1, the value OnEnterScreen refuses even when the event carries it too.
  m_screenKey = -1;
  ReportCounts();
  if (m_loginCallbackAdded) (void)DelLoginStatusChangedCallback(&CAppAddin::LoginStatusCallback);
  m_loginCallbackAdded = false;
  return true;
}

bool CAppAddin::OnEnterScreen(int key, ILXFrame** out) {
  if (key != m_screenKey || key == -1) return false;
  // The first matching request drops the handler, so the event bus stops calling here for later
  // ones.
  EventBus::RemoveHandlerById(m_frameWantedHandler);
  m_frameWantedHandler = 0;
  if (m_appScreen) {
    Timing(u"Enter App Screen again");
  } else {
    Timing(u"First Time Enter App Screen");
    g_firstEnter = true;
    ItemListCtrl::SetAppScreenEntered(true);
    ATL::CComPtr<ILXFrame> background;
    Desk_GetBackgroundElement(&background);
    ATL::CComObject<CAppScreen>* object = nullptr;
    if (SUCCEEDED(ATL::CComObject<CAppScreen>::CreateInstance(&object))) {
      // CreateInstance returns an object with a reference count of 0; this pointer takes the first
      // reference.
      ATL::CComPtr<IAppScreen> screen(object);
      (void)screen->Create(background, 0);
      m_appScreen = screen;
    }
  }
  // The caller gets its own reference and must release it. When no object could be made, out is
  // left untouched and the result is still true.
  if (out != nullptr && m_appScreen) {
    *out = m_appScreen;
    (*out)->AddRef();
  }
  return true;
}

bool CAppAddin::OnSwitchBegin(int oldKey, int newKey) {
  // The && stops before the increment when another screen is the target, so just switches towards
  // this one count.
  if (newKey == m_screenKey && ++g_enterCount == 2) Timing(u"Second Time Enter App Screen");
  if (oldKey == m_screenKey && m_appScreen) (void)m_appScreen->UpdateScrollBar(1);
  return true;
}

bool CAppAddin::OnSwitchEnd(int, int newKey) {
  if (newKey == m_screenKey) {
    if (m_appScreen) (void)m_appScreen->UpdateLoginGuide();
    // The count was raised in OnSwitchBegin, so 2 here is the end of that same second switch.
    if (g_enterCount == 2) Timing(u"Second Time Finish App Screen");
  } else if (m_appScreen) {
    (void)m_appScreen->HideLoginGuide();
  }
  return true;
}

void CAppAddin::OnLoginStatusChanged(DWORD status) {
  if (status == 0 || status == 4) {
    ReportCounts();
  } else if (status == 2) {
    uint32_t mode = ConfigInfoRegister::Instance()->GetAppScreenMode();
    // Only the two modes show a view; anything else is paged.
    if (mode != 1 && mode != 2) mode = 1;
    // Without a screen there is nothing to switch: CAppScreen::Create reads the saved mode itself
    // when it is built.
    if (m_appScreen) {
      (void)m_appScreen->SetMode(static_cast<int>(mode), 0);
      (void)m_appScreen->DismissLoginGuide();
    }
  }
}

void CALLBACK CAppAddin::LoginStatusCallback(DWORD, DWORD status, const LoginStatusRecord*, void* user) {
  if (user != nullptr) static_cast<CAppAddin*>(user)->OnLoginStatusChanged(status);
}

void CAppAddin::ReportCounts() {
  // Widened before subtracting, so 0 folders give -1, which ReportCount sends as 0, and 3 folders
  // give 2.
  ReportCount(0x8001C71, static_cast<long long>(OXGetFolderCount()) - 1);
  ReportCount(0x8001C72, static_cast<long long>(OXGetAllAppCountInFolder()) - 6);
  ReportCount(0x8001DD9, static_cast<long long>(OXGetNewAppCount()));
}
