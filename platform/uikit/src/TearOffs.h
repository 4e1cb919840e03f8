// The secondary interfaces of an element (message supporter and handler,
// event supporter, focus manager), each a small object inside the element
// whose IUnknown is the element's.
#pragma once

#include "uikit/LXElement.h"
#include "uikit/LXWindow.h"

namespace uikit {

class ElementCore;

// IDispatch of framework objects: no type information.
#define UIKIT_DISPATCH_STUBS                                                              \
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {                                   \
    if (count == nullptr) return E_POINTER;                                               \
    *count = 0;                                                                           \
    return S_OK;                                                                          \
  }                                                                                       \
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {                       \
    if (info != nullptr) *info = nullptr;                                                 \
    return E_NOTIMPL;                                                                     \
  }                                                                                       \
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {           \
    return E_NOTIMPL;                                                                     \
  }                                                                                       \
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) \
      override {                                                                          \
    return E_NOTIMPL;                                                                     \
  }

// IUnknown of a tear-off: the owner's.
#define UIKIT_TEAROFF_UNKNOWN                                     \
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;   \
  STDMETHODIMP_(ULONG) AddRef() override;                         \
  STDMETHODIMP_(ULONG) Release() override;                        \
  UIKIT_DISPATCH_STUBS

class MessageSupporterTearOff final : public ILXMessageSupporter {
 public:
  explicit MessageSupporterTearOff(ElementCore* owner) : m_owner(owner) {}
  UIKIT_TEAROFF_UNKNOWN
  STDMETHODIMP AttachMessageListener(ILXMessageListener* listener) override;
  STDMETHODIMP RemoveMessageListener(ILXMessageListener* listener) override;

 private:
  ElementCore* m_owner;
};

class MessageHandlerTearOff final : public ILXMessageHandler {
 public:
  explicit MessageHandlerTearOff(ElementCore* owner) : m_owner(owner) {}
  UIKIT_TEAROFF_UNKNOWN
  STDMETHODIMP HandleMessage(ILXElement* sender, LXMessage* message, BOOL* handled,
                             LXWORD* result, LXWORD reserved) override;

 private:
  ElementCore* m_owner;
};

class EventSupporterTearOff final : public ILXEventSupporter {
 public:
  explicit EventSupporterTearOff(ElementCore* owner) : m_owner(owner) {}
  UIKIT_TEAROFF_UNKNOWN
  STDMETHODIMP AddEventListener(DWORD eventId, ILXEventListener* listener) override;
  STDMETHODIMP RemoveEventListener(DWORD eventId, ILXEventListener* listener) override;
  STDMETHODIMP FireEvent(DWORD eventId, IUnknown* argument) override;
  STDMETHODIMP HasEventListener(DWORD eventId, BOOL* has) override;
  STDMETHODIMP RemoveEventListenerFromAll(ILXEventListener* listener) override;

 private:
  ElementCore* m_owner;
};

class FocusMgrTearOff final : public ILXFocusMgr {
 public:
  explicit FocusMgrTearOff(ElementCore* owner) : m_owner(owner) {}
  UIKIT_TEAROFF_UNKNOWN
  STDMETHODIMP SetFocusElement(ILXElement* element) override;
  STDMETHODIMP GetFocusElement(ILXElement** element) override;
  STDMETHODIMP ClearFocus() override;

 private:
  ElementCore* m_owner;
};

}  // namespace uikit
