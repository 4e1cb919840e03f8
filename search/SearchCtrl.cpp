/*
 * Runs the search box: it turns typing, clicks and focus changes in the edit into a popup of
 * results placed below the box. User edits restart a short timer, and when that fires SearchApp
 * reads the text, places the popup and starts the search. The popup is created on first need and
 * then hidden and shown again. Two flags tell the user's edits and focus from those the code
 * makes. Timers and callbacks carry a raw pointer to the control, so they must be taken off before
 * it goes away.
 */
#include "search/SearchCtrl.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/LXElementCreate.h"
#include "core/EventId.h"
#include "core/Log.h"
#include "rootlib/RootLib.h"
#include "search/LocalSearchMgr.h"
#include "sharedkit/ZRData.h"
#include "winapi/input.h"
#include "winapi/rect.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_SearchCtrl, CSearchCtrl)

namespace {

constexpr char16_t kTag[] = u"LocalSearch";
constexpr char16_t kPerfTag[] = u"PerfStand.SerachTool";
constexpr UINT kKeyDown = 203;
constexpr UINT kLeftDown = 105;
constexpr UINT kDoubleClick = 113;
constexpr UINT kEscape = 0x1B;
constexpr LONG kPopupOffsetX = 250;
constexpr LONG kQuestionOffsetX = 300;
constexpr LONG kOffsetY = 5;

LocalSearchMgr* Mgr() { return Singlton<LocalSearchMgr>::Instance(); }

void Report(const char* id) {
  (void)ReportClick(id);
  LogWrite(u"SearchCtrl.cpp", __LINE__, u"CSearchCtrl", 3, kTag, u"ODButtonReport(\"%hs\")", id);
}

// Restores a flag when the scope ends.
class FlagOff {
 public:
  // Puts back the saved value, not true, so an inner scope cannot switch the flag on while an
  // outer one still needs it off, and a flag that was already off stays off.
  explicit FlagOff(bool& flag) : m_flag(flag), m_old(flag) { m_flag = false; }
  ~FlagOff() { m_flag = m_old; }

 private:
  bool& m_flag;
  bool m_old;
};

}  // namespace

// Catches the case where neither Teardown nor OnDestroy ran, as the registrations hold a raw
// pointer to this object.
CSearchCtrl::~CSearchCtrl() { StopTimersAndCallbacks(); }

STDMETHODIMP CSearchCtrl::Create(ILXElement* parent, DWORD flags) {
  HRESULT hr = Base::Create(parent, flags);
  if (SUCCEEDED(hr)) hr = InitLXElementByXtml(Util::GetXtmlPrefix() + kLayout, ThisElement(), parent, nullptr, 0);
  if (FAILED(hr)) {
    LogWrite(u"SearchCtrl.cpp", __LINE__, u"Create", 2, kTag, u"the search box's layout cannot be loaded");
    return E_FAIL;
  }
  ATL::CComPtr<ILXEdit> edit;
  ATL::CComPtr<ILXButton> search, clear;
  ATL::CComPtr<ILXFrame> box;
  if (!GetChildElementAs(ThisElement(), u"SearchEdit", &edit) ||
      !GetChildElementAs(ThisElement(), u"SearchBtn", &search) ||
      !GetChildElementAs(ThisElement(), u"ClearBtn", &clear) || !Util::GetChildFrame(ThisElement(), u"searchbox", &box)) {
    // A missing part does not fail creation: the parts found are kept, the others stay null, and
    // no listener or handler is bound. This is why later methods test the members they use.
    LogWrite(u"SearchCtrl.cpp", __LINE__, u"Create", 2, kTag, u"the search box lacks a part");
    m_edit = edit;
    m_searchButton = search;
    m_clearButton = clear;
    return S_OK;
  }
  m_edit = edit;
  m_searchButton = search;
  m_clearButton = clear;
  m_box = box;
  (void)m_edit->SetOption(1, 0);
  RECT rect{};
  (void)m_box->GetRect(&rect);
  // Keeps the left edge and forces the width; CalcSize later reports this same rectangle as the
  // control's size.
  rect.right = rect.left + kBoxWidth;
  (void)m_box->SetRect(rect);
  (void)m_messages.Attach(m_edit);
  m_messages.AddMessageListener(m_edit, kKeyDown, &CSearchCtrl::OnEditKey);
  m_messages.AddMessageListener(m_edit, kLeftDown, &CSearchCtrl::OnEditMouseDown);
  m_events.AddEventListener(m_searchButton, LXE_CLICK, &CSearchCtrl::OnSearchButton);
  m_events.AddEventListener(m_clearButton, LXE_CLICK, &CSearchCtrl::OnClearButton);
  m_events.AddEventListener(m_edit, LXE_EDITNOTIFY, &CSearchCtrl::OnEditNotify);
  // The id is kept because StopTimersAndCallbacks removes the handler by it.
  m_switchHandler = AddEventHandler(EventId::kScreenSwitchBegin, this, &CSearchCtrl::OnScreenSwitchBegin);
  return S_OK;
}

STDMETHODIMP CSearchCtrl::OnDestroy() {
  // Destroyed while this control still exists, since the popup was created with it as parent.
  if (m_popup) (void)m_popup->Destroy();
  m_popup.Release();
  m_box.Release();
  m_edit.Release();
  m_searchButton.Release();
  m_clearButton.Release();
  StopTimersAndCallbacks();
  m_messages.Detach();
  m_events.RemoveAll();
  return Base::OnDestroy();
}

// Runs from Teardown, OnDestroy and the destructor, so it has to bear repetition: the handler id
// is reset after removal, and m_callbacksAdded lets the two callback removals happen once per
// registration.
void CSearchCtrl::StopTimersAndCallbacks() {
  EraseTimerCallback(&CSearchCtrl::OnTimer, kSearchInputTimerId);
  EraseTimerCallback(&CSearchCtrl::OnTimer, kTurnOnQuestionTimerId);
  EventBus::RemoveHandlerById(m_switchHandler);
  m_switchHandler = EventBus::kNoHandler;
  if (m_callbacksAdded) {
    m_callbacksAdded = false;
    if (LocalSearchMgr* mgr = LocalSearchMgr::InstanceIfCreated()) mgr->RemoveCallback(&CSearchCtrl::OnIndexReady, this);
    (void)DelLoginStatusChangedCallback(&CSearchCtrl::OnLoginStatusChanged);
  }
}

STDMETHODIMP CSearchCtrl::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                        LXWORD reserved) {
  if (message != nullptr && message->Id() == kDoubleClick && m_edit) {
    RECT rect{};
    const POINT at = message->Point();
    // The point is compared with the edit's screen rectangle, so a double click elsewhere in the
    // control selects nothing. The range 0 to -1 covers the whole text, and the message still goes
    // on to the base.
    if (SUCCEEDED(m_edit->GetScreenRect(&rect)) && PtInRect(&rect, at)) (void)m_edit->SetSel(0, -1);
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

STDMETHODIMP CSearchCtrl::CalcSize(LONG, LONG, SIZE* wanted) {
  if (wanted == nullptr) return E_INVALIDARG;
  // Without the frame, or when its rectangle cannot be read, the caller's size is left untouched
  // and S_OK is still returned.
  if (m_box) {
    RECT rect{};
    if (SUCCEEDED(m_box->GetRect(&rect))) *wanted = SIZE{rect.right - rect.left, rect.bottom - rect.top};
  }
  return S_OK;
}

STDMETHODIMP CSearchCtrl::SetDefaultText() {
  // From here on, edits count as the user's and may start searches. The flag below keeps a second
  // call from registering the callbacks twice, while the hint text is refreshed on each call.
  m_userInput = true;
  if (!m_callbacksAdded) {
    m_callbacksAdded = true;
    Mgr()->AddIndexReadyCallback(&CSearchCtrl::OnIndexReady, this);
    (void)AddLoginStatusChangedCallback(&CSearchCtrl::OnLoginStatusChanged, this);
  }
  if (m_edit) {
    (void)m_edit->SetHintText(LoadConfigString(Mgr()->IsSupported() ? u"OD_SEARCH_EDIT_DEFAULTTEXT"
                                                                     : u"OD_SEARCH_EDIT_DEFAULTTEXT3"));
  }
  return S_OK;
}

// Cuts the control off from timers, callbacks and edit messages but leaves the child elements and
// the popup to OnDestroy.
STDMETHODIMP CSearchCtrl::Teardown() {
  StopTimersAndCallbacks();
  m_messages.Detach();
  return S_OK;
}

STDMETHODIMP CSearchCtrl::SetText(LPCWSTR text) {
  if (!m_edit) return S_OK;
  // Change notifications raised during this call update the clear button but do not arm the search
  // timer, so text set by the code starts no search.
  FlagOff off(m_userInput);
  (void)m_edit->SetText(text);
  return S_OK;
}

STDMETHODIMP CSearchCtrl::FocusEdit() {
  if (!m_edit) return S_OK;
  // Keeps OnEditSetFocus from reporting a click when the code, and not the user, moves the focus.
  FlagOff off(m_userFocus);
  (void)m_edit->SetFocus();
  return S_OK;
}

// Dropping the pending timer first makes repeated calls push the deadline back: several quick
// edits lead to one search, kDelayMs after the last of them.
void CSearchCtrl::Arm(UINT id) {
  EraseTimerCallback(&CSearchCtrl::OnTimer, id);
  (void)SetTimeout(kDelayMs, &CSearchCtrl::OnTimer, this, id);
}

// A missing edit or a failed read counts as empty, so callers need no error path of their own.
bool CSearchCtrl::EditEmpty() {
  ATL::CComBSTR text;
  return !m_edit || FAILED(m_edit->GetText(&text)) || text.Length() == 0;
}

void CSearchCtrl::ClearEdit() {
  if (!m_edit) return;
  FlagOff off(m_userInput);
  (void)m_edit->Clear();
}

RECT CSearchCtrl::BoxRect() {
  RECT rect{};
  (void)GetScreenRect(&rect);
  return rect;
}

HRESULT CSearchCtrl::OnEditNotify(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  DWORD code = 0;
  // The notification code travels as a value in the argument object; an argument without it is
  // ignored.
  if (!data || FAILED(data->GetDword(u"dwNotify", &code))) return S_OK;
  switch (code) {
    case LXEN_SETFOCUS:
      OnEditSetFocus();
      break;
    case LXEN_KILLFOCUS:
      OnEditKillFocus();
      break;
    case LXEN_CHANGE:
      UpdateClearButton();
      // The clear button follows every change, but only the user's own start the delay before a
      // search.
      if (m_userInput) Arm(kSearchInputTimerId);
      break;
    default:
      break;
  }
  return S_OK;
}

void CSearchCtrl::UpdateClearButton() {
  if (m_clearButton) (void)m_clearButton->SetHidden(EditEmpty() ? TRUE : FALSE);
}

void CSearchCtrl::OnEditSetFocus() {
  if (!m_edit || !m_searchButton || !m_clearButton) return;
  if (m_userFocus) Report("0x8001ca1");
  (void)m_searchButton->SetHidden(TRUE);
  if (!EditEmpty()) (void)m_clearButton->SetHidden(FALSE);
  (void)m_edit->SetMargins(RECT{5, 6, 26, 2});
  LocalSearchMgr* mgr = Mgr();
  // The first-use question takes precedence over starting the service. The mark is cleared before
  // the timer is armed, so losing and regaining the focus during the delay does not queue the
  // question again; later focus events take the other branch.
  if (mgr->IsFirstUse() && mgr->IsSupported()) {
    mgr->ClearFirstUse();
    Arm(kTurnOnQuestionTimerId);
  } else if (mgr->IsEnabled()) {
    (void)mgr->StartService();
  }
}

void CSearchCtrl::OnEditKillFocus() {
  if (m_clearButton) {
    POINT cursor{};
    RECT rect{};
    // The end of this method hides the clear button, so a press on it that takes the focus away is
    // recognised here by the cursor position and not left to the button's click event alone.
    if (GetCursorPos(&cursor) && SUCCEEDED(m_clearButton->GetScreenRect(&rect)) && PtInRect(&rect, cursor)) {
      ClearEdit();
    }
  }
  // A press on the popup's rows keeps it; the focus went anywhere else.
  if (m_popup) {
    POINT cursor{};
    RECT rect{};
    const bool onPopup = GetCursorPos(&cursor) && SUCCEEDED(m_popup->GetScreenRect(&rect)) && PtInRect(&rect, cursor);
    if (!onPopup) ShowPopup(false);
  }
  if (!m_edit || !m_searchButton || !m_clearButton) return;
  // The margins go back only for an empty edit; with text they keep the values set on focus, so
  // the text does not shift.
  if (EditEmpty()) (void)m_edit->SetMargins(RECT{5, 3, 26, 5});
  (void)m_searchButton->SetHidden(FALSE);
  (void)m_clearButton->SetHidden(TRUE);
}

HRESULT CSearchCtrl::OnClearButton(ILXElement*) {
  ClearEdit();
  return S_OK;
}

HRESULT CSearchCtrl::OnSearchButton(ILXElement*) {
  if (!m_edit) return S_OK;
  (void)FocusEdit();
  // FocusEdit comes first, so its focus handling is done before the popup appears; an empty edit
  // gets the focus but no popup.
  if (!EditEmpty()) ShowPopupAgain();
  return S_OK;
}

HRESULT CSearchCtrl::OnEditMouseDown(LXMessage*, BOOL*, LXWORD*, LXWORD) {
  if (m_edit && !EditEmpty()) ShowPopupAgain();
  return S_OK;
}

HRESULT CSearchCtrl::OnEditKey(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  // The popup is created if need be and sees each key before Escape is tested, so it also receives
  // the Escape that hides it.
  if (EnsurePopup()) (void)m_popup->SetResultParam(message, 0, 0, 0);
  if (message != nullptr && message->words[4] == kEscape) ShowPopup(false);
  return S_OK;
}

bool CSearchCtrl::OnScreenSwitchBegin(int, int) {
  ShowPopup(false);
  return true;
}

// On failure m_popup stays empty, so the next call tries again. The popup starts hidden with an
// empty rectangle, and SearchApp gives it an anchor before showing it.
bool CSearchCtrl::EnsurePopup() {
  if (m_popup) return true;
  ATL::CComObject<CSearchWin>* made = nullptr;
  if (FAILED(ATL::CComObject<CSearchWin>::CreateInstance(&made)) || made == nullptr) return false;
  // CreateInstance returns an object without a reference; this pointer takes the first one before
  // Create runs.
  ATL::CComPtr<ISearchWin> popup(made);
  (void)popup->Create(ThisElement(), 0);
  (void)popup->SetRect(RECT{0, 0, 0, 0});
  (void)popup->ShowFloating(FALSE, TRUE);
  m_popup = popup;
  m_events.AddEventListener(m_popup, CSearchWin::kTurnOnEvent, &CSearchCtrl::OnPopupTurnOn);
  return true;
}

void CSearchCtrl::ShowPopup(bool show) {
  if (m_popup) (void)m_popup->ShowFloating(show ? TRUE : FALSE, TRUE);
}

void CSearchCtrl::SearchApp() {
  LogWrite(u"SearchCtrl.cpp", __LINE__, u"SearchApp", 2, kPerfTag, u"SearchApp begin");
  if (!EnsurePopup()) return;
  ATL::CComBSTR text;
  if (m_edit) (void)m_edit->GetText(&text);
  // Emptying the edit by hand ends up here through the timer and closes the popup instead of
  // searching for nothing.
  if (text.Length() == 0) {
    ShowPopup(false);
    return;
  }
  Report("0x8001ca5");
  const RECT box = BoxRect();
  // Counted from the right edge of the control: a right of 800 and a bottom of 60 give the point
  // (550, 65). It is set before the popup is shown, so that it does not appear at its former
  // place.
  const LONG anchor[2] = {box.right - kPopupOffsetX, box.bottom + kOffsetY};
  m_popup->SetAnchorPoint(anchor);
  ShowPopup(true);
  (void)m_popup->Search(text.m_str);
  LogWrite(u"SearchCtrl.cpp", __LINE__, u"SearchApp", 2, kPerfTag, u"SearchApp end");
}

// Reloads the list and shows the popup without a new Search call or a click report, and it leaves
// the anchor as it was.
void CSearchCtrl::ShowPopupAgain() {
  if (!EnsurePopup()) return;
  (void)m_popup->ReloadAppList();
  ShowPopup(true);
}

// One static callback serves both timers: the id picks the action and the context is the control
// itself, which is why the timers must be erased before the control dies.
void CSearchCtrl::OnTimer(UINT id, void* context) {
  if (context == nullptr) return;
  auto* self = static_cast<CSearchCtrl*>(context);
  if (id == kSearchInputTimerId) {
    self->SearchApp();
  } else if (id == kTurnOnQuestionTimerId) {
    // Measured when the timer fires, not when it was armed, so a window moved in between still
    // gets the question below the box: a right of 800 and a bottom of 60 give (500, 65).
    const RECT box = self->BoxRect();
    (void)Mgr()->AskTurnOn(self->ThisElement(), box.right - kQuestionOffsetX, box.bottom + kOffsetY, true);
  }
}

HRESULT CSearchCtrl::OnPopupTurnOn(ILXElement*) {
  ShowPopup(false);
  // Clearing the mark keeps the next focus from asking a second time, as the timer armed below
  // already brings up the question. The edit is emptied through SetText so that this starts no
  // search.
  Mgr()->ClearFirstUse();
  if (m_edit) (void)SetText(u"");
  Arm(kTurnOnQuestionTimerId);
  return S_OK;
}

void CSearchCtrl::OnIndexReady(void* context) {
  if (context == nullptr) return;
  auto* self = static_cast<CSearchCtrl*>(context);
  // Repeats the current search at once, without the typing delay; with an empty edit there is
  // nothing to repeat.
  if (self->m_edit && !self->EditEmpty()) self->SearchApp();
}

void CALLBACK CSearchCtrl::OnLoginStatusChanged(DWORD, DWORD status, const LoginStatusRecord*, void* context) {
  if (context == nullptr || status != LOGIN_STATUS_LOGGEDIN) return;
  auto* self = static_cast<CSearchCtrl*>(context);
  // Unlike SetText this leaves m_userInput alone, so once SetDefaultText has run the resulting
  // change arms the search timer, and SearchApp then finds no text and hides the popup.
  if (self->m_edit) (void)self->m_edit->SetText(u"");
}
