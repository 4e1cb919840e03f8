#include "pairvault/StorageFolders.h"

#include <string>

#include "Log.h"
#include "OpenStore.h"
#include "PlatformFolders.h"
#include "winapi/text.h"

namespace pairvault::internal {

namespace {

using winapi::internal::FromUtf8;

bool IsPlainFileName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
  }
  return true;
}

std::optional<std::u16string> Join(std::optional<std::u16string> folder, std::string_view utf8Name) {
  std::u16string name = FromUtf8(utf8Name);
  if (!IsPlainFileName(name)) {
    LogLine("pairvault: refused storage name \"" + std::string(utf8Name) + "\"");
    return std::nullopt;
  }
  if (!folder) return std::nullopt;
  return *folder + name;
}

}  // namespace

std::optional<std::u16string> AppStoragePath(DWORD appId, std::string_view utf8Name) {
  auto data = InstallDataFolder();
  if (data) *data += FromUtf8(std::to_string(appId)) + u"\\";
  return Join(std::move(data), utf8Name);
}

std::optional<std::u16string> UserStoragePath(DWORD account, std::string_view utf8Name) {
  auto data = UserDataFolder();
  if (data) *data += account == 0 ? std::u16string(u"All Users\\") : FromUtf8(std::to_string(account)) + u"\\";
  return Join(std::move(data), utf8Name);
}

DWORD OpenStorageForApp(DWORD appId, std::string_view utf8Name) {
  auto path = AppStoragePath(appId, utf8Name);
  return path ? OpenWindowsPath(*path) : 0;
}

DWORD OpenStorageForAccount(DWORD account, std::string_view utf8Name) {
  auto path = UserStoragePath(account, utf8Name);
  return path ? OpenWindowsPath(*path) : 0;
}

}  // namespace pairvault::internal
