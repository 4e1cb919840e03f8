#include "Controls.h"

#include <vector>

#include "RadioGroup.h"
#include "sharedkit/ZRData.h"
#include "winapi/hotkey.h"
#include "winapi/input.h"
#include "winapi_gdi/gdi.h"

namespace uikit {

namespace {

constexpr DWORD kTextColor = 0xFF333333;
constexpr DWORD kBoxBorder = 0xFF8A8A8A;
constexpr DWORD kBoxFill = 0xFFFFFFFF;
constexpr DWORD kTickColor = 0xFF2F7FD8;
constexpr DWORD kTabFill = 0xFFE6E6E6;
constexpr DWORD kTabPushedFill = 0xFFFFFFFF;
constexpr LONG kBoxSize = 14;

// The event's argument: one boolean under its name.
ComPtr<IZRData> BoolData(const char16_t* name, bool value) {
  ComPtr<IZRData> data;
  if (Util::Data::CreateZRData(&data)) (void)data->SetBool(name, value ? TRUE : FALSE);
  return data;
}

bool HasImage(ILXButton* button) {
  ComPtr<ILXImage> image;
  return SUCCEEDED(button->GetStateImage(0, &image)) && image;
}

std::u16string KeyName(UINT vk, bool extended) {
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  const LONG lParam = static_cast<LONG>((scan << 16) | (extended ? (1u << 24) : 0));
  WCHAR buffer[64];
  const int n = GetKeyNameTextW(lParam, buffer, 64);
  return std::u16string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

bool IsModifierKey(UINT vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || (vk >= VK_LSHIFT && vk <= VK_RMENU);
}

// The keys Windows reports as extended (their scan code is the keypad's).
bool IsExtendedKey(UINT vk) {
  return (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE || vk == VK_DIVIDE ||
         vk == VK_NUMLOCK || vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS || vk == VK_RCONTROL ||
         vk == VK_RMENU;
}

WORD HeldModifiers() {
  WORD mods = 0;
  if (GetKeyState(VK_SHIFT) < 0) mods |= HOTKEYF_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) mods |= HOTKEYF_CONTROL;
  if (GetKeyState(VK_MENU) < 0) mods |= HOTKEYF_ALT;
  return mods;
}

// The HKCOMB_* bit of a set of Shift, Ctrl and Alt.
WORD CombinationOf(WORD mods) {
  static const WORD kBits[8] = {HKCOMB_NONE, HKCOMB_S, HKCOMB_C, HKCOMB_SC,
                                HKCOMB_A,    HKCOMB_SA, HKCOMB_CA, HKCOMB_SCA};
  return kBits[mods & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT)];
}

std::u16string ModifierText(WORD modifiers) {
  std::u16string text;
  if (modifiers & HOTKEYF_CONTROL) text += KeyName(VK_CONTROL, false) + u" + ";
  if (modifiers & HOTKEYF_SHIFT) text += KeyName(VK_SHIFT, false) + u" + ";
  if (modifiers & HOTKEYF_ALT) text += KeyName(VK_MENU, false) + u" + ";
  return text;
}

}  // namespace

std::u16string HotkeyText(WORD virtualKey, WORD modifiers) {
  std::u16string text = ModifierText(modifiers);
  if (virtualKey != 0) text += KeyName(virtualKey, (modifiers & HOTKEYF_EXT) != 0);
  return text;
}

// ---------------------------------------------------------------------------
// Check button

CheckButtonElement::CheckButtonElement() : ButtonFaceT<ILXCheckButton>(clsid::CheckButton) {}

HRESULT CheckButtonElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXCheckButton>(this, iid, out)) return S_OK;
  return ButtonFaceT<ILXCheckButton>::QueryFace(iid, out);
}

STDMETHODIMP CheckButtonElement::SetChecked(BOOL checked) {
  m_checked = checked != FALSE;
  Self().MarkDirty();
  return S_OK;
}

STDMETHODIMP CheckButtonElement::GetChecked(BOOL* checked) {
  if (checked == nullptr) return E_POINTER;
  *checked = m_checked ? TRUE : FALSE;
  return S_OK;
}

void CheckButtonElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                          LXWORD* result) {
  // The second click of a double click flips it again, as a Windows check box does.
  if (sender == PublicFace() && (message.Id() == LXM_CLICK || message.Id() == LXM_DBLCLICK)) {
    if (!IsEnabled()) return;
    ComPtr<ILXElement> keep(PublicFace());
    const std::u16string group = RadioGroupOf(*this);
    if (!group.empty()) {
      // A radio is only ever ticked by the user; ticking it again is no change.
      if (m_checked) return;
      m_checked = true;
      MarkDirty();
      UntickRadioGroup(*this, group);
    } else {
      m_checked = !m_checked;
      MarkDirty();
    }
    ComPtr<IZRData> data = BoolData(u"bChecked", m_checked);
    RaiseEvent(LXE_CLICK, data);
    if (!IsDestroyed()) RaiseEvent(LXE_CHECKCHANGED, data);
    return;
  }
  ButtonFaceT<ILXCheckButton>::OnDefaultMessage(sender, message, handled, result);
}

void CheckButtonElement::PaintSelf(void* canvas, const RECT& rect) {
  auto* target = static_cast<HCANVAS>(canvas);
  RECT textRect = rect;
  if (!HasImage(this) && !RadioGroupOf(*this).empty()) {
    PaintRadioMark(canvas, rect.left, rect.top + (rect.bottom - rect.top - kBoxSize) / 2, m_checked, IsEnabled());
    textRect.left += kBoxSize + 6;
  } else if (!HasImage(this)) {
    const LONG top = rect.top + (rect.bottom - rect.top - kBoxSize) / 2;
    RECT box{rect.left, top, rect.left + kBoxSize, top + kBoxSize};
    (void)FillSolidRect(target, &box, kBoxBorder);
    InflateRect(&box, -1, -1);
    (void)FillSolidRect(target, &box, kBoxFill);
    if (m_checked) {
      InflateRect(&box, -2, -2);
      (void)FillSolidRect(target, &box, kTickColor);
    }
    textRect.left += kBoxSize + 6;
  }
  DrawTextInto(target, textRect, Text(), IsEnabled() ? kTextColor : 0xFF9A9A9A,
               DT_SINGLELINE | DT_VCENTER | DT_LEFT, nullptr);
}

// ---------------------------------------------------------------------------
// Tab button and panel

TabButtonElement::TabButtonElement() : ButtonFaceT<ILXTabButton>(clsid::TabButton) {}

HRESULT TabButtonElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXTabButton>(this, iid, out)) return S_OK;
  return ButtonFaceT<ILXTabButton>::QueryFace(iid, out);
}

bool TabButtonElement::ChangePushed(bool pushed) {
  if (m_pushed == pushed) return false;
  m_pushed = pushed;
  MarkDirty();
  RaiseEvent(LXE_TABPUSHED, BoolData(u"bPushed", pushed));
  return true;
}

STDMETHODIMP TabButtonElement::SetPushed(BOOL pushed) {
  ComPtr<ILXElement> keep(PublicFace());
  if (pushed == FALSE || m_pushed) {
    (void)ChangePushed(pushed != FALSE);
    return S_OK;
  }
  // The panel's other tabs let go first.
  for (ElementCore* up = Parent(); up != nullptr; up = up->Parent()) {
    auto* panel = dynamic_cast<TabPanelElement*>(up);
    if (panel == nullptr) continue;
    std::vector<ComPtr<ILXElement>> others;
    for (TabButtonElement* tab : panel->Tabs()) {
      if (tab != this && tab->Pushed()) others.emplace_back(tab->PublicFace());
    }
    for (const auto& face : others) {
      auto* tab = dynamic_cast<TabButtonElement*>(ElementCore::FromElement(face));
      if (tab != nullptr && !tab->IsDestroyed()) (void)tab->ChangePushed(false);
    }
    break;
  }
  if (!IsDestroyed()) (void)ChangePushed(true);
  return S_OK;
}

STDMETHODIMP TabButtonElement::GetPushed(BOOL* pushed) {
  if (pushed == nullptr) return E_POINTER;
  *pushed = m_pushed ? TRUE : FALSE;
  return S_OK;
}

void TabButtonElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                        LXWORD* result) {
  ButtonFaceT<ILXTabButton>::OnDefaultMessage(sender, message, handled, result);
  if (sender == PublicFace() && message.Id() == LXM_CLICK && IsEnabled() && !IsDestroyed() && !m_pushed) {
    (void)SetPushed(TRUE);
  }
}

void TabButtonElement::PaintSelf(void* canvas, const RECT& rect) {
  auto* target = static_cast<HCANVAS>(canvas);
  if (!HasImage(this)) (void)FillSolidRect(target, &rect, m_pushed ? kTabPushedFill : kTabFill);
  DrawTextInto(target, rect, Text(), kTextColor, DT_SINGLELINE | DT_VCENTER | DT_CENTER, nullptr);
}

TabPanelElement::TabPanelElement() : FrameFace<ILXTabPanel>(clsid::TabPanel, ElementLevel::Frame) {}

HRESULT TabPanelElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXTabPanel>(this, iid, out)) return S_OK;
  if (Answer<ILXPanel>(this, iid, out)) return S_OK;
  return FrameFace<ILXTabPanel>::QueryFace(iid, out);
}

namespace {
void CollectTabs(ElementCore* core, std::vector<TabButtonElement*>& out) {
  for (size_t i = 0; i < core->ChildCount(); ++i) {
    ElementCore* child = core->ChildAt(i);
    if (auto* tab = dynamic_cast<TabButtonElement*>(child)) out.push_back(tab);
    CollectTabs(child, out);
  }
}
}  // namespace

std::vector<TabButtonElement*> TabPanelElement::Tabs() {
  std::vector<TabButtonElement*> tabs;
  CollectTabs(this, tabs);
  return tabs;
}

STDMETHODIMP TabPanelElement::BindPageContainer(ILXFrame* container) {
  m_container = container;
  return S_OK;
}

STDMETHODIMP TabPanelElement::GetPageContainer(ILXFrame** container) {
  return OutInterface(m_container.p, container);
}

STDMETHODIMP TabPanelElement::GetTabCount(LONG* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<LONG>(Tabs().size());
  return S_OK;
}

STDMETHODIMP TabPanelElement::SelectTab(LONG index) {
  const std::vector<TabButtonElement*> tabs = Tabs();
  if (index < 0 || static_cast<size_t>(index) >= tabs.size()) return E_INVALIDARG;
  return tabs[static_cast<size_t>(index)]->SetPushed(TRUE);
}

STDMETHODIMP TabPanelElement::GetSelectedTab(LONG* index) {
  if (index == nullptr) return E_POINTER;
  *index = -1;
  const std::vector<TabButtonElement*> tabs = Tabs();
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (tabs[i]->Pushed()) {
      *index = static_cast<LONG>(i);
      break;
    }
  }
  return S_OK;
}

void TabPanelElement::OnTearDown() { m_container.Release(); }

// ---------------------------------------------------------------------------
// Hotkey edit

HotkeyEditElement::HotkeyEditElement() : TextFaceT<ILXHotkeyEdit>(clsid::HotkeyEdit) {
  SetMouseTransparent(false);
  m_format = DT_SINGLELINE | DT_VCENTER;
  ShowValue();
}

HRESULT HotkeyEditElement::QueryFace(REFIID iid, void** out) {
  if (Answer<ILXHotkeyEdit>(this, iid, out)) return S_OK;
  return TextFaceT<ILXHotkeyEdit>::QueryFace(iid, out);
}

STDMETHODIMP HotkeyEditElement::SetHotKey(WORD virtualKey, WORD modifiers) {
  m_key = virtualKey & 0xFF;
  m_modifiers = modifiers & 0x0F;
  ShowValue();
  return S_OK;
}

STDMETHODIMP HotkeyEditElement::GetHotKey(WORD* virtualKey, WORD* modifiers) {
  if (virtualKey == nullptr || modifiers == nullptr) return E_POINTER;
  *virtualKey = m_key;
  *modifiers = m_modifiers;
  return S_OK;
}

STDMETHODIMP HotkeyEditElement::SetRules(WORD invalidCombinations, WORD defaultModifiers) {
  m_invalid = invalidCombinations;
  m_default = defaultModifiers & (HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_ALT);
  return S_OK;
}

void HotkeyEditElement::ShowValue() {
  const std::u16string text = HotkeyText(m_key, m_modifiers);
  ElementCore::SetTextValue(text.empty() ? std::u16string(u"None") : text);
}

bool HotkeyEditElement::TakeKey(UINT vk) {
  if (vk == VK_ESCAPE || vk == VK_TAB) return false;
  const WORD held = HeldModifiers();
  if (IsModifierKey(vk)) {
    // Shown while held; nothing is taken yet.
    ElementCore::SetTextValue(ModifierText(held));
    return true;
  }
  if ((vk == VK_BACK || vk == VK_DELETE) && held == 0) {
    m_key = 0;
    m_modifiers = 0;
    ShowValue();
    return true;
  }
  WORD mods = held;
  if (m_invalid & CombinationOf(mods)) mods = m_default;
  if (IsExtendedKey(vk)) mods |= HOTKEYF_EXT;
  m_key = static_cast<WORD>(vk & 0xFF);
  m_modifiers = mods;
  ShowValue();
  return true;
}

void HotkeyEditElement::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL* handled,
                                         LXWORD* result) {
  if (sender == PublicFace() && IsEnabled()) {
    switch (message.Id()) {
      case LXM_LBUTTONDOWN:
        SetFocusHere();
        break;
      case LXM_KEYDOWN:
        if (TakeKey(static_cast<UINT>(message.words[4]))) *handled = TRUE;
        break;
      case LXM_KEYUP:
        if (IsModifierKey(static_cast<UINT>(message.words[4]))) ShowValue();
        break;
      case LXM_CHAR:
        *handled = TRUE;
        break;
      default:
        break;
    }
  }
  TextFaceT<ILXHotkeyEdit>::OnDefaultMessage(sender, message, handled, result);
}

}  // namespace uikit
