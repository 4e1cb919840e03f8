// The name of a new shortcut: "<target's name> - 快捷方式.lnk" in the folder,
// numbered " (2)", " (3)", ... while the name is taken.
#include <string>

#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/new_link.h"
#include "winapi/shelllink.h"

namespace winapi::internal {
namespace {

// Numbers tried before giving up, as a full folder would make the shell do.
constexpr int kMaxNumber = 999;

bool Taken(const std::u16string& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES || GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

BOOL GetNewLinkInfo(LPCWSTR target, LPCWSTR folder, LPWSTR name, BOOL* mustCopy, UINT flags) {
  if (target == nullptr || folder == nullptr || name == nullptr || (flags & SHGNLI_PIDL) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string base(target);
  while (!base.empty() && (base.back() == u'\\' || base.back() == u'/')) base.pop_back();
  const size_t slash = base.find_last_of(u"\\/");
  if (slash != std::u16string::npos) base.erase(0, slash + 1);
  if (base.empty() || base.back() == u':') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string dir(folder);
  if (!dir.empty() && dir.back() != u'\\') dir.push_back(u'\\');
  const std::u16string suffix = (flags & SHGNLI_NOLNK) != 0 ? u"" : u".lnk";
  std::u16string path = dir + base + u" - 快捷方式" + suffix;
  for (int n = 2; (flags & SHGNLI_NOUNIQUE) == 0 && Taken(path); ++n) {
    if (n > kMaxNumber) {
      SetLastError(ERROR_FILE_EXISTS);
      return FALSE;
    }
    const std::string number = std::to_string(n);
    path = dir + base + u" - 快捷方式 (" + std::u16string(number.begin(), number.end()) + u")" + suffix;
  }
  if (path.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  path.copy(name, path.size());
  name[path.size()] = 0;
  if (mustCopy != nullptr) *mustCopy = FALSE;
  return TRUE;
}

}  // namespace winapi::internal
