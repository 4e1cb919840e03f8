// The check button, the tab button and tab panel, and the hotkey edit
// (uikit/LXControls.h).
#pragma once

#include <string>

#include "Elements.h"
#include "uikit/LXControls.h"

namespace uikit {

class CheckButtonElement final : public ButtonFaceT<ILXCheckButton> {
 public:
  CheckButtonElement();
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetChecked(BOOL checked) override;
  STDMETHODIMP GetChecked(BOOL* checked) override;
  void PaintSelf(void* canvas, const RECT& rect) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;

 private:
  bool m_checked = false;
};

class TabPanelElement;

class TabButtonElement final : public ButtonFaceT<ILXTabButton> {
 public:
  TabButtonElement();
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetPushed(BOOL pushed) override;
  STDMETHODIMP GetPushed(BOOL* pushed) override;
  void PaintSelf(void* canvas, const RECT& rect) override;
  bool Pushed() const { return m_pushed; }
  // Changes the state and raises LXE_TABPUSHED; false when it was so already.
  bool ChangePushed(bool pushed);

 protected:
  bool ShowsPressed() override { return m_pushed; }
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;

 private:
  bool m_pushed = false;
};

class TabPanelElement final : public FrameFace<ILXTabPanel> {
 public:
  TabPanelElement();
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP BindPageContainer(ILXFrame* container) override;
  STDMETHODIMP GetPageContainer(ILXFrame** container) override;
  STDMETHODIMP GetTabCount(LONG* count) override;
  STDMETHODIMP SelectTab(LONG index) override;
  STDMETHODIMP GetSelectedTab(LONG* index) override;
  // The tabs of the subtree, in tree order.
  std::vector<TabButtonElement*> Tabs();

 protected:
  void OnTearDown() override;

 private:
  ComPtr<ILXFrame> m_container;
};

class HotkeyEditElement final : public TextFaceT<ILXHotkeyEdit> {
 public:
  HotkeyEditElement();
  HRESULT QueryFace(REFIID iid, void** out) override;
  STDMETHODIMP SetHotKey(WORD virtualKey, WORD modifiers) override;
  STDMETHODIMP GetHotKey(WORD* virtualKey, WORD* modifiers) override;
  STDMETHODIMP SetRules(WORD invalidCombinations, WORD defaultModifiers) override;

 protected:
  void OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) override;

 private:
  void ShowValue();
  // A key down while focused: true when the edit took it.
  bool TakeKey(UINT vk);

  WORD m_key = 0;
  WORD m_modifiers = 0;
  WORD m_invalid = 0;
  WORD m_default = 0;
};

// The combination as the hotkey edit shows it ("Ctrl + Alt + D"); empty for
// no key and no modifiers.
std::u16string HotkeyText(WORD virtualKey, WORD modifiers);

}  // namespace uikit
