#include "winapi/registry_sim.h"

#include <cstdio>

#include "registry_store.h"
#include "winapi/registry.h"
#include "winapi/root_sim.h"
#include "winapi/text.h"

using winapi::detail::RegistryStore;
using winapi::detail::RegKey;

namespace sim::winapi::registry {

namespace {

// The key a sim path names; created (with its parents) when `create`.
std::shared_ptr<RegKey> Locate(RegistryStore& store, std::u16string_view keyPath, bool create) {
  const size_t slash = keyPath.find(u'\\');
  const std::u16string_view rootName = keyPath.substr(0, slash);
  std::shared_ptr<RegKey> root = store.RootByName(rootName);
  if (!root) return nullptr;
  std::vector<std::u16string> parts;
  const std::u16string_view rest = slash == std::u16string_view::npos ? std::u16string_view() : keyPath.substr(slash + 1);
  if (!RegistryStore::SplitPath(rest, &parts)) return nullptr;
  bool created = false;
  std::shared_ptr<RegKey> key = store.Walk(root, parts, create ? &created : nullptr);
  if (created) store.Save();
  return key;
}

std::string Quote(const std::u16string& text) {
  std::string out = "\"";
  for (char c : ::winapi::internal::ToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string DescribeValue(const ::winapi::detail::RegValue& value) {
  std::string line = "  " + (value.name.empty() ? std::string("@") : Quote(value.name)) + " = ";
  auto text = [&](size_t begin, size_t end) {
    std::u16string s;
    for (size_t i = begin; i + 1 < end; i += 2) {
      const char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
      s += c;
    }
    return s;
  };
  char number[32];
  switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::u16string s = text(0, value.data.size());
      const size_t nul = s.find(u'\0');
      if (nul != std::u16string::npos) s.resize(nul);
      return line + (value.type == REG_SZ ? "REG_SZ " : "REG_EXPAND_SZ ") + Quote(s);
    }
    case REG_MULTI_SZ: {
      const std::u16string all = text(0, value.data.size());
      std::string list = "[";
      size_t start = 0;
      bool first = true;
      while (start < all.size()) {
        size_t end = all.find(u'\0', start);
        if (end == std::u16string::npos) end = all.size();
        if (end == start) break;
        if (!first) list += ", ";
        list += Quote(all.substr(start, end - start));
        first = false;
        start = end + 1;
      }
      return line + "REG_MULTI_SZ " + list + "]";
    }
    case REG_DWORD:
      if (value.data.size() == 4) {
        const uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                           (static_cast<uint32_t>(value.data[3]) << 24);
        std::snprintf(number, sizeof number, "%u", v);
        return line + "REG_DWORD " + number;
      }
      break;
    case REG_QWORD:
      if (value.data.size() == 8) {
        uint64_t v = 0;
        for (size_t i = 8; i-- > 0;) v = (v << 8) | value.data[i];
        std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(v));
        return line + "REG_QWORD " + number;
      }
      break;
    default:
      break;
  }
  std::snprintf(number, sizeof number, "%u", value.type);
  line += value.type == REG_BINARY ? std::string("REG_BINARY") : std::string("REG_TYPE_") + number;
  for (uint8_t b : value.data) {
    std::snprintf(number, sizeof number, " %02x", b);
    line += number;
  }
  return line;
}

void DumpKey(const RegistryStore& store, const RegKey& key, std::string* out) {
  *out += ::winapi::internal::ToUtf8(store.FullName(&key)) + "\n";
  for (const auto& value : key.values) *out += DescribeValue(value) + "\n";
  for (const auto& [folded, sub] : key.subkeys) DumpKey(store, *sub, out);
}

}  // namespace

bool SeedKey(std::u16string_view keyPath) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  return Locate(store, keyPath, true) != nullptr;
}

bool SeedValue(std::u16string_view keyPath, std::u16string_view valueName, uint32_t type,
               const std::vector<uint8_t>& data) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  std::shared_ptr<RegKey> key = Locate(store, keyPath, true);
  if (!key) return false;
  if (auto* value = key->FindValue(valueName)) {
    value->type = type;
    value->data = data;
  } else {
    key->values.push_back({std::u16string(valueName), type, data});
  }
  RegistryStore::Touch(key.get());
  store.Save();
  return true;
}

bool SeedString(std::u16string_view keyPath, std::u16string_view valueName, std::u16string_view text, uint32_t type) {
  std::vector<uint8_t> data;
  for (char16_t c : text) {
    data.push_back(static_cast<uint8_t>(c & 0xFF));
    data.push_back(static_cast<uint8_t>(c >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  return SeedValue(keyPath, valueName, type, data);
}

bool SeedDword(std::u16string_view keyPath, std::u16string_view valueName, uint32_t value) {
  return SeedValue(keyPath, valueName, REG_DWORD,
                   {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                    static_cast<uint8_t>(value >> 24)});
}

std::string Dump(std::u16string_view keyPath) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  std::string out;
  if (keyPath.empty()) {
    for (auto root : {::winapi::detail::RegRoot::kLocalMachine, ::winapi::detail::RegRoot::kCurrentUser,
                      ::winapi::detail::RegRoot::kUsers, ::winapi::detail::RegRoot::kCurrentConfig}) {
      DumpKey(store, *store.RootKey(root), &out);
    }
    return out;
  }
  std::shared_ptr<RegKey> key = Locate(store, keyPath, false);
  if (key) DumpKey(store, *key, &out);
  return out;
}

bool KeyExists(std::u16string_view keyPath) {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.EnsureLoaded();
  return Locate(store, keyPath, false) != nullptr;
}

void Reset() {
  auto& store = RegistryStore::Get();
  std::lock_guard lock(store.mutex);
  store.Reset();
}

std::filesystem::path FilePath() {
  const std::filesystem::path root = sim::winapi::Root();
  return root.empty() ? root : root / "registry.json";
}

}  // namespace sim::winapi::registry
