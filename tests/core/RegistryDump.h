// The registration tests' view of the registry: every key and string value
// below HKEY_CLASSES_ROOT as sorted lines, and the lines one COM class
// registration writes.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "winapi/registry.h"
#include "winapi/text.h"

namespace regdump {

inline std::string Utf8(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

// "key\sub" for a key, "key\sub|name=data" for a value ("@" the default
// value; " (not REG_SZ)" marks another type).
inline void DumpKey(HKEY key, const std::string& prefix, std::set<std::string>* out) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameLength = 256;
    DWORD type = 0;
    BYTE data[2048];
    DWORD dataSize = sizeof data;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
    std::u16string text;
    if (type == REG_SZ && dataSize >= sizeof(WCHAR)) {
      text.assign(reinterpret_cast<const char16_t*>(data), dataSize / sizeof(WCHAR));
      while (!text.empty() && text.back() == u'\0') text.pop_back();
    }
    const std::string valueName = nameLength == 0 ? "@" : Utf8(std::u16string(name, nameLength));
    out->insert(prefix + "|" + valueName + "=" + Utf8(text) + (type == REG_SZ ? "" : " (not REG_SZ)"));
  }
  std::vector<std::u16string> subkeys;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameLength = 256;
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, nameLength);
  }
  for (const std::u16string& sub : subkeys) {
    const std::string path = prefix.empty() ? Utf8(sub) : prefix + "\\" + Utf8(sub);
    out->insert(path);
    HKEY child = nullptr;
    if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) == ERROR_SUCCESS) {
      DumpKey(child, path, out);
      RegCloseKey(child);
    }
  }
}

inline std::set<std::string> ClassesRoot() {
  std::set<std::string> lines;
  DumpKey(HKEY_CLASSES_ROOT, "", &lines);
  return lines;
}

// The lines of ClassesRoot() that belong to class `name` with class id `clsid`.
inline std::set<std::string> LinesOf(const std::set<std::string>& all, const std::string& name,
                                     const std::string& clsid) {
  std::set<std::string> mine;
  const std::string progIdKey = name + "." + name;
  const std::string classKey = "CLSID\\" + clsid;
  for (const std::string& line : all) {
    const bool progId = line == progIdKey || line.rfind(progIdKey + ".", 0) == 0 ||
                        line.rfind(progIdKey + "\\", 0) == 0 || line.rfind(progIdKey + "|", 0) == 0;
    const bool classLine = line == classKey || line.rfind(classKey + "\\", 0) == 0 ||
                           line.rfind(classKey + "|", 0) == 0;
    if (progId || classLine) mine.insert(line);
  }
  return mine;
}

// Exactly what the registration of one class writes: the versioned and the
// version-independent ProgID with the description, and the class key with
// the in-process server in the "apartment" model.
inline std::set<std::string> ExpectedLines(const std::string& name, const std::string& clsid,
                                           const std::string& module, const std::string& typeLib,
                                           const std::string& appId) {
  const std::string versioned = name + "." + name + ".1";
  const std::string independent = name + "." + name;
  const std::string description = name + " Object";
  const std::string key = "CLSID\\" + clsid;
  return {
      versioned,
      versioned + "|@=" + description,
      versioned + "\\CLSID",
      versioned + "\\CLSID|@=" + clsid,
      independent,
      independent + "|@=" + description,
      independent + "\\CLSID",
      independent + "\\CLSID|@=" + clsid,
      independent + "\\CurVer",
      independent + "\\CurVer|@=" + versioned,
      key,
      key + "|@=" + description,
      key + "|AppID=" + appId,
      key + "\\ProgID",
      key + "\\ProgID|@=" + versioned,
      key + "\\VersionIndependentProgID",
      key + "\\VersionIndependentProgID|@=" + independent,
      key + "\\Programmable",
      key + "\\InprocServer32",
      key + "\\InprocServer32|@=" + module,
      key + "\\InprocServer32|ThreadingModel=apartment",
      key + "\\TypeLib",
      key + "\\TypeLib|@=" + typeLib,
  };
}

}  // namespace regdump
