#include "sharedkit/ZRData.h"

#include <atomic>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ZRDataValue.h"

namespace sharedkit::data {

namespace {

class DataObject final : public SingleInterface<IZRData, DataObject>, public Container {
 public:
  STDMETHODIMP SetBool(LPCWSTR name, BOOL value) override { return Store(name, Value(value != FALSE)); }
  STDMETHODIMP SetInt(LPCWSTR name, LONG value) override { return Store(name, Value(int32_t{value})); }
  STDMETHODIMP SetDword(LPCWSTR name, DWORD value) override {
    return Store(name, Value(static_cast<int32_t>(value)));
  }
  STDMETHODIMP SetInt64(LPCWSTR name, LONGLONG value) override { return Store(name, Value(int64_t{value})); }
  STDMETHODIMP SetDouble(LPCWSTR name, DOUBLE value) override { return Store(name, Value(value)); }
  STDMETHODIMP SetString(LPCWSTR name, LPCWSTR value) override {
    return Store(name, Value(std::u16string(value ? value : u"")));
  }
  STDMETHODIMP SetData(LPCWSTR name, IZRData* value) override { return StoreObject(name, value); }
  STDMETHODIMP SetArray(LPCWSTR name, IZRArray* value) override { return StoreObject(name, value); }
  STDMETHODIMP SetBuffer(LPCWSTR name, IZRBuffer* value) override { return StoreObject(name, value); }
  STDMETHODIMP SetUnknown(LPCWSTR name, IUnknown* value) override { return StoreObject(name, value); }

  STDMETHODIMP GetBool(LPCWSTR name, BOOL* value) override { return Load(name, value, ReadBool); }
  STDMETHODIMP GetInt(LPCWSTR name, LONG* value) override { return Load(name, value, ReadInt); }
  STDMETHODIMP GetDword(LPCWSTR name, DWORD* value) override { return Load(name, value, ReadDword); }
  STDMETHODIMP GetInt64(LPCWSTR name, LONGLONG* value) override { return Load(name, value, ReadInt64); }
  STDMETHODIMP GetDouble(LPCWSTR name, DOUBLE* value) override { return Load(name, value, ReadDouble); }
  STDMETHODIMP GetString(LPCWSTR name, BSTR* value) override { return Load(name, value, ReadString); }
  STDMETHODIMP GetData(LPCWSTR name, IZRData** value) override { return Load(name, value, ReadData); }
  STDMETHODIMP GetArray(LPCWSTR name, IZRArray** value) override { return Load(name, value, ReadArray); }
  STDMETHODIMP GetBuffer(LPCWSTR name, IZRBuffer** value) override { return Load(name, value, ReadBuffer); }
  STDMETHODIMP GetUnknown(LPCWSTR name, IUnknown** value) override {
    return Load(name, value, ReadUnknown);
  }

  STDMETHODIMP_(ZRValueType) GetType(LPCWSTR name) override {
    const Value* value = Find(name);
    return value ? TypeOf(*value) : ZRValueType::None;
  }
  STDMETHODIMP_(BOOL) HasKey(LPCWSTR name) override { return Find(name) ? TRUE : FALSE; }

  STDMETHODIMP Remove(LPCWSTR name) override {
    if (!name) return E_POINTER;
    const auto it = m_index.find(name);
    if (it == m_index.end()) return S_FALSE;
    const size_t position = it->second;
    // The value is released only after the member table is consistent again:
    // its release may run code that looks at this object.
    Value old = std::move(m_members[position].second);
    m_index.erase(it);
    m_members.erase(m_members.begin() + static_cast<std::ptrdiff_t>(position));
    for (size_t i = position; i < m_members.size(); ++i) m_index[m_members[i].first] = i;
    return S_OK;
  }

  STDMETHODIMP Clear() override {
    std::vector<std::pair<std::u16string, Value>> old;
    old.swap(m_members);
    m_index.clear();
    return S_OK;
  }

  STDMETHODIMP_(ULONG) GetCount() override { return static_cast<ULONG>(m_members.size()); }

  STDMETHODIMP GetKeyAt(ULONG index, BSTR* name) override {
    if (!name) return E_POINTER;
    if (index >= m_members.size()) return DISP_E_BADINDEX;
    const std::u16string& key = m_members[index].first;
    BSTR copy = SysAllocStringLen(key.data(), static_cast<UINT>(key.size()));
    if (!copy) return E_OUTOFMEMORY;
    *name = copy;
    return S_OK;
  }

 protected:
  void VisitValues(void (*visit)(const Value&, void*), void* context) const override {
    for (const auto& member : m_members) visit(member.second, context);
  }

 private:
  friend class SingleInterface<IZRData, DataObject>;
  ~DataObject() = default;

  const Value* Find(LPCWSTR name) const {
    if (!name) return nullptr;
    const auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_members[it->second].second;
  }

  template <class T>
  HRESULT Load(LPCWSTR name, T* out, HRESULT (*read)(const Value&, T*)) const {
    if (!name || !out) return E_POINTER;
    const Value* value = Find(name);
    if (!value) return DISP_E_MEMBERNOTFOUND;
    return read(*value, out);
  }

  template <class I>
  HRESULT StoreObject(LPCWSTR name, I* object) {
    if (!object) return E_POINTER;
    return Store(name, Value(Ref<I>(object)));
  }

  HRESULT Store(LPCWSTR name, Value value) {
    if (!name) return E_POINTER;
    if (FAILED(CheckNoCycle(this, value))) return E_INVALIDARG;
    try {
      const auto it = m_index.find(name);
      if (it != m_index.end()) {
        // Swapped, not assigned: the old value dies at the end of this call,
        // after the member holds the new one.
        std::swap(m_members[it->second].second, value);
        return S_OK;
      }
      m_members.emplace_back(std::u16string(name), std::move(value));
      try {
        m_index.emplace(m_members.back().first, m_members.size() - 1);
      } catch (...) {
        m_members.pop_back();
        throw;
      }
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  std::vector<std::pair<std::u16string, Value>> m_members;
  std::unordered_map<std::u16string, size_t> m_index;
};

}  // namespace

}  // namespace sharedkit::data

namespace Util::Data {

bool CreateZRData(IZRData** out) {
  if (!out) return false;
  auto* object = new (std::nothrow) sharedkit::data::DataObject();
  if (!object) return false;
  *out = object;
  return true;
}

}  // namespace Util::Data
