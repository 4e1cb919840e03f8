// CLXMessageListenerHelper<T>: binds (message id, sender element) to a member
// function of the owner. The helper's message listener is attached to one
// element; since messages bubble, it hears that element's messages and its
// descendants', and a binding picks those of one sender.
//
//   class CMyBar {
//     CLXMessageListenerHelper<CMyBar> m_messages{this};
//     HRESULT OnButtonClick(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
//     void Init(ILXElement* bar, ILXElement* button) {
//       m_messages.Attach(bar);
//       m_messages.AddMessageListener(button, LXM_CLICK, &CMyBar::OnButtonClick);
//     }
//     void TearDown() { m_messages.Detach(); }
//   };
//
// The listener hears the first hook (before the element's own handling), so
// a method may set *handled to keep the framework's handling from running.
// The helper holds a reference to the attached element and to every bound
// sender; a bound sender that is destroyed loses its bindings, and the
// destruction of the attached element detaches the helper.
#pragma once

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/LXListeners.h"

template <class T>
class CLXMessageListenerHelper {
 public:
  // (message, handled, result, reserved)
  typedef HRESULT (T::*MessageMethod)(LXMessage* message, BOOL* handled, LXWORD* result, LXWORD reserved);
  // (sender, message, handled, result, reserved)
  typedef HRESULT (T::*SenderMessageMethod)(ILXElement* sender, LXMessage* message, BOOL* handled,
                                             LXWORD* result, LXWORD reserved);

  explicit CLXMessageListenerHelper(T* owner) : m_listener(this), m_owner(owner), m_destroyListener(this) {
    m_listener.SetMethods(&CLXMessageListenerHelper::Dispatch);
    m_destroyListener.SetMethod(&CLXMessageListenerHelper::OnElementDestroyed);
  }
  virtual ~CLXMessageListenerHelper() { Detach(); }
  CLXMessageListenerHelper(const CLXMessageListenerHelper&) = delete;
  CLXMessageListenerHelper& operator=(const CLXMessageListenerHelper&) = delete;

  // Attaches the helper's message listener to element: E_FAIL when it has
  // no ILXMessageSupporter or is destroyed already, else the framework's
  // answer. An element attached
  // before is let go first (its listeners removed; the bindings stay).
  HRESULT Attach(ILXElement* element) {
    ATL::CComQIPtr<ILXMessageSupporter> supporter(element);
    if (!supporter || m_listener.Get() == nullptr) return E_FAIL;
    if (m_attached && !m_attached.IsEqualObject(supporter)) ReleaseAttached();
    // A destroyed element refuses the destroy listener and delivers nothing more.
    if (FAILED(element->AddDestroyListener(m_destroyListener))) return E_FAIL;
    m_attached = supporter;
    return supporter->AttachMessageListener(m_listener);
  }

  // Binds (messageId, sender) to the method, replacing an earlier one; the
  // helper is attached to sender when it is attached to nothing yet. False
  // for a null sender or method, or when that attachment fails.
  bool AddMessageListener(ILXElement* sender, UINT messageId, MessageMethod method) {
    if (method == nullptr) return false;
    ILXElement* key = Bind(sender);
    if (key == nullptr) return false;
    m_messageMethods[Key{messageId, key}] = method;
    return true;
  }
  bool AddMessageListener(ILXElement* sender, UINT messageId, SenderMessageMethod method) {
    if (method == nullptr) return false;
    ILXElement* key = Bind(sender);
    if (key == nullptr) return false;
    m_senderMethods[Key{messageId, key}] = method;
    return true;
  }
  void RemoveMessageListener(ILXElement* sender, UINT messageId) {
    ATL::CComPtr<ILXElement> key = Canonical(sender);
    if (!key) return;
    m_messageMethods.erase(Key{messageId, key.p});
    m_senderMethods.erase(Key{messageId, key.p});
  }

  // Takes the listeners off the attached element and the bound senders,
  // forgets every binding and lets the elements go. Also run when the
  // attached element is destroyed.
  void Detach() {
    m_messageMethods.clear();
    m_senderMethods.clear();
    std::vector<ATL::CComPtr<ILXElement>> senders = std::move(m_senders);
    m_senders.clear();
    for (ILXElement* sender : senders) (void)sender->RemoveDestroyListener(m_destroyListener);
    ReleaseAttached();
  }

  // The messages the framework delivers (first hook): the bound method of
  // (message id, sender), the message form first; its result, 0 when none
  // is bound.
  virtual HRESULT Dispatch(ILXElement* sender, LXMessage* message, BOOL* handled, LXWORD* result,
                           LXWORD reserved1, LXWORD /*unused*/) {
    if (message == nullptr || m_owner == nullptr) return S_OK;
    ATL::CComPtr<ILXElement> key = Canonical(sender);
    if (!key) return S_OK;
    T* owner = m_owner;
    // The method may delete the owner, and this helper with it: nothing is
    // touched after the call.
    const Key wanted{message->Id(), key.p};
    const auto plain = m_messageMethods.find(wanted);
    if (plain != m_messageMethods.end()) {
      const MessageMethod method = plain->second;
      return (owner->*method)(message, handled, result, reserved1);
    }
    const auto withSender = m_senderMethods.find(wanted);
    if (withSender != m_senderMethods.end()) {
      const SenderMessageMethod method = withSender->second;
      return (owner->*method)(sender, message, handled, result, reserved1);
    }
    return S_OK;
  }

  bool IsAttached() const { return static_cast<bool>(m_attached); }
  bool IsBound(ILXElement* sender, UINT messageId) const {
    ATL::CComPtr<ILXElement> key = Canonical(sender);
    return key && (m_messageMethods.count(Key{messageId, key.p}) > 0 ||
                   m_senderMethods.count(Key{messageId, key.p}) > 0);
  }

 private:
  typedef std::pair<UINT, ILXElement*> Key;

  static ATL::CComPtr<ILXElement> Canonical(IUnknown* element) {
    ATL::CComPtr<ILXElement> face;
    if (element != nullptr) {
      (void)element->QueryInterface(__uuidof(ILXElement), reinterpret_cast<void**>(&face));
    }
    return face;
  }

  bool IsAttachedTo(ILXElement* key) const {
    return m_attached && ATL::CComPtr<ILXMessageSupporter>(m_attached).IsEqualObject(key);
  }

  // The sender's key, with a reference held and a destroy listener on it.
  ILXElement* Bind(ILXElement* sender) {
    ATL::CComPtr<ILXElement> key = Canonical(sender);
    if (!key) return nullptr;
    if (!m_attached && FAILED(Attach(key))) return nullptr;
    const bool known = std::any_of(m_senders.begin(), m_senders.end(),
                                   [&](const ATL::CComPtr<ILXElement>& e) { return e.p == key.p; });
    if (!known) {
      if (FAILED(key->AddDestroyListener(m_destroyListener))) return nullptr;
      m_senders.push_back(key);
    }
    return key.p;
  }

  void ReleaseAttached() {
    ATL::CComPtr<ILXMessageSupporter> attached;
    attached.Attach(m_attached.Detach());
    if (!attached) return;
    (void)attached->RemoveMessageListener(m_listener);
    ATL::CComQIPtr<ILXElement> element(attached.p);
    // A bound sender may be the attached element itself: its destroy
    // listener stays while it is bound.
    const bool bound = element && std::any_of(m_senders.begin(), m_senders.end(),
                                               [&](const ATL::CComPtr<ILXElement>& e) {
                                                 return e.p == element.p;
                                               });
    if (element && !bound) (void)element->RemoveDestroyListener(m_destroyListener);
  }

  HRESULT OnElementDestroyed(ILXElement* element) {
    ATL::CComPtr<ILXElement> key = Canonical(element);
    if (!key) return S_OK;
    if (IsAttachedTo(key)) {
      Detach();
      return S_OK;
    }
    auto it = std::find_if(m_senders.begin(), m_senders.end(),
                           [&](const ATL::CComPtr<ILXElement>& e) { return e.p == key.p; });
    if (it == m_senders.end()) return S_OK;
    ATL::CComPtr<ILXElement> keep = *it;
    m_senders.erase(it);
    (void)keep->RemoveDestroyListener(m_destroyListener);
    EraseBindingsOf(m_messageMethods, keep.p);
    EraseBindingsOf(m_senderMethods, keep.p);
    return S_OK;
  }

  template <class Map>
  static void EraseBindingsOf(Map& map, ILXElement* element) {
    for (auto it = map.begin(); it != map.end();) {
      it = it->first.second == element ? map.erase(it) : std::next(it);
    }
  }

  CLXMessageListenerPtr<CLXMessageListenerHelper> m_listener;
  std::map<Key, MessageMethod> m_messageMethods;
  std::map<Key, SenderMessageMethod> m_senderMethods;
  T* m_owner;
  ATL::CComPtr<ILXMessageSupporter> m_attached;
  CLXElementDestroyListenerPtr<CLXMessageListenerHelper> m_destroyListener;
  std::vector<ATL::CComPtr<ILXElement>> m_senders;
};
