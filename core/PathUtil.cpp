#include "core/PathUtil.h"

#include <cstring>
#include <vector>

#include "core/Log.h"
#include "core/TextConv.h"
#include "winapi/env.h"
#include "winapi/file.h"
#include "winapi/module.h"
#include "winapi/shell.h"

namespace {

constexpr LPCWSTR kTag = u"PathUtil";

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

bool IsDriveAbsolute(const std::u16string& path) {
  return path.size() >= 3 &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
         path[1] == u':' && path[2] == u'\\';
}

// The value of a folder variable, normalised; empty (with the reason in the
// log) when it is missing, empty, too long for the 260-character buffer or
// not an absolute path.
std::u16string ReadFolderVariable(LPCWSTR name) {
  WCHAR buffer[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH);
  if (length == 0) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"%s is not set", name);
    return {};
  }
  if (length >= MAX_PATH) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"%s is %u characters long, ignored", name,
             static_cast<unsigned>(length - 1));
    return {};
  }
  std::u16string value(buffer, length);
  Util::NormalizePathSlashes(value);
  if (!IsDriveAbsolute(value)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"%s is not an absolute path, ignored: %s", name,
             value.c_str());
    return {};
  }
  return value;
}

// Creates the folder when it does not exist; the path, or empty when it
// cannot be created. A path that is not absolute is never created: it would
// land wherever the process stands.
std::u16string EnsureFolder(std::u16string path) {
  if (!IsDriveAbsolute(path)) return {};
  if (!PathFileExistsW(path.c_str())) {
    const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
    if (result != ERROR_SUCCESS) {
      LogWrite(u"file", __LINE__, u"func", 2, kTag, u"cannot create %s (%d)", path.c_str(), result);
      return {};
    }
  }
  Util::NormalizePathSlashes(path);
  return path;
}

// The narrow form: create through the UTF-8 helpers, normalise in wide.
std::string EnsureFolderA(const std::u16string& widePath) {
  if (!IsDriveAbsolute(widePath)) return {};
  const std::string path = WideToUtf8(widePath);
  if (path.empty()) return {};
  if (!Util::PathExistsUtf8(path.c_str()) && !Util::CreateDirectoryUtf8(path.c_str())) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"cannot create %s", widePath.c_str());
    return {};
  }
  std::u16string normalised = widePath;
  Util::NormalizePathSlashes(normalised);
  return WideToUtf8(normalised);
}

std::u16string SpecialFolder(int csidl) {
  WCHAR buffer[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, TRUE) || !buffer[0]) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"special folder %d unknown", csidl);
    return {};
  }
  return std::u16string(buffer) + u"\\";
}

std::u16string UserDataPath() {
  const std::u16string documents = PathUtil::GetDocumentsDir();
  if (documents.empty()) return {};
  std::u16string path = documents + u"Karvest Files\\Orvix\\";
  Util::NormalizePathSlashes(path);
  return path;
}

std::u16string AppDataProductPath() {
  const std::string appData = GetAppDataDirUtf8();
  if (appData.empty()) return {};
  std::u16string path = Utf8ToWide(appData) + u"Karvest\\Orvix\\";
  Util::NormalizePathSlashes(path);
  return path;
}

bool IsBareFileName(LPCWSTR name) {
  if (!name || !*name) return false;
  const std::u16string text(name);
  if (text == u"." || text == u"..") return false;
  return text.find_first_of(u"\\/:") == std::u16string::npos;
}

}  // namespace

namespace Util {

void NormalizePathSlashes(std::u16string& path) {
  for (WCHAR& c : path) {
    if (c == u'/') c = u'\\';
  }
  std::u16string folded;
  folded.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    folded.push_back(path[i]);
    if (path[i] == u'\\' && i + 1 < path.size() && path[i + 1] == u'\\') ++i;
  }
  path = std::move(folded);
}

std::u16string GetBinPath() {
  std::u16string path = ReadFolderVariable(u"OrvixBinPath");
  if (path.empty()) return {};
  path += u"\\";
  NormalizePathSlashes(path);
  return path;
}

std::u16string GetBinLibraryPath(LPCWSTR libraryName) {
  if (!IsBareFileName(libraryName)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"refused library name %s", libraryName ? libraryName : u"");
    return {};
  }
  const std::u16string bin = GetBinPath();
  if (bin.empty()) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"no bin folder, %s not loaded", libraryName);
    return {};
  }
  return bin + libraryName;
}

HMODULE LoadBinLibrary(LPCWSTR libraryName) {
  const std::u16string path = GetBinLibraryPath(libraryName);
  if (path.empty()) return nullptr;
  return LoadLibraryW(path.c_str());
}

std::string GetClientVersionFolder() {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("OrvixBinPath", buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  if (!PathAppendA(buffer, "..")) return {};
  PathRemoveBackslashA(buffer);
  const char* last = std::strrchr(buffer, '\\');
  if (!last) last = std::strrchr(buffer, '/');
  return last ? std::string(last + 1) : std::string();
}

std::string GetAppsPath() { return WideToUtf8(GetAppsPathW()); }

std::u16string GetAppsPathW() { return ReadFolderVariable(u"OrvixAppsPath"); }

bool PathExistsUtf8(const char* path) {
  if (!path) return false;
  const std::u16string wide = Utf8ToWide(path);
  return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateDirectoryUtf8(const char* path) {
  if (!path) return false;
  const std::u16string wide = Utf8ToWide(path);
  return SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr) == ERROR_SUCCESS;
}

}  // namespace Util

namespace PathUtil {

std::u16string GetParentDir(LPCWSTR path) {
  if (!path || !*path) return {};
  const std::u16string text(path);
  size_t end = text.size();
  if (IsSeparator(text[end - 1])) --end;
  for (size_t i = end; i > 0; --i) {
    if (IsSeparator(text[i - 1])) return text.substr(0, i);
  }
  return text;
}

std::u16string GetDataDir() {
  const std::u16string bin = Util::GetBinPath();
  if (bin.empty()) return {};
  return GetParentDir(bin.c_str()) + u"Data\\";
}

std::u16string GetDocumentsDir() { return SpecialFolder(CSIDL_PERSONAL); }

std::string GetDocumentsDirA() { return WideToUtf8(GetDocumentsDir()); }

std::u16string GetUserDataDir() { return EnsureFolder(UserDataPath()); }

std::string GetUserDataDirA() { return EnsureFolderA(UserDataPath()); }

std::u16string GetAllUsersDataDir() {
  const std::u16string user = GetUserDataDir();
  if (user.empty()) return {};
  return EnsureFolder(user + u"All Users\\");
}

std::string GetAllUsersDataDirA() {
  const std::u16string user = GetUserDataDir();
  if (user.empty()) return {};
  return EnsureFolderA(user + u"All Users\\");
}

std::u16string GetAccountDataDir(uint32_t account) {
  const std::u16string user = GetUserDataDir();
  if (user.empty()) return {};
  return EnsureFolder(user + Utf8ToWide(ULongToString(account)) + u"\\");
}

std::string GetAccountDataDirA(uint32_t account) {
  if (GetUserDataDirA().empty()) return {};
  return EnsureFolderA(UserDataPath() + Utf8ToWide(ULongToString(account)) + u"\\");
}

bool GetAppFolderA(uint32_t appId, char* buffer, size_t bufferSize) {
  if (!buffer || bufferSize == 0) return false;
  std::memset(buffer, 0, bufferSize);
  const std::string apps = Util::GetAppsPath();
  if (apps.empty()) return false;
  if (!Util::PathExistsUtf8(apps.c_str()) && !Util::CreateDirectoryUtf8(apps.c_str())) return false;
  std::string path = apps;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += ULongToString(appId) + "\\";
  if (path.size() >= bufferSize) return false;
  std::memcpy(buffer, path.data(), path.size());
  return true;
}

}  // namespace PathUtil

std::string GetAppDataDirUtf8() { return WideToUtf8(SpecialFolder(CSIDL_APPDATA)); }

std::string GetAppDataProductDir() { return EnsureFolderA(AppDataProductPath()); }

std::string GetProductTempDir() {
  const std::string product = GetAppDataProductDir();
  if (product.empty()) return {};
  return EnsureFolderA(Utf8ToWide(product) + u"Temp");
}

std::u16string GetSysAppsPath() { return ReadFolderVariable(u"OrvixSysAppsPath"); }

std::string FileNameFromUrl(const char* url) {
  if (!url) return {};
  std::string text(url);
  const size_t query = text.find('?');
  if (query != std::string::npos) text.resize(query);
  size_t cut = text.rfind('/');
  if (cut == std::string::npos) cut = text.rfind('\\');
  return cut == std::string::npos ? text : text.substr(cut + 1);
}
