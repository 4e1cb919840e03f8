// TextSearchResultItem: a row of one centred line of text (the local search
// status lines, the no-match line). Selected it shows the hover picture and
// white text; disabled it shows grey text and refuses both Select and
// Unselect.
#pragma once

#include "search/SearchResultItem.h"

class ATL_NO_VTABLE TextSearchResultItem : public SearchResultItem {
 public:
  static constexpr DWORD kDefaultColor = 0xFF333333;
  static constexpr DWORD kSelectedColor = 0xFFFFFFFF;
  static constexpr DWORD kTextFormat = 33;  // DT_SINGLELINE | DT_CENTER
  static constexpr const char16_t* kHoverPicture = u"NewDesktopFrame\\Addins\\SearchTool\\top_hover.png.lxt";

  using SearchResultItem::SetText;

  // Adds the text element; creation succeeds without it (an empty row).
  STDMETHODIMP Create(ILXElement* parent, DWORD flags) override;
  STDMETHODIMP OnDestroy() override;

  STDMETHODIMP SetText(BSTR text) override;
  STDMETHODIMP GetText(BSTR* text) override;
  // The colour is kept also when there is no text element (E_FAIL).
  STDMETHODIMP SetTextColor(DWORD argb) override;
  STDMETHODIMP SetTextLeft(int left) override;
  STDMETHODIMP SetTextTop(int top) override;
  STDMETHODIMP Select() override;
  STDMETHODIMP Unselect() override;
  STDMETHODIMP SetDisabled(int disabled) override;
  STDMETHODIMP IsDisabled(int* disabled) override;

  DWORD StoredTextColor() const { return m_textColor; }

 private:
  HRESULT ShowColor(DWORD argb);
  HRESULT ReplaceMargin(int left, int top, bool replaceLeft);

  ATL::CComPtr<ILXTextElement> m_textElement;
  DWORD m_textColor = kDefaultColor;
  int m_disabled = 0;
};
