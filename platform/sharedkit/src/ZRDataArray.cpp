#include <atomic>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "ZRDataValue.h"
#include "sharedkit/ZRData.h"

namespace sharedkit::data {

namespace {

class ArrayObject final : public SingleInterface<IZRArray, ArrayObject>, public Container {
 public:
  STDMETHODIMP_(ULONG) GetCount() override { return static_cast<ULONG>(m_values.size()); }

  STDMETHODIMP AppendBool(BOOL value) override { return Push(Value(value != FALSE)); }
  STDMETHODIMP AppendInt(LONG value) override { return Push(Value(int32_t{value})); }
  STDMETHODIMP AppendDword(DWORD value) override { return Push(Value(static_cast<int32_t>(value))); }
  STDMETHODIMP AppendInt64(LONGLONG value) override { return Push(Value(int64_t{value})); }
  STDMETHODIMP AppendDouble(DOUBLE value) override { return Push(Value(value)); }
  STDMETHODIMP AppendString(LPCWSTR value) override {
    try {
      return Push(Value(std::u16string(value ? value : u"")));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  STDMETHODIMP AppendData(IZRData* value) override { return PushObject(value); }
  STDMETHODIMP AppendArray(IZRArray* value) override { return PushObject(value); }
  STDMETHODIMP AppendBuffer(IZRBuffer* value) override { return PushObject(value); }
  STDMETHODIMP AppendUnknown(IUnknown* value) override { return PushObject(value); }

  STDMETHODIMP GetBool(ULONG index, BOOL* value) override { return Load(index, value, ReadBool); }
  STDMETHODIMP GetInt(ULONG index, LONG* value) override { return Load(index, value, ReadInt); }
  STDMETHODIMP GetDword(ULONG index, DWORD* value) override { return Load(index, value, ReadDword); }
  STDMETHODIMP GetInt64(ULONG index, LONGLONG* value) override { return Load(index, value, ReadInt64); }
  STDMETHODIMP GetDouble(ULONG index, DOUBLE* value) override { return Load(index, value, ReadDouble); }
  STDMETHODIMP GetString(ULONG index, BSTR* value) override { return Load(index, value, ReadString); }
  STDMETHODIMP GetData(ULONG index, IZRData** value) override { return Load(index, value, ReadData); }
  STDMETHODIMP GetArray(ULONG index, IZRArray** value) override { return Load(index, value, ReadArray); }
  STDMETHODIMP GetBuffer(ULONG index, IZRBuffer** value) override { return Load(index, value, ReadBuffer); }
  STDMETHODIMP GetUnknown(ULONG index, IUnknown** value) override {
    return Load(index, value, ReadUnknown);
  }

  STDMETHODIMP_(ZRValueType) GetType(ULONG index) override {
    return index < m_values.size() ? TypeOf(m_values[index]) : ZRValueType::None;
  }

  STDMETHODIMP RemoveAt(ULONG index) override {
    if (index >= m_values.size()) return DISP_E_BADINDEX;
    // Released after the list is consistent again (see ZRData.cpp).
    Value old = std::move(m_values[index]);
    m_values.erase(m_values.begin() + index);
    return S_OK;
  }

  STDMETHODIMP Clear() override {
    std::vector<Value> old;
    old.swap(m_values);
    return S_OK;
  }

 protected:
  void VisitValues(void (*visit)(const Value&, void*), void* context) const override {
    for (const Value& value : m_values) visit(value, context);
  }

 private:
  friend class SingleInterface<IZRArray, ArrayObject>;
  ~ArrayObject() = default;

  template <class T>
  HRESULT Load(ULONG index, T* out, HRESULT (*read)(const Value&, T*)) const {
    if (!out) return E_POINTER;
    if (index >= m_values.size()) return DISP_E_BADINDEX;
    return read(m_values[index], out);
  }

  template <class I>
  HRESULT PushObject(I* object) {
    if (!object) return E_POINTER;
    return Push(Value(Ref<I>(object)));
  }

  HRESULT Push(Value value) {
    if (FAILED(CheckNoCycle(this, value))) return E_INVALIDARG;
    try {
      m_values.push_back(std::move(value));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  std::vector<Value> m_values;
};

}  // namespace

}  // namespace sharedkit::data

namespace Util::Data {

bool CreateZRArray(IZRArray** out) {
  if (!out) return false;
  auto* object = new (std::nothrow) sharedkit::data::ArrayObject();
  if (!object) return false;
  *out = object;
  return true;
}

}  // namespace Util::Data
