/*
 * Builds a result row around a single text child and recolours it as the row is selected,
 * unselected or disabled. Create makes the child, and the text, colour and margin calls answer
 * E_FAIL while it is missing. The stored colour is the row's normal one; the selection colour is
 * only displayed, so Unselect can restore the stored one.
 */
#include "search/TextSearchResultItem.h"

#include "core/ConfigString.h"
#include "core/LXElementCreate.h"

STDMETHODIMP TextSearchResultItem::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = SearchResultItem::Create(parent, flags);
  if (FAILED(hr)) return hr;
  ATL::CComPtr<ILXTextElement> text;
  if (FAILED(Util::LX::CreateObject(uikit::clsid::TextElement, __uuidof(ILXTextElement),
                                    reinterpret_cast<void**>(&text))) ||
      !text || FAILED(text->Create(ThisElement(), 0))) {
    return S_OK;
  }
  (void)text->SetMargins(RECT{0, 0, 0, 0});
  (void)text->SetAnchor(u"FILL");
  (void)text->SetTextFormat(kTextFormat);
  (void)text->SetTextColor(m_textColor);
  // Kept only once it is created and set up, so the early return above leaves the member null.
  m_textElement = text;
  return S_OK;
}

STDMETHODIMP TextSearchResultItem::OnDestroy() {
  m_textElement.Release();
  return SearchResultItem::OnDestroy();
}

STDMETHODIMP TextSearchResultItem::SetText(BSTR text) {
  if (!m_textElement) return E_FAIL;
  return m_textElement->SetText(text != nullptr ? text : u"");
}

STDMETHODIMP TextSearchResultItem::GetText(BSTR* text) {
  if (!m_textElement) return E_FAIL;
  return m_textElement->GetText(text);
}

// Changes what is displayed and leaves m_textColor alone.
HRESULT TextSearchResultItem::ShowColor(DWORD argb) {
  if (!m_textElement) return E_FAIL;
  (void)m_textElement->SetTextColor(argb);
  (void)m_textElement->Redraw(0);
  return S_OK;
}

STDMETHODIMP TextSearchResultItem::SetTextColor(DWORD argb) {
  m_textColor = argb;
  return ShowColor(argb);
}

// The margins are read first so that the other edges survive: left 8 on {0, 3, 0, 0} gives {8, 3,
// 0, 0}.
HRESULT TextSearchResultItem::ReplaceMargin(int left, int top, bool replaceLeft) {
  if (!m_textElement) return E_FAIL;
  RECT margins{};
  (void)m_textElement->GetMargins(&margins);
  if (replaceLeft) {
    margins.left = left;
  } else {
    margins.top = top;
  }
  return m_textElement->SetMargins(margins);
}

STDMETHODIMP TextSearchResultItem::SetTextLeft(int left) { return ReplaceMargin(left, 0, true); }

STDMETHODIMP TextSearchResultItem::SetTextTop(int top) { return ReplaceMargin(0, top, false); }

STDMETHODIMP TextSearchResultItem::Select() {
  // 1 is S_FALSE, which SUCCEEDED still accepts.
  if (m_disabled != 0) return 1;
  ATL::CComPtr<ILXImage> hover;
  if (!Util::CreateLXImageObject(&hover)) return E_FAIL;
  (void)hover->LoadFromFile(Util::GetResPrefix() + kHoverPicture);
  (void)SetBackground(hover);
  (void)ShowColor(kSelectedColor);
  return S_OK;
}

STDMETHODIMP TextSearchResultItem::Unselect() {
  if (m_disabled != 0) return 1;
  (void)SetBackground(nullptr);
  (void)ShowColor(m_textColor);
  return S_OK;
}

STDMETHODIMP TextSearchResultItem::SetDisabled(int disabled) {
  // Enabling the row again brings back the stored colour.
  m_disabled = disabled;
  (void)ShowColor(disabled != 0 ? kDefaultColor : m_textColor);
  return S_OK;
}

STDMETHODIMP TextSearchResultItem::IsDisabled(int* disabled) {
  if (disabled == nullptr) return E_FAIL;
  *disabled = m_disabled;
  return S_OK;
}
