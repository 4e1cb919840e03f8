/*
 * Turns sign-in reports, the command line and tray events into opening or closing the guide.
 * Engine status and the command line only set flags and start timers; OnTimer then tests the flags
 * again and either starts the guide or asks the badge service, whose answer comes back through
 * OnBadgeResult to TryStart. m_screen is the state these paths share: non-null means the guide is
 * open. ShowScreen and CloseScreen are counterparts, so the tray handler and hotkeys taken by the
 * first are given back by the second.
 */
#include "instructor/CInstructorAddIn.h"

#include "core/ClickReport.h"
#include "core/CommandLine.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "core/Log.h"
#include "core/OrvixEngineWrapper.h"
#include "core/ShellAid.h"
#include "frame/AddinSlots.h"
#include "frame/DesktopFacade.h"

namespace {

constexpr LPCWSTR kTag = u"NewerTeach";

const AddinFactoryRegistration s_register(AddinSlot::Instructor, []() -> IOrvixAddin* {
  return new CInstructorAddIn();
});

void Note(LPCWSTR text) { LogWriteText(u"file", __LINE__, u"func", 3, kTag, text); }

orvix_engine_wrapper* Engine() { return orvix_engine_wrapper::Instance(); }

}  // namespace

CInstructorAddIn::CInstructorAddIn() {
  m_timer.SetMethod(&CInstructorAddIn::OnTimer);
  // The owner is set before the client gets the listener, so a result cannot arrive without a
  // receiver.
  m_listener.SetOwner([this](int code) { OnBadgeResult(code); });
  m_client.SetCallback(&m_listener);
}

CInstructorAddIn::~CInstructorAddIn() {
  // Normally Uninit came first; a handler left bound would reach a freed addin.
  if (m_statusRegistered || m_commandHandler != EventBus::kNoHandler || m_screen) (void)Uninit();
  // The listener's callback captures this object, so it is cut before the client and its requests
  // are let go.
  m_listener.ClearOwner();
  m_client.SetCallback(nullptr);
  m_client.CancelAll();
  m_timer.Erase(0);
}

bool CInstructorAddIn::Create() {
  m_commandHandler = AddEventHandler(EventId::kTrayMenuForGuide, this, &CInstructorAddIn::OnTrayCommand);
  m_commandLineHandler = AddEventHandler(EventId::kCommandLineSet, this, &CInstructorAddIn::OnCommandLine);
  // Without this engine entry nothing here sets m_signedIn, and the check timer then returns early
  // even for a forced start.
  if (auto add = Engine()->Entry<orvix_engine_wrapper::AddStatusCallbackFn>(orvix_engine_wrapper::kAddStatusCallback)) {
    add(&CInstructorAddIn::OnEngineStatus, this);
    m_statusRegistered = true;
  }
  return true;
}

bool CInstructorAddIn::Uninit() {
  for (EventBus::HandlerId* id : {&m_menuHandler, &m_commandHandler, &m_commandLineHandler}) {
    EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
  if (m_statusRegistered) {
    if (auto remove =
            Engine()->Entry<orvix_engine_wrapper::RemoveStatusCallbackFn>(orvix_engine_wrapper::kRemoveStatusCallback)) {
      remove(&CInstructorAddIn::OnEngineStatus);
    }
    m_statusRegistered = false;
  }
  CloseScreen();
  return true;
}

// Any status but 2 clears m_signedIn. The work is left to the timers, and OnTimer tests the flag
// again, so a sign-in lost before the check fires starts nothing.
void CInstructorAddIn::OnEngineStatus(DWORD, DWORD status, DWORD, void* user) {
  auto* self = static_cast<CInstructorAddIn*>(user);
  if (!self) return;
  self->m_signedIn = status == 2;
  if (status == 2) {
    self->m_timer.SetTimeout(0, kCheckTimer);
  } else if (status == 4) {
    self->m_timer.SetTimeout(0, kOfflineTimer);
  }
}

bool CInstructorAddIn::OnCommandLine() {
  CommandLine line;
  line.Parse(ODGetCommandLine());
  std::u16string value = line.HasKey(u"newerteach") ? line.GetString(u"newerteach") : std::u16string();
  // Only ASCII capitals are folded, so "TRUE" and "True" both match; a missing key gives an empty
  // string and clears the flag.
  for (char16_t& c : value) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  m_newerTeach = value == u"true";
  // Command line and sign-in may come in either order: a check before sign-in returns with the
  // flag still set, and status 2 starts another.
  if (m_newerTeach) m_timer.SetTimeout(0, kCheckTimer);
  return true;
}

// The reference holds until a call made under another account, which replaces the file object in
// place.
const FreshmanGuideFile& CInstructorAddIn::File() {
  DWORD account = 0;
  if (auto current = Engine()->Entry<orvix_engine_wrapper::CurrentAccountFn>(orvix_engine_wrapper::kCurrentAccount)) {
    account = current();
  }
  // Each account keeps its own state: a switch of account gets its own file.
  if (!m_file || m_fileAccount != account) {
    m_file.emplace(account);
    m_fileAccount = account;
  }
  return *m_file;
}

HRESULT CInstructorAddIn::OnTimer(UINT id) {
  if (id == kCheckTimer) {
    if (!m_signedIn || m_screen) return 0;
    if (m_newerTeach) {
      TryStart();
      return 0;
    }
    const int state = File().ReadState();
    // Only 0 and -1 lead to a question to the service; any other stored state ends the check here.
    if (state != 0 && state != -1) return 0;
    // Older requests and their record are dropped first, so TryStart judges by the answer to this
    // request.
    m_client.CancelAll();
    m_listener.Reset();
    m_client.RequestBadgeState();
  } else if (id == kOfflineTimer) {
    if (m_signedIn || !m_screen) return 0;
    m_listener.Reset();
    CloseScreen();
    (void)ShellAid::ODOfflineLogic(2, 0, nullptr, nullptr);
  }
  return 0;
}

void CInstructorAddIn::OnBadgeResult(int code) {
  if (code != 0) return;
  const BadgeListenerRecord& record = m_listener.Record();
  // Storing the answer spares later requests: a stored 1 stops the next check at the file, while a
  // 0 lets it ask again.
  if (record.stateArrived) (void)File().WriteState(record.state);
  if (m_signedIn && !m_screen) TryStart();
}

void CInstructorAddIn::TryStart() {
  Note(u"@Entry:-->TryStart.");
  if (m_newerTeach) {
    ShowScreen();
    return;
  }
  const BadgeListenerRecord& record = m_listener.Record();
  if (!record.stateArrived) {
    Note(u"Invalid Badge Got Result!(URGENT)");
    return;
  }
  // The cases only choose the log text; the test after the switch opens the guide for 0 alone.
  switch (record.state) {
    case -1:
      Note(u"Badge state error(URGENT)");
      break;
    case 0:
      Note(u"User is new to Server(Confirmed)");
      break;
    case 1:
      Note(u"User did not get the NewComer Reward.");
      break;
    case 2:
      Note(u"User has got NewBadge");
      break;
    default:
      Note(u"Badge state UNKNOWN (URGENT)");
      break;
  }
  if (record.state == 0) ShowScreen();
}

void CInstructorAddIn::ShowScreen() {
  // Cleared before anything can fail, so one command line forces one attempt at most.
  m_newerTeach = false;
  if (m_menuHandler == EventBus::kNoHandler) {
    m_menuHandler = AddEventHandler(EventId::kTrayMenuBuilding, this, &CInstructorAddIn::OnTrayMenuOpening);
  }
  if (!m_screen) {
    const InstructorScreenFactory factory = InstructorScreenFactories::Get();
    ATL::CComPtr<IInstructorScreen> screen = factory ? factory() : nullptr;
    if (!screen) {
      Note(u"guide screen not available");
      EventBus::RemoveHandlerById(m_menuHandler);
      m_menuHandler = EventBus::kNoHandler;
      return;
    }
    (void)screen->SetNotify(this);
    (void)screen->SetState(this);
    if (FAILED(screen->Create(nullptr, 0))) {
      Note(u"guide screen not created");
      (void)screen->SetNotify(nullptr);
      (void)screen->SetState(nullptr);
      (void)screen->Destroy();
      EventBus::RemoveHandlerById(m_menuHandler);
      m_menuHandler = EventBus::kNoHandler;
      return;
    }
    // Kept only after Create succeeded, and before Show, whose events may lead to handlers that
    // test m_screen.
    m_screen = screen;
  }
  (void)m_screen->Show();
  m_hotkeys.Suspend();
}

bool CInstructorAddIn::OnTrayMenuOpening() {
  EnableTrayItems(m_screen == nullptr);
  return true;
}

bool CInstructorAddIn::OnTrayCommand() {
  if (m_screen) {
    (void)ReportClick("0x8001e26");
    CloseScreen();
  }
  return true;
}

void CInstructorAddIn::CloseScreen() {
  m_hotkeys.Restore();
  if (m_screen) {
    // Held here until the end of this call: the screen may be inside one of
    // its own callbacks.
    const ATL::CComPtr<IInstructorScreen> screen = m_screen;
    // Emptied before the calls below, so a nested CloseScreen finds no screen and cannot close it
    // twice.
    m_screen.Release();
    BOOL finished = FALSE;
    // Asked before the screen is closed; a guide that was left unfinished keeps the state already
    // in the file.
    if (SUCCEEDED(screen->IsFinished(&finished)) && finished) (void)File().WriteState(FreshmanGuideFile::kFinished);
    (void)screen->SetNotify(nullptr);
    (void)screen->SetState(nullptr);
    (void)screen->Close();
    (void)screen->Destroy();
  }
  if (m_menuHandler != EventBus::kNoHandler) {
    EventBus::RemoveHandlerById(m_menuHandler);
    m_menuHandler = EventBus::kNoHandler;
  }
  EnableTrayItems(true);
}

// An item id has its group in the high word and its order in the low word: group 2, order 5 is
// 0x20005.
void CInstructorAddIn::EnableTrayItems(bool enabled) {
  for (int group = 0; group <= 3; ++group) {
    for (int order = 0; order <= 11; ++order) (void)Desk_TrayCheckMenuItem((group << 16) | order, enabled);
  }
}
