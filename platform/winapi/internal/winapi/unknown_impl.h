// Platform-internal: IUnknown for a plain COM object of one interface, for
// the platform's own small objects and the tests' (drop targets, data
// objects, drop sources). The object starts with one reference, its
// creator's, and deletes itself at the last Release.
#pragma once

#include <atomic>

#include "winapi/com.h"

namespace winapi::internal {

template <class I>
class UnknownImpl : public I {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == __uuidof(I)) {
      *out = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  ULONG RefCount() const { return m_refs; }

 protected:
  virtual ~UnknownImpl() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

}  // namespace winapi::internal
