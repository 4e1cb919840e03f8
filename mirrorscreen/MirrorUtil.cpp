/*
 * Path and file helpers built on the Windows shell and file calls. They keep no state, and each
 * reports failure through an empty string or false instead of an error code.
 */
#include "mirrorscreen/MirrorUtil.h"

#include "winapi/file.h"
#include "winapi/module.h"
#include "winapi/shelllink.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"
#include "winapi/thread.h"

namespace Util {

std::u16string GetDesktopFolderPath() {
  WCHAR path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE)) return {};
  return std::u16string(path) + u"\\";
}

std::u16string GetFileExtension(const std::u16string& path) {
  LPCWSTR extension = PathFindExtensionW(path.c_str());
  return extension != nullptr ? std::u16string(extension) : std::u16string();
}

// Only the last dot counts: "a.tar.gz" gives base "a.tar" and returns "gz". Unlike
// GetFileExtension, the result has no dot.
std::u16string SplitExtension(const std::u16string& name, std::u16string* base) {
  const size_t dot = name.find_last_of(u'.');
  if (base != nullptr) *base = dot == std::u16string::npos ? name : name.substr(0, dot);
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

bool CreateEmptyItem(const std::u16string& path, UINT32 type) {
  if (type == 3) return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
  // CREATE_NEW makes the call fail on an existing file instead of opening it. Read access is
  // enough, as nothing is written.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

std::u16string GetNewLinkName(const std::u16string& target, const std::u16string& folder) {
  // By its full path in the system folder: a bare name would search the
  // current folder first.
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  // When the buffer is too small the call returns the size needed, so a length of MAX_PATH or more
  // is also a failure.
  if (length == 0 || length >= MAX_PATH) return {};
  const std::u16string library = std::u16string(system, length) + u"\\shell32.dll";
  HMODULE shell32 = LoadLibraryW(library.c_str());
  if (shell32 == nullptr) return {};
  std::u16string name;
  auto getName = reinterpret_cast<SHGetNewLinkInfoWFn>(GetProcAddress(shell32, "SHGetNewLinkInfoW"));
  WCHAR buffer[MAX_PATH] = {};
  BOOL mustCopy = FALSE;
  // The name is copied out before FreeLibrary, after which the function pointer must not be used.
  if (getName != nullptr && getName(target.c_str(), folder.c_str(), buffer, &mustCopy, 0)) name = buffer;
  (void)FreeLibrary(shell32);
  return name;
}


}  // namespace Util
