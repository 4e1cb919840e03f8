// The general page of the settings centre: six check buttons over four
// stores (custom boolean 0, the local search's allow flag, the settings
// store's screen-on-start switch, roaming booleans 8 and 13 and the data
// centre's privacy flag) and the hotkey panel. Clicks are recorded and
// written when the settings centre applies its pages.
//
// Against the letter of the system's first page:
// - a reload after a login leaves a box with a pending change showing that
//   change (the pending value is what Apply writes);
// - a failed SetSwitchScreenOnStart is logged, keeps its change pending and
//   makes Apply answer false;
// - a changed hotkey that cannot be the hotkey makes Apply answer false
//   before anything is written (ConfigHotkeyPanel::CanCommit).
#pragma once

#include <map>
#include <memory>

#include "atl/atlbase.h"
#include "config/ConfigHotkeyPanel.h"
#include "config/ConfigPageBase.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "uikit/uikit.h"

class ConfigGeneralPage : public ConfigPageBase {
 public:
  static constexpr DWORD kExitIndex = 8;
  static constexpr DWORD kScreenOnLoginIndex = 13;
  static constexpr DWORD kStartupIndex = 0;

  explicit ConfigGeneralPage(HWND owner);
  ~ConfigGeneralPage() override;

  bool Create(ILXElement* parent) override;
  void Show(int command) override;
  bool LoadValues(bool roamingOnly) override;
  bool Apply() override;
  bool IsChanged() override;
  void DiscardChanges() override {}

  HRESULT OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument);

  ConfigHotkeyPanel& HotkeyPanel() { return *m_hotkeyPanel; }
  const std::map<DWORD, bool>& Pending() const { return m_pending; }

 private:
  HRESULT OnPageDestroyed(ILXElement* sender);
  void ReportChanges();
  void Refuse(ILXCheckButton* sender, bool newState);
  void TogglePending(DWORD index, bool ticked);
  void DetachSwitchListener();
  static bool Ticked(ILXCheckButton* box);
  static void Tick(ILXCheckButton* box, bool ticked);
  bool Built() const;

  CLXEventListenerPtr<ConfigGeneralPage> m_switchListener{this};
  CLXEventListenerHelper<ConfigGeneralPage> m_events{this};
  ATL::CComPtr<ILXControl> m_page;
  ATL::CComPtr<ILXFrame> m_hotkeyContainer;
  ATL::CComPtr<ILXCheckButton> m_startup;
  ATL::CComPtr<ILXCheckButton> m_exit;
  ATL::CComPtr<ILXCheckButton> m_privacy;
  std::map<DWORD, bool> m_pending;
  std::unique_ptr<ConfigHotkeyPanel> m_hotkeyPanel;
  ATL::CComPtr<ILXCheckButton> m_localSearch;
  ATL::CComPtr<ILXCheckButton> m_screenOnStart;
  ATL::CComPtr<ILXCheckButton> m_screenOnLogin;
  bool m_screenOnStartChanged = false;
  bool m_startupChanged = false;
  bool m_privacyChanged = false;
  bool m_localSearchChanged = false;
};
