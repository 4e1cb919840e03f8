// CLXEventListenerHelper<T>: binds (element, event id) to a member function
// of the owner. One event listener and one element-destroy listener serve
// every binding; the helper is registered with each bound element and holds
// a reference to it until the element is destroyed, RemoveAll runs or the
// helper goes.
//
//   class CMyWin {
//     CLXEventListenerHelper<CMyWin> m_events{this};
//     HRESULT OnCloseRequest(ILXElement* sender);
//     void Init(ILXElement* window) {
//       m_events.AddEventListener(window, LXE_CLOSEREQUEST, &CMyWin::OnCloseRequest);
//     }
//     void TearDown() { m_events.RemoveAll(); }
//   };
//
// A binding is looked up by the sender of the event, so a binding on a
// child hears only that child's events, also when the listener is
// registered with an ancestor. Elements are compared by their ILXElement
// pointer (the outer object for a custom element).
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/LXListeners.h"

template <class T>
class CLXEventListenerHelper {
 public:
  // The sender's method: the element the event was raised on.
  typedef HRESULT (T::*SenderMethod)(ILXElement* sender);
  // The full method: (event id, sender, argument).
  typedef HRESULT (T::*EventMethod)(DWORD eventId, ILXElement* sender, IUnknown* argument);

  explicit CLXEventListenerHelper(T* owner) : m_eventListener(this), m_destroyListener(this), m_owner(owner) {
    m_eventListener.SetMethod(&CLXEventListenerHelper::Dispatch);
    m_destroyListener.SetMethod(&CLXEventListenerHelper::OnElementDestroyed);
  }
  virtual ~CLXEventListenerHelper() { RemoveAll(); }
  CLXEventListenerHelper(const CLXEventListenerHelper&) = delete;
  CLXEventListenerHelper& operator=(const CLXEventListenerHelper&) = delete;

  // Registers the helper's listener with the element for eventId and stores
  // the method under (element, eventId), replacing an earlier one. False
  // (nothing stored) when the element has no ILXEventSupporter or refuses
  // the listener, or for a null method. The sender form is looked up before
  // the full form.
  bool AddEventListener(ILXElement* element, DWORD eventId, SenderMethod method) {
    if (method == nullptr) return false;
    ILXElement* key = Register(element, eventId);
    if (key == nullptr) return false;
    m_senderMethods[Key{eventId, key}] = method;
    return true;
  }
  bool AddEventListener(ILXElement* element, DWORD eventId, EventMethod method) {
    if (method == nullptr) return false;
    ILXElement* key = Register(element, eventId);
    if (key == nullptr) return false;
    m_eventMethods[Key{eventId, key}] = method;
    return true;
  }

  // Unregisters from every element and forgets every binding. Owners call
  // it in their teardown.
  void RemoveAll() {
    // Taken out first: releasing an element may run code that comes back here.
    std::vector<ATL::CComPtr<ILXElement>> elements = std::move(m_elements);
    m_elements.clear();
    m_senderMethods.clear();
    m_eventMethods.clear();
    for (ILXElement* element : elements) Unregister(element);
  }

  // The events the framework delivers: the bound method of (sender, event
  // id), the sender form first. Answers 0.
  virtual HRESULT Dispatch(DWORD eventId, ILXElement* sender, IUnknown* argument) {
    ATL::CComPtr<ILXElement> key = Canonical(sender);
    if (!key || m_owner == nullptr) return S_OK;
    T* owner = m_owner;
    // The method may delete the owner, and this helper with it: nothing is
    // touched after the call.
    const auto sent = m_senderMethods.find(Key{eventId, key.p});
    if (sent != m_senderMethods.end()) {
      const SenderMethod method = sent->second;
      (void)(owner->*method)(sender);
      return S_OK;
    }
    const auto full = m_eventMethods.find(Key{eventId, key.p});
    if (full != m_eventMethods.end()) {
      const EventMethod method = full->second;
      (void)(owner->*method)(eventId, sender, argument);
    }
    return S_OK;
  }

  // How many elements the helper is registered with, and whether a binding
  // stands (for tests and diagnostics).
  size_t ElementCount() const { return m_elements.size(); }
  bool IsBound(ILXElement* element, DWORD eventId) const {
    ATL::CComPtr<ILXElement> key = Canonical(element);
    return key && (m_senderMethods.count(Key{eventId, key.p}) > 0 ||
                   m_eventMethods.count(Key{eventId, key.p}) > 0);
  }

 private:
  typedef std::pair<DWORD, ILXElement*> Key;

  static ATL::CComPtr<ILXElement> Canonical(IUnknown* element) {
    ATL::CComPtr<ILXElement> face;
    if (element != nullptr) {
      (void)element->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&face));
    }
    return face;
  }

  // The element's key when the framework took the listener, else null.
  ILXElement* Register(ILXElement* element, DWORD eventId) {
    ATL::CComPtr<ILXElement> key = Canonical(element);
    if (!key) return nullptr;
    ATL::CComQIPtr<ILXEventSupporter> supporter(key.p);
    if (!supporter || m_eventListener.Get() == nullptr) return nullptr;
    if (FAILED(supporter->AddEventListener(eventId, m_eventListener))) return nullptr;
    const bool known = std::any_of(m_elements.begin(), m_elements.end(),
                                   [&](const ATL::CComPtr<ILXElement>& e) { return e.p == key.p; });
    if (!known) {
      // One destroy listener per element: it runs once, when the element
      // goes. An element that refuses it is destroyed already and raises
      // nothing more; it is not kept.
      if (FAILED(key->AddDestroyListener(m_destroyListener))) {
        (void)supporter->RemoveEventListener(eventId, m_eventListener);
        return nullptr;
      }
      m_elements.push_back(key);
    }
    return key.p;
  }

  void Unregister(ILXElement* element) {
    (void)element->RemoveDestroyListener(m_destroyListener);
    ATL::CComQIPtr<ILXEventSupporter> supporter(element);
    if (supporter) (void)supporter->RemoveEventListenerFromAll(m_eventListener);
  }

  // A destroyed element loses every binding, of both forms: the element's
  // address may be reused once the helper lets it go, and a stale binding
  // would then fire for a stranger.
  HRESULT OnElementDestroyed(ILXElement* element) {
    ATL::CComPtr<ILXElement> key = Canonical(element);
    if (!key) return S_OK;
    auto it = std::find_if(m_elements.begin(), m_elements.end(),
                           [&](const ATL::CComPtr<ILXElement>& e) { return e.p == key.p; });
    if (it == m_elements.end()) return S_OK;
    ATL::CComPtr<ILXElement> keep = *it;
    m_elements.erase(it);
    Unregister(keep);
    EraseBindingsOf(m_senderMethods, keep.p);
    EraseBindingsOf(m_eventMethods, keep.p);
    return S_OK;
  }

  template <class Map>
  static void EraseBindingsOf(Map& map, ILXElement* element) {
    for (auto it = map.begin(); it != map.end();) {
      it = it->first.second == element ? map.erase(it) : std::next(it);
    }
  }

  CLXEventListenerPtr<CLXEventListenerHelper> m_eventListener;
  std::map<Key, SenderMethod> m_senderMethods;
  std::map<Key, EventMethod> m_eventMethods;
  CLXElementDestroyListenerPtr<CLXEventListenerHelper> m_destroyListener;
  T* m_owner;
  std::vector<ATL::CComPtr<ILXElement>> m_elements;
};
