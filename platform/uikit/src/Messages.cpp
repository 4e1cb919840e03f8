// Messages, events and the focus: delivery along the bubbling chain, the
// secondary interfaces that register listeners.
#include <algorithm>

#include "ElementCore.h"
#include "Log.h"
#include "Window.h"
#include "winapi/clock.h"
#include "winapi/window.h"

namespace uikit {

namespace {

struct Step {
  ElementCore* core;
  ComPtr<ILXElement> keep;
};

// The bubbling chain (as BubbleChain has it) in one allocation: a relayout
// raises a message for each of thousands of cells.
std::vector<Step> HeldChain(ElementCore* start) {
  std::vector<Step> chain;
  chain.reserve(8);
  for (ElementCore* e = start; e != nullptr; e = e->Parent()) {
    chain.push_back(Step{e, ComPtr<ILXElement>(e->PublicFace())});
    if (e->IsWindowKind()) break;
  }
  return chain;
}

// One step of the bubbling: first hooks, the element's own handling (the
// outer object's when there is one), second hooks.
void DeliverAt(ElementCore* e, ILXElement* sender, LXMessage& message, BOOL* handled,
               LXWORD* result) {
  // Most steps of a bubbling have no listeners: no copy for them.
  const auto listeners = e->MessageListeners().Empty()
                             ? std::vector<ListenerList<ILXMessageListener>::EntryPtr>()
                             : e->MessageListeners().Snapshot();
  for (const auto& entry : listeners) {
    if (!entry->alive) continue;
    ComPtr<ILXMessageListener> listener(entry->listener);
    listener->OnMessageBefore(sender, &message, handled, result, 0, 0);
  }
  if (!*handled) {
    ComPtr<ILXMessageHandler> handler;
    if (ILXElement* outer = e->Outer()) {
      if (FAILED(outer->QueryInterface(__uuidof(ILXMessageHandler),
                                       reinterpret_cast<void**>(&handler)))) {
        handler.Release();
      }
    }
    if (handler) {
      handler->HandleMessage(sender, &message, handled, result, 0);
    } else {
      e->HandleMessageDefault(sender, &message, handled, result);
    }
  }
  for (const auto& entry : listeners) {
    if (!entry->alive) continue;
    ComPtr<ILXMessageListener> listener(entry->listener);
    listener->OnMessageAfter(sender, &message, handled, result, 0, 0);
  }
}

// Above the element that handled a message only the second hooks hear it
// (with *handled set), so that a frame's listener still sees the presses its
// children took.
void AfterHooksAt(ElementCore* e, ILXElement* sender, LXMessage& message, BOOL* handled, LXWORD* result) {
  for (const auto& entry : e->MessageListeners().Snapshot()) {
    if (!entry->alive) continue;
    ComPtr<ILXMessageListener> listener(entry->listener);
    listener->OnMessageAfter(sender, &message, handled, result, 0, 0);
  }
}

}  // namespace

LXMessage ElementCore::MakeMessage(UINT id) {
  LXMessage message{};
  message.words[0] = static_cast<LXWORD>(id);
  message.words[1] = static_cast<LXWORD>(GetTickCount());
  return message;
}

LXWORD ElementCore::RaiseMessage(UINT id, LXWORD word4, LXWORD word5) {
  LXMessage message = MakeMessage(id);
  message.words[4] = word4;
  message.words[5] = word5;
  return RaiseMessage(message);
}

LXWORD ElementCore::RaiseMessage(LXMessage& message, BOOL* handledOut) {
  std::vector<Step> chain = HeldChain(this);
  ComPtr<ILXElement> sender(PublicFace());
  BOOL handled = FALSE;
  LXWORD result = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (handled) {
      AfterHooksAt(chain[i].core, sender, message, &handled, &result);
    } else {
      DeliverAt(chain[i].core, sender, message, &handled, &result);
    }
    // An element taken out of its parent meanwhile stops the bubbling there.
    if (i + 1 < chain.size() && chain[i].core->Parent() != chain[i + 1].core) break;
  }
  if (handledOut != nullptr) *handledOut = handled;
  return result;
}

LXWORD ElementCore::DeliverHere(LXMessage& message, BOOL* handled) {
  ComPtr<ILXElement> sender(PublicFace());
  BOOL localHandled = FALSE;
  LXWORD result = 0;
  DeliverAt(this, sender, message, handled ? handled : &localHandled, &result);
  return result;
}

HRESULT ElementCore::HandleMessageDefault(ILXElement* sender, LXMessage* message, BOOL* handled,
                                          LXWORD* result) {
  if (message == nullptr) return E_POINTER;
  BOOL localHandled = FALSE;
  LXWORD localResult = 0;
  OnDefaultMessage(sender, *message, handled ? handled : &localHandled,
                   result ? result : &localResult);
  return S_OK;
}

// A control raises its click event (0x1003) for a click on itself; windows
// take clicks for their children and raise nothing.
void ElementCore::OnDefaultMessage(ILXElement* sender, LXMessage& message, BOOL*, LXWORD*) {
  if (m_level != ElementLevel::Control || sender != PublicFace()) return;
  if (message.Id() == LXM_CLICK && IsEnabled()) RaiseEvent(LXE_CLICK, nullptr);
}

void ElementCore::RaiseEvent(DWORD eventId, IUnknown* argument) {
  std::vector<Step> chain = HeldChain(this);
  ComPtr<ILXElement> sender(PublicFace());
  ComPtr<IUnknown> keepArgument(argument);
  std::vector<ILXEventListener*> heard;
  for (size_t i = 0; i < chain.size(); ++i) {
    for (const auto& entry : chain[i].core->EventListeners().Snapshot()) {
      if (!entry->alive || entry->key != eventId) continue;
      if (std::find(heard.begin(), heard.end(), entry->listener.p) != heard.end()) continue;
      heard.push_back(entry->listener.p);
      ComPtr<ILXEventListener> listener(entry->listener);
      listener->OnEvent(eventId, sender, argument);
    }
    if (i + 1 < chain.size() && chain[i].core->Parent() != chain[i + 1].core) break;
  }
}

void ElementCore::RaiseEventHere(DWORD eventId, IUnknown* argument) {
  ComPtr<ILXElement> sender(PublicFace());
  ComPtr<IUnknown> keepArgument(argument);
  for (const auto& entry : EventListeners().Snapshot()) {
    if (!entry->alive || entry->key != eventId) continue;
    ComPtr<ILXEventListener> listener(entry->listener);
    listener->OnEvent(eventId, sender, argument);
  }
}

// ---------------------------------------------------------------------------
// Focus

void ElementCore::SetFocusHere() {
  ElementCore* root = WindowRoot();
  if (root == nullptr || root->m_window == nullptr) return;
  ComPtr<ILXElement> keep(PublicFace());
  ElementCore* old = root->m_window->Focus().Get();
  if (old != this) {
    root->m_window->Focus() = Weak();
    if (old != nullptr) {
      ComPtr<ILXElement> keepOld(old->PublicFace());
      old->SetControlStateBit(LXSTATE_FOCUSED, false);
      old->RaiseMessage(LXM_FOCUSCHANGE, 0);
    }
    SetControlStateBit(LXSTATE_FOCUSED, true);
    RaiseMessage(LXM_FOCUSCHANGE, 1);
  }
  if (HWND hwnd = root->WindowHandle()) ::SetFocus(hwnd);
}

bool ElementCore::HasFocus() {
  ElementCore* root = WindowRoot();
  return root != nullptr && root->m_window != nullptr && root->m_window->Focus().Get() == this;
}

// ---------------------------------------------------------------------------
// Tear-offs

#define UIKIT_TEAROFF_UNKNOWN_IMPL(Class)                                                    \
  STDMETHODIMP Class::QueryInterface(REFIID iid, void** out) {                              \
    return m_owner->QueryFace(iid, out);                                                     \
  }                                                                                          \
  STDMETHODIMP_(ULONG) Class::AddRef() { return m_owner->AddRefCore(); }                     \
  STDMETHODIMP_(ULONG) Class::Release() { return m_owner->ReleaseCore(); }

UIKIT_TEAROFF_UNKNOWN_IMPL(MessageSupporterTearOff)
UIKIT_TEAROFF_UNKNOWN_IMPL(MessageHandlerTearOff)
UIKIT_TEAROFF_UNKNOWN_IMPL(EventSupporterTearOff)
UIKIT_TEAROFF_UNKNOWN_IMPL(FocusMgrTearOff)

STDMETHODIMP MessageSupporterTearOff::AttachMessageListener(ILXMessageListener* listener) {
  if (listener == nullptr) return E_INVALIDARG;
  m_owner->MessageListeners().Add(listener);
  return S_OK;
}

STDMETHODIMP MessageSupporterTearOff::RemoveMessageListener(ILXMessageListener* listener) {
  return m_owner->MessageListeners().Remove(listener) ? S_OK : S_FALSE;
}

STDMETHODIMP MessageHandlerTearOff::HandleMessage(ILXElement* sender, LXMessage* message,
                                                  BOOL* handled, LXWORD* result, LXWORD) {
  return m_owner->HandleMessageDefault(sender, message, handled, result);
}

STDMETHODIMP EventSupporterTearOff::AddEventListener(DWORD eventId, ILXEventListener* listener) {
  if (listener == nullptr) return E_INVALIDARG;
  m_owner->EventListeners().Add(listener, eventId);
  return S_OK;
}

STDMETHODIMP EventSupporterTearOff::RemoveEventListener(DWORD eventId,
                                                        ILXEventListener* listener) {
  return m_owner->EventListeners().Remove(listener, eventId) ? S_OK : S_FALSE;
}

STDMETHODIMP EventSupporterTearOff::FireEvent(DWORD eventId, IUnknown* argument) {
  m_owner->RaiseEvent(eventId, argument);
  return S_OK;
}

STDMETHODIMP EventSupporterTearOff::HasEventListener(DWORD eventId, BOOL* has) {
  if (has == nullptr) return E_POINTER;
  *has = m_owner->EventListeners().Has(eventId) ? TRUE : FALSE;
  return S_OK;
}

STDMETHODIMP EventSupporterTearOff::RemoveEventListenerFromAll(ILXEventListener* listener) {
  return m_owner->EventListeners().RemoveAll(listener) > 0 ? S_OK : S_FALSE;
}

STDMETHODIMP FocusMgrTearOff::SetFocusElement(ILXElement* element) {
  if (element == nullptr) return ClearFocus();
  ElementCore* core = ElementCore::FromElement(element);
  if (core == nullptr || core->WindowRoot() != m_owner) return E_INVALIDARG;
  core->SetFocusHere();
  return S_OK;
}

STDMETHODIMP FocusMgrTearOff::GetFocusElement(ILXElement** element) {
  if (element == nullptr) return E_POINTER;
  ElementCore* focus = m_owner->Window() ? m_owner->Window()->Focus().Get() : nullptr;
  return OutInterface(focus ? focus->PublicFace() : nullptr, element);
}

STDMETHODIMP FocusMgrTearOff::ClearFocus() {
  if (m_owner->Window() == nullptr) return S_FALSE;
  ElementCore* old = m_owner->Window()->Focus().Get();
  m_owner->Window()->Focus().Reset();
  if (old == nullptr) return S_FALSE;
  ComPtr<ILXElement> keep(old->PublicFace());
  old->SetControlStateBit(LXSTATE_FOCUSED, false);
  old->RaiseMessage(LXM_FOCUSCHANGE, 0);
  return S_OK;
}

}  // namespace uikit
