// The hotkey panel of the general page: the list with its one row (hotkey
// 4, switch to the Windows desktop, roaming number 4) and the button that
// restores the default.
//
// Against the letter of the system's first panel, which wrote the number
// unchecked: before anything is written, CanCommit refuses a changed hotkey
// that is the host's hotkey 3 or modifiers without a key, or that cannot be
// registered (a trial registration, released at once), with a message that
// names the problem.
#pragma once

#include <memory>
#include <vector>

#include "atl/atlbase.h"
#include "config/ConfigHotkeyListItem.h"
#include "core/LXEventListenerHelper.h"
#include "uikit/uikit.h"

class ConfigHotkeyPanel {
 public:
  explicit ConfigHotkeyPanel(HWND owner);
  ~ConfigHotkeyPanel();
  ConfigHotkeyPanel(const ConfigHotkeyPanel&) = delete;
  ConfigHotkeyPanel& operator=(const ConfigHotkeyPanel&) = delete;

  bool Create(ILXElement* container);
  // Rebuilds the rows from the stored values (an unapplied edit goes).
  bool LoadItems();
  bool IsChanged() const;
  // False, after a message box owned by the settings window, when a changed
  // row's combination cannot be the hotkey; nothing is written then.
  bool CanCommit();
  bool Commit();
  HRESULT OnEvent(ILXElement* sender);

  const std::vector<std::unique_ptr<ConfigHotkeyListItem>>& Rows() const { return m_rows; }

 private:
  HRESULT OnPanelDestroyed(ILXElement* sender);

  ATL::CComPtr<ILXControl> m_panel;
  ATL::CComPtr<ILXFrame> m_list;
  ATL::CComPtr<ILXElement> m_defaultButton;
  std::vector<std::unique_ptr<ConfigHotkeyListItem>> m_rows;
  HWND m_owner;
  CLXEventListenerHelper<ConfigHotkeyPanel> m_events{this};
};
