/*
 * Runs a single settings window on demand and owns the pages inside it. An event or a direct call
 * reaches ShowPage, which builds the window if there is none; SwitchToPage then creates a page on
 * its first visit and keeps it in m_pages until the window is destroyed. OK, Apply and a Yes to
 * the save question all write through ApplyAllPages. While a message box is up the window, or the
 * addin itself, can vanish beneath the running handler, so m_windowToken serves as proof of life
 * and m_modalDepth holds back work that must not overlap a box.
 */
#include "config/ConfigCenterAddin.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/ShellAddress.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "frame/AddinSlots.h"
#include "sharedkit/ZRData.h"
#include "winapi/input.h"
#include "winapi/shellexec.h"
#include "winapi/window.h"

namespace {

constexpr char16_t kLayout[] = u"ConfigCenter.xml|ConfigCenter";
constexpr char16_t kSmallIcon[] = u"AppFramework\\configcenter\\smallicon.png";
constexpr char16_t kBigIcon[] = u"AppFramework\\configcenter\\bigicon.ico";
constexpr UINT kInfoBox = 0x40;
// This is kInfoBox (0x40) with 0x04 added, which in the Win32 message box flags asks for Yes and
// No buttons.
constexpr UINT kYesNoBox = 0x44;
// Same values as Win32 IDYES and IDNO. OnCloseQuery takes every other answer, 0 included, as a
// wish to keep the window open.
constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr DWORD kEnabledCaption = 0xFF333333;
constexpr DWORD kDisabledCaption = 0xFFAAAAAA;

// Ties a page kind to the name ShowPage accepts, the tab element that PushTab and OnTabClick look
// for, and the click report. A new page needs a row here, and also its listener in SetUpTabs and
// its kind in the check before SelectTab in ApplyAllPages.
struct KindName {
  int kind;
  const char16_t* pageName;
  const char16_t* tabName;
  const char* report;
};
constexpr KindName kKinds[] = {
    {ConfigPageBase::kGeneral, u"config_page_general", u"TabBtnGeneral", "0x8001c0e"},
    {ConfigPageBase::kMessage, u"config_page_msg", u"TabBtnMessage", "0x8001c0f"},
};

// Returns a pointer into the static table, so it stays valid and nobody frees it; null means the
// kind has no row.
const KindName* KindOf(int kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// The text goes in as an argument to %s, so a percent sign in it is not read as a format.
void Log(LPCWSTR text) { LogWrite(u"file", 0, u"func", 2, u"ConfigCenterAddin", u"%s", text); }

// Registered during static initialisation; the addin itself is only constructed when the factory
// is called.
const AddinFactoryRegistration s_register(AddinSlot::ConfigCenter, []() -> IOrvixAddin* {
  return new ConfigCenterAddin();
});

}  // namespace

// Counts a box that is up; its holder checks, after the box, that the addin
// and the same window still stand before touching anything.
class ConfigCenterAddin::ModalScope {
 public:
  // Takes a weak copy of the current window's token, so the scope is tied to this window and not
  // to one opened later.
  explicit ModalScope(ConfigCenterAddin* owner) : m_owner(owner), m_token(owner->m_windowToken) {
    ++owner->m_modalDepth;
  }
  // If the window is gone the owner may be gone too, so nothing of it is touched. Even with a
  // living owner the decrement would be wrong: OnWindowDestroyed has already set the depth to 0,
  // and it would end at -1. The outermost scope also runs the reload that OnReloadTimer put off.
  ~ModalScope() {
    if (!Stands()) return;
    --m_owner->m_modalDepth;
    if (m_owner->m_modalDepth == 0 && m_owner->m_reloadWaiting) {
      m_owner->m_reloadWaiting = false;
      m_owner->ReloadPages();
    }
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

  // Reads only the scope's own weak pointer, so it may be asked even after the owner has been
  // destroyed.
  bool Stands() const { return !m_token.expired(); }

 private:
  ConfigCenterAddin* m_owner;
  std::weak_ptr<int> m_token;
};

ConfigCenterAddin::ConfigCenterAddin() {
  m_reloadTimer.SetMethod(&ConfigCenterAddin::OnReloadTimer);
  // The result is remembered so that the destructor removes the callback only if it was really
  // added.
  m_loginHooked = AddLoginStatusChangedCallback(&ConfigCenterAddin::OnLoginStatusChanged, this) != FALSE;
}

ConfigCenterAddin::~ConfigCenterAddin() {
  // The login callback goes first and the timer next: the callback holds a raw pointer to this
  // object and would otherwise start the timer again during the teardown.
  if (m_loginHooked) (void)DelLoginStatusChangedCallback(&ConfigCenterAddin::OnLoginStatusChanged);
  m_reloadTimer.Reset();
  // A window left open goes as at a program exit: no question, nothing written.
  if (m_window) {
    // Must be set before CloseWindow, because OnCloseQuery reads it to let the close pass without
    // a question.
    m_closingForExit = true;
    CloseWindow();
    // A window that would not go is let go here, pages first.
    if (m_window) {
      m_windowToken.reset();
      m_pages.clear();
      m_currentPage = nullptr;
      m_events.RemoveAll();
    }
  }
  m_windowToken.reset();
  if (m_showHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_showHandler);
  if (m_changedHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_changedHandler);
  m_tabListener.Reset();
  m_pages.clear();
  m_events.RemoveAll();
}

bool ConfigCenterAddin::Create() {
  m_showHandler = AddEventHandler(EventId::kOpenConfigCenter, this, &ConfigCenterAddin::OnShowConfigCenter);
  m_changedHandler = AddEventHandler(EventId::kConfigChanged, this, &ConfigCenterAddin::OnSettingChanged);
  m_tabListener.SetMethod(&ConfigCenterAddin::OnTabClick);
  return true;
}

bool ConfigCenterAddin::Uninit() {
  if (m_showHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_showHandler);
  if (m_changedHandler != EventBus::kNoHandler) EventBus::RemoveHandlerById(m_changedHandler);
  // Clearing the ids keeps the destructor from removing the same handlers a second time.
  m_showHandler = EventBus::kNoHandler;
  m_changedHandler = EventBus::kNoHandler;
  m_tabListener.SetMethod(nullptr);
  return true;
}

bool ConfigCenterAddin::OnShowConfigCenter(LPCWSTR pageName) {
  (void)ShowPage(pageName);
  return true;
}

bool ConfigCenterAddin::OnSettingChanged() {
  // The state is worked out afresh at each event, so undoing the last change greys Apply again.
  // Without a window there are no pages and no button, and the call does nothing.
  SetApplyEnabled(AnyPageChanged());
  return true;
}

// Gives null when no window exists or the frame has no handle; ShowPage checks for that before it
// calls the window functions.
HWND ConfigCenterAddin::NativeWindow() {
  HWND hwnd = nullptr;
  ATL::CComQIPtr<ILXFrame> frame(m_window);
  if (frame) (void)frame->GetWindowHandle(&hwnd);
  return hwnd;
}

bool ConfigCenterAddin::ShowPage(LPCWSTR pageName) {
  if (!m_window && !CreateWindow()) return false;
  if (m_modalDepth > 0) {
    // A box is up: only bring the window forward.
    (void)BringWindowToTop(NativeWindow());
    return true;
  }
  // Pushing the tab below can raise the same event as a user's click; with reports off, OnTabClick
  // does not count it.
  m_reportsOn = false;
  (void)ATL::CComQIPtr<ILXFrame>(m_window)->Show(SW_SHOW);
  // A null or unknown name leaves m_currentKind alone, so the page used last is shown;
  // u"config_page_msg" for example selects kMessage.
  if (pageName != nullptr) {
    for (const auto& k : kKinds) {
      if (std::u16string_view(pageName) == k.pageName) m_currentKind = k.kind;
    }
  }
  (void)SwitchToPage(m_currentKind);
  PushTab(m_currentKind);
  HWND hwnd = NativeWindow();
  // Making the window topmost here and taking that back after the focus is set lifts it above
  // other windows without pinning it there.
  if (hwnd != nullptr) {
    (void)ShowWindow(hwnd, SW_SHOWNORMAL);
    (void)ShowWindow(hwnd, SW_RESTORE);
    (void)BringWindowToTop(hwnd);
    (void)SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  if (m_okButton) (void)m_okButton->SetFocus();
  m_reportsOn = true;
  if (hwnd != nullptr) (void)SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}

bool ConfigCenterAddin::CreateWindow() {
  const CZRStringW layout = Util::GetXtmlPrefix() + kLayout;
  ATL::CComPtr<ILXStandardWin> window;
  if (FAILED(CreateLXElementByXtml<ILXStandardWin>(layout, &window, nullptr, nullptr)) || !window) {
    Log(u"the settings window's layout is missing");
    return false;
  }
  // The children are collected in locals first. If one is missing, the members are still empty and
  // no listener is attached, so destroying the window is all the cleanup there is.
  ATL::CComPtr<ILXElement> tabPanel;
  ATL::CComPtr<ILXFrame> container;
  ATL::CComPtr<ILXControl> ok, cancel, apply, help;
  (void)GetChildElementAs(window, u"TabsPannel", &tabPanel);
  (void)Util::GetChildFrame(window, u"PageContainer", &container);
  (void)GetChildElementAs(window, u"BtnOk", &ok);
  (void)GetChildElementAs(window, u"BtnCancel", &cancel);
  (void)GetChildElementAs(window, u"BtnApply", &apply);
  (void)GetChildElementAs(window, u"BtnHelp", &help);
  if (!tabPanel || !container || !ok || !cancel || !apply || !help) {
    Log(u"the settings window lacks one of its named children");
    (void)window->Destroy();
    return false;
  }
  m_window = window;
  m_tabPanel = tabPanel;
  m_pageContainer = container;
  m_okButton = ok;
  m_cancelButton = cancel;
  m_applyButton = apply;
  m_helpButton = help;
  // A new token for each window: weak pointers taken from an earlier window stay expired and
  // cannot mistake this one for theirs.
  m_windowToken = std::make_shared<int>(0);

  (void)window->SetIcon(FALSE, Util::GetResPrefix() + kSmallIcon);
  (void)window->SetIcon(TRUE, Util::GetResPrefix() + kBigIcon);

  (void)m_events.AddEventListener(m_window, LXE_DESTROYED, &ConfigCenterAddin::OnWindowDestroyed);
  (void)m_events.AddEventListener(m_window, LXE_KEYDOWN, &ConfigCenterAddin::OnKeyDown);
  (void)m_events.AddEventListener(m_window, LXE_CLOSEREQUEST, &ConfigCenterAddin::OnCloseQuery);
  (void)m_events.AddEventListener(m_okButton, LXE_CLICK, &ConfigCenterAddin::OnOkClick);
  (void)m_events.AddEventListener(m_cancelButton, LXE_CLICK, &ConfigCenterAddin::OnCancelClick);
  (void)m_events.AddEventListener(m_applyButton, LXE_CLICK, &ConfigCenterAddin::OnApplyClick);
  (void)m_events.AddEventListener(m_helpButton, LXE_CLICK, &ConfigCenterAddin::OpenHelpUrl);
  SetApplyEnabled(false);

  // Selecting the first tab is not a user's click, so only the opening of the window is reported,
  // once, after the setup.
  m_reportsOn = false;
  SetUpTabs();
  m_reportsOn = true;
  (void)ReportClick("0x8001c0d");
  return true;
}

// The listeners are attached before the first tab is pushed. The page is also switched directly,
// so showing it does not depend on the push raising an event.
void ConfigCenterAddin::SetUpTabs() {
  if (ATL::CComQIPtr<ILXTabPanel> panel{m_tabPanel}; panel) (void)panel->BindPageContainer(m_pageContainer);
  ATL::CComPtr<ILXElement> general, message;
  if (GetChildElementAs(m_tabPanel, u"TabBtnGeneral", &general)) {
    if (ATL::CComQIPtr<ILXEventSupporter> events{general}; events) {
      (void)events->AddEventListener(LXE_TABPUSHED, m_tabListener);
    }
  }
  if (GetChildElementAs(m_window, u"TabBtnMessage", &message)) {
    if (ATL::CComQIPtr<ILXEventSupporter> events{message}; events) {
      (void)events->AddEventListener(LXE_TABPUSHED, m_tabListener);
    }
  }
  (void)SwitchToPage(m_currentKind);
  PushTab(m_currentKind);
}

// Only moves the tab's look and the focus; the page itself is changed by SwitchToPage, which
// callers run beforehand.
void ConfigCenterAddin::PushTab(int kind) {
  const KindName* k = KindOf(kind);
  ATL::CComPtr<ILXElement> tab;
  if (k == nullptr || !m_tabPanel || !GetChildElementAs(m_tabPanel, k->tabName, &tab)) return;
  if (ATL::CComQIPtr<ILXTabButton> button{tab}; button) (void)button->SetPushed(TRUE);
  if (ATL::CComQIPtr<ILXControl> control{tab}; control) (void)control->SetFocus();
}

bool ConfigCenterAddin::SwitchToPage(int kind) {
  // Fetched before anything is hidden, so a kind without a page leaves the present page on screen.
  ConfigPageBase* page = GetPage(kind);
  if (page == nullptr) return false;
  // Exactly one page shows afterwards.
  for (const auto& [otherKind, other] : m_pages) {
    if (other && other.get() != page) other->Show(SW_HIDE);
  }
  page->Show(SW_SHOW);
  m_currentPage = page;
  m_currentKind = kind;
  return true;
}

// Looks in m_pages first and builds the page only if it is not there. The map owns the page;
// m_currentPage and the returned pointer are borrowed and end when the map is cleared.
ConfigPageBase* ConfigCenterAddin::GetPage(int kind) {
  auto it = m_pages.find(kind);
  if (it != m_pages.end() && it->second) return it->second.get();
  std::unique_ptr<ConfigPageBase> page(CreateConfigPage(kind, NativeWindow()));
  if (!page) return nullptr;
  (void)page->Create(m_pageContainer);
  // The old page is hidden before m_currentPage moves on, since after that the pointer to it is
  // lost here.
  if (m_currentPage != nullptr) m_currentPage->Show(SW_HIDE);
  m_currentPage = page.get();
  m_currentKind = kind;
  ConfigPageBase* raw = page.get();
  m_pages[kind] = std::move(page);
  raw->Show(SW_SHOW);
  return raw;
}

HRESULT ConfigCenterAddin::OnTabClick(DWORD, ILXElement* sender, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  BOOL pushed = FALSE;
  // A tab event without bPushed set to true, such as one for a tab being released, must not switch
  // pages.
  if (!data || FAILED(data->GetBool(u"bPushed", &pushed)) || !pushed || sender == nullptr) return S_OK;
  ATL::CComBSTR name;
  if (FAILED(sender->GetName(&name)) || name.m_str == nullptr) return S_OK;
  for (const auto& k : kKinds) {
    if (std::u16string_view(name.m_str) != k.tabName) continue;
    if (m_reportsOn) (void)ReportClick(k.report);
    (void)SwitchToPage(k.kind);
  }
  return S_OK;
}

// Asks only pages already created; one that was never visited has nothing to save.
bool ConfigCenterAddin::AnyPageChanged() {
  for (const auto& [kind, page] : m_pages) {
    if (page && page->IsChanged()) return true;
  }
  return false;
}

bool ConfigCenterAddin::ApplyAllPages() {
  // A page may show a box of its own while it applies.
  ModalScope scope(this);
  // The kinds are copied and looked up again one by one, because a box shown by Apply can let the
  // window be destroyed, which empties m_pages and would break a direct iteration.
  std::vector<int> kinds;
  for (const auto& [kind, page] : m_pages) kinds.push_back(kind);
  for (int kind : kinds) {
    auto it = m_pages.find(kind);
    if (it == m_pages.end() || !it->second) continue;
    const bool applied = it->second->Apply();
    // Checked before any member is used: if the window went, m_pages and perhaps this object no
    // longer exist.
    if (!scope.Stands()) return false;
    // The first page that refuses stops the run and its tab is brought forward. Pages applied
    // before it stay written.
    if (!applied) {
      if (ATL::CComQIPtr<ILXTabPanel> panel{m_tabPanel}; panel) {
        if (kind == ConfigPageBase::kGeneral || kind == ConfigPageBase::kMessage) (void)panel->SelectTab(kind);
      }
      return false;
    }
  }
  return true;
}

void ConfigCenterAddin::DiscardAllPages() {
  for (const auto& [kind, page] : m_pages) {
    if (page) page->DiscardChanges();
  }
}

// Passes true for roaming values only, so settings that do not depend on the login are not read
// again.
void ConfigCenterAddin::ReloadPages() {
  for (const auto& [kind, page] : m_pages) {
    if (page) (void)page->LoadValues(true);
  }
}

// Cancel, Escape and a successful OK all close this way, which leaves the decision to
// OnCloseQuery.
void ConfigCenterAddin::CloseWindow() {
  if (ATL::CComQIPtr<ILXWin> win{m_window}; win) (void)win->Close();
}

void ConfigCenterAddin::SetApplyEnabled(bool enabled) {
  if (!m_applyButton) return;
  (void)m_applyButton->SetEnabled(enabled ? TRUE : FALSE);
  // The caption is greyed with the button.
  ATL::CComPtr<ILXTextElement> caption;
  if (GetChildElementAs(m_applyButton, u"applytext", &caption)) {
    (void)caption->SetTextColor(enabled ? kEnabledCaption : kDisabledCaption);
  }
}

// Warns but does not stop anything: the callers go on to apply. Needs a ModalScope around it,
// since the box can outlast the window.
void ConfigCenterAddin::WarnIfOffline() {
  if (!AnyPageChanged() || GetLoginStatus() != LOGIN_STATUS_OFFLINE) return;
  (void)Util::ShowODMessageBox(NativeWindow(), LoadConfigString(u"SETTING_CANT_CHANGE_WHEN_OFFLINE"),
                               LoadConfigString(u"LoginPanel_InvalidAccountTitle"), kInfoBox);
}

void ConfigCenterAddin::EndEdits() {
  // The focus moves as a click on a Windows button moves it: an edit in
  // place (the hotkey row) ends and its change counts.
  if (m_okButton) (void)m_okButton->SetFocus();
}

HRESULT ConfigCenterAddin::OnOkClick(ILXElement*) {
  if (m_modalDepth > 0) return S_OK;
  EndEdits();
  // Ending an edit may run other handlers, so the window is checked again.
  if (!m_window) return S_OK;
  {
    ModalScope scope(this);
    WarnIfOffline();
    if (!scope.Stands()) return S_OK;
  }
  // ApplyAllPages answers false both for a refusal and for a lost window. This local token tells
  // them apart without touching the object, which may be gone.
  std::weak_ptr<int> token = m_windowToken;
  const bool applied = ApplyAllPages();
  if (token.expired()) return S_OK;
  if (applied) CloseWindow();
  return S_OK;
}

HRESULT ConfigCenterAddin::OnApplyClick(ILXElement*) {
  if (m_modalDepth > 0) return S_OK;
  EndEdits();
  if (!m_window) return S_OK;
  {
    ModalScope scope(this);
    WarnIfOffline();
    if (!scope.Stands()) return S_OK;
  }
  std::weak_ptr<int> token = m_windowToken;
  const bool applied = ApplyAllPages();
  if (token.expired()) return S_OK;
  // Reached only if every page was applied; after a refusal the button keeps its state so the user
  // can try again.
  if (applied) SetApplyEnabled(false);
  return S_OK;
}

HRESULT ConfigCenterAddin::OnCancelClick(ILXElement*) {
  CloseWindow();
  return S_OK;
}

HRESULT ConfigCenterAddin::OnCloseQuery(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  BOOL exiting = FALSE;
  if (data) (void)data->GetBool(u"bExitProgram", &exiting);
  // A program exit, or a close from the destructor, passes before any question and without
  // applying pages.
  if (exiting || m_closingForExit) return S_OK;
  auto cancelClose = [&data] {
    if (data) (void)data->SetBool(u"bCancelClose", TRUE);
  };
  // A box is already up, and closing now would destroy the window beneath the handler that waits
  // for it.
  if (m_modalDepth > 0) {
    cancelClose();
    return S_OK;
  }
  EndEdits();
  if (!m_window) return S_OK;
  if (!AnyPageChanged()) return S_OK;
  // Without a full login the changes are dropped and the window closes with no question asked.
  if (GetLoginStatus() != LOGIN_STATUS_LOGGEDIN) {
    DiscardAllPages();
    return S_OK;
  }
  int answer = 0;
  {
    ModalScope scope(this);
    answer = Util::ShowODMessageBox(NativeWindow(), LoadConfigString(u"IDS_SaveConfig_Prompt"),
                                    LoadConfigString(u"IDS_SaveConfig_Title"), kYesNoBox);
    if (!scope.Stands()) {
      // The window went while the question was up: it cannot be kept.
      return S_OK;
    }
  }
  if (answer == kYes) {
    std::weak_ptr<int> token = m_windowToken;
    const bool applied = ApplyAllPages();
    if (token.expired()) return S_OK;
    // A refused apply keeps the window open, so the user sees the page that could not be saved.
    if (!applied) cancelClose();
  } else if (answer == kNo) {
    DiscardAllPages();
  } else {
    cancelClose();
  }
  return S_OK;
}

HRESULT ConfigCenterAddin::OnWindowDestroyed(ILXElement*) {
  // The token goes first, so scopes and handlers still on the stack see the loss. The pages go
  // next, while the container is still held. m_currentKind is kept, and the next window opens on
  // the same page.
  m_windowToken.reset();
  m_pages.clear();
  m_currentPage = nullptr;
  m_tabPanel.Release();
  m_okButton.Release();
  m_cancelButton.Release();
  m_applyButton.Release();
  m_pageContainer.Release();
  m_window.Release();
  m_helpButton.Release();
  // Scopes still open will not count down after this, so a new window must start from zero.
  m_modalDepth = 0;
  m_reloadWaiting = false;
  m_events.RemoveAll();
  return S_OK;
}

HRESULT ConfigCenterAddin::OnKeyDown(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  LONG key = 0;
  // Escape acts like Cancel, so unsaved changes still bring up the question.
  if (data && SUCCEEDED(data->GetInt(u"key", &key)) && key == VK_ESCAPE) CloseWindow();
  return S_OK;
}

HRESULT ConfigCenterAddin::OpenHelpUrl(ILXElement*) {
  const LPCWSTR help = LoadConfigString(u"ORVIX_URL_HELP");
  (void)OpenShellAddress(help ? help : u"", u"ConfigCenter");
  (void)ReportClick("0x8001daa");
  return S_OK;
}

HRESULT ConfigCenterAddin::OnReloadTimer(UINT) {
  if (m_modalDepth > 0) {
    // Only a flag is kept, so several logins during one box lead to a single reload when the last
    // scope ends.
    m_reloadWaiting = true;
    return S_OK;
  }
  ReloadPages();
  return S_OK;
}

// A static function because the platform takes a plain callback; the context is the pointer given
// in the constructor. It starts a timer of 50 ms instead of reloading at once.
void CALLBACK ConfigCenterAddin::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*, void* context) {
  auto* self = static_cast<ConfigCenterAddin*>(context);
  if (self != nullptr && status == LOGIN_STATUS_LOGGEDIN) {
    (void)self->m_reloadTimer.SetTimeout(kReloadDelayMs, kReloadTimerId);
  }
}
