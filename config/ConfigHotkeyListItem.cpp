/*
 * Drives one hotkey row through two copies of its entry, the stored one and the edited one. Create
 * builds the elements and fills both copies; a click on the text then runs BeginEdit, and the
 * focus message of the hotkey edit runs OnHotkeyEditDone, which takes the typed keys into the
 * edited copy and fires kConfigChanged. No setting is written here: the owner reads Edited, stores
 * it and calls Commit, which makes the two copies agree again.
 */
#include "config/ConfigHotkeyListItem.h"

#include "config/ConfigColorFill.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "infohub/infohub.h"
#include "winapi/window.h"

namespace {

constexpr char16_t kRowLayout[] = u"ConfigCenter.xml|HotkeyListItem";
constexpr char16_t kEditingBackground[] = u"AppFramework\\configcenter\\hotkey_select_bg.png";

void Show(IUnknown* element, bool shown) {
  ATL::CComQIPtr<ILXFrame> frame(element);
  if (frame) (void)frame->Show(shown ? SW_SHOW : SW_HIDE);
}

}  // namespace

ConfigHotkeyListItem::~ConfigHotkeyListItem() {
  m_events.RemoveAll();
  m_messages.Detach();
}

void ConfigHotkeyListItem::Create(ILXElement* list, const HotkeyEntry* value, int index) {
  if (list == nullptr || value == nullptr) return;
  const CZRStringW layout = Util::GetXtmlPrefix() + kRowLayout;
  if (FAILED(CreateLXElementByXtml<ILXControl>(layout, &m_row, list, nullptr)) || !m_row) return;
  if (!GetChildElementAs(m_row, u"HotKey_WholePannel", &m_whole) ||
      !GetChildElementAs(m_row, u"HotKey_Title", &m_title) || !GetChildElementAs(m_row, u"HotKey_Text", &m_text) ||
      !GetChildElementAs(m_row, u"HotKey_Edit", &m_edit) || !GetChildElementAs(m_row, u"HotKey_TipText", &m_tip)) {
    return;
  }
  // A key pressed without modifier gets Ctrl+Alt, as in the Windows control.
  (void)m_edit->SetRules(HKCOMB_NONE, HOTKEYF_CONTROL | HOTKEYF_ALT);
  // Must be set before SetEntry, which shows the texts on a built row alone. After one of the
  // failed returns above it stays false, and IsChanged then answers false.
  m_built = true;
  SetEntry(*value);
  (void)m_row->Show(SW_SHOW);
  (void)m_events.AddEventListener(m_text, LXE_CLICK, &ConfigHotkeyListItem::BeginEdit);
  (void)m_messages.Attach(m_edit);
  (void)m_messages.AddMessageListener(m_edit, LXM_FOCUSCHANGE, &ConfigHotkeyListItem::OnHotkeyEditDone);
  m_index = index;
  SetParityFill();
}

void ConfigHotkeyListItem::SetEntry(const HotkeyEntry& value) {
  m_stored = value;
  m_edited = value;
  if (!m_built) return;
  (void)m_title->SetText(m_edited.title);
  ShowText();
}

// Compares the key pair alone. With Ctrl+Alt (2 | 4 = 6) and Z (0x5A) stored, typing the same
// again is no change, while X (0x58) is one.
bool ConfigHotkeyListItem::IsChanged() const {
  return m_built && (m_edited.modifiers != m_stored.modifiers || m_edited.key != m_stored.key);
}

void ConfigHotkeyListItem::Commit() {
  m_stored.modifiers = m_edited.modifiers;
  m_stored.key = m_edited.key;
}

// Touches the edited copy alone, so the row counts as changed until Commit if the default differs
// from the stored keys. It fires no event; that is left to the caller.
void ConfigHotkeyListItem::RestoreDefault() {
  m_edited.modifiers = m_edited.defaultModifiers;
  m_edited.key = m_edited.defaultKey;
  if (m_built) ShowText();
}

void ConfigHotkeyListItem::ShowText() {
  (void)m_text->SetText(HotkeyEntry::FormatText(m_edited.modifiers, m_edited.key));
}

void ConfigHotkeyListItem::SetParityFill() {
  if (ATL::CComPtr<IUnknown> fill = ConfigColorFill(m_index % 2 == 0 ? kEvenRowColor : kOddRowColor)) {
    (void)m_row->SetBackground(fill);
  }
}

HRESULT ConfigHotkeyListItem::BeginEdit(ILXElement*) {
  if (!m_built) return S_OK;
  ATL::CComPtr<ILXImage> picture;
  if (Util::QueryPlatformService(uikit::clsid::Image, __uuidof(ILXImage), reinterpret_cast<void**>(&picture)) &&
      picture) {
    (void)picture->LoadFromFile(Util::GetResPrefix() + kEditingBackground);
    (void)m_row->SetBackground(picture);
  }
  (void)m_title->SetTextColor(kEditingTextColor);
  Show(m_text, false);
  Show(m_edit, true);
  // Set before the focus moves, because OnHotkeyEditDone ends an edit just when this flag is set.
  m_editing = true;
  (void)m_edit->SetFocus();
  (void)m_edit->SetHotKey(m_edited.key, m_edited.modifiers);
  Show(m_tip, true);
  (void)m_tip->SetTextColor(kEditingTextColor);
  (void)m_row->Redraw(0);
  return S_OK;
}

HRESULT ConfigHotkeyListItem::OnHotkeyEditDone(LXMessage* message, BOOL*, LXWORD*, LXWORD) {
  if (message == nullptr || !m_built) return S_OK;
  if (message->words[4] == 0 && m_editing) {
    // Cleared before the edit is hidden, so a further focus message caused by the hiding cannot
    // end the same edit twice.
    m_editing = false;
    WORD key = 0;
    WORD modifiers = 0;
    // If the read fails, the edited copy keeps its earlier keys and ShowText shows those.
    if (SUCCEEDED(m_edit->GetHotKey(&key, &modifiers))) {
      m_edited.key = key;
      m_edited.modifiers = modifiers;
    }
    ShowText();
    Show(m_text, true);
    Show(m_edit, false);
    Show(m_tip, false);
    (void)m_tip->SetTextColor(kIdleTextColor);
    (void)m_title->SetTextColor(kIdleTextColor);
    SetParityFill();
    (void)m_row->Redraw(0);
    FireEventNoArgs(EventId::kConfigChanged);
  }
  // Reached on focus messages that end no edit as well: without a login the edited copy goes back
  // to the default.
  if (GetLoginStatus() == LOGIN_STATUS_NOTLOGIN) RestoreDefault();
  return S_OK;
}
