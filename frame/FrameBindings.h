// Small COM objects that bind one framework or platform callback to a member
// function of the frame's own classes: a message listener of a framework
// element and a timer callback of ZRTimer.
//
// The owner keeps the binding and calls Detach before it goes: the framework
// and the timer service may hold a reference a little longer (a message
// being delivered, a timer call in progress), and a detached binding then
// reaches nobody.
#pragma once

#include <atomic>

#include "sharedkit/ZRTimer.h"
#include "uikit/LXElement.h"

namespace frame_bindings {

// IUnknown for one interface I.
template <typename I>
class UnknownBase : public I {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(I) || IsExtraInterface(iid)) {
      *out = static_cast<I*>(this);
      this->AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }

 protected:
  virtual ~UnknownBase() = default;
  virtual bool IsExtraInterface(REFIID) const { return false; }

 private:
  std::atomic<ULONG> m_refs{1};
};

// IUnknown and IDispatch for one interface I that derives from IDispatch;
// the IDispatch calls answer E_NOTIMPL (no type information).
template <typename I>
class DispatchBase : public UnknownBase<I> {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  bool IsExtraInterface(REFIID iid) const override { return iid == __uuidof(IDispatch); }
};

// Forwards every message of the element (before its own handling) to
// owner->OnMessage(sender, message); the answer is the message's result.
template <typename T>
class MessageListener final : public DispatchBase<ILXMessageListener> {
 public:
  // One reference, the creator's.
  static MessageListener* Make(T* owner) { return new MessageListener(owner); }
  void Detach() { m_owner = nullptr; }

  STDMETHODIMP OnMessageBefore(ILXElement* sender, LXMessage* message, BOOL*, LXWORD* result, LXWORD,
                               LXWORD) override {
    if (m_owner && message) {
      LXWORD answer = m_owner->OnMessage(sender, message);
      if (result) *result = answer;
    }
    return S_OK;
  }
  STDMETHODIMP OnMessageAfter(ILXElement*, LXMessage*, BOOL*, LXWORD*, LXWORD, LXWORD) override { return S_OK; }

 private:
  explicit MessageListener(T* owner) : m_owner(owner) {}
  T* m_owner;
};

// Forwards each timer id to owner->OnTimer(id).
template <typename T>
class TimerCallback final : public UnknownBase<IZRTimerCallback> {
 public:
  static TimerCallback* Make(T* owner) { return new TimerCallback(owner); }
  void Detach() { m_owner = nullptr; }

  STDMETHODIMP OnTimer(UINT timerId) override {
    if (m_owner) m_owner->OnTimer(timerId);
    return S_OK;
  }

 private:
  explicit TimerCallback(T* owner) : m_owner(owner) {}
  T* m_owner;
};

}  // namespace frame_bindings
