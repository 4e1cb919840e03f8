// The string bundle behind ZRStringBundle_LoadStringW.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "winapi/types.h"

namespace sharedkit::detail {

class StringBundle {
 public:
  static StringBundle& Instance();

  static constexpr const char16_t* kDefaultFolder = u"C:\\Orvix\\1.0.0\\res\\";

  LPCWSTR Load(LPCWSTR bundleKey);
  void SetResourceFolder(std::u16string folder);
  std::u16string ResourceFolder();
  void SetOverride(std::u16string bundleKey, std::u16string text);
  void ClearOverrides();
  // The default folder, no overrides, bundles read again on next use.
  void Reset();

 private:
  using Table = std::unordered_map<std::u16string, const std::u16string*>;

  StringBundle() = default;
  // Texts live here for the life of the process, so a returned pointer never
  // dangles; a text is stored once however often bundles are reread.
  const std::u16string* Intern(std::u16string text);
  const Table& BundleLocked(const std::u16string& name);
  Table ReadBundleLocked(const std::u16string& name);
  LPCWSTR MissingLocked(const std::u16string& bundleKey, const char16_t* why);

  std::mutex m_mutex;
  std::u16string m_folder{kDefaultFolder};
  std::unordered_set<std::u16string> m_texts;
  std::unordered_map<std::u16string, Table> m_bundles;
  Table m_overrides;
  std::unordered_set<std::u16string> m_reported;
};

}  // namespace sharedkit::detail
