// FindFirstFileW and its family.

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "file_attrs.h"
#include "fs_common.h"
#include "handles.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// The DOS rules of Windows' matcher: '?' also matches nothing at the end of
// a name or before a dot, a '.' also matches the end of a name when only
// wildcards follow it ("*.*" matches every name, "*." the ones without an
// extension), and a '*' before a '.' does not swallow the last dot.
class DosMatcher {
 public:
  DosMatcher(std::u16string_view pattern, std::u16string_view name, bool caseSensitive)
      : m_pattern(pattern), m_name(name), m_caseSensitive(caseSensitive),
        m_memo((pattern.size() + 1) * (name.size() + 1), kUnknown) {
    m_lastDot = name.rfind(u'.');
  }

  bool Match() { return At(0, 0); }

 private:
  static constexpr char kUnknown = 2;

  bool Same(char16_t a, char16_t b) const { return m_caseSensitive ? a == b : FoldUpper(a) == FoldUpper(b); }

  bool OnlyWildcardsFrom(size_t i) const {
    for (; i < m_pattern.size(); ++i) {
      if (m_pattern[i] != u'*' && m_pattern[i] != u'?') return false;
    }
    return true;
  }

  bool At(size_t i, size_t j) {
    char& memo = m_memo[i * (m_name.size() + 1) + j];
    if (memo != kUnknown) return memo;
    memo = Compute(i, j) ? 1 : 0;
    return memo;
  }

  bool Compute(size_t i, size_t j) {
    const size_t n = m_name.size();
    if (i == m_pattern.size()) return j == n;
    const char16_t c = m_pattern[i];
    if (c == u'*') {
      size_t limit = n;
      if (i + 1 < m_pattern.size() && m_pattern[i + 1] == u'.' && m_lastDot != std::u16string_view::npos &&
          m_lastDot >= j) {
        limit = m_lastDot;
      }
      for (size_t k = j; k <= limit; ++k) {
        if (At(i + 1, k)) return true;
      }
      return false;
    }
    if (c == u'?') {
      if (j < n && At(i + 1, j + 1)) return true;
      return (j == n || m_name[j] == u'.') && At(i + 1, j);
    }
    if (c == u'.') {
      if (j < n && m_name[j] == u'.' && At(i + 1, j + 1)) return true;
      return j == n && OnlyWildcardsFrom(i + 1);
    }
    return j < n && Same(c, m_name[j]) && At(i + 1, j + 1);
  }

  std::u16string_view m_pattern;
  std::u16string_view m_name;
  bool m_caseSensitive;
  size_t m_lastDot;
  std::vector<char> m_memo;
};

// A symbolic link is listed with its target's attributes and size plus
// FILE_ATTRIBUTE_REPARSE_POINT and its tag in dwReserved0, as Windows lists
// one; a dangling link with its own.
bool FillFindData(const fs::path& host, std::u16string_view name, WIN32_FIND_DATAW* data,
                  bool reportLinks = true) {
  struct stat st {};
  struct stat own {};
  const bool isLink = reportLinks && ::lstat(host.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
  if (::stat(host.c_str(), &st) != 0 && ::lstat(host.c_str(), &st) != 0) return false;
  if (name.size() >= MAX_PATH) return false;
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = AttributesOf(host, st);
  if (isLink) {
    data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    data->dwFileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
    data->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  }
  data->ftCreationTime = FileTimeFromTimespec(BirthTime(host, st));
  data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::char_traits<char16_t>::copy(data->cFileName, name.data(), name.size());
  data->cFileName[name.size()] = 0;
  data->cAlternateFileName[0] = 0;
  return true;
}

HANDLE FailFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool DosNameMatches(std::u16string_view pattern, std::u16string_view name, bool caseSensitive) {
  return DosMatcher(pattern, name, caseSensitive).Match();
}

}  // namespace winapi::detail

using namespace winapi::detail;

HANDLE WINAPI FindFirstFileExW(LPCWSTR lpFileName, FINDEX_INFO_LEVELS fInfoLevelId, LPVOID lpFindFileData,
                               FINDEX_SEARCH_OPS fSearchOp, LPVOID /*lpSearchFilter*/, DWORD dwAdditionalFlags) {
  if (!lpFileName || !lpFindFileData || fInfoLevelId >= FindExInfoMaxInfoLevel ||
      fSearchOp == FindExSearchLimitToDevices || fSearchOp >= FindExSearchMaxSearchOp) {
    return FailFind(ERROR_INVALID_PARAMETER);
  }
  std::u16string path(lpFileName);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  MappedPath whole = MapPath(path, MapFlags::kAllowWildcards);
  if (!whole.ok()) return FailFind(whole.error);

  // The folder part ("." for a bare pattern) and the pattern after it.
  const size_t slash = path.rfind(u'\\');
  size_t split = 0;
  if (slash != std::u16string::npos) {
    split = slash + 1;
  } else if (path.size() >= 2 && path[1] == u':') {
    split = 2;
  }
  const std::u16string folder = split ? path.substr(0, split) : std::u16string(1, u'.');
  const std::u16string pattern = path.substr(split);
  if (pattern.empty()) return FailFind(ERROR_FILE_NOT_FOUND);

  MappedPath dir = MapPath(folder);
  if (!dir.ok()) return FailFind(dir.error);
  struct stat st {};
  if (::stat(dir.host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return FailFind(ERROR_PATH_NOT_FOUND);

  const bool caseSensitive = dwAdditionalFlags & FIND_FIRST_EX_CASE_SENSITIVE;
  const bool onlyFolders = fSearchOp == FindExSearchLimitToDirectories;
  auto find = std::make_shared<FindObject>();
  WIN32_FIND_DATAW data;
  // A drive's root has no "." and ".." entries.
  const bool isRoot = dir.full.text.size() <= 3;
  if (!isRoot) {
    if (DosNameMatches(pattern, u".", caseSensitive) && FillFindData(dir.host, u".", &data, false)) {
      find->entries.push_back(data);
    }
    if (DosNameMatches(pattern, u"..", caseSensitive) && FillFindData(dir.host.parent_path(), u"..", &data, false)) {
      find->entries.push_back(data);
    }
  }
  std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;
  if (DIR* handle = ::opendir(dir.host.c_str())) {
    while (dirent* entry = ::readdir(handle)) {
      const std::string hostName = entry->d_name;
      if (hostName == "." || hostName == "..") continue;
      const std::u16string name = winapi::internal::FromUtf8(hostName);
      // A host name that is not valid UTF-8 has no Windows spelling.
      if (winapi::internal::ToUtf8(name) != hostName) continue;
      if (!DosNameMatches(pattern, name, caseSensitive)) continue;
      if (!FillFindData(dir.host / hostName, name, &data)) continue;
      if (onlyFolders && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      found.emplace_back(FoldUpper(name), data);
    }
    ::closedir(handle);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return std::u16string_view(a.second.cFileName) < std::u16string_view(b.second.cFileName);
  });
  for (auto& [key, entry] : found) find->entries.push_back(entry);
  if (find->entries.empty()) return FailFind(ERROR_FILE_NOT_FOUND);

  std::memcpy(lpFindFileData, &find->entries[0], sizeof(WIN32_FIND_DATAW));
  find->next = 1;
  HANDLE handle = InsertHandle(find);
  SetLastError(ERROR_SUCCESS);
  return handle;
}

HANDLE WINAPI FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  return FindFirstFileExW(lpFileName, FindExInfoStandard, lpFindFileData, FindExSearchNameMatch, nullptr, 0);
}

BOOL WINAPI FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto find = (hFindFile && hFindFile != INVALID_HANDLE_VALUE) ? LookupHandleAs<FindObject>(hFindFile) : nullptr;
  if (!find || !lpFindFileData) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL WINAPI FindClose(HANDLE hFindFile) {
  auto find = (hFindFile && hFindFile != INVALID_HANDLE_VALUE) ? LookupHandleAs<FindObject>(hFindFile) : nullptr;
  if (!find || !RemoveHandle(hFindFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
