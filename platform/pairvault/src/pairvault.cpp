// The exported entries: handle lookup and argument checks around the stores.
#include "pairvault/pairvault.h"

#include <cstring>
#include <string>

#include "KeyValueStore.h"
#include "Log.h"
#include "OpenStore.h"
#include "StorageTable.h"
#include "pairvault/pairvault_sim.h"
#include "winapi/error.h"
#include "winapi/shell.h"
#include "winapi/text.h"

namespace pairvault {

namespace {

std::shared_ptr<KeyValueStore> Find(DWORD storage, const char* entry) {
  auto store = StorageTable::Instance().Find(storage);
  if (!store) LogLine(std::string("pairvault: ") + entry + " with a handle that is not open: " + std::to_string(storage));
  return store;
}

}  // namespace

DWORD OpenWindowsPath(std::u16string_view path) {
  // Only a full path of a file on a drive: "C:\...\name".
  const bool onDrive = path.size() > 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
  const size_t cut = path.find_last_of(u"\\/");
  if (!onDrive || cut == std::u16string_view::npos || cut + 1 == path.size()) {
    LogLine("pairvault: not the full path of a file: " + winapi::internal::ToUtf8(path));
    return 0;
  }
  const std::u16string folder(path.substr(0, cut));
  if (folder.size() > 2) {
    int error = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) {
      LogLine("pairvault: cannot create the folder " + winapi::internal::ToUtf8(folder) + ", error " +
              std::to_string(error));
      return 0;
    }
  }
  auto host = winapi::internal::ToHostPath(path);
  if (!host) {
    LogLine("pairvault: the path maps nowhere: " + winapi::internal::ToUtf8(path));
    return 0;
  }
  auto store = KeyValueStore::Open(*host, StorageTable::Instance().LockTimeoutMs());
  return store ? StorageTable::Instance().Add(std::move(store)) : 0;
}

}  // namespace pairvault

using pairvault::Find;
using pairvault::StorageTable;

extern "C" {

DWORD OpenKeyValueStorage(LPCSTR utf8Path) {
  if (!utf8Path) return 0;
  return pairvault::OpenWindowsPath(winapi::internal::FromUtf8(utf8Path));
}

DWORD OpenKeyValueStorageW(LPCWSTR path) {
  if (!path) return 0;
  return pairvault::OpenWindowsPath(path);
}

BOOL CloseKeyValueStorage(DWORD storage) {
  if (StorageTable::Instance().Remove(storage)) return TRUE;
  pairvault::LogLine("pairvault: close of a handle that is not open: " + std::to_string(storage));
  return FALSE;
}

BOOL GetStorageLock(DWORD storage) {
  auto store = Find(storage, "GetStorageLock");
  return store && store->Lock();
}

BOOL ReleaseStorageLock(DWORD storage) {
  auto store = Find(storage, "ReleaseStorageLock");
  return store && store->Unlock();
}

BOOL GetDword(DWORD storage, LPCSTR key, DWORD* value) {
  auto store = Find(storage, "GetDword");
  if (!store || !value) return FALSE;
  auto stored = store->GetDword(key);
  if (!stored) return FALSE;
  *value = *stored;
  return TRUE;
}

BOOL SetDword(DWORD storage, LPCSTR key, DWORD value) {
  auto store = Find(storage, "SetDword");
  return store && store->SetDword(key, value);
}

BOOL GetText(DWORD storage, LPCSTR key, LPWSTR buffer, DWORD* units) {
  auto store = Find(storage, "GetText");
  if (!store || !units) return FALSE;
  auto text = store->GetText(key);
  if (!text) return FALSE;
  DWORD needed = static_cast<DWORD>(text->size() + 1);
  if (!buffer) {
    *units = needed;
    return TRUE;
  }
  if (*units < needed) {
    *units = needed;
    return FALSE;
  }
  std::memcpy(buffer, text->data(), text->size() * sizeof(WCHAR));
  buffer[text->size()] = 0;
  *units = needed - 1;
  return TRUE;
}

BOOL SetText(DWORD storage, LPCSTR key, LPCWSTR text) {
  auto store = Find(storage, "SetText");
  return store && text && store->SetText(key, text);
}

BOOL GetBlob(DWORD storage, LPCSTR key, void* buffer, DWORD* bytes) {
  auto store = Find(storage, "GetBlob");
  if (!store || !bytes) return FALSE;
  auto blob = store->GetBlob(key);
  if (!blob) return FALSE;
  DWORD needed = static_cast<DWORD>(blob->size());
  if (!buffer) {
    *bytes = needed;
    return TRUE;
  }
  if (*bytes < needed) {
    *bytes = needed;
    return FALSE;
  }
  if (needed > 0) std::memcpy(buffer, blob->data(), needed);
  *bytes = needed;
  return TRUE;
}

BOOL SetBlob(DWORD storage, LPCSTR key, const void* data, DWORD bytes) {
  auto store = Find(storage, "SetBlob");
  return store && store->SetBlob(key, data, bytes);
}

BOOL DeleteKey(DWORD storage, LPCSTR key) {
  auto store = Find(storage, "DeleteKey");
  return store && store->Delete(key);
}

}  // extern "C"

namespace sim::pairvault {

void Reset() { StorageTable::Instance().Clear(); }

size_t OpenHandleCount() { return StorageTable::Instance().Count(); }

std::filesystem::path HostFileOf(DWORD storage) {
  auto store = StorageTable::Instance().Find(storage);
  return store ? store->File() : std::filesystem::path();
}

void SetLockTimeout(uint32_t ms) { StorageTable::Instance().SetLockTimeoutMs(ms); }

}  // namespace sim::pairvault
