// The callback objects of the framework's item views: the item-model
// callbacks, the row-paint callback and the selection callback, each
// forwarding to member functions of an owner, with holders that clear the
// owner before they let their reference go (as core/LXListeners.h).
#pragma once

#include "core/LXListeners.h"
#include "uikit/LXTreeView.h"

// The seven model callbacks of an owner T, which has the methods
// Index, Data, Flags, RowCount, ColumnCount, Parent and HasChildren with the
// callback's arguments.
template <class T>
class ATL_NO_VTABLE CLXItemModelCallBack : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                           public ILXItemModelCallback {
 public:
  BEGIN_COM_MAP(CLXItemModelCallBack)
    COM_INTERFACE_ENTRY(ILXItemModelCallback)
  END_COM_MAP()

  void SetOwner(T* owner) { m_owner = owner; }
  void Clear() { m_owner = nullptr; }

  STDMETHODIMP Index(LONG row, LONG column, const LXModelIndex* parent, LXModelIndex* index) override {
    return m_owner != nullptr ? m_owner->Index(row, column, parent, index) : E_FAIL;
  }
  STDMETHODIMP Data(const LXModelIndex* index, LONG role, LXVariant* value) override {
    return m_owner != nullptr ? m_owner->Data(index, role, value) : E_FAIL;
  }
  STDMETHODIMP Flags(const LXModelIndex* index, DWORD* flags) override {
    return m_owner != nullptr ? m_owner->Flags(index, flags) : E_FAIL;
  }
  STDMETHODIMP RowCount(const LXModelIndex* parent, LONG* count) override {
    return m_owner != nullptr ? m_owner->RowCount(parent, count) : E_FAIL;
  }
  STDMETHODIMP ColumnCount(const LXModelIndex* parent, LONG* count) override {
    return m_owner != nullptr ? m_owner->ColumnCount(parent, count) : E_FAIL;
  }
  STDMETHODIMP Parent(const LXModelIndex* index, LXModelIndex* parent) override {
    return m_owner != nullptr ? m_owner->Parent(index, parent) : E_FAIL;
  }
  STDMETHODIMP HasChildren(const LXModelIndex* index, BOOL* has) override {
    return m_owner != nullptr ? m_owner->HasChildren(index, has) : E_FAIL;
  }

 private:
  T* m_owner = nullptr;
};

template <class T>
class CLXItemModelCallBackPtr : public lxbind::ListenerHolder<CLXItemModelCallBack<T>, T> {
 public:
  explicit CLXItemModelCallBackPtr(T* owner) : lxbind::ListenerHolder<CLXItemModelCallBack<T>, T>(owner) {}
  ILXItemModelCallback* Get() const { return this->Object(); }
};

// The row-paint callback bound to one owner method.
template <class T>
class ATL_NO_VTABLE CLXCustomStyleCallBack
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
      public ILXCustomStyleCallback,
      public lxbind::BoundMethod<T, HCANVAS, const LXModelIndex*, DWORD, const RECT*> {
 public:
  BEGIN_COM_MAP(CLXCustomStyleCallBack)
    COM_INTERFACE_ENTRY(ILXCustomStyleCallback)
  END_COM_MAP()
  STDMETHODIMP PaintItem(HCANVAS canvas, const LXModelIndex* index, DWORD state, const RECT* rect) override {
    return this->Call(canvas, index, state, rect);
  }
};

template <class T>
class CLXCustomStyleCallBackPtr
    : public lxbind::SingleMethodHolder<CLXCustomStyleCallBack<T>, ILXCustomStyleCallback, T> {
 public:
  explicit CLXCustomStyleCallBackPtr(T* owner)
      : lxbind::SingleMethodHolder<CLXCustomStyleCallBack<T>, ILXCustomStyleCallback, T>(owner) {}
};

// The selection callback bound to one owner method (or to none).
template <class T>
class ATL_NO_VTABLE CLXItemSelectionModelCallback
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
      public ILXItemSelectionModelCallback,
      public lxbind::BoundMethod<T, const LXModelIndex*, const LXModelIndex*> {
 public:
  BEGIN_COM_MAP(CLXItemSelectionModelCallback)
    COM_INTERFACE_ENTRY(ILXItemSelectionModelCallback)
  END_COM_MAP()
  STDMETHODIMP OnCurrentChanged(const LXModelIndex* current, const LXModelIndex* previous) override {
    return this->Call(current, previous);
  }
};

template <class T>
class CLXItemSelectionModelCallbackPtr
    : public lxbind::SingleMethodHolder<CLXItemSelectionModelCallback<T>, ILXItemSelectionModelCallback, T> {
 public:
  explicit CLXItemSelectionModelCallbackPtr(T* owner)
      : lxbind::SingleMethodHolder<CLXItemSelectionModelCallback<T>, ILXItemSelectionModelCallback, T>(owner) {}
};
