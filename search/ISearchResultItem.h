// The row interface of the search popup's result list, and the callback a
// row reports the pointer to. Rows only change their look on Select and
// Unselect; the owner decides which row is selected.
#pragma once

#include "uikit/uikit.h"

struct ISearchResultItem;

// Implemented by the rows' owner; every row reports with its own pointer.
struct ISearchResultItemCallback {
  virtual void OnItemHover(ISearchResultItem* row) = 0;
  virtual void OnItemLeave(ISearchResultItem* row) = 0;
  virtual ~ISearchResultItemCallback() = default;
};

// Operations a kind of row does not have answer E_NOTIMPL.
struct ISearchResultItem : ILXControl {
  STDMETHOD(SetItemId)(int id) PURE;
  STDMETHOD(GetItemId)(int* id) PURE;
  STDMETHOD(SetIcon)(BSTR path) PURE;
  STDMETHOD(SetText)(BSTR text) PURE;
  STDMETHOD(GetText)(BSTR* text) PURE;
  STDMETHOD(SetTextColor)(DWORD argb) PURE;
  STDMETHOD(SetTextLeft)(int left) PURE;
  STDMETHOD(SetTextTop)(int top) PURE;
  // 0 done, 1 refused (nothing changed).
  STDMETHOD(Select)() PURE;
  STDMETHOD(Unselect)() PURE;
  // Not referenced.
  STDMETHOD(SetCallback)(ISearchResultItemCallback* callback) PURE;
  STDMETHOD(SetDisabled)(int disabled) PURE;
  STDMETHOD(IsDisabled)(int* disabled) PURE;
  STDMETHOD(GetFilePath)(BSTR* path) PURE;
  STDMETHOD(SetData)(BSTR data) PURE;
  STDMETHOD(GetData)(BSTR* data) PURE;
};
PANDREL_INTERFACE_ID(ISearchResultItem, "D41ED5B0-D109-4D7B-8FE6-6A9D658E3571")

struct INewSearchResultItem : ISearchResultItem {
  STDMETHOD(SetFilePath)(BSTR path) PURE;
  STDMETHOD(SetClassName)(BSTR text) PURE;
  STDMETHOD(SetShellIcon)(BSTR path) PURE;
};
PANDREL_INTERFACE_ID(INewSearchResultItem, "84BF31B0-FF9B-45FF-A44A-417A610FE87B")
