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
  m_itemId = 0;
  m_selectionFill.Release();
  m_callback = nullptr;
  return Base::OnDestroy();
}

STDMETHODIMP SearchResultItem::HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                                             LXWORD reserved) {
  if (message != nullptr && m_callback != nullptr) {
    if (message->Id() == LXM_MOUSEMOVE) {
      m_callback->OnItemHover(ThisRow());
    } else if (message->Id() == LXM_MOUSELEAVE && sender == ThisElement()) {
      m_callback->OnItemLeave(ThisRow());
    }
  }
  return Base::HandleMessage(sender, message, handled, result, reserved);
}

STDMETHODIMP SearchResultItem::SetItemId(int id) {
  m_itemId = id;
  return S_OK;
}

STDMETHODIMP SearchResultItem::GetItemId(int* id) {
  if (id == nullptr) return E_POINTER;
  *id = m_itemId;
  return S_OK;
}

STDMETHODIMP SearchResultItem::Select() {
  (void)SetBackground(m_selectionFill);
  return S_OK;
}

STDMETHODIMP SearchResultItem::Unselect() {
  (void)SetBackground(nullptr);
  return S_OK;
}

STDMETHODIMP SearchResultItem::SetCallback(ISearchResultItemCallback* callback) {
  m_callback = callback;
  return S_OK;
}

STDMETHODIMP SearchResultItem::SetData(BSTR data) {
  m_data = data;
  return S_OK;
}

STDMETHODIMP SearchResultItem::GetData(BSTR* data) {
  if (data == nullptr) return E_FAIL;
  *data = m_data.Copy();
  return S_OK;
}
