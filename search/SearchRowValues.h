// What every kind of search result row keeps for its owner (an item id, a
// data string, the callback) and how it reports the pointer to it.
#pragma once

#include "search/ISearchResultItem.h"
#include "sharedkit/ZRBSTR.h"

class SearchRowValues {
 public:
  explicit SearchRowValues(int itemId) : m_itemId(itemId) {}

  HRESULT SetItemId(int id) {
    m_itemId = id;
    return S_OK;
  }
  HRESULT GetItemId(int* id) const {
    if (id == nullptr) return E_POINTER;
    *id = m_itemId;
    return S_OK;
  }
  HRESULT SetData(BSTR data) {
    m_data = data;
    return S_OK;
  }
  // A copy for the caller; E_FAIL on a null out.
  HRESULT GetData(BSTR* data) const {
    if (data == nullptr) return E_FAIL;
    *data = m_data.Copy();
    return S_OK;
  }
  HRESULT SetCallback(ISearchResultItemCallback* callback) {
    m_callback = callback;
    return S_OK;
  }
  void ClearCallback() { m_callback = nullptr; }

  // hoverMessage (101 or 102) reports the hover, 103 of the row itself the
  // leave; nothing without a callback.
  void Report(const LXMessage* message, bool fromRow, UINT hoverMessage, ISearchResultItem* row) const {
    if (message == nullptr || m_callback == nullptr) return;
    if (message->Id() == hoverMessage && (fromRow || hoverMessage == LXM_MOUSEMOVE)) {
      m_callback->OnItemHover(row);
    } else if (message->Id() == LXM_MOUSELEAVE && fromRow) {
      m_callback->OnItemLeave(row);
    }
  }

 private:
  int m_itemId;
  CZRBSTR m_data;
  ISearchResultItemCallback* m_callback = nullptr;
};
