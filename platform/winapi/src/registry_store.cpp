#include "registry_store.h"

#include <json-c/json.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/clock.h"
#include "winapi/file.h"
#include "winapi/registry.h"
#include "winapi/root_sim.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

constexpr const char* kFileName = "registry.json";

struct RootName {
  RegRoot root;
  const char16_t* name;
};

constexpr RootName kRootNames[] = {
    {RegRoot::kLocalMachine, u"HKEY_LOCAL_MACHINE"},
    {RegRoot::kCurrentUser, u"HKEY_CURRENT_USER"},
    {RegRoot::kUsers, u"HKEY_USERS"},
    {RegRoot::kCurrentConfig, u"HKEY_CURRENT_CONFIG"},
};

uint64_t FileTimeValue(const FILETIME& ft) {
  return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeOf(uint64_t value) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return ft;
}

std::u16string WideOf(const std::vector<BYTE>& data, size_t begin, size_t end) {
  std::u16string text;
  for (size_t i = begin; i + 1 < end; i += 2) {
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  return text;
}

void AppendWide(std::vector<BYTE>* data, std::u16string_view text) {
  for (char16_t c : text) {
    data->push_back(static_cast<BYTE>(c & 0xFF));
    data->push_back(static_cast<BYTE>(c >> 8));
  }
  data->push_back(0);
  data->push_back(0);
}

bool SurvivesUtf8(std::u16string_view text) {
  return internal::FromUtf8(internal::ToUtf8(text)) == text;
}

// The text of a REG_SZ whose bytes are exactly that text and one terminator.
bool CleanString(const std::vector<BYTE>& data, std::u16string* text) {
  if (data.size() < 2 || data.size() % 2) return false;
  *text = WideOf(data, 0, data.size() - 2);
  if (text->find(u'\0') != std::u16string::npos) return false;
  if (data[data.size() - 1] || data[data.size() - 2]) return false;
  return SurvivesUtf8(*text);
}

// The strings of a REG_MULTI_SZ whose bytes are exactly "a\0b\0\0".
bool CleanMulti(const std::vector<BYTE>& data, std::vector<std::u16string>* strings) {
  if (data.size() < 2 || data.size() % 2) return false;
  const std::u16string all = WideOf(data, 0, data.size());
  strings->clear();
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find(u'\0', start);
    if (end == std::u16string::npos) return false;
    if (end == start) break;
    strings->push_back(all.substr(start, end - start));
    start = end + 1;
  }
  std::vector<BYTE> rebuilt;
  for (const auto& s : *strings) {
    if (!SurvivesUtf8(s)) return false;
    AppendWide(&rebuilt, s);
  }
  rebuilt.push_back(0);
  rebuilt.push_back(0);
  return rebuilt == data;
}

std::string Hex(const std::vector<BYTE>& data) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (BYTE b : data) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

bool FromHex(const char* text, std::vector<BYTE>* data) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const size_t n = std::strlen(text);
  if (n % 2) return false;
  data->clear();
  for (size_t i = 0; i < n; i += 2) {
    const int hi = nibble(text[i]);
    const int lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    data->push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

json_object* ValueToJson(const RegValue& value) {
  json_object* obj = json_object_new_object();
  const std::string name = internal::ToUtf8(value.name);
  json_object_object_add(obj, "name", json_object_new_string_len(name.data(), static_cast<int>(name.size())));
  json_object_object_add(obj, "type", json_object_new_int64(value.type));
  std::u16string text;
  std::vector<std::u16string> strings;
  if ((value.type == REG_SZ || value.type == REG_EXPAND_SZ) && CleanString(value.data, &text)) {
    const std::string utf8 = internal::ToUtf8(text);
    json_object_object_add(obj, "string", json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size())));
  } else if (value.type == REG_MULTI_SZ && CleanMulti(value.data, &strings)) {
    json_object* list = json_object_new_array();
    for (const auto& s : strings) {
      const std::string utf8 = internal::ToUtf8(s);
      json_object_array_add(list, json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size())));
    }
    json_object_object_add(obj, "strings", list);
  } else if ((value.type == REG_DWORD && value.data.size() == 4) ||
             (value.type == REG_QWORD && value.data.size() == 8)) {
    uint64_t number = 0;
    for (size_t i = value.data.size(); i-- > 0;) number = (number << 8) | value.data[i];
    json_object_object_add(obj, "number", json_object_new_int64(static_cast<int64_t>(number)));
  } else {
    json_object_object_add(obj, "hex", json_object_new_string(Hex(value.data).c_str()));
  }
  return obj;
}

bool ValueFromJson(json_object* obj, RegValue* value) {
  json_object* name = nullptr;
  json_object* type = nullptr;
  if (!json_object_is_type(obj, json_type_object) || !json_object_object_get_ex(obj, "name", &name) ||
      !json_object_object_get_ex(obj, "type", &type) || !json_object_is_type(name, json_type_string) ||
      !json_object_is_type(type, json_type_int)) {
    return false;
  }
  value->name = internal::FromUtf8(json_object_get_string(name));
  value->type = static_cast<DWORD>(json_object_get_int64(type));
  value->data.clear();
  json_object* field = nullptr;
  if (json_object_object_get_ex(obj, "string", &field) && json_object_is_type(field, json_type_string)) {
    AppendWide(&value->data, internal::FromUtf8(json_object_get_string(field)));
    return true;
  }
  if (json_object_object_get_ex(obj, "strings", &field) && json_object_is_type(field, json_type_array)) {
    for (size_t i = 0; i < json_object_array_length(field); ++i) {
      json_object* item = json_object_array_get_idx(field, i);
      if (!json_object_is_type(item, json_type_string)) return false;
      AppendWide(&value->data, internal::FromUtf8(json_object_get_string(item)));
    }
    value->data.push_back(0);
    value->data.push_back(0);
    return true;
  }
  if (json_object_object_get_ex(obj, "number", &field) && json_object_is_type(field, json_type_int)) {
    const uint64_t number = static_cast<uint64_t>(json_object_get_int64(field));
    const size_t size = value->type == REG_QWORD ? 8 : 4;
    for (size_t i = 0; i < size; ++i) value->data.push_back(static_cast<BYTE>(number >> (8 * i)));
    return true;
  }
  if (json_object_object_get_ex(obj, "hex", &field) && json_object_is_type(field, json_type_string)) {
    return FromHex(json_object_get_string(field), &value->data);
  }
  return false;
}

json_object* KeyToJson(const RegKey& key) {
  json_object* obj = json_object_new_object();
  const std::string name = internal::ToUtf8(key.name);
  json_object_object_add(obj, "name", json_object_new_string_len(name.data(), static_cast<int>(name.size())));
  json_object_object_add(obj, "time", json_object_new_int64(static_cast<int64_t>(FileTimeValue(key.lastWrite))));
  json_object* values = json_object_new_array();
  for (const auto& value : key.values) json_object_array_add(values, ValueToJson(value));
  json_object_object_add(obj, "values", values);
  json_object* keys = json_object_new_array();
  for (const auto& [folded, sub] : key.subkeys) {
    if (!sub->isVolatile) json_object_array_add(keys, KeyToJson(*sub));
  }
  json_object_object_add(obj, "keys", keys);
  return obj;
}

// Reads a key's values and subkeys; an entry that does not parse is skipped
// with a log line rather than losing the rest of the file.
void KeyFromJson(json_object* obj, RegKey* key) {
  json_object* field = nullptr;
  if (json_object_object_get_ex(obj, "time", &field) && json_object_is_type(field, json_type_int)) {
    key->lastWrite = FileTimeOf(static_cast<uint64_t>(json_object_get_int64(field)));
  }
  if (json_object_object_get_ex(obj, "values", &field) && json_object_is_type(field, json_type_array)) {
    for (size_t i = 0; i < json_object_array_length(field); ++i) {
      RegValue value;
      if (!ValueFromJson(json_object_array_get_idx(field, i), &value)) {
        LogLine("registry", "skipped a value of %s that does not parse", internal::ToUtf8(key->name).c_str());
        continue;
      }
      if (key->FindValue(value.name)) continue;
      key->values.push_back(std::move(value));
    }
  }
  if (json_object_object_get_ex(obj, "keys", &field) && json_object_is_type(field, json_type_array)) {
    for (size_t i = 0; i < json_object_array_length(field); ++i) {
      json_object* sub = json_object_array_get_idx(field, i);
      json_object* name = nullptr;
      if (!json_object_is_type(sub, json_type_object) || !json_object_object_get_ex(sub, "name", &name) ||
          !json_object_is_type(name, json_type_string)) {
        LogLine("registry", "skipped a subkey of %s that does not parse", internal::ToUtf8(key->name).c_str());
        continue;
      }
      auto child = std::make_shared<RegKey>();
      child->name = internal::FromUtf8(json_object_get_string(name));
      child->parent = key;
      const std::u16string folded = FoldUpper(child->name);
      if (child->name.empty() || key->subkeys.count(folded)) continue;
      KeyFromJson(sub, child.get());
      key->subkeys.emplace(folded, std::move(child));
    }
  }
}

FILETIME Now() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  return ft;
}

}  // namespace

RegKey* RegKey::FindSubkey(std::u16string_view subName) const {
  auto it = subkeys.find(FoldUpper(subName));
  return it == subkeys.end() ? nullptr : it->second.get();
}

RegValue* RegKey::FindValue(std::u16string_view valueName) {
  for (auto& value : values) {
    if (EqualsNoCase(value.name, valueName)) return &value;
  }
  return nullptr;
}

REGSAM MapRegAccess(REGSAM desired) {
  if (desired & (MAXIMUM_ALLOWED | GENERIC_ALL)) return KEY_ALL_ACCESS;
  REGSAM access = desired & (KEY_ALL_ACCESS | KEY_WOW64_64KEY | KEY_WOW64_32KEY);
  if (desired & GENERIC_READ) access |= KEY_READ;
  if (desired & GENERIC_WRITE) access |= KEY_WRITE;
  if (desired & GENERIC_EXECUTE) access |= KEY_EXECUTE;
  return access;
}

RegistryStore::RegistryStore() = default;

RegistryStore& RegistryStore::Get() {
  static RegistryStore* store = new RegistryStore();
  return *store;
}

void RegistryStore::EnsureLoaded() {
  const uint64_t generation = RootGeneration();
  if (generation == m_generation) return;
  m_generation = generation;
  Load();
}

void RegistryStore::MakeEmptyRoots() {
  m_roots.clear();
  m_handles.clear();
  for (const auto& root : kRootNames) {
    auto key = std::make_shared<RegKey>();
    key->name = root.name;
    m_roots[root.root] = key;
  }
}

void RegistryStore::Load() {
  MakeEmptyRoots();
  const fs::path root = sim::winapi::Root();
  if (root.empty()) return;
  const fs::path file = root / kFileName;
  RemoveStaleTemporaries(file);
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(file, &bytes, &error)) {
    if (error != ENOENT) LogLine("registry", "cannot read %s: errno %d; starting empty", file.c_str(), error);
    return;
  }
  json_object* doc = json_tokener_parse(bytes.c_str());
  if (!doc || !json_object_is_type(doc, json_type_object)) {
    // Keep the unreadable file for whoever wants to look at it; the next
    // save would otherwise overwrite it.
    fs::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(file, aside, ec);
    LogLine("registry", "%s is not a JSON object; set aside as %s, starting empty", file.c_str(), aside.c_str());
    if (doc) json_object_put(doc);
    return;
  }
  for (const auto& rootName : kRootNames) {
    json_object* node = nullptr;
    const std::string name = internal::ToUtf8(rootName.name);
    if (json_object_object_get_ex(doc, name.c_str(), &node) && json_object_is_type(node, json_type_object)) {
      KeyFromJson(node, m_roots[rootName.root].get());
    }
  }
  json_object_put(doc);
}

void RegistryStore::Save() {
  const fs::path root = sim::winapi::Root();
  if (root.empty()) return;
  json_object* doc = json_object_new_object();
  json_object_object_add(doc, "format", json_object_new_int(1));
  for (const auto& rootName : kRootNames) {
    const std::string name = internal::ToUtf8(rootName.name);
    json_object_object_add(doc, name.c_str(), KeyToJson(*m_roots[rootName.root]));
  }
  const char* text = json_object_to_json_string_ext(doc, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_NOSLASHESCAPE);
  const int error = AtomicWriteFile(root / kFileName, text);
  if (error) LogLine("registry", "cannot write %s: errno %d", (root / kFileName).c_str(), error);
  json_object_put(doc);
}

void RegistryStore::Reset() {
  m_generation = RootGeneration();
  MakeEmptyRoots();
  const fs::path root = sim::winapi::Root();
  if (!root.empty()) ::unlink((root / kFileName).c_str());
}

std::shared_ptr<RegKey> RegistryStore::RootKey(RegRoot root) { return m_roots[root]; }

std::shared_ptr<RegKey> RegistryStore::ClassesRoot() {
  bool created = false;
  return Walk(m_roots[RegRoot::kLocalMachine], {u"Software", u"Classes"}, &created);
}

RegOpenResult RegistryStore::Resolve(HKEY handle) {
  RegOpenResult result;
  if (handle == HKEY_CLASSES_ROOT) {
    result.merged = true;
    result.sides.machine = ClassesRoot();
    result.sides.user = Walk(m_roots[RegRoot::kCurrentUser], {u"Software", u"Classes"});
    // New keys of the root itself go to the machine's side.
    result.key = result.sides.machine;
  } else if (handle == HKEY_LOCAL_MACHINE) {
    result.key = m_roots[RegRoot::kLocalMachine];
  } else if (handle == HKEY_CURRENT_USER) {
    result.key = m_roots[RegRoot::kCurrentUser];
  } else if (handle == HKEY_USERS) {
    result.key = m_roots[RegRoot::kUsers];
  } else if (handle == HKEY_CURRENT_CONFIG) {
    result.key = m_roots[RegRoot::kCurrentConfig];
  }
  if (result.key) {
    result.access = KEY_ALL_ACCESS;
    return result;
  }
  auto it = m_handles.find(reinterpret_cast<uintptr_t>(handle));
  if (it == m_handles.end()) {
    result.error = ERROR_INVALID_HANDLE;
    return result;
  }
  if (it->second.key->deleted) {
    result.error = ERROR_KEY_DELETED;
    return result;
  }
  result.key = it->second.key;
  result.access = it->second.access;
  result.merged = it->second.merged;
  result.sides = it->second.sides;
  return result;
}

HKEY RegistryStore::NewHandle(const RegOpenResult& opened, REGSAM access) {
  HKEY handle = NewHandle(opened.key, access);
  if (opened.merged) {
    OpenHandle& entry = m_handles[reinterpret_cast<uintptr_t>(handle)];
    entry.merged = true;
    entry.sides = opened.sides;
  }
  return handle;
}

RegOpenResult RegistryStore::WalkOpened(const RegOpenResult& from, const std::vector<std::u16string>& parts) {
  RegOpenResult result;
  result.access = KEY_ALL_ACCESS;
  if (!from.merged) {
    result.key = Walk(from.key, parts);
  } else {
    result.merged = true;
    auto side = [&](const std::shared_ptr<RegKey>& start) {
      return start && !start->deleted ? Walk(start, parts) : nullptr;
    };
    result.sides.user = side(from.sides.user);
    result.sides.machine = side(from.sides.machine);
    result.key = result.sides.user ? result.sides.user : result.sides.machine;
  }
  if (!result.key) result.error = ERROR_FILE_NOT_FOUND;
  return result;
}

std::vector<const RegKey*> RegistryStore::SubkeysOf(const RegOpenResult& opened) {
  std::vector<const RegKey*> list;
  if (!opened.merged) {
    for (const auto& [folded, sub] : opened.key->subkeys) list.push_back(sub.get());
    return list;
  }
  // Both sides in the order of their upper-case names; the user's first of two alike.
  std::map<std::u16string, const RegKey*> merged;
  for (const auto& side : {opened.sides.user, opened.sides.machine}) {
    if (!side || side->deleted) continue;
    for (const auto& [folded, sub] : side->subkeys) merged.emplace(folded, sub.get());
  }
  for (const auto& [folded, sub] : merged) list.push_back(sub);
  return list;
}

HKEY RegistryStore::NewHandle(std::shared_ptr<RegKey> key, REGSAM access) {
  uintptr_t value = m_nextHandle;
  m_nextHandle += 4;
  // Handle values fit in 32 bits and never reach the predefined keys.
  if (m_nextHandle >= 0x7FFFFF00u) m_nextHandle = 0x1000;
  while (m_handles.count(value)) value += 4;
  m_handles[value] = OpenHandle{std::move(key), access, false, {}};
  return reinterpret_cast<HKEY>(value);
}

bool RegistryStore::CloseHandle(HKEY handle) { return m_handles.erase(reinterpret_cast<uintptr_t>(handle)) > 0; }

bool RegistryStore::SplitPath(std::u16string_view path, std::vector<std::u16string>* parts) {
  parts->clear();
  if (!path.empty() && path[0] == u'\\') return false;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    if (end > start) {
      if (end - start > 255) return false;
      parts->emplace_back(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return true;
}

std::shared_ptr<RegKey> RegistryStore::Walk(const std::shared_ptr<RegKey>& from,
                                            const std::vector<std::u16string>& parts, bool* created,
                                            bool makeVolatile) {
  std::shared_ptr<RegKey> key = from;
  for (const auto& part : parts) {
    const std::u16string folded = FoldUpper(part);
    auto it = key->subkeys.find(folded);
    if (it != key->subkeys.end()) {
      key = it->second;
      continue;
    }
    if (!created) return nullptr;
    auto child = std::make_shared<RegKey>();
    child->name = part;
    child->parent = key.get();
    child->lastWrite = Now();
    child->isVolatile = makeVolatile || key->isVolatile;
    Touch(key.get());
    key->subkeys.emplace(folded, child);
    key = child;
    *created = true;
  }
  return key;
}

void RegistryStore::DeleteKey(RegKey* key) {
  std::vector<RegKey*> stack{key};
  while (!stack.empty()) {
    RegKey* k = stack.back();
    stack.pop_back();
    k->deleted = true;
    for (auto& [name, sub] : k->subkeys) stack.push_back(sub.get());
  }
  if (RegKey* parent = key->parent) {
    Touch(parent);
    // Erasing may drop the last owner of `key`; nothing touches it after.
    parent->subkeys.erase(FoldUpper(key->name));
  }
}

void RegistryStore::Touch(RegKey* key) { key->lastWrite = Now(); }

std::shared_ptr<RegKey> RegistryStore::RootByName(std::u16string_view name) {
  const std::u16string upper = FoldUpper(name);
  if (upper == u"HKEY_LOCAL_MACHINE" || upper == u"HKLM") return m_roots[RegRoot::kLocalMachine];
  if (upper == u"HKEY_CURRENT_USER" || upper == u"HKCU") return m_roots[RegRoot::kCurrentUser];
  if (upper == u"HKEY_USERS" || upper == u"HKU") return m_roots[RegRoot::kUsers];
  if (upper == u"HKEY_CURRENT_CONFIG" || upper == u"HKCC") return m_roots[RegRoot::kCurrentConfig];
  if (upper == u"HKEY_CLASSES_ROOT" || upper == u"HKCR") return ClassesRoot();
  return nullptr;
}

std::u16string RegistryStore::FullName(const RegKey* key) const {
  std::vector<const RegKey*> chain;
  for (const RegKey* k = key; k; k = k->parent) chain.push_back(k);
  std::u16string name;
  for (size_t i = chain.size(); i-- > 0;) {
    name += chain[i]->name;
    if (i) name += u'\\';
  }
  return name;
}

}  // namespace winapi::detail
