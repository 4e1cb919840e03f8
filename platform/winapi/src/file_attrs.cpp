#include "file_attrs.h"

#include <json-c/json.h>

#include <map>
#include <mutex>
#include <string>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/root_sim.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

constexpr DWORD kDirectory = 0x10;
constexpr DWORD kArchive = 0x20;
constexpr DWORD kNormal = 0x80;

class AttributeStore {
 public:
  std::mutex mutex;

  // The key of a host path: its place below the root, or empty outside it.
  std::string KeyOf(const fs::path& host) {
    if (m_root.empty()) return {};
    const fs::path rel = host.lexically_normal().lexically_relative(m_root);
    const std::string key = rel.generic_string();
    if (key.empty() || key == "." || key.rfind("..", 0) == 0) return {};
    return key;
  }

  void Refresh() {
    const uint64_t generation = RootGeneration();
    if (generation == m_generation) return;
    m_generation = generation;
    m_entries.clear();
    const fs::path root = sim::winapi::Root();
    m_root = root.empty() ? fs::path() : root.lexically_normal();
    if (m_root.empty()) return;
    std::string bytes;
    if (!ReadWholeFile(m_root / "fileattrs.json", &bytes)) return;
    json_object* doc = json_tokener_parse(bytes.c_str());
    if (!doc || !json_object_is_type(doc, json_type_object)) {
      LogLine("file", "attribute store %s is not a JSON object; starting empty",
              (m_root / "fileattrs.json").c_str());
      if (doc) json_object_put(doc);
      return;
    }
    json_object_object_foreach(doc, key, value) {
      if (json_object_is_type(value, json_type_int)) {
        m_entries[key] = static_cast<DWORD>(json_object_get_int64(value)) & kSettableAttributes;
      }
    }
    json_object_put(doc);
  }

  void Save() {
    if (m_root.empty()) return;
    json_object* doc = json_object_new_object();
    for (const auto& [key, bits] : m_entries) {
      json_object_object_add(doc, key.c_str(), json_object_new_int64(bits));
    }
    const char* text = json_object_to_json_string_ext(doc, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_NOSLASHESCAPE);
    const int error = AtomicWriteFile(m_root / "fileattrs.json", text);
    if (error) LogLine("file", "cannot write the attribute store: errno %d", error);
    json_object_put(doc);
  }

  std::map<std::string, DWORD> m_entries;

 private:
  uint64_t m_generation = 0;
  fs::path m_root;
};

AttributeStore& Store() {
  static AttributeStore* store = new AttributeStore();
  return *store;
}

bool IsBelow(const std::string& key, const std::string& prefix) {
  return key == prefix || (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
                           key[prefix.size()] == '/');
}

// The reported attributes from the stored bits (or none stored).
DWORD Reported(const DWORD* stored, bool isDirectory) {
  const DWORD bits = stored ? *stored : isDirectory ? 0 : kArchive;
  if (isDirectory) return bits | kDirectory;
  return bits ? bits : kNormal;
}

}  // namespace

DWORD AttributesOf(const fs::path& host, const struct stat& st) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  const std::string key = store.KeyOf(host);
  const DWORD* stored = nullptr;
  if (!key.empty()) {
    auto it = store.m_entries.find(key);
    if (it != store.m_entries.end()) stored = &it->second;
  }
  return Reported(stored, S_ISDIR(st.st_mode));
}

FolderAttributes::FolderAttributes(const fs::path& folder) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  // The root's own entries have no prefix; a folder outside the root none.
  std::string prefix;
  const std::string key = store.KeyOf(folder / "x");
  if (key.empty()) return;
  prefix = key.substr(0, key.size() - 1);
  for (auto it = store.m_entries.lower_bound(prefix);
       it != store.m_entries.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    const std::string name = it->first.substr(prefix.size());
    if (!name.empty() && name.find('/') == std::string::npos) m_stored.emplace(name, it->second);
  }
}

DWORD FolderAttributes::Of(const std::string& name, bool isDirectory) const {
  if (m_stored.empty()) return Reported(nullptr, isDirectory);
  auto it = m_stored.find(name);
  return Reported(it == m_stored.end() ? nullptr : &it->second, isDirectory);
}

void StoreAttributes(const fs::path& host, bool isDirectory, DWORD attributes) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  const std::string key = store.KeyOf(host);
  if (key.empty()) return;
  const DWORD bits = attributes & kSettableAttributes;
  const DWORD defaultBits = isDirectory ? 0 : kArchive;
  auto it = store.m_entries.find(key);
  if (bits == defaultBits) {
    if (it == store.m_entries.end()) return;
    store.m_entries.erase(it);
  } else {
    if (it != store.m_entries.end() && it->second == bits) return;
    store.m_entries[key] = bits;
  }
  store.Save();
}

void ForgetAttributes(const fs::path& host) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  const std::string key = store.KeyOf(host);
  if (key.empty()) return;
  bool changed = false;
  for (auto it = store.m_entries.lower_bound(key); it != store.m_entries.end() && it->first.compare(0, key.size(), key) == 0;) {
    if (IsBelow(it->first, key)) {
      it = store.m_entries.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) store.Save();
}

void MoveAttributes(const fs::path& from, const fs::path& to) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  const std::string fromKey = store.KeyOf(from);
  const std::string toKey = store.KeyOf(to);
  if (fromKey.empty()) return;
  std::map<std::string, DWORD> moved;
  bool changed = false;
  // What was at the target is replaced.
  for (auto it = store.m_entries.begin(); it != store.m_entries.end();) {
    if (!toKey.empty() && IsBelow(it->first, toKey) && !IsBelow(it->first, fromKey)) {
      it = store.m_entries.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  for (auto it = store.m_entries.begin(); it != store.m_entries.end();) {
    if (IsBelow(it->first, fromKey)) {
      if (!toKey.empty()) moved[toKey + it->first.substr(fromKey.size())] = it->second;
      it = store.m_entries.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  for (auto& [key, bits] : moved) store.m_entries[key] = bits;
  if (changed) store.Save();
}

void CopyAttributes(const fs::path& from, const fs::path& to) {
  auto& store = Store();
  std::lock_guard lock(store.mutex);
  store.Refresh();
  const std::string fromKey = store.KeyOf(from);
  const std::string toKey = store.KeyOf(to);
  if (toKey.empty()) return;
  auto source = fromKey.empty() ? store.m_entries.end() : store.m_entries.find(fromKey);
  auto target = store.m_entries.find(toKey);
  if (source == store.m_entries.end()) {
    if (target == store.m_entries.end()) return;
    store.m_entries.erase(target);
  } else {
    // A copy is a changed file: Windows marks it for archiving.
    store.m_entries[toKey] = source->second | kArchive;
    if (store.m_entries[toKey] == kArchive) store.m_entries.erase(toKey);
  }
  store.Save();
}

}  // namespace winapi::detail
