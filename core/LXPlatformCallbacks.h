// The platform's timer and asynchronous callback objects and their holders:
// a ZRTimer tick or a later turn of the message loop delivered to a member
// function of an owner object. One callback object serves every id of its
// owner; the owner tells them apart by id.
//
//   class CCard {
//     CZRTimerCallbackPtr<CCard> m_timer{this};
//     HRESULT OnTimer(UINT id);
//     void Start() {
//       m_timer.SetMethod(&CCard::OnTimer);
//       m_timer.SetTimeout(800, kHideTimer);
//     }
//   };
//
// The objects are reference-counted COM objects that do not keep the module
// loaded; ZRTimer holds a reference while a registration stands. The
// holder's destructor erases every timer (or pending call) of its object,
// then clears the owner and the method and releases its reference: a call
// already under way when the owner goes, or one that reaches the object any
// other way later, answers 0 and calls nothing.
#pragma once

#include "core/LXListeners.h"
#include "sharedkit/ZRTimer.h"

template <class T>
class ATL_NO_VTABLE CZRTimerCallback : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                       public IZRTimerCallback,
                                       public lxbind::BoundMethod<T, UINT> {
 public:
  BEGIN_COM_MAP(CZRTimerCallback)
    COM_INTERFACE_ENTRY(IZRTimerCallback)
  END_COM_MAP()

  STDMETHODIMP OnTimer(UINT timerId) override { return this->Call(timerId); }
};

template <class T>
class CZRTimerCallbackPtr : public lxbind::SingleMethodHolder<CZRTimerCallback<T>, IZRTimerCallback, T> {
 public:
  using lxbind::SingleMethodHolder<CZRTimerCallback<T>, IZRTimerCallback, T>::Get;
  explicit CZRTimerCallbackPtr(T* owner) : lxbind::SingleMethodHolder<CZRTimerCallback<T>, IZRTimerCallback, T>(owner) {}
  ~CZRTimerCallbackPtr() {
    if (Get() != nullptr) ZRTimer::EraseTimerCallback(Get(), 0);
  }

  // ZRTimer on this holder's object; FALSE without an object.
  BOOL SetInterval(UINT ms, UINT timerId) { return ZRTimer::SetInterval(ms, Get(), timerId); }
  BOOL SetTimeout(UINT ms, UINT timerId) { return ZRTimer::SetTimeout(ms, Get(), timerId); }
  // timerId 0 erases every timer of the object.
  void Erase(UINT timerId) {
    if (Get() != nullptr) ZRTimer::EraseTimerCallback(Get(), timerId);
  }
};

template <class T>
class ATL_NO_VTABLE CZRAsyncCallback : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                       public IZRAsyncCallback,
                                       public lxbind::BoundMethod<T, UINT> {
 public:
  BEGIN_COM_MAP(CZRAsyncCallback)
    COM_INTERFACE_ENTRY(IZRAsyncCallback)
  END_COM_MAP()

  STDMETHODIMP OnAsyncCall(UINT callbackId) override { return this->Call(callbackId); }
};

template <class T>
class CZRAsyncCallbackPtr : public lxbind::SingleMethodHolder<CZRAsyncCallback<T>, IZRAsyncCallback, T> {
 public:
  using lxbind::SingleMethodHolder<CZRAsyncCallback<T>, IZRAsyncCallback, T>::Get;
  explicit CZRAsyncCallbackPtr(T* owner) : lxbind::SingleMethodHolder<CZRAsyncCallback<T>, IZRAsyncCallback, T>(owner) {}
  ~CZRAsyncCallbackPtr() {
    if (Get() != nullptr) ZRTimer::EraseAsyncCallback(Get(), 0);
  }

  // ZRTimer::SetAsyncCallback on this holder's object; FALSE without an object.
  BOOL Post(UINT callbackId) { return ZRTimer::SetAsyncCallback(Get(), callbackId); }
  // callbackId 0 cancels every pending call of the object.
  void Cancel(UINT callbackId) {
    if (Get() != nullptr) ZRTimer::EraseAsyncCallback(Get(), callbackId);
  }
};
