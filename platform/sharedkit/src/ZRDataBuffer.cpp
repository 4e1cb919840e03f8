#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "ZRDataValue.h"
#include "sharedkit/ZRData.h"

namespace sharedkit::data {

namespace {

class BufferObject final : public SingleInterface<IZRBuffer, BufferObject> {
 public:
  STDMETHODIMP Write(const void* data, ULONG length) override {
    if (!data && length) return E_POINTER;
    try {
      const auto* bytes = static_cast<const BYTE*>(data);
      // Copied first: the source may lie inside this very buffer.
      std::vector<BYTE> copy(bytes, bytes + length);
      m_bytes.swap(copy);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  STDMETHODIMP Append(const void* data, ULONG length) override {
    if (!data && length) return E_POINTER;
    if (length > UINT32_MAX - m_bytes.size()) return E_OUTOFMEMORY;
    try {
      const auto* bytes = static_cast<const BYTE*>(data);
      std::vector<BYTE> copy(bytes, bytes + length);
      m_bytes.insert(m_bytes.end(), copy.begin(), copy.end());
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  STDMETHODIMP Resize(ULONG length) override {
    try {
      m_bytes.resize(length, 0);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  STDMETHODIMP Clear() override {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    return S_OK;
  }

  STDMETHODIMP Read(ULONG offset, void* out, ULONG length, ULONG* read) override {
    if (!out && length) return E_POINTER;
    ULONG count = 0;
    if (offset < m_bytes.size()) {
      count = static_cast<ULONG>(std::min<size_t>(length, m_bytes.size() - offset));
      if (count) std::memcpy(out, m_bytes.data() + offset, count);
    }
    if (read) *read = count;
    return S_OK;
  }

  STDMETHODIMP_(ULONG) GetSize() override { return static_cast<ULONG>(m_bytes.size()); }
  STDMETHODIMP_(const BYTE*) GetData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  STDMETHODIMP_(BYTE*) GetWritableData() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }

 private:
  friend class SingleInterface<IZRBuffer, BufferObject>;
  ~BufferObject() = default;

  std::vector<BYTE> m_bytes;
};

}  // namespace

}  // namespace sharedkit::data

namespace Util::Data {

bool CreateZRBuffer(IZRBuffer** out) {
  if (!out) return false;
  auto* object = new (std::nothrow) sharedkit::data::BufferObject();
  if (!object) return false;
  *out = object;
  return true;
}

}  // namespace Util::Data
