// Small COM helpers of the framework's implementation.
#pragma once

#include <string>
#include <string_view>

#include "atl/atlbase.h"
#include "winapi/com.h"

namespace uikit {

template <class T>
using ComPtr = ATL::CComPtr<T>;

inline std::u16string TextOf(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// A new BSTR for an out text; E_POINTER for a null out.
inline HRESULT OutText(std::u16string_view text, BSTR* out) {
  if (out == nullptr) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A plain value out; E_POINTER for a null out.
template <class T, class V>
HRESULT OutValue(const V& value, T* out) {
  if (out == nullptr) return E_POINTER;
  *out = static_cast<T>(value);
  return S_OK;
}

// Hands out an interface with a reference added; null gives E_FAIL.
template <class T>
HRESULT OutInterface(T* value, T** out) {
  if (out == nullptr) return E_POINTER;
  *out = value;
  if (value == nullptr) return E_FAIL;
  value->AddRef();
  return S_OK;
}

template <class T>
HRESULT OutInterfaceQuery(IUnknown* value, T** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (value == nullptr) return E_FAIL;
  return value->QueryInterface(__uuidof(T), reinterpret_cast<void**>(out));
}

}  // namespace uikit
