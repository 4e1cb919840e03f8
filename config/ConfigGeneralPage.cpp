/*
 * Shows six check buttons and a hotkey panel and holds back their changes until Apply. A click
 * reaches OnEvent, which notes the change as a flag or in m_pending and fires kConfigChanged, so
 * that whoever listens can ask IsChanged. Apply writes the boxes' present state to their stores
 * and clears the notes; LoadValues goes the other way, from the stores to the boxes. Built tells
 * whether the boxes exist, and both directions depend on it.
 */
#include "config/ConfigGeneralPage.h"

#include <vector>

#include "core/ClickReport.h"
#include "core/ConfigInfoRegister.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "frame/OrvixDatacenterWrapper.h"
#include "infohub/infohub.h"
#include "winapi/window.h"
#include "search/LocalSearchMgr.h"

namespace {

constexpr char16_t kPageLayout[] = u"ConfigCenter.xml|PageGeneral";
constexpr UINT kInfoBox = 0x40;

// Entry hands back a table slot as this type, so both signatures must match what the data centre
// provides: the getter writes one byte, the setter takes a DWORD.
typedef void (*GetPrivacyFn)(BYTE* flag);
typedef void (*SetPrivacyFn)(DWORD flag);

// The data centre's privacy flag: false unless its table says otherwise.
bool ReadPrivacyFlag() {
  BYTE flag = 0;
  if (auto get = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<GetPrivacyFn>(
          orvix_datacenter_wrapper::kGetPrivacy)) {
    get(&flag);
  }
  return flag != 0;
}

// An element without a name gives an empty string, which matches no box in OnEvent.
CZRStringW NameOf(ILXElement* element) {
  ATL::CComBSTR name;
  if (element == nullptr || FAILED(element->GetName(&name)) || name.m_str == nullptr) return CZRStringW();
  return CZRStringW(name.m_str);
}

}  // namespace

ConfigGeneralPage::ConfigGeneralPage(HWND owner)
    : ConfigPageBase(owner, kGeneral), m_hotkeyPanel(std::make_unique<ConfigHotkeyPanel>(owner)) {
  m_switchListener.SetMethod(&ConfigGeneralPage::OnEvent);
}

ConfigGeneralPage::~ConfigGeneralPage() {
  // The hotkey panel goes while the page's elements are still held. The switch listener must be
  // detached before its Reset, because removing it from the boxes needs the same listener pointer.
  m_hotkeyPanel.reset();
  m_events.RemoveAll();
  DetachSwitchListener();
  m_switchListener.Reset();
  m_pending.clear();
}

void ConfigGeneralPage::DetachSwitchListener() {
  if (m_switchListener.Get() == nullptr) return;
  for (ILXCheckButton* box : {m_startup.p, m_exit.p, m_privacy.p, m_localSearch.p, m_screenOnStart.p,
                              m_screenOnLogin.p}) {
    ATL::CComQIPtr<ILXEventSupporter> events(box);
    if (events) (void)events->RemoveEventListener(LXE_CLICK, m_switchListener);
  }
}

bool ConfigGeneralPage::Built() const {
  return m_startup && m_exit && m_privacy && m_localSearch && m_screenOnStart && m_screenOnLogin;
}

bool ConfigGeneralPage::Ticked(ILXCheckButton* box) {
  BOOL checked = FALSE;
  return box != nullptr && SUCCEEDED(box->GetChecked(&checked)) && checked != FALSE;
}

void ConfigGeneralPage::Tick(ILXCheckButton* box, bool ticked) {
  if (box != nullptr) (void)box->SetChecked(ticked ? TRUE : FALSE);
}

bool ConfigGeneralPage::Create(ILXElement* parent) {
  if (parent == nullptr) return false;
  const CZRStringW layout = Util::GetXtmlPrefix() + kPageLayout;
  if (FAILED(CreateLXElementByXtml<ILXControl>(layout, &m_page, parent, nullptr)) || !m_page) return false;
  (void)m_events.AddEventListener(m_page, LXE_DESTROYED, &ConfigGeneralPage::OnPageDestroyed);
  ATL::CComPtr<ILXCheckButton> startup, exitBox, privacy, localSearch, onStart, onLogin;
  ATL::CComPtr<ILXFrame> container, localSearchFrame;
  (void)GetChildElementAs(m_page, u"ChkStartup", &startup);
  (void)GetChildElementAs(m_page, u"ChkExit", &exitBox);
  (void)GetChildElementAs(m_page, u"ChkPrivacy", &privacy);
  (void)Util::GetChildFrame(m_page, u"HotkeyContainer", &container);
  (void)Util::GetChildFrame(m_page, u"localsearch", &localSearchFrame);
  (void)GetChildElementAs(m_page, u"ChkLocalsearch", &localSearch);
  (void)GetChildElementAs(m_page, u"ChkOrvixScreenOnStart", &onStart);
  (void)GetChildElementAs(m_page, u"ChkOrvixScreenOnLogin", &onLogin);
  // The members are filled only if all required children were found. Otherwise they stay empty,
  // Built answers false, and LoadValues and Apply leave the boxes alone.
  if (!container || !startup || !exitBox || !privacy || !localSearch || !onStart || !onLogin) return false;
  m_hotkeyContainer = container;
  m_startup = startup;
  m_exit = exitBox;
  m_privacy = privacy;
  m_localSearch = localSearch;
  m_screenOnStart = onStart;
  m_screenOnLogin = onLogin;
  for (ILXCheckButton* box : {m_startup.p, m_exit.p, m_privacy.p, m_localSearch.p, m_screenOnStart.p,
                              m_screenOnLogin.p}) {
    ATL::CComQIPtr<ILXEventSupporter> events(box);
    // One listener serves all six boxes; OnEvent tells them apart by element name.
    if (events && m_switchListener.Get() != nullptr) (void)events->AddEventListener(LXE_CLICK, m_switchListener);
  }
  // This frame is optional and was not checked above; it hides the local search row where the
  // search is not supported.
  if (localSearchFrame) {
    (void)localSearchFrame->Show(Singlton<LocalSearchMgr>::Instance()->IsSupported() ? SW_SHOW : SW_HIDE);
  }
  (void)m_hotkeyPanel->Create(m_hotkeyContainer);
  (void)LoadValues(false);
  return true;
}

void ConfigGeneralPage::Show(int command) {
  if (m_page) (void)m_page->Show(command);
}

bool ConfigGeneralPage::LoadValues(bool roamingOnly) {
  if (!Built()) return true;
  // These three do not depend on the account. Skipping them on a reload after login also keeps
  // clicks on them that are not yet applied.
  if (!roamingOnly) {
    Tick(m_startup, DLW_stGetCustomBoolean(kStartupIndex) != FALSE);
    Tick(m_localSearch, Singlton<LocalSearchMgr>::Instance()->IsEnabled());
    Tick(m_screenOnStart, Singlton<ConfigInfoRegister>::Instance()->GetSwitchScreenOnStart());
  }
  // A box with a pending change keeps showing it: Apply writes that value.
  auto pendingOr = [this](DWORD index, bool stored) {
    auto it = m_pending.find(index);
    return it != m_pending.end() ? it->second : stored;
  };
  Tick(m_exit, pendingOr(kExitIndex, DLW_stGetRoamBoolean(kExitIndex) != FALSE));
  // The box shows the opposite of the stored flag: flag 0 is ticked, flag 1 is not. Apply turns it
  // round in the same way.
  if (!m_privacyChanged) Tick(m_privacy, !ReadPrivacyFlag());
  Tick(m_screenOnLogin, pendingOr(kScreenOnLoginIndex, DLW_stGetRoamBoolean(kScreenOnLoginIndex) != FALSE));
  (void)m_hotkeyPanel->LoadItems();
  return true;
}

// A second click returns to the stored value, so it removes the entry. With exit stored as off,
// the first click records 8 as true, the second erases it, and IsChanged is false again.
void ConfigGeneralPage::TogglePending(DWORD index, bool ticked) {
  auto it = m_pending.find(index);
  if (it != m_pending.end()) {
    m_pending.erase(it);
  } else {
    m_pending[index] = ticked;
  }
}

void ConfigGeneralPage::Refuse(ILXCheckButton* sender, bool newState) {
  // The tick is put back before the box opens, since the page may be gone when it returns. Callers
  // must therefore return at once.
  Tick(sender, !newState);
  // The box may outlive this page: nothing of it is touched afterwards.
  (void)Util::ShowODMessageBox(m_owner, LoadConfigString(u"SETTING_CANT_CHANGE_WHEN_IDLE"),
                               LoadConfigString(u"LoginPanel_InvalidAccountTitle"), kInfoBox);
}

HRESULT ConfigGeneralPage::OnEvent(DWORD eventId, ILXElement* sender, IUnknown*) {
  if (eventId != LXE_CLICK) return 1;
  ATL::CComQIPtr<ILXCheckButton> box(sender);
  if (!box) return 1;
  // Read after the click, so this is already the new state; Refuse inverts it to get the old one
  // back.
  const bool ticked = Ticked(box);
  const CZRStringW name = NameOf(sender);
  // Privacy, exit and screen-on-login cannot be changed without a login; the other three boxes do
  // not look at this.
  const bool idle = GetLoginStatus() == LOGIN_STATUS_NOTLOGIN;
  if (name == u"ChkStartup") {
    // Toggled, not set, so that two clicks cancel each other out.
    m_startupChanged = !m_startupChanged;
  } else if (name == u"ChkPrivacy") {
    (void)ReportClick("0x8001eb4");
    if (idle) {
      Refuse(box, ticked);
      return 1;
    }
    m_privacyChanged = !m_privacyChanged;
  } else if (name == u"ChkExit") {
    if (idle) {
      Refuse(box, ticked);
      return 1;
    }
    TogglePending(kExitIndex, ticked);
  } else if (name == u"ChkLocalsearch") {
    m_localSearchChanged = !m_localSearchChanged;
  } else if (name == u"ChkOrvixScreenOnStart") {
    m_screenOnStartChanged = !m_screenOnStartChanged;
  } else if (name == u"ChkOrvixScreenOnLogin") {
    if (idle) {
      Refuse(box, ticked);
      return 1;
    }
    TogglePending(kScreenOnLoginIndex, ticked);
  } else {
    return 0;
  }
  FireEventNoArgs(EventId::kConfigChanged);
  return 0;
}

bool ConfigGeneralPage::IsChanged() {
  if (!m_pending.empty() || m_startupChanged || m_privacyChanged || m_localSearchChanged || m_screenOnStartChanged) {
    return true;
  }
  return m_hotkeyPanel->IsChanged();
}

// Reports only boxes that are both changed and now ticked. It must run before Apply clears the
// flags and m_pending.
void ConfigGeneralPage::ReportChanges() {
  if (Ticked(m_exit) && m_pending.count(kExitIndex) != 0) (void)ReportClick("0x8001ccc");
  if (Ticked(m_startup) && m_startupChanged) (void)ReportClick("0x8001e9f");
  if (Ticked(m_screenOnStart) && m_screenOnStartChanged) (void)ReportClick("0x8001ea8");
  if (Ticked(m_screenOnLogin) && m_pending.count(kScreenOnLoginIndex) != 0) (void)ReportClick("0x8001ea9");
}

bool ConfigGeneralPage::Apply() {
  // A hotkey that cannot be used stops the apply before anything is written.
  if (!m_hotkeyPanel->CanCommit()) return false;
  // With no boxes to read, only the hotkey is committed; writing here would store every setting as
  // unticked.
  if (!Built()) {
    (void)m_hotkeyPanel->Commit();
    return true;
  }
  bool written = true;
  ReportChanges();
  m_startupChanged = false;
  DLW_stSetCustomBoolean(kStartupIndex, Ticked(m_startup) ? TRUE : FALSE);
  if (m_localSearchChanged) (void)ReportClick(Ticked(m_localSearch) ? "0x8001dee" : "0x8001def");
  m_localSearchChanged = false;
  Singlton<LocalSearchMgr>::Instance()->SetAllow(Ticked(m_localSearch));
  if (Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(Ticked(m_screenOnStart))) {
    // The flag is cleared only on success, so after a failure IsChanged stays true and the next
    // Apply tries again. The remaining settings are still written.
    m_screenOnStartChanged = false;
  } else {
    LogWrite(u"file", __LINE__, u"func", 2, u"ConfigGeneralPage",
             u"the screen-on-start switch could not be written; it stays pending");
    written = false;
  }
  for (const auto& [index, value] : m_pending) DLW_stSetRoamBoolean(index, value ? TRUE : FALSE);
  m_pending.clear();
  m_privacyChanged = false;
  // If the table has no such entry, the privacy setting is skipped without affecting the result.
  if (auto set = Singlton<orvix_datacenter_wrapper>::Instance()->Entry<SetPrivacyFn>(
          orvix_datacenter_wrapper::kSetPrivacy)) {
    set(Ticked(m_privacy) ? 0 : 1);
  }
  (void)m_hotkeyPanel->Commit();
  return written;
}

HRESULT ConfigGeneralPage::OnPageDestroyed(ILXElement*) {
  // With m_startup and m_exit released, Built turns false, so a later LoadValues does nothing and
  // Apply handles only the hotkey.
  m_page.Release();
  m_hotkeyContainer.Release();
  m_startup.Release();
  m_exit.Release();
  m_events.RemoveAll();
  return S_OK;
}
