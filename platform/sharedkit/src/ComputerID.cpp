#include "sharedkit/ComputerID.h"

#include <cstring>
#include <mutex>

#include "winapi/com.h"
#include "winapi/file.h"
#include "winapi/registry.h"

namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\Orvix\\Platform";
constexpr char16_t kValue[] = u"ComputerID";

bool ReadStored(HKEY key, BYTE id[16]) {
  BYTE stored[16] = {};
  DWORD type = 0;
  DWORD size = sizeof(stored);
  if (RegQueryValueExW(key, kValue, nullptr, &type, stored, &size) != ERROR_SUCCESS) return false;
  if (type != REG_BINARY || size != sizeof(stored)) return false;
  std::memcpy(id, stored, sizeof(stored));
  return true;
}

// FNV-1a over the system drive's serial: the same while the drive is.
void Derive(BYTE id[16]) {
  DWORD serial = 0;
  (void)GetVolumeInformationW(u"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
  for (int half = 0; half < 2; ++half) {
    uint64_t hash = 1469598103934665603ULL ^ static_cast<uint64_t>(half + 1);
    for (int i = 0; i < 4; ++i) {
      hash ^= static_cast<BYTE>(serial >> (8 * i));
      hash *= 1099511628211ULL;
    }
    for (int i = 0; i < 8; ++i) id[half * 8 + i] = static_cast<BYTE>(hash >> (8 * i));
  }
}

}  // namespace

bool CComputerIDGenerator::GenerateEx(BYTE id[16]) {
  if (id == nullptr) return false;
  // One maker at a time, so that two first calls keep one identifier.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    Derive(id);
    return true;
  }
  if (!ReadStored(key, id)) {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) {
      Derive(id);
    } else {
      std::memcpy(id, &guid, 16);
      if (RegSetValueExW(key, kValue, 0, REG_BINARY, id, 16) != ERROR_SUCCESS) Derive(id);
    }
  }
  RegCloseKey(key);
  return true;
}
