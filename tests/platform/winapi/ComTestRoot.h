// A fresh platform root for the COM tests, and a reader of the registry tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "winapi/com_sim.h"
#include "winapi/registry.h"
#include "winapi/root_sim.h"
#include "winapi/text.h"

namespace comtest {

class ComTestRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pandrel-com-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary root");
    m_root = pattern;
    sim::winapi::SetRoot(m_root);
  }
  void TearDown() override {
    sim::com::Reset();
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  std::filesystem::path m_root;
};

inline std::string Utf8(std::u16string_view text) { return winapi::internal::ToUtf8(text); }

// Every key and string value below root\path, one line each, as
// "key\sub" and "key\sub|name=data" ("@" the default value), sorted.
inline void DumpKey(HKEY key, const std::string& prefix, std::set<std::string>* out) {
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameLength = 256;
    DWORD type = 0;
    BYTE data[1024];
    DWORD dataSize = sizeof data;
    if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) {
      break;
    }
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
    if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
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

inline std::set<std::string> DumpClassesRoot() {
  std::set<std::string> lines;
  DumpKey(HKEY_CLASSES_ROOT, "", &lines);
  return lines;
}

inline bool KeyExists(std::u16string_view path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, std::u16string(path).c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

inline void SetClassesRootDefault(std::u16string_view subKey, std::u16string_view value) {
  const std::u16string text(value);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, std::u16string(subKey).c_str(), nullptr, REG_SZ,
                            text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
            ERROR_SUCCESS);
}

}  // namespace comtest
