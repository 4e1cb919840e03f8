/*
 * Runs the navigation page's search bar: it watches the edit, delays lookups until typing pauses,
 * and hands the text to m_manager, which drives the suggestion box and the search page. Typed
 * changes travel from OnEditNotify through the input timer to Search, while Enter and the button
 * search at once. The manager's answers come back through OnWordChosen and OnSearchPageVisible,
 * and the owner is told when the page shows or hides. Event bus handlers follow screen switches
 * and work area changes. Uninit must run while the child elements are still held, so OnDestroy
 * calls it first.
 */
#include "navigate/NGSearchBar.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "sharedkit/ZRData.h"
#include "frame/DesktopFacade.h"
#include "navigate/FavoritesButtonSlot.h"
#include "sharedkit/ZRBSTR.h"
#include "winapi/richedit.h"
#include "winapi/window.h"

OBJECT_ENTRY_AUTO(CLSID_NGSearchBar, NGSearchBar)

namespace {

constexpr LPCWSTR kFile = u"NGSearchBar.cpp";
constexpr LPCWSTR kTag = u"NavigateKeyword";
constexpr int kNavigateScreenId = 4;
constexpr UINT kKeyDown = 203;
constexpr UINT kEnter = 13;
constexpr UINT kUp = 38;
constexpr UINT kDown = 40;
constexpr DWORD kEditChange = 768;
constexpr DWORD kButtonClick = 4099;
// The framework switch that the bar turns on for its background frame and
// its edit; its meaning is the framework's.
constexpr DWORD kFrameworkSetting = 1;
// The edit's face and size: 320 twips, 16 points.
constexpr char16_t kEditFace[] = u"微软雅黑";
constexpr LONG kEditTwips = 320;
// The favorites button beside the search panel.
constexpr LONG kFavoritesX = 775;
constexpr LONG kFavoritesY = 43;

// Plain text in the bar's face and size, for all of the edit's text.
void SetEditFormat(ILXEdit* edit) {
  LRESULT result = 0;
  (void)edit->SendEditMessage(EM_SETTEXTMODE, TM_PLAINTEXT, 0, &result);
  CHARFORMATW format{};
  (void)edit->SendEditMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format), &result);
  format.cbSize = sizeof(format);
  // The mask limits the change to face and size; other fields of the structure are ignored.
  format.dwMask = CFM_FACE | CFM_SIZE;
  format.yHeight = kEditTwips;
  format.yOffset = 0;
  std::fill(std::begin(format.szFaceName), std::end(format.szFaceName), u'\0');
  const std::u16string_view face(kEditFace);
  // The name array was zeroed just before, and at most 30 characters are copied into its 32
  // places, so it stays null-terminated.
  std::copy_n(face.begin(), std::min<size_t>(face.size(), 30), format.szFaceName);
  // Two failures are possible: the call may not reach the edit, or the edit may refuse the format
  // and answer 0.
  if (FAILED(edit->SendEditMessage(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format), &result)) ||
      result == 0) {
    LogWriteText(kFile, __LINE__, u"NGSearchBar::Create", 2, kTag, u"the edit keeps its own character format");
  }
}

}  // namespace

NGSearchBar::NGSearchBar() {
  m_inputTimer.SetMethod(&NGSearchBar::OnInputTimer);
  m_placeTimer.SetMethod(&NGSearchBar::OnPlaceTimer);
}

// Handlers registered with this object must not outlive it. After Uninit the ids are already
// reset, so removing them again does nothing.
NGSearchBar::~NGSearchBar() {
  RemoveHandlers();
  m_inputTimer.Erase(0);
  m_placeTimer.Erase(0);
}

STDMETHODIMP NGSearchBar::Create(ILXElement* parent, DWORD flags) {
  (void)Base::Create(parent, flags);
  const CZRStringW layout = Util::GetXtmlPrefix() + u"navigatescreen.xml|searchBar";
  if (FAILED(InitLXElementByXtml(layout, ThisElement(), parent, nullptr, 0))) {
    LogWriteText(kFile, __LINE__, u"NGSearchBar::Create", 2, kTag, u"the search bar's layout cannot be loaded");
    return E_FAIL;
  }
  // The chain stops at the first part not found, leaving the later pointers null. That is why the
  // other methods test m_edit and m_editFrame before using them.
  const bool found = GetChildElementAs(ThisElement(), u"searchedit", &m_edit) &&
                     Util::GetChildFrame(ThisElement(), u"searchbutton", &m_button) &&
                     Util::GetChildFrame(ThisElement(), u"searchpanel", &m_panel) &&
                     Util::GetChildFrame(ThisElement(), u"searchedit_frame", &m_editFrame) &&
                     Util::GetChildFrame(ThisElement(), u"bkgframe", &m_background);
  // The favorites button is optional: when the slot is empty or the button fails to build, the bar
  // goes on without it. A button that was made but could not be created as a child is destroyed at
  // once.
  ATL::CComPtr<ILXControl> favorites;
  if (FavoritesButtonSlot::Create(&favorites) && SUCCEEDED(favorites->Create(ThisElement(), 0))) {
    (void)favorites->SetPosition(kFavoritesX, kFavoritesY);
    m_favorites = favorites;
  } else if (favorites) {
    (void)favorites->Destroy();
  }
  if (!found) {
    LogWriteText(kFile, __LINE__, u"NGSearchBar::Create", 2, kTag, u"a part of the search bar is missing");
    return 0;
  }
  (void)SetSize(kWidth, kHeight);
  (void)m_panel->SetRectValues(251, 40, 251 + 508, 40 + 38);
  (void)m_background->SetRectValues(0, 28, 1009, 28 + 78);
  (void)m_background->SetOption(kFrameworkSetting, 1);
  SetEditFormat(m_edit);
  (void)m_edit->SetOption(kFrameworkSetting, 1);
  (void)SetFocus();
  (void)m_events.AddEventListener(m_edit, LXE_EDITNOTIFY, &NGSearchBar::OnEditNotify);
  (void)m_events.AddEventListener(m_button, kButtonClick, &NGSearchBar::OnSearchButtonClick);
  (void)m_messages.Attach(m_edit);
  (void)m_messages.AddMessageListener(m_edit, kKeyDown, &NGSearchBar::OnEditKeyMsg);
  // The ids are kept so that RemoveHandlers can unregister exactly these three.
  m_switchBegin = AddEventHandler(EventId::kScreenSwitchBegin, this, &NGSearchBar::OnScreenSwitchBegin);
  m_switchEnd = AddEventHandler(EventId::kScreenSwitchEnd, this, &NGSearchBar::OnScreenSwitchEnd);
  m_workArea = AddEventHandler(EventId::kWorkAreaChanged, this, &NGSearchBar::OnWorkAreaChanged);
  (void)m_placeTimer.SetTimeout(kPlaceMs, kPlaceTimer);
  // 1 for a bar built whole, 0 (above) for a layout that lacks a part.
  return 1;
}

// Uninit still needs m_favorites to close its panel, and the listeners must go before the elements
// they listen to are released.
STDMETHODIMP NGSearchBar::OnDestroy() {
  (void)Uninit();
  m_events.RemoveAll();
  m_messages.Detach();
  if (m_favorites) (void)m_favorites->Destroy();
  m_favorites.Release();
  m_edit.Release();
  m_button.Release();
  m_panel.Release();
  m_editFrame.Release();
  m_background.Release();
  return Base::OnDestroy();
}

// Brings the window to the foreground before focusing the edit, so that typing reaches it. Answers
// 1 when there is no edit.
STDMETHODIMP NGSearchBar::SetFocus() {
  if (!m_edit) return 1;
  HWND window = nullptr;
  (void)GetWindowHandle(&window);
  if (window) (void)::SetForegroundWindow(window);
  (void)m_edit->SetFocus();
  return S_OK;
}

STDMETHODIMP NGSearchBar::SetOwnerCallback(void (*callback)(bool shown, void* context), void* context) {
  m_ownerCallback = callback;
  m_ownerContext = context;
  return S_OK;
}

void NGSearchBar::TellOwner(bool shown) {
  if (m_ownerCallback) m_ownerCallback(shown, m_ownerContext);
}

// Resetting each id makes a second call harmless, which matters because both Uninit and the
// destructor come here.
void NGSearchBar::RemoveHandlers() {
  for (EventBus::HandlerId* id : {&m_switchBegin, &m_switchEnd, &m_workArea}) {
    if (*id != EventBus::kNoHandler) EventBus::RemoveHandlerById(*id);
    *id = EventBus::kNoHandler;
  }
}

// Runs once; later calls return at the flag. Handlers and timers are stopped first so that none of
// them calls into a manager that has been shut down. The owner callback is cleared last, so a
// report made while the manager shuts down can still reach the owner. The timer methods are set
// only in the constructor, so a bar cannot be put back to work after this.
STDMETHODIMP NGSearchBar::Uninit() {
  if (m_uninitialised) return S_OK;
  m_uninitialised = true;
  RemoveHandlers();
  m_placeTimer.Erase(kPlaceTimer);
  m_inputTimer.Erase(0);
  m_placeTimer.Erase(0);
  m_inputTimer.SetMethod(nullptr);
  m_placeTimer.SetMethod(nullptr);
  FavoritesButtonSlot::ClosePanel(m_favorites);
  m_manager.Uninit();
  m_ownerCallback = nullptr;
  m_ownerContext = nullptr;
  return S_OK;
}

// A missing edit, a failed read and an empty edit all give an empty string, and callers treat them
// alike.
std::u16string NGSearchBar::EditText() const {
  CZRBSTR text;
  if (!m_edit || FAILED(m_edit->GetText(&text)) || !text) return u"";
  return std::u16string(text);
}

RECT NGSearchBar::EditFrameRect() const {
  RECT rect{};
  if (m_editFrame) (void)m_editFrame->GetScreenRect(&rect);
  return rect;
}

// Gives the manager its anchor in screen coordinates, taken from the edit's frame. It waits for a
// timer instead of running in Create, so the frame is measured later than the bar is built. A
// frame with left 300 and bottom 200 gives 298 and 200.
HRESULT NGSearchBar::OnPlaceTimer(UINT id) {
  if (id != kPlaceTimer) return S_OK;
  const RECT frame = EditFrameRect();
  ATL::CComQIPtr<ILXFrame> self(ThisElement());
  (void)m_manager.Init(self, frame.left - 2, frame.bottom);
  return S_OK;
}

HRESULT NGSearchBar::OnEditNotify(DWORD, ILXElement*, IUnknown* argument) {
  ATL::CComQIPtr<IZRData> data(argument);
  DWORD code = 0;
  if (!data || FAILED(data->GetDword(u"dwNotify", &code)) || code != kEditChange) return S_OK;
  // Each change restarts the wait, so a quick run of keystrokes leads to one lookup, kInputMs
  // after the last of them.
  m_inputTimer.Erase(kInputTimer);
  (void)m_inputTimer.SetTimeout(kInputMs, kInputTimer);
  return S_OK;
}

// Handles the text once typing has paused. An unarmed tick comes from a word that OnWordChosen
// wrote into the edit: it arms the timer again and looks nothing up, and m_lastText keeps what the
// user typed. Empty text hides both the suggestion box and the search page.
HRESULT NGSearchBar::OnInputTimer(UINT id) {
  if (id != kInputTimer) return S_OK;
  const std::u16string text = EditText();
  if (!m_armed) {
    m_armed = true;
    return S_OK;
  }
  if (text.empty()) {
    m_lastText.clear();
    m_manager.ShowSmartBox(false);
    m_manager.ShowSearchPage(false);
    TellOwner(false);
    return S_OK;
  }
  m_lastText = text;
  (void)m_manager.Search(text, 1);
  return S_OK;
}

// The arrow keys send the last typed text along, not the edit's present content, which may be a
// word picked from the box.
HRESULT NGSearchBar::OnEditKeyMsg(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (!message) return S_OK;
  const UINT key = static_cast<UINT>(message->words[4]);
  if (key == kUp || key == kDown) {
    (void)m_manager.SendKeyToSmartBox(key, m_lastText);
  } else if (key == kEnter) {
    (void)m_manager.SendKeyToSmartBox(kEnter, u"");
    (void)OnSearchButtonClick(nullptr);
  }
  return S_OK;
}

// Reads the edit directly, so a search need not wait for the input timer. The sender is not used,
// which lets OnEditKeyMsg pass null.
HRESULT NGSearchBar::OnSearchButtonClick(ILXElement*) {
  const std::u16string text = EditText();
  LogWrite(kFile, __LINE__, u"NGSearchBar::OnEvt_SearchButtonClick", 3, kTag, u"OnEvt_SearchButtonClick %s",
           text.c_str());
  if (!text.empty()) (void)m_manager.Search(text, 0);
  return S_OK;
}

void NGSearchBar::OnWordChosen(std::u16string word, int) {
  if (!m_edit) return;
  // An edit given its own text raises no change, which would leave the
  // next typed change unlooked-up.
  if (word == EditText()) return;
  // Must come before SetText: the change it raises starts the input timer, and the cleared flag
  // makes that tick skip the lookup.
  m_armed = false;
  (void)m_edit->SetText(word.c_str());
  (void)m_edit->SetSel(-1, -1);
}

// The text is cleared only when the page hides and the caller asks for it. Focus returns to the
// edit in both cases, so the user can go on typing.
void NGSearchBar::OnSearchPageVisible(bool shown, bool clearText) {
  if (!shown && clearText && m_edit) (void)m_edit->SetText(u"");
  TellOwner(shown);
  (void)SetFocus();
}

// Acts only when leaving the navigation screen for a different one. The edit keeps its text, which
// lets OnScreenSwitchEnd bring the page back.
bool NGSearchBar::OnScreenSwitchBegin(int from, int to) {
  if (Desk_GetScreenId(from) == kNavigateScreenId && Desk_GetScreenId(to) != kNavigateScreenId) {
    m_manager.ShowSearchPage(false);
    TellOwner(false);
  }
  return true;
}

bool NGSearchBar::OnScreenSwitchEnd(int from, int to) {
  if (Desk_GetScreenId(from) != kNavigateScreenId && Desk_GetScreenId(to) == kNavigateScreenId) {
    (void)SetFocus();
    // The page returns only if there is still text to go with it and the manager already has a
    // page; no new search is started.
    if (!EditText().empty() && m_manager.HasSearchPage()) {
      m_manager.ShowSearchPage(true);
      TellOwner(true);
    }
  }
  return true;
}

// The edit's frame may have moved on the screen, so its rectangle is read afresh instead of
// reusing the anchor given to Init.
bool NGSearchBar::OnWorkAreaChanged(int, int) {
  const RECT frame = EditFrameRect();
  (void)m_manager.OnWorkAreaChanged(frame.left - 2, frame.bottom + 2);
  return true;
}
