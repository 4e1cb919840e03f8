// The framework listener objects and their holders: a framework message,
// event, element destruction or animation report delivered to a member
// function of an owner object.
//
//   class CMyCtrl {
//     CLXEventListenerPtr<CMyCtrl> m_clicks{this};
//     HRESULT OnClick(DWORD eventId, ILXElement* sender, IUnknown* argument);
//     void Init(ILXEventSupporter* button) {
//       m_clicks.SetMethod(&CMyCtrl::OnClick);
//       button->AddEventListener(LXE_CLICK, m_clicks);
//     }
//   };
//
// Each listener is a reference-counted COM object that does not keep the
// module loaded; its only data are the owner (not referenced) and the
// owner's method(s). The framework may hold it longer than the owner lives:
// the holder's destructor clears the owner and the methods before it lets
// its reference go, so a call that arrives later answers 0 and calls nothing.
// Keep the holder a member of the owner, so the two die together.
#pragma once

#include "atl/atlcom.h"
#include "uikit/uikit.h"

namespace lxbind {

// The holder of one listener object L (an ATL class over the owner T): it
// creates the object with one reference of its own and clears and releases
// it when it goes. Without memory for the object, Get() is null and every
// call through the holder does nothing.
template <class L, class T>
class ListenerHolder {
 public:
  explicit ListenerHolder(T* owner) {
    ATL::CComObjectNoLock<L>* object = nullptr;
    if (SUCCEEDED(ATL::CComObjectNoLock<L>::CreateInstance(&object)) && object != nullptr) {
      object->AddRef();
      object->SetOwner(owner);
      m_object = object;
    }
  }
  ~ListenerHolder() { Reset(); }
  ListenerHolder(const ListenerHolder&) = delete;
  ListenerHolder& operator=(const ListenerHolder&) = delete;

  // The owner and methods cleared, the reference released; later calls to
  // the object (it may live on in the framework) do nothing.
  void Reset() {
    L* object = m_object;
    m_object = nullptr;
    if (object != nullptr) {
      object->Clear();
      object->Release();
    }
  }
  L* Object() const { return m_object; }

 private:
  L* m_object = nullptr;
};

// The owner and the one member function of a single-method callback object.
// Call answers S_OK and calls nothing while either is cleared, so a call
// that reaches the object after its holder went does nothing.
template <class T, class... Args>
class BoundMethod {
 public:
  typedef HRESULT (T::*Method)(Args...);

  void SetOwner(T* owner) { m_owner = owner; }
  void SetMethod(Method method) { m_method = method; }
  void Clear() {
    m_owner = nullptr;
    m_method = nullptr;
  }

 protected:
  HRESULT Call(Args... args) {
    T* owner = m_owner;
    const Method method = m_method;
    if (owner == nullptr || method == nullptr) return S_OK;
    return (owner->*method)(args...);
  }

 private:
  T* m_owner = nullptr;
  Method m_method = nullptr;
};

// IDispatch of the listener objects: one type information, which needs a
// type library the library does not carry (the calls fail as on Windows).
template <class Itf>
using ListenerDispatch = ATL::IDispatchImpl<Itf>;

// The holder of a listener object bound to one owner method, handed out as
// its interface.
template <class Object, class Itf, class T>
class SingleMethodHolder : public ListenerHolder<Object, T> {
 public:
  typedef typename Object::Method Method;
  explicit SingleMethodHolder(T* owner) : ListenerHolder<Object, T>(owner) {}

  void SetMethod(Method method) {
    if (this->Object() != nullptr) this->Object()->SetMethod(method);
  }
  Itf* Get() const { return this->Object(); }
  operator Itf*() const { return Get(); }
};

}  // namespace lxbind

// ---------------------------------------------------------------------------
// Message listener: the first hook (before the element's own handling) and
// the second hook (after it), each to an optional owner method with the
// hook's six arguments, passed on unchanged; the method's result is returned.

template <class T>
class ATL_NO_VTABLE CLXMessageListener : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                         public lxbind::ListenerDispatch<ILXMessageListener> {
 public:
  typedef HRESULT (T::*Method)(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                               LXWORD reserved1, LXWORD reserved2);

  BEGIN_COM_MAP(CLXMessageListener)
    COM_INTERFACE_ENTRY(ILXMessageListener)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  void SetOwner(T* owner) { m_owner = owner; }
  void SetMethods(Method before, Method after) {
    m_before = before;
    m_after = after;
  }
  void Clear() {
    m_owner = nullptr;
    m_before = nullptr;
    m_after = nullptr;
  }

  STDMETHODIMP OnMessageBefore(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                               LXWORD reserved1, LXWORD reserved2) override {
    return Call(m_before, sender, message, handled, result, reserved1, reserved2);
  }
  STDMETHODIMP OnMessageAfter(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                              LXWORD reserved1, LXWORD reserved2) override {
    return Call(m_after, sender, message, handled, result, reserved1, reserved2);
  }

 private:
  HRESULT Call(Method method, ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
               LXWORD reserved1, LXWORD reserved2) {
    T* owner = m_owner;
    if (owner == nullptr || method == nullptr) return S_OK;
    return (owner->*method)(sender, message, handled, result, reserved1, reserved2);
  }

  T* m_owner = nullptr;
  Method m_before = nullptr;
  Method m_after = nullptr;
};

template <class T>
class CLXMessageListenerPtr : public lxbind::ListenerHolder<CLXMessageListener<T>, T> {
 public:
  typedef typename CLXMessageListener<T>::Method Method;
  explicit CLXMessageListenerPtr(T* owner) : lxbind::ListenerHolder<CLXMessageListener<T>, T>(owner) {}

  // Either may be null: that hook then does nothing.
  void SetMethods(Method before, Method after = nullptr) {
    if (this->Object() != nullptr) this->Object()->SetMethods(before, after);
  }
  ILXMessageListener* Get() const { return this->Object(); }
  operator ILXMessageListener*() const { return Get(); }
};

// ---------------------------------------------------------------------------
// Event listener: (event id, sender, argument) to one owner method.

template <class T>
class ATL_NO_VTABLE CLXEventListener : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                       public lxbind::ListenerDispatch<ILXEventListener>,
                                       public lxbind::BoundMethod<T, DWORD, ILXElement*, IUnknown*> {
 public:
  BEGIN_COM_MAP(CLXEventListener)
    COM_INTERFACE_ENTRY(ILXEventListener)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHODIMP OnEvent(DWORD eventId, ILXElement* sender, IUnknown* argument) override {
    return this->Call(eventId, sender, argument);
  }
};

template <class T>
class CLXEventListenerPtr : public lxbind::SingleMethodHolder<CLXEventListener<T>, ILXEventListener, T> {
 public:
  explicit CLXEventListenerPtr(T* owner)
      : lxbind::SingleMethodHolder<CLXEventListener<T>, ILXEventListener, T>(owner) {}
};

// ---------------------------------------------------------------------------
// Element-destroy listener: (element) to one owner method.

template <class T>
class ATL_NO_VTABLE CLXElementDestroyListener
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
      public lxbind::ListenerDispatch<ILXElementDestroyListener>,
      public lxbind::BoundMethod<T, ILXElement*> {
 public:
  BEGIN_COM_MAP(CLXElementDestroyListener)
    COM_INTERFACE_ENTRY(ILXElementDestroyListener)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHODIMP OnElementDestroy(ILXElement* element) override { return this->Call(element); }
};

template <class T>
class CLXElementDestroyListenerPtr
    : public lxbind::SingleMethodHolder<CLXElementDestroyListener<T>, ILXElementDestroyListener, T> {
 public:
  explicit CLXElementDestroyListenerPtr(T* owner)
      : lxbind::SingleMethodHolder<CLXElementDestroyListener<T>, ILXElementDestroyListener, T>(owner) {}
};

// ---------------------------------------------------------------------------
// Animation listener: (code, value) to one owner method; code LXA_FINISHED
// (2) means the animation has finished.

template <class T>
class ATL_NO_VTABLE CLXAnimationEvent : public ATL::CComObjectRootEx<ATL::CComMultiThreadModelNoCS>,
                                        public lxbind::ListenerDispatch<ILXAnimationEvent>,
                                        public lxbind::BoundMethod<T, LONG, LONG> {
 public:
  BEGIN_COM_MAP(CLXAnimationEvent)
    COM_INTERFACE_ENTRY(ILXAnimationEvent)
    COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()

  STDMETHODIMP OnAnimationEvent(LONG code, LONG value) override { return this->Call(code, value); }
};

template <class T>
class CLXAnimationEventPtr : public lxbind::SingleMethodHolder<CLXAnimationEvent<T>, ILXAnimationEvent, T> {
 public:
  explicit CLXAnimationEventPtr(T* owner)
      : lxbind::SingleMethodHolder<CLXAnimationEvent<T>, ILXAnimationEvent, T>(owner) {}
};
