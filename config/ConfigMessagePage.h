// The message page of the settings centre: the system and share message
// switches (roaming booleans 9 and 10), the dynamic-message mode in three
// radios (roaming number 11) and a scrolling list of the user's installed
// push-capable applications, each with its own message switch (application
// boolean 6). The values appear 10 ms after each load.
//
// Against the letter of the system's page:
// - a row whose switch is pending keeps showing the pending value on a
//   reload and on a change reported by the roaming library, so the row
//   shows what Apply writes and a second click cancels the change;
// - the page is the process's live message page from construction; the
//   destructor unregisters the callback and clears the pointer before
//   anything else goes, so a callback already posted finds no page.
#pragma once

#include <map>

#include "atl/atlbase.h"
#include "config/ConfigPageBase.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXListeners.h"
#include "core/LXPlatformCallbacks.h"
#include "uikit/uikit.h"

class ConfigMessagePage : public ConfigPageBase {
 public:
  static constexpr DWORD kSystemIndex = 9;
  static constexpr DWORD kShareIndex = 10;
  static constexpr DWORD kModeIndex = 11;
  static constexpr DWORD kAppSwitchIndex = 6;
  static constexpr UINT kLoadDelayMs = 10;
  static constexpr DWORD kEvenRowColor = 0xFFEBEBEB;

  explicit ConfigMessagePage(HWND owner);
  ~ConfigMessagePage() override;

  // The page factory's maker of kind 1.
  static ConfigPageBase* Make(HWND owner);
  // The live message page, or null.
  static ConfigMessagePage* Live();

  bool Create(ILXElement* parent) override;
  void Show(int command) override;
  bool LoadValues(bool roamingOnly) override;
  bool Apply() override;
  bool IsChanged() override;
  void DiscardChanges() override {}

  HRESULT OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument);
  static void CALLBACK OnAppRoamSettingChanged(DWORD appId, DWORD index, void* context);

  const std::map<DWORD, bool>& Pending() const { return m_pending; }
  // 0 refuse all, 1 accept all, 2 accept from the switched-on applications.
  DWORD GetDynMsgMode();

 private:
  HRESULT OnPageDestroyed(ILXElement* sender);
  HRESULT OnLoadTimer(UINT timerId);
  void LoadMessageSettings();
  void ShowMode(DWORD mode);
  void EnableList(bool enabled);
  void LoadAppList();
  void ClearAppList();
  void CreateAppListItem(DWORD appId, const char16_t* name, const char16_t* logo, bool on, size_t index);
  void ShowRowState(ILXElement* row, bool on);
  void RecordAppSwitch(DWORD appId, bool value);
  bool RowValue(DWORD appId, bool stored) const;
  void Refuse(ILXCheckButton* sender);
  void DetachListener();
  bool Built() const;
  static bool Ticked(ILXCheckButton* box);
  static void Tick(ILXCheckButton* box, bool ticked);

  CLXEventListenerHelper<ConfigMessagePage> m_events{this};
  CLXEventListenerPtr<ConfigMessagePage> m_listener{this};
  ATL::CComPtr<ILXControl> m_page;
  ATL::CComPtr<ILXFrame> m_appList;
  ATL::CComPtr<ILXCheckButton> m_system;
  ATL::CComPtr<ILXCheckButton> m_share;
  ATL::CComPtr<ILXCheckButton> m_acceptAll;
  ATL::CComPtr<ILXCheckButton> m_refuseAll;
  ATL::CComPtr<ILXCheckButton> m_acceptChosen;
  ATL::CComPtr<ILXScrollView> m_scroll;
  std::map<DWORD, bool> m_pending;
  CZRTimerCallbackPtr<ConfigMessagePage> m_loadTimer{this};
};
