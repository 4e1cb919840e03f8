#include "StringBundle.h"
#include "sharedkit/Resources.h"

#include <json-c/json.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "sharedkit/PlatformLog.h"
#include "sharedkit/ZRStringBundle.h"
#include "winapi/text.h"

namespace sharedkit::detail {

namespace {

constexpr LPCWSTR kTag = u"ZRStringBundle";
constexpr char16_t kEmpty[] = u"";

// A bundle name becomes a file name: plain characters only, no way out of the
// strings folder.
bool IsValidBundleName(std::u16string_view name) {
  if (name.empty() || name.find(u"..") != std::u16string_view::npos) return false;
  for (char16_t c : name) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                       (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
    if (!plain) return false;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

}  // namespace

StringBundle& StringBundle::Instance() {
  // Never destroyed: the texts it handed out stay valid until the process ends.
  static StringBundle* bundle = new StringBundle();
  return *bundle;
}

const std::u16string* StringBundle::Intern(std::u16string text) {
  return &*m_texts.insert(std::move(text)).first;
}

LPCWSTR StringBundle::Load(LPCWSTR bundleKey) {
  std::lock_guard lock(m_mutex);
  if (!bundleKey) return MissingLocked(u"", u"a null key");
  const std::u16string key(bundleKey);
  if (auto it = m_overrides.find(key); it != m_overrides.end()) return it->second->c_str();
  const size_t colon = key.find(u':');
  if (colon == std::u16string::npos || colon == 0 || colon + 1 == key.size()) {
    return MissingLocked(key, u"not of the form bundle:key");
  }
  const std::u16string name = key.substr(0, colon);
  if (!IsValidBundleName(name)) return MissingLocked(key, u"an invalid bundle name");
  const Table& table = BundleLocked(name);
  auto it = table.find(key.substr(colon + 1));
  if (it == table.end()) return MissingLocked(key, u"not in the bundle");
  return it->second->c_str();
}

LPCWSTR StringBundle::MissingLocked(const std::u16string& bundleKey, const char16_t* why) {
  if (m_reported.insert(bundleKey).second) {
    internal::LogPlatform(1, kTag, u"no text for \"%s\": %s", bundleKey.c_str(), why);
  }
  return kEmpty;
}

const StringBundle::Table& StringBundle::BundleLocked(const std::u16string& name) {
  auto it = m_bundles.find(name);
  if (it == m_bundles.end()) it = m_bundles.emplace(name, ReadBundleLocked(name)).first;
  return it->second;
}

StringBundle::Table StringBundle::ReadBundleLocked(const std::u16string& name) {
  Table table;
  std::u16string windowsPath = m_folder;
  if (!windowsPath.empty() && windowsPath.back() != u'\\' && windowsPath.back() != u'/')
    windowsPath += u'\\';
  windowsPath += u"strings\\" + name + u".json";
  std::optional<std::filesystem::path> path = winapi::internal::ToHostPath(windowsPath);
  std::optional<std::string> data;
  if (path) data = ReadFile(*path);
  if (!data) {
    internal::LogPlatform(1, kTag, u"bundle \"%s\": cannot read %s", name.c_str(),
                          windowsPath.c_str());
    return table;
  }
  std::string_view text = *data;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.size() > static_cast<size_t>(INT_MAX)) {
    internal::LogPlatform(1, kTag, u"bundle \"%s\": file too large", name.c_str());
    return table;
  }
  json_tokener* tokener = json_tokener_new();
  if (!tokener) return table;
  json_object* root = json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()));
  const json_tokener_error error = json_tokener_get_error(tokener);
  json_tokener_free(tokener);
  if (!root || error != json_tokener_success) {
    internal::LogPlatform(1, kTag, u"bundle \"%s\": %s is not valid JSON (%hs)", name.c_str(),
                          windowsPath.c_str(), json_tokener_error_desc(error));
    json_object_put(root);
    return table;
  }
  if (!json_object_is_type(root, json_type_object)) {
    internal::LogPlatform(1, kTag, u"bundle \"%s\": %s is not a JSON object", name.c_str(),
                          windowsPath.c_str());
    json_object_put(root);
    return table;
  }
  int skipped = 0;
  json_object_iterator it = json_object_iter_begin(root);
  const json_object_iterator end = json_object_iter_end(root);
  for (; !json_object_iter_equal(&it, &end); json_object_iter_next(&it)) {
    json_object* value = json_object_iter_peek_value(&it);
    if (!json_object_is_type(value, json_type_string)) {
      ++skipped;
      continue;
    }
    std::string_view utf8(json_object_get_string(value),
                          static_cast<size_t>(json_object_get_string_len(value)));
    table[winapi::internal::FromUtf8(json_object_iter_peek_name(&it))] =
        Intern(winapi::internal::FromUtf8(utf8));
  }
  if (skipped > 0) {
    internal::LogPlatform(1, kTag, u"bundle \"%s\": %d values are not texts and were skipped",
                          name.c_str(), skipped);
  }
  json_object_put(root);
  return table;
}

void StringBundle::SetResourceFolder(std::u16string folder) {
  std::lock_guard lock(m_mutex);
  m_folder = std::move(folder);
  m_bundles.clear();
  m_reported.clear();
}

std::u16string StringBundle::ResourceFolder() {
  std::lock_guard lock(m_mutex);
  return m_folder;
}

void StringBundle::SetOverride(std::u16string bundleKey, std::u16string text) {
  std::lock_guard lock(m_mutex);
  m_overrides[std::move(bundleKey)] = Intern(std::move(text));
}

void StringBundle::ClearOverrides() {
  std::lock_guard lock(m_mutex);
  m_overrides.clear();
}

void StringBundle::Reset() {
  std::lock_guard lock(m_mutex);
  m_folder = kDefaultFolder;
  m_bundles.clear();
  m_overrides.clear();
  m_reported.clear();
}

}  // namespace sharedkit::detail

LPCWSTR ZRStringBundle_LoadStringW(LPCWSTR bundleKey) {
  try {
    return sharedkit::detail::StringBundle::Instance().Load(bundleKey);
  } catch (...) {
    return u"";
  }
}

namespace sharedkit::internal {

std::u16string ResourceFolder() { return detail::StringBundle::Instance().ResourceFolder(); }

}  // namespace sharedkit::internal
