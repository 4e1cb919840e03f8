// One stored value of a data object or an array, and what the two share:
// the typed getters' conversions and the cycle check for stored containers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "sharedkit/ZRData.h"

namespace sharedkit::data {

// The IUnknown of the data objects: one interface, born with one reference
// for its creator, deleted with the last (Derived befriends this class for
// its private destructor).
template <class I, class Derived>
class SingleInterface : public I {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == __uuidof(IUnknown) || riid == __uuidof(I)) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ~SingleInterface() = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

// Holds one reference to a COM object.
template <class I>
class Ref {
 public:
  Ref() = default;
  explicit Ref(I* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  Ref(const Ref& other) : Ref(other.m_p) {}
  Ref(Ref&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }
  ~Ref() {
    if (m_p) m_p->Release();
  }
  I* Get() const { return m_p; }

 private:
  I* m_p = nullptr;
};

using Value = std::variant<std::monostate, bool, int32_t, int64_t, double, std::u16string,
                           Ref<IZRData>, Ref<IZRArray>, Ref<IZRBuffer>, Ref<IUnknown>>;

ZRValueType TypeOf(const Value& value);

// The getters' conversions (see sharedkit/ZRData.h). The out pointer is
// checked by the caller.
HRESULT ReadBool(const Value& value, BOOL* out);
HRESULT ReadInt(const Value& value, LONG* out);
HRESULT ReadDword(const Value& value, DWORD* out);
HRESULT ReadInt64(const Value& value, LONGLONG* out);
HRESULT ReadDouble(const Value& value, DOUBLE* out);
HRESULT ReadString(const Value& value, BSTR* out);
HRESULT ReadData(const Value& value, IZRData** out);
HRESULT ReadArray(const Value& value, IZRArray** out);
HRESULT ReadBuffer(const Value& value, IZRBuffer** out);
HRESULT ReadUnknown(const Value& value, IUnknown** out);

// Containers of this module, so that a store can see whether it would close a
// cycle. Objects of other makers are opaque and cannot take part in one that
// this check could find.
class Container {
 public:
  // True when `target` is this container or is held, at any depth, by it.
  bool Reaches(const Container* target) const;

 protected:
  ~Container() = default;
  virtual void VisitValues(void (*visit)(const Value&, void*), void* context) const = 0;
};

// The container behind a stored value, or null.
const Container* ContainerOf(const Value& value);

// E_INVALIDARG when storing `value` into `into` would make a cycle.
HRESULT CheckNoCycle(const Container* into, const Value& value);

}  // namespace sharedkit::data
