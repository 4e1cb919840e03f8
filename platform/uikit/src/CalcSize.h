// ILXCalcSizeSupporter of the framework's own objects (image and text
// objects): a tear-off whose IUnknown is its owner's and whose answer comes
// from the owner's measuring function.
#pragma once

#include "ElementCore.h"
#include "TearOffs.h"

namespace uikit {

class CalcSizeTearOff final : public ILXCalcSizeSupporter {
 public:
  using Measure = SIZE (*)(ElementCore* owner, LONG availableWidth, LONG availableHeight);
  CalcSizeTearOff(ElementCore* owner, Measure measure) : m_owner(owner), m_measure(measure) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return m_owner->QueryFace(iid, out); }
  STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRefCore(); }
  STDMETHODIMP_(ULONG) Release() override { return m_owner->ReleaseCore(); }
  UIKIT_DISPATCH_STUBS

  STDMETHODIMP CalcSize(LONG availableWidth, LONG availableHeight, SIZE* wanted) override {
    if (wanted == nullptr) return E_POINTER;
    *wanted = m_measure(m_owner, availableWidth, availableHeight);
    return S_OK;
  }

  // QueryFace's answer for ILXCalcSizeSupporter.
  bool Answer(REFIID iid, void** out) {
    if (out == nullptr || iid != __uuidof(ILXCalcSizeSupporter)) return false;
    *out = static_cast<ILXCalcSizeSupporter*>(this);
    m_owner->AddRefCore();
    return true;
  }

 private:
  ElementCore* m_owner;
  Measure m_measure;
};

}  // namespace uikit
