// GUID texts, ProgIDs and the registry look-ups of the COM runtime.
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "com_internal.h"
#include "error_log.h"
#include "winapi/env.h"
#include "winapi/text.h"
#include "winapi/registry.h"

namespace winapi::com {

std::u16string GuidText(REFGUID guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return std::u16string(text, text + 38);
}

namespace {

std::u16string ExpandEnvironment(const std::u16string& text) {
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::u16string out(size, u'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), out.data(), size);
  if (written == 0 || written > size) return text;
  out.resize(written - 1);
  return out;
}

}  // namespace

std::optional<std::u16string> ReadClassesRootDefault(std::u16string_view subKey) {
  const std::u16string path(subKey);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::u16string> result;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<BYTE> data(size + sizeof(WCHAR));
    DWORD read = size;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, data.data(), &read) == ERROR_SUCCESS) {
      std::u16string value(read / sizeof(WCHAR), u'\0');
      std::memcpy(value.data(), data.data(), value.size() * sizeof(WCHAR));
      while (!value.empty() && value.back() == u'\0') value.pop_back();
      if (type == REG_EXPAND_SZ) value = ExpandEnvironment(value);
      result = std::move(value);
    }
  }
  RegCloseKey(key);
  return result;
}

LPOLESTR TaskMemText(std::u16string_view text) {
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(OLECHAR));
  out[text.size()] = 0;
  return out;
}

void LogComFailure(std::string_view what, std::u16string_view detail, HRESULT hr) {
  const std::string detailUtf8 = winapi::internal::ToUtf8(detail);
  winapi::detail::LogFault("COM: %.*s: %s (0x%08X)", static_cast<int>(what.size()), what.data(),
                           detailUtf8.c_str(), static_cast<unsigned>(hr));
}

}  // namespace winapi::com

namespace {

std::u16string_view TextOf(LPCOLESTR text) {
  return text == nullptr ? std::u16string_view() : std::u16string_view(text);
}

HRESULT OutText(std::u16string_view text, LPOLESTR* out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = winapi::com::TaskMemText(text);
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  const std::u16string text = winapi::com::GuidText(rguid);
  const int needed = static_cast<int>(text.size()) + 1;
  if (lpsz == nullptr || cchMax < needed) return 0;
  std::memcpy(lpsz, text.c_str(), static_cast<size_t>(needed) * sizeof(OLECHAR));
  return needed;
}

HRESULT WINAPI StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz) {
  return OutText(winapi::com::GuidText(rclsid), lplpsz);
}

HRESULT WINAPI StringFromIID(REFIID rclsid, LPOLESTR* lplpsz) {
  return OutText(winapi::com::GuidText(rclsid), lplpsz);
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  *pclsid = CLSID_NULL;
  if (lpsz == nullptr) return NOERROR;
  const std::u16string_view text = TextOf(lpsz);
  if (!text.empty() && text.front() == u'{') {
    const std::optional<GUID> parsed = text.size() == 38 ? winapi::ParseGuid(text) : std::nullopt;
    if (!parsed) return CO_E_CLASSSTRING;
    *pclsid = *parsed;
    return NOERROR;
  }
  // Windows takes any other text for a ProgID.
  if (FAILED(CLSIDFromProgID(lpsz, pclsid))) {
    *pclsid = CLSID_NULL;
    return CO_E_CLASSSTRING;
  }
  return NOERROR;
}

HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (lpiid == nullptr) return E_INVALIDARG;
  *lpiid = IID_NULL;
  if (lpsz == nullptr) return S_OK;
  const std::u16string_view text = TextOf(lpsz);
  if (text.size() != 38) return E_INVALIDARG;
  const std::optional<GUID> parsed = winapi::ParseGuid(text);
  if (!parsed) return E_INVALIDARG;
  *lpiid = *parsed;
  return S_OK;
}

HRESULT WINAPI CoCreateGuid(GUID* pguid) {
  if (pguid == nullptr) return E_INVALIDARG;
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  const uint64_t high = engine();
  const uint64_t low = engine();
  pguid->Data1 = static_cast<DWORD>(high >> 32);
  pguid->Data2 = static_cast<WORD>(high >> 16);
  // Version 4 (random), variant 1.
  pguid->Data3 = static_cast<WORD>((high & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) pguid->Data4[i] = static_cast<BYTE>(low >> (8 * (7 - i)));
  pguid->Data4[0] = static_cast<BYTE>((pguid->Data4[0] & 0x3F) | 0x80);
  return S_OK;
}

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
  if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
  *lpclsid = CLSID_NULL;
  const std::u16string_view progId = TextOf(lpszProgID);
  if (progId.empty()) return REGDB_E_CLASSNOTREG;
  const std::optional<std::u16string> text =
      winapi::com::ReadClassesRootDefault(std::u16string(progId) + u"\\CLSID");
  if (!text) return REGDB_E_CLASSNOTREG;
  const std::optional<GUID> parsed =
      text->size() == 38 ? winapi::ParseGuid(*text) : std::nullopt;
  if (!parsed) {
    winapi::com::LogComFailure("malformed CLSID under ProgID", progId, CO_E_CLASSSTRING);
    return CO_E_CLASSSTRING;
  }
  *lpclsid = *parsed;
  return S_OK;
}

HRESULT WINAPI ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID) {
  if (lplpszProgID == nullptr) return E_INVALIDARG;
  *lplpszProgID = nullptr;
  const std::optional<std::u16string> progId = winapi::com::ReadClassesRootDefault(
      u"CLSID\\" + winapi::com::GuidText(clsid) + u"\\ProgID");
  if (!progId || progId->empty()) return REGDB_E_CLASSNOTREG;
  return OutText(*progId, lplpszProgID);
}
