/*
 * Gives a row its highlight and its pointer reports: Create makes one colour fill, Select and
 * Unselect switch the background between it and nothing, and HandleMessage tells the callback
 * before the base handles the message.
 */
#include "search/SearchResultItem.h"

#include "core/LXColorFill.h"

OBJECT_ENTRY_AUTO(CLSID_SearchResultItem, SearchResultItem)

STDMETHODIMP SearchResultItem::Create(ILXElement* parent, DWORD flags) {
  const HRESULT hr = Base::Create(parent, flags);
  if (FAILED(hr)) return hr;
  ATL::CComPtr<ILXColorFill> fill;
  if (CreateLXColorFill(&fill)) {
    (void)fill->SetColor(kSelectionColor);
    m_selectionFill = fill;
  }
  return S_OK;
}

STDMETHODIMP SearchResultItem::OnDestroy() {
  (void)m_values.SetItemId(0);
  m_selectionFill.Release();
  // Cleared before the base teardown, so a pointer message during it reaches no owner.
  m_values.ClearCallback();
  return Base::OnDestroy();
}

STDMETHODIMP SearchResultItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                             LXWORD reserved) {
  m_values.Report(message, sender == ThisElement(), LXM_MOUSEMOVE, ThisRow());
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

STDMETHODIMP SearchResultItem::Select() {
  (void)SetBackground(m_selectionFill);
  return S_OK;
}

STDMETHODIMP SearchResultItem::Unselect() {
  (void)SetBackground(nullptr);
  return S_OK;
}

