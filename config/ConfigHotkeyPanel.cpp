/*
 * Owns the hotkey rows and carries their edits to the roaming settings in two steps. CanCommit
 * checks the changed rows and explains a refusal; Commit writes without checking, so it has to
 * follow a successful CanCommit. The default button changes the rows' edited values alone, and
 * these reach the settings by the same path.
 */
#include "config/ConfigHotkeyPanel.h"

#include "core/ClickReport.h"
#include "core/ConfigString.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "core/LXElementCreate.h"
#include "core/Log.h"
#include "core/ShellAidBinding.h"
#include "infohub/infohub.h"

namespace {

constexpr char16_t kPanelLayout[] = u"ConfigCenter.xml|PageHotkey";
constexpr UINT kInfoBox = 0x40;

}  // namespace

ConfigHotkeyPanel::ConfigHotkeyPanel(HWND owner) : m_owner(owner) {}

ConfigHotkeyPanel::~ConfigHotkeyPanel() {
  // The rows go first, so each one drops its own listeners before the panel removes its own.
  m_rows.clear();
  m_events.RemoveAll();
}

bool ConfigHotkeyPanel::Create(ILXElement* container) {
  if (container == nullptr) return false;
  const CZRStringW layout = Util::GetXtmlPrefix() + kPanelLayout;
  if (FAILED(CreateLXElementByXtml<ILXControl>(layout, &m_panel, container, nullptr)) || !m_panel) return false;
  (void)m_events.AddEventListener(m_panel, LXE_DESTROYED, &ConfigHotkeyPanel::OnPanelDestroyed);
  (void)GetChildElementAs(m_panel, u"BtnSetDefault", &m_defaultButton);
  (void)GetChildElementAs(container, u"HotKeyListCtrl", &m_list);
  // A missing list or button fails the whole panel. The destroy listener is already attached by
  // then, so the references taken are still released with the element.
  if (!m_list || !m_defaultButton) return false;
  (void)m_events.AddEventListener(m_defaultButton, LXE_CLICK, &ConfigHotkeyPanel::OnEvent);
  return LoadItems();
}

bool ConfigHotkeyPanel::LoadItems() {
  m_rows.clear();
  if (m_list) {
    LONG count = 0;
    (void)m_list->GetChildCount(&count);
    // Child 0 is taken each time because a removal moves the others down; counting the index up
    // would skip every second child. The count read beforehand bounds the loop.
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      if (FAILED(m_list->GetChildAt(0, &child)) || !child) break;
      (void)m_list->RemoveChild(child);
    }
  }
  HotkeyEntry value =
      HotkeyEntry::FromStored(HotkeyEntry::kSwitchToWindows, DLW_stGetRoamNumber(HotkeyEntry::kSwitchToWindows));
  value.title = LoadConfigString(u"Hotkey_SwitchToWindows");
  auto row = std::make_unique<ConfigHotkeyListItem>();
  row->Create(m_list, &value, 1);
  // The row is kept even if its Create failed. Such a row reports no change, so CanCommit and
  // Commit pass over it.
  m_rows.push_back(std::move(row));
  return true;
}

bool ConfigHotkeyPanel::IsChanged() const {
  for (const auto& row : m_rows) {
    if (row->IsChanged()) return true;
  }
  return false;
}

bool ConfigHotkeyPanel::CanCommit() {
  for (const auto& row : m_rows) {
    if (!row->IsChanged()) continue;
    const HotkeyEntry& edited = row->Edited();
    const HotkeyProblem problem =
        CheckHotkey(edited.modifiers, edited.key, DLW_stGetRoamNumber(HotkeyEntry::kOtherHostHotkey), m_owner);
    if (problem == HotkeyProblem::None) continue;
    LogWrite(u"file", __LINE__, u"func", 2, u"ConfigHotkeyPanel", u"hotkey %lu refused: 0x%04lx (problem %d)",
             edited.id, edited.Stored(), static_cast<int>(problem));
    // Whatever is neither NoKey nor SameAsOther gets the in-use text.
    const LPCWSTR key = problem == HotkeyProblem::NoKey         ? u"HOTKEY_REFUSED_NO_KEY"
                        : problem == HotkeyProblem::SameAsOther ? u"HOTKEY_REFUSED_SAME_AS_OTHER"
                                                                : u"HOTKEY_REFUSED_IN_USE";
    CZRStringW text = LoadConfigString(key);
    (void)text.Replace(u"$KEY$", HotkeyEntry::FormatText(edited.modifiers, edited.key));
    // The box may outlive this panel: nothing of it is touched afterwards.
    (void)Util::ShowODMessageBox(m_owner, text, LoadConfigString(u"LoginPanel_InvalidAccountTitle"), kInfoBox);
    // The first refused row ends the check, so one message box appears at most.
    return false;
  }
  return true;
}

bool ConfigHotkeyPanel::Commit() {
  for (const auto& row : m_rows) {
    if (!row->IsChanged()) continue;
    const HotkeyEntry& edited = row->Edited();
    DLW_stSetRoamNumber(edited.id, static_cast<LONG>(edited.Stored()));
    if (edited.id == HotkeyEntry::kSwitchToWindows) (void)ReportClick("0x8001cce");
    // Makes the stored copy equal to what was just written; without it IsChanged would stay true
    // and the next Commit would write the number again.
    row->Commit();
  }
  return true;
}

HRESULT ConfigHotkeyPanel::OnEvent(ILXElement*) {
  if (GetLoginStatus() == LOGIN_STATUS_NOTLOGIN) {
    (void)Util::ShowODMessageBox(m_owner, LoadConfigString(u"SETTING_CANT_CHANGE_WHEN_IDLE"),
                                 LoadConfigString(u"LoginPanel_InvalidAccountTitle"), kInfoBox);
    return S_OK;
  }
  // Just the edited values change here. One event after the loop covers all rows, and the settings
  // keep their old numbers until Commit.
  for (const auto& row : m_rows) row->RestoreDefault();
  (void)ReportClick("0x8001ccf");
  FireEventNoArgs(EventId::kConfigChanged);
  return S_OK;
}

// Drops the panel's element references but keeps the rows with their values. A later LoadItems
// finds no list, and its new row stays unbuilt.
HRESULT ConfigHotkeyPanel::OnPanelDestroyed(ILXElement*) {
  m_panel.Release();
  m_list.Release();
  m_defaultButton.Release();
  m_events.RemoveAll();
  return S_OK;
}
