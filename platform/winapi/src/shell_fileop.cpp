// SHFileOperationW: deletes of files and folder trees.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

namespace {

using winapi::detail::MapPath;

bool IsAbsoluteDrivePath(std::u16string_view path) {
  return path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
         path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
}

bool IsRoot(std::u16string_view path) {
  while (path.size() > 3 && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  return path.size() <= 3;
}

// A link (host symlink) is deleted as a file, never walked into.
bool IsLink(std::u16string_view path) {
  auto mapped = MapPath(path);
  struct stat st {};
  return mapped.ok() && ::lstat(mapped.host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

DWORD DeleteOneFile(const std::u16string& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) (void)SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  return DeleteFileW(path.c_str()) ? ERROR_SUCCESS : GetLastError();
}

// Deletes everything below the folder, then the folder; the first error.
DWORD DeleteTree(const std::u16string& folder) {
  DWORD first = ERROR_SUCCESS;
  auto note = [&first](DWORD error) {
    if (first == ERROR_SUCCESS) first = error;
  };
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name(data.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string child = folder + u"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(child)) {
        note(DeleteTree(child));
      } else {
        const DWORD error = DeleteOneFile(child, data.dwFileAttributes);
        if (error != ERROR_SUCCESS) note(error);
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    (void)SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!RemoveDirectoryW(folder.c_str())) note(GetLastError());
  return first;
}

DWORD DeletePath(std::u16string path) {
  if (!IsAbsoluteDrivePath(path) || IsRoot(path) || path.find_first_of(u"*?") != std::u16string::npos) {
    return ERROR_BAD_PATHNAME;
  }
  while (path.back() == u'\\' || path.back() == u'/') path.pop_back();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES && !IsLink(path)) return GetLastError();
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(path)) {
    return DeleteTree(path);
  }
  return DeleteOneFile(path, attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes);
}

}  // namespace

int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW op) {
  if (!op || !op->pFrom) return ERROR_INVALID_PARAMETER;
  op->fAnyOperationsAborted = FALSE;
  if (op->wFunc != FO_DELETE) {
    winapi::detail::LogLine("shell", "SHFileOperationW: only FO_DELETE is supported (got %u)", op->wFunc);
    return ERROR_NOT_SUPPORTED;
  }
  if (op->fFlags & FOF_ALLOWUNDO) {
    winapi::detail::LogLine("shell", "SHFileOperationW: there is no recycle bin");
    return ERROR_NOT_SUPPORTED;
  }
  if (!(op->fFlags & FOF_NOCONFIRMATION)) {
    op->fAnyOperationsAborted = TRUE;
    return ERROR_CANCELLED;
  }
  DWORD first = ERROR_SUCCESS;
  for (LPCWSTR p = op->pFrom; *p; p += std::char_traits<char16_t>::length(p) + 1) {
    const DWORD error = DeletePath(p);
    if (error != ERROR_SUCCESS && first == ERROR_SUCCESS) first = error;
  }
  return static_cast<int>(first);
}
