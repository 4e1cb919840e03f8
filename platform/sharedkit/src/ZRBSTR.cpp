#include "sharedkit/ZRBSTR.h"

#include <memory>
#include <string_view>
#include <utility>

namespace {

std::u16string_view ViewOf(BSTR bstr) {
  return bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
}

std::u16string_view ViewOf(LPCWSTR text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

CZRBSTR::CZRBSTR(LPCWSTR text) : m_str(text ? SysAllocString(text) : nullptr) {}

CZRBSTR::CZRBSTR(LPCWSTR text, UINT length) : m_str(SysAllocStringLen(text, length)) {}

CZRBSTR::CZRBSTR(const CZRStringW& text)
    : m_str(SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength()))) {}

CZRBSTR::CZRBSTR(const CZRBSTR& other) : m_str(other.Copy()) {}

CZRBSTR::CZRBSTR(CZRBSTR&& other) noexcept : m_str(std::exchange(other.m_str, nullptr)) {}

CZRBSTR::~CZRBSTR() { SysFreeString(m_str); }

CZRBSTR& CZRBSTR::operator=(const CZRBSTR& other) {
  if (this != std::addressof(other)) Attach(other.Copy());
  return *this;
}

CZRBSTR& CZRBSTR::operator=(CZRBSTR&& other) noexcept {
  if (this != std::addressof(other)) Attach(std::exchange(other.m_str, nullptr));
  return *this;
}

CZRBSTR& CZRBSTR::operator=(LPCWSTR text) {
  // The text may be this object's own BSTR: copy before freeing.
  Attach(text ? SysAllocString(text) : nullptr);
  return *this;
}

CZRBSTR& CZRBSTR::operator=(const CZRStringW& text) {
  Attach(SysAllocStringLen(text.GetString(), static_cast<UINT>(text.GetLength())));
  return *this;
}

BSTR* CZRBSTR::operator&() {
  Empty();
  return &m_str;
}

UINT CZRBSTR::Length() const { return m_str ? SysStringLen(m_str) : 0; }

CZRStringW CZRBSTR::ToString() const { return CZRStringW(ViewOf(m_str)); }

BSTR CZRBSTR::Detach() { return std::exchange(m_str, nullptr); }

void CZRBSTR::Attach(BSTR bstr) {
  if (bstr == m_str) return;
  SysFreeString(std::exchange(m_str, bstr));
}

void CZRBSTR::Empty() { SysFreeString(std::exchange(m_str, nullptr)); }

BSTR CZRBSTR::Copy() const {
  return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr;
}

HRESULT CZRBSTR::CopyTo(BSTR* out) const {
  if (!out) return E_POINTER;
  *out = Copy();
  return (m_str && !*out) ? E_OUTOFMEMORY : S_OK;
}

void CZRBSTR::Append(LPCWSTR text) {
  std::u16string joined(ViewOf(m_str));
  joined += ViewOf(text);
  Attach(SysAllocStringLen(joined.c_str(), static_cast<UINT>(joined.size())));
}

bool operator==(const CZRBSTR& a, LPCWSTR b) { return ViewOf(a.m_str) == ViewOf(b); }

bool operator==(const CZRBSTR& a, const CZRBSTR& b) { return ViewOf(a.m_str) == ViewOf(b.m_str); }
