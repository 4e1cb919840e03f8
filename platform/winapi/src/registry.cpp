// The registry functions over RegistryStore.

#include <algorithm>
#include <cstring>
#include <vector>

#include "fs_common.h"
#include "registry_store.h"
#include "winapi/env.h"
#include "winapi/file.h"
#include "winapi/registry.h"

using winapi::detail::RegistryStore;
using winapi::detail::RegKey;
using winapi::detail::RegOpenResult;
using winapi::detail::RegValue;
using winapi::detail::WideView;

namespace {

// Resolves a handle and checks that it carries `needed` rights.
RegOpenResult Open(RegistryStore& store, HKEY handle, REGSAM needed) {
  RegOpenResult result = store.Resolve(handle);
  if (result.error == ERROR_SUCCESS && (result.access & needed & 0xFFFF) != (needed & 0xFFFF)) {
    result.error = ERROR_ACCESS_DENIED;
    result.key.reset();
  }
  return result;
}

// Resolves hKey\subKey (subKey may be null or empty) without creating.
RegOpenResult OpenSub(RegistryStore& store, HKEY handle, LPCWSTR subKey, REGSAM needed) {
  const bool hasSub = subKey && *subKey;
  RegOpenResult result = Open(store, handle, hasSub ? 0 : needed);
  if (result.error != ERROR_SUCCESS || !hasSub) return result;
  std::vector<std::u16string> parts;
  if (!RegistryStore::SplitPath(WideView(subKey), &parts)) {
    result.error = ERROR_BAD_PATHNAME;
    result.key.reset();
    return result;
  }
  return store.WalkOpened(result, parts);
}

bool IsPredefined(HKEY key) {
  return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS ||
         key == HKEY_CURRENT_CONFIG;
}

// The deepest key of `parts` below `from` that exists.
const RegKey* DeepestExisting(const std::shared_ptr<RegKey>& from, const std::vector<std::u16string>& parts) {
  const RegKey* key = from.get();
  for (const auto& part : parts) {
    const RegKey* sub = key->FindSubkey(part);
    if (!sub) break;
    key = sub;
  }
  return key;
}

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

void SetValue(RegistryStore& store, RegKey* key, std::u16string_view name, DWORD type, const BYTE* data,
              DWORD size) {
  std::vector<BYTE> bytes(data, data + (data ? size : 0));
  if (RegValue* value = key->FindValue(name)) {
    value->type = type;
    value->data = std::move(bytes);
  } else {
    key->values.push_back(RegValue{std::u16string(name), type, std::move(bytes)});
  }
  RegistryStore::Touch(key);
  if (!key->isVolatile) store.Save();
}

DWORD TypeFlag(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

std::u16string TextOf(const std::vector<BYTE>& data) {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (!c) break;
    text += c;
  }
  return text;
}

std::vector<BYTE> BytesOf(std::u16string_view text) {
  std::vector<BYTE> data;
  for (char16_t c : text) {
    data.push_back(static_cast<BYTE>(c & 0xFF));
    data.push_back(static_cast<BYTE>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return data;
}

bool EndsWithNull(const std::vector<BYTE>& data, size_t count) {
  if (data.size() < 2 * count || data.size() % 2) return false;
  for (size_t i = data.size() - 2 * count; i < data.size(); ++i) {
    if (data[i]) return false;
  }
  return true;
}

}  // namespace

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                               DWORD dwOptions, REGSAM samDesired,
                               const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                               LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_BADKEY;
  *phkResult = nullptr;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  // The parent's handle needs no rights of its own: the new key's are its own.
  RegOpenResult parent = Open(store, hKey, 0);
  if (parent.error != ERROR_SUCCESS) return parent.error;
  std::vector<std::u16string> parts;
  if (!RegistryStore::SplitPath(WideView(lpSubKey), &parts)) return ERROR_BAD_PATHNAME;
  RegOpenResult opened = store.WalkOpened(parent, parts);
  bool created = false;
  if (opened.error != ERROR_SUCCESS) {
    // New keys of the classes go to the machine's side, unless the parent is the user's alone.
    std::shared_ptr<RegKey> base = parent.key;
    if (parent.merged) base = parent.sides.machine ? parent.sides.machine : parent.sides.user;
    const bool makeVolatile = dwOptions & REG_OPTION_VOLATILE;
    if (DeepestExisting(base, parts)->isVolatile && !makeVolatile) return ERROR_CHILD_MUST_BE_VOLATILE;
    std::shared_ptr<RegKey> key = store.Walk(base, parts, &created, makeVolatile);
    opened.error = ERROR_SUCCESS;
    opened.key = key;
    if (parent.merged) (base == parent.sides.machine ? opened.sides.machine : opened.sides.user) = key;
    if (!key->isVolatile) store.Save();
  }
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *phkResult = store.NewHandle(opened, winapi::detail::MapRegAccess(samDesired));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    // The same handle comes back, as on Windows.
    auto& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    store.EnsureLoaded();
    RegOpenResult self = store.Resolve(hKey);
    if (self.error != ERROR_SUCCESS) return self.error;
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr, phkResult,
                         nullptr);
}

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                             PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = OpenSub(store, hKey, lpSubKey, 0);
  if (result.error != ERROR_SUCCESS) return result.error;
  // A predefined key without a subkey is itself.
  if (IsPredefined(hKey) && !(lpSubKey && *lpSubKey)) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  *phkResult = store.NewHandle(result, winapi::detail::MapRegAccess(samDesired));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  // Without a subkey the handle comes back as it was given, even a null one.
  if (!lpSubKey || !*lpSubKey) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  return store.CloseHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_QUERY_VALUE);
  if (result.error != ERROR_SUCCESS) return result.error;
  const RegValue* value = result.key->FindValue(WideView(lpValueName));
  if (!value) return ERROR_FILE_NOT_FOUND;
  // The type and the size may be one variable: read the room before the type
  // goes in, and write the size last.
  const DWORD capacity = lpcbData ? *lpcbData : 0;
  if (lpType) *lpType = value->type;
  const DWORD size = static_cast<DWORD>(value->data.size());
  if (!lpData) {
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (capacity < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  if (size) std::memcpy(lpData, value->data.data(), size);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                              DWORD cbData) {
  if (!lpData && cbData) return ERROR_NOACCESS;
  if (winapi::detail::WideLength(lpValueName) > 16383) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_SET_VALUE);
  if (result.error != ERROR_SUCCESS) return result.error;
  // A text whose size leaves out its terminator gets one, as Windows repairs
  // it. Windows looks at the character past the size for it; this does not
  // read past what the caller gave. An odd size is no text: it stays as given.
  std::vector<BYTE> text;
  if (IsText(dwType) && cbData >= 2 && cbData % 2 == 0 && (lpData[cbData - 1] || lpData[cbData - 2])) {
    text.assign(lpData, lpData + cbData);
    text.push_back(0);
    text.push_back(0);
    lpData = text.data();
    cbData = static_cast<DWORD>(text.size());
  }
  SetValue(store, result.key.get(), WideView(lpValueName), dwType, lpData, cbData);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName, DWORD dwType, LPCVOID lpData,
                               DWORD cbData) {
  if (!lpSubKey || !*lpSubKey) {
    return RegSetValueExW(hKey, lpValueName, 0, dwType, static_cast<const BYTE*>(lpData), cbData);
  }
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(key, lpValueName, 0, dwType, static_cast<const BYTE*>(lpData), cbData);
  RegCloseKey(key);
  return status;
}

LSTATUS WINAPI RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType,
                            PVOID pvData, LPDWORD pcbData) {
  const DWORD allowed = dwFlags & RRF_RT_ANY;
  if (!allowed || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
  const DWORD views = RRF_SUBKEY_WOW6464KEY | RRF_SUBKEY_WOW6432KEY;
  if ((dwFlags & views) == views) return ERROR_INVALID_PARAMETER;
  // Asking for REG_EXPAND_SZ alone makes sense only without expansion.
  if (allowed == RRF_RT_REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) return ERROR_INVALID_PARAMETER;
  const DWORD capacity = pcbData ? *pcbData : 0;
  auto fail = [&](LSTATUS status) {
    if ((dwFlags & RRF_ZEROONFAILURE) && pvData && capacity) std::memset(pvData, 0, capacity);
    return status;
  };

  DWORD type = 0;
  std::vector<BYTE> data;
  {
    auto& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    store.EnsureLoaded();
    RegOpenResult result = OpenSub(store, hkey, lpSubKey, KEY_QUERY_VALUE);
    if (result.error != ERROR_SUCCESS) return fail(result.error);
    const RegValue* value = result.key->FindValue(WideView(lpValue));
    if (!value) return fail(ERROR_FILE_NOT_FOUND);
    type = value->type;
    data = value->data;
  }
  if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
    const std::u16string source = TextOf(data);
    const DWORD needed = ExpandEnvironmentStringsW(source.c_str(), nullptr, 0);
    std::u16string expanded(needed ? needed : 1, u'\0');
    if (needed && ExpandEnvironmentStringsW(source.c_str(), expanded.data(), needed) == needed) {
      expanded.resize(needed - 1);
    } else {
      expanded = source;
    }
    data = BytesOf(expanded);
    type = REG_SZ;
  }
  // Texts always come back terminated.
  if (IsText(type)) {
    if (data.size() % 2) data.push_back(0);
    const size_t nulls = type == REG_MULTI_SZ ? 2 : 1;
    while (!EndsWithNull(data, nulls)) {
      data.push_back(0);
      data.push_back(0);
    }
  }
  // The value is read as it is, then held against the types asked for; a
  // refusal still reports the type and the size (and the data, when it fits).
  LSTATUS status = ERROR_SUCCESS;
  if (!(TypeFlag(type) & allowed) && allowed != RRF_RT_ANY) {
    status = ERROR_UNSUPPORTED_TYPE;
  } else if (type == REG_BINARY && ((allowed == RRF_RT_DWORD && data.size() != 4) ||
                                    (allowed == RRF_RT_QWORD && data.size() != 8))) {
    status = ERROR_DATATYPE_MISMATCH;
  }
  if (pdwType) *pdwType = type;
  const DWORD size = static_cast<DWORD>(data.size());
  if (pcbData) *pcbData = size;
  const bool fits = capacity >= size;
  if (pvData && fits && size) std::memcpy(pvData, data.data(), size);
  if (status != ERROR_SUCCESS) return fail(status);
  return pvData && !fits ? fail(ERROR_MORE_DATA) : ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData, PLONG lpcbData) {
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::vector<BYTE> data;
  {
    auto& store = RegistryStore::Get();
    std::lock_guard lock(store.mutex);
    store.EnsureLoaded();
    RegOpenResult result = OpenSub(store, hKey, lpSubKey, KEY_QUERY_VALUE);
    if (result.error != ERROR_SUCCESS) return result.error;
    const RegValue* value = result.key->FindValue(u"");
    if (value) {
      if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
      data = value->data;
    }
  }
  // An unset default value reads as an empty text.
  if (data.size() % 2) data.push_back(0);
  if (!EndsWithNull(data, 1)) {
    data.push_back(0);
    data.push_back(0);
  }
  const LONG size = static_cast<LONG>(data.size());
  if (!lpData) {
    if (lpcbData) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  std::memcpy(lpData, data.data(), data.size());
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD /*cbData*/) {
  if (dwType != REG_SZ || !lpData) return ERROR_INVALID_PARAMETER;
  HKEY key = hKey;
  const bool hasSub = lpSubKey && *lpSubKey;
  if (hasSub) {
    LSTATUS status = RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) return status;
  }
  const std::vector<BYTE> data = BytesOf(WideView(lpData));
  LSTATUS status = RegSetValueExW(key, nullptr, 0, REG_SZ, data.data(), static_cast<DWORD>(data.size()));
  if (hasSub) RegCloseKey(key);
  return status;
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                             LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_ENUMERATE_SUB_KEYS);
  if (result.error != ERROR_SUCCESS) return result.error;
  const std::vector<const RegKey*> subkeys = RegistryStore::SubkeysOf(result);
  if (dwIndex >= subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const RegKey& sub = *subkeys[dwIndex];
  if (!winapi::detail::CopyToBuffer(sub.name, lpName, *lpcchName)) return ERROR_MORE_DATA;
  *lpcchName = static_cast<DWORD>(sub.name.size());
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = sub.lastWrite;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  DWORD size = cchName;
  return RegEnumKeyExW(hKey, dwIndex, lpName, &size, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_QUERY_VALUE);
  if (result.error != ERROR_SUCCESS) return result.error;
  if (dwIndex >= result.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& value = result.key->values[dwIndex];
  const DWORD size = static_cast<DWORD>(value.data.size());
  // Whatever does not fit, the type and the data's size are reported, so that
  // a caller can grow its buffers and ask again; what does not fit is left alone.
  const DWORD room = lpcbData ? *lpcbData : 0;
  if (lpType) *lpType = value.type;
  if (lpcbData) *lpcbData = size;
  if (value.name.size() + 1 > *lpcchValueName) return ERROR_MORE_DATA;
  winapi::detail::CopyToBuffer(value.name, lpValueName, *lpcchValueName);
  *lpcchValueName = static_cast<DWORD>(value.name.size());
  if (lpData) {
    if (room < size) return ERROR_MORE_DATA;
    if (size) std::memcpy(lpData, value.data.data(), size);
  }
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  if (lpClass && !lpcchClass) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_QUERY_VALUE);
  if (result.error != ERROR_SUCCESS) return result.error;
  const RegKey& key = *result.key;
  const std::vector<const RegKey*> subkeys = RegistryStore::SubkeysOf(result);
  DWORD maxSub = 0;
  for (const RegKey* sub : subkeys) maxSub = std::max<DWORD>(maxSub, sub->name.size());
  DWORD maxName = 0;
  DWORD maxData = 0;
  for (const auto& value : key.values) {
    maxName = std::max<DWORD>(maxName, value.name.size());
    maxData = std::max<DWORD>(maxData, value.data.size());
  }
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(subkeys.size());
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = static_cast<DWORD>(key.values.size());
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = key.lastWrite;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = OpenSub(store, hKey, lpSubKey, 0);
  if (result.error != ERROR_SUCCESS) return result.error;
  RegKey* key = result.key.get();
  // A root key cannot go, nor a key that still has subkeys.
  if (!key->parent || (IsPredefined(hKey) && !*lpSubKey) || !key->subkeys.empty()) return ERROR_ACCESS_DENIED;
  const bool persist = !key->isVolatile;
  store.DeleteKey(key);
  if (persist) store.Save();
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM /*samDesired*/, DWORD /*Reserved*/) {
  return RegDeleteKeyW(hKey, lpSubKey);
}

LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  const bool hasSub = lpSubKey && *lpSubKey;
  RegOpenResult result = OpenSub(store, hKey, lpSubKey, hasSub ? 0 : KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS);
  if (result.error != ERROR_SUCCESS) return result.error;
  RegKey* key = result.key.get();
  if (hasSub) {
    if (!key->parent) return ERROR_ACCESS_DENIED;
    store.DeleteKey(key);
  } else {
    // Without a subkey the key itself stays, emptied.
    while (!key->subkeys.empty()) store.DeleteKey(key->subkeys.begin()->second.get());
    key->values.clear();
    RegistryStore::Touch(key);
  }
  store.Save();
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = Open(store, hKey, KEY_SET_VALUE);
  if (result.error != ERROR_SUCCESS) return result.error;
  auto& values = result.key->values;
  const std::u16string_view name = WideView(lpValueName);
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (winapi::detail::EqualsNoCase(it->name, name)) {
      values.erase(it);
      RegistryStore::Touch(result.key.get());
      if (!result.key->isVolatile) store.Save();
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegDeleteKeyValueW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpValueName) {
  if (!lpSubKey || !*lpSubKey) return RegDeleteValueW(hKey, lpValueName);
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExW(hKey, lpSubKey, 0, KEY_SET_VALUE, &key);
  if (status != ERROR_SUCCESS) return status;
  status = RegDeleteValueW(key, lpValueName);
  RegCloseKey(key);
  return status;
}

LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  RegOpenResult result = store.Resolve(hKey);
  if (result.error != ERROR_SUCCESS) return result.error;
  store.Save();
  return ERROR_SUCCESS;
}
