// The registry file: any bytes as <root>/registry.json, loaded, walked through
// the enumeration and query calls with buffers of exact sizes, saved and
// loaded again, which must give the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "winapi/registry.h"
#include "winapi/registry_sim.h"
#include "winapi/root_sim.h"

namespace {

constexpr DWORD kMaxEntries = 16;
constexpr int kMaxDepth = 4;

void Walk(HKEY key, int depth) {
  DWORD subkeys = 0, maxSubkey = 0, values = 0, maxName = 0, maxData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &values, &maxName, &maxData,
                       nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  for (DWORD i = 0; i < values && i < kMaxEntries; ++i) {
    std::vector<WCHAR> name(maxName + 1);
    DWORD nameLength = maxName + 1;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) continue;
    if (bytes > maxData) std::abort();
    // Exactly the size asked for, then one byte short.
    std::vector<BYTE> data(bytes ? bytes : 1);
    DWORD got = bytes;
    if (RegQueryValueExW(key, name.data(), nullptr, &type, data.data(), &got) != ERROR_SUCCESS) std::abort();
    if (bytes > 0) {
      std::vector<BYTE> small(bytes - 1 ? bytes - 1 : 1);
      DWORD less = bytes - 1;
      (void)RegQueryValueExW(key, name.data(), nullptr, &type, small.data(), &less);
    }
    std::vector<BYTE> any(bytes + 4);
    DWORD anySize = bytes + 4;
    (void)RegGetValueW(key, nullptr, name.data(), RRF_RT_ANY, &type, any.data(), &anySize);
  }
  for (DWORD i = 0; i < subkeys && i < kMaxEntries; ++i) {
    std::vector<WCHAR> name(maxSubkey + 1);
    DWORD length = maxSubkey + 1;
    if (RegEnumKeyExW(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    if (depth >= kMaxDepth) continue;
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    Walk(sub, depth + 1);
    RegCloseKey(sub);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& root = pandrel::fuzz::Root();
  if (!pandrel::fuzz::WriteFile(sim::winapi::registry::FilePath(), data, size)) return 0;
  // A root set again makes the registry read its file on the next call.
  sim::winapi::SetRoot(root);
  for (HKEY top : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS, HKEY_CURRENT_CONFIG}) Walk(top, 0);
  const std::string loaded = sim::winapi::registry::Dump();

  if (RegFlushKey(HKEY_CURRENT_USER) != ERROR_SUCCESS) std::abort();
  sim::winapi::SetRoot(root);
  if (sim::winapi::registry::Dump() != loaded) std::abort();
  return 0;
}
