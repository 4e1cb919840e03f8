// One row of the hotkey list: its title, the combination as text, and an
// in-place hotkey edit shown while the text is being edited.
#pragma once

#include "atl/atlbase.h"
#include "config/HotkeyEntry.h"
#include "core/LXEventListenerHelper.h"
#include "core/LXMessageListenerHelper.h"
#include "uikit/uikit.h"

class ConfigHotkeyListItem {
 public:
  static constexpr DWORD kEvenRowColor = 0xFFF5F5F5;
  static constexpr DWORD kOddRowColor = 0xFFEBEBEB;
  static constexpr DWORD kEditingTextColor = 0xFFFFFFFF;
  static constexpr DWORD kIdleTextColor = 0xFF000000;

  ConfigHotkeyListItem() = default;
  ~ConfigHotkeyListItem();
  ConfigHotkeyListItem(const ConfigHotkeyListItem&) = delete;
  ConfigHotkeyListItem& operator=(const ConfigHotkeyListItem&) = delete;

  void Create(ILXElement* list, const HotkeyEntry* value, int index);
  // Keeps the value as stored and as edited and shows it.
  void SetEntry(const HotkeyEntry& value);
  bool IsChanged() const;
  void Commit();
  void RestoreDefault();

  const HotkeyEntry& Stored() const { return m_stored; }
  const HotkeyEntry& Edited() const { return m_edited; }
  bool IsEditing() const { return m_editing; }

  HRESULT BeginEdit(ILXElement* sender);
  HRESULT OnHotkeyEditDone(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);

 private:
  void ShowText();
  void SetParityFill();

  ATL::CComPtr<ILXControl> m_row;
  ATL::CComPtr<ILXTextElement> m_title;
  ATL::CComPtr<ILXTextElement> m_text;
  ATL::CComPtr<ILXHotkeyEdit> m_edit;
  ATL::CComPtr<ILXTextElement> m_tip;
  ATL::CComPtr<ILXElement> m_whole;
  CLXEventListenerHelper<ConfigHotkeyListItem> m_events{this};
  CLXMessageListenerHelper<ConfigHotkeyListItem> m_messages{this};
  HotkeyEntry m_stored;
  HotkeyEntry m_edited;
  int m_index = 0;
  bool m_built = false;
  bool m_editing = false;
};
