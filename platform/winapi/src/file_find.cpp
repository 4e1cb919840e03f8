// FindFirstFileW and its family.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <cstring>
#include <numeric>
#include <vector>

#include "file_attrs.h"
#include "fs_common.h"
#include "handles.h"
#include "path_map.h"
#include "utf8.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/text.h"

namespace fs = std::filesystem;

namespace winapi::detail {

namespace {

// The records in the order the folder gave them (a deque: a record is large
// to move) and the order they are handed out in.
class FindObject : public KernelObject {
 public:
  std::deque<WIN32_FIND_DATAW> entries;
  std::vector<uint32_t> order;
  size_t next = 0;
};

// Windows' matcher in two steps, as kernel32 hands a pattern to the file
// system. First the pattern becomes an expression: trailing spaces and dots
// go (one dot stays when the pattern ended with one), "*.*" is "*", and the
// DOS wildcards take the place of '?' ('>'), of a '*' before a dot ('<') and
// of a dot before a wildcard or at the end ('"'). Then the expression is
// matched: '>' is one character, or nothing at a dot or the end of the name;
// '<' is any run that does not go past the name's last dot; '"' is a dot, or
// nothing at the end of the name.
std::u16string DosExpression(std::u16string_view pattern) {
  size_t end = pattern.size();
  while (end > 0 && (pattern[end - 1] == u' ' || pattern[end - 1] == u'.')) --end;
  std::u16string text(pattern.substr(0, end));
  if (end < pattern.size() && pattern.back() == u'.') text += u'.';
  if (text == u"*.*") return u"*";
  std::u16string expression = text;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool last = i + 1 == text.size();
    if (text[i] == u'?') {
      expression[i] = u'>';
    } else if (text[i] == u'*' && !last && text[i + 1] == u'.') {
      expression[i] = u'<';
    } else if (text[i] == u'.' && (last || text[i + 1] == u'?' || text[i + 1] == u'*')) {
      expression[i] = u'"';
    }
  }
  return expression;
}

// Runs the expression over the name as a set of positions in it, one step a
// character, so neither a long pattern nor a long name costs more than that.
bool ExpressionMatches(std::u16string_view expression, std::u16string_view name, bool caseSensitive) {
  const size_t n = name.size();
  const size_t lastDot = name.rfind(u'.');
  std::vector<char> states(expression.size() + 1, 0);
  std::vector<char> next(expression.size() + 1, 0);
  // Adds a position and every one it reaches by matching nothing at name[j].
  auto reach = [&](std::vector<char>& set, size_t i, size_t j) {
    for (; i <= expression.size() && !set[i]; ++i) {
      set[i] = 1;
      if (i == expression.size()) return;
      const char16_t c = expression[i];
      const bool atEnd = j == n;
      const bool empty = c == u'*' || c == u'<' || (c == u'>' && (atEnd || name[j] == u'.')) || (c == u'"' && atEnd);
      if (!empty) return;
    }
  };
  reach(states, 0, 0);
  for (size_t j = 0; j < n; ++j) {
    std::fill(next.begin(), next.end(), 0);
    const char16_t ch = name[j];
    bool any = false;
    for (size_t i = 0; i < expression.size(); ++i) {
      if (!states[i]) continue;
      const char16_t c = expression[i];
      size_t to = std::u16string_view::npos;
      if (c == u'*') {
        to = i;
      } else if (c == u'<') {
        // Taking the last dot ends the run.
        to = (lastDot != std::u16string_view::npos && j == lastDot) ? i + 1 : i;
      } else if (c == u'>') {
        if (ch != u'.') to = i + 1;
      } else if (c == u'"' || c == u'.') {
        if (ch == u'.') to = i + 1;
      } else if (caseSensitive ? c == ch : FoldUpper(c) == FoldUpper(ch)) {
        to = i + 1;
      }
      if (to == std::u16string_view::npos) continue;
      reach(next, to, j + 1);
      any = true;
    }
    if (!any) return false;
    states.swap(next);
  }
  return states[expression.size()] != 0;
}

constexpr unsigned kFindStatMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME;

// What a find record holds of a file, from one statx of it.
void FillFromStatx(const struct statx& sx, DWORD attributes, bool isLink, std::u16string_view name,
                   WIN32_FIND_DATAW* data) {
  std::memset(data, 0, sizeof *data);
  data->dwFileAttributes = attributes;
  if (isLink) {
    data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    data->dwFileAttributes &= ~FILE_ATTRIBUTE_NORMAL;
    data->dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  }
  auto time = [](const struct statx_timestamp& t) {
    struct timespec ts {};
    ts.tv_sec = t.tv_sec;
    ts.tv_nsec = t.tv_nsec;
    return FileTimeFromTimespec(ts);
  };
  // The birth time when the host knows it, else the last write.
  data->ftCreationTime = time((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
  data->ftLastAccessTime = time(sx.stx_atime);
  data->ftLastWriteTime = time(sx.stx_mtime);
  const uint64_t size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::char_traits<char16_t>::copy(data->cFileName, name.data(), name.size());
  data->cFileName[name.size()] = 0;
  data->cAlternateFileName[0] = 0;
}

// The record of a folder's "." or "..", by its host path.
bool FillFolderData(const fs::path& host, std::u16string_view name, WIN32_FIND_DATAW* data) {
  struct statx sx {};
  if (::statx(AT_FDCWD, host.c_str(), 0, kFindStatMask, &sx) != 0) return false;
  struct stat st {};
  st.st_mode = sx.stx_mode;
  FillFromStatx(sx, AttributesOf(host, st), false, name, data);
  return true;
}

// One entry of an open folder, relative to it: a symbolic link is listed
// with its target's attributes and size plus FILE_ATTRIBUTE_REPARSE_POINT and
// its tag in dwReserved0, as Windows lists one; a dangling link with its own.
// One statx for an entry whose type the folder told, two for a link.
bool FillEntryData(int folder, const dirent& entry, std::u16string_view name, const FolderAttributes& attributes,
                   WIN32_FIND_DATAW* data) {
  if (name.size() >= MAX_PATH) return false;
  struct statx sx {};
  bool isLink = entry.d_type == DT_LNK;
  bool done = false;
  if (entry.d_type == DT_UNKNOWN) {
    if (::statx(folder, entry.d_name, AT_SYMLINK_NOFOLLOW, kFindStatMask, &sx) != 0) return false;
    isLink = S_ISLNK(sx.stx_mode);
    done = !isLink;
  }
  if (!done) {
    const int follow = isLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(folder, entry.d_name, follow, kFindStatMask, &sx) != 0 &&
        (!isLink || ::statx(folder, entry.d_name, AT_SYMLINK_NOFOLLOW, kFindStatMask, &sx) != 0)) {
      return false;
    }
  }
  FillFromStatx(sx, attributes.Of(entry.d_name, S_ISDIR(sx.stx_mode)), isLink, name, data);
  return true;
}

HANDLE FailFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

bool DosNameMatches(std::u16string_view pattern, std::u16string_view name, bool caseSensitive) {
  const std::u16string expression = DosExpression(pattern);
  // The entries "." and ".." are found by what finds one dot or nothing.
  if (name == u"." || name == u"..") {
    return ExpressionMatches(expression, u".", caseSensitive) || ExpressionMatches(expression, u"", caseSensitive);
  }
  return ExpressionMatches(expression, name, caseSensitive);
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

  MappedPath dir = MapPath(folder);
  if (!dir.ok()) return FailFind(dir.error);
  struct stat st {};
  if (::stat(dir.host.c_str(), &st) != 0) return FailFind(ERROR_PATH_NOT_FOUND);
  // A pattern under a file names no folder to search.
  if (!S_ISDIR(st.st_mode)) return FailFind(ERROR_DIRECTORY);
  if (pattern.empty()) return FailFind(ERROR_FILE_NOT_FOUND);

  const bool caseSensitive = dwAdditionalFlags & FIND_FIRST_EX_CASE_SENSITIVE;
  const bool onlyFolders = fSearchOp == FindExSearchLimitToDirectories;
  auto find = std::make_shared<FindObject>();
  WIN32_FIND_DATAW data;
  // A drive's root has no "." and ".." entries.
  const bool isRoot = dir.full.text.size() <= 3;
  if (!isRoot) {
    if (DosNameMatches(pattern, u".", caseSensitive) && FillFolderData(dir.host, u".", &data)) {
      find->entries.push_back(data);
    }
    if (DosNameMatches(pattern, u"..", caseSensitive) && FillFolderData(dir.host.parent_path(), u"..", &data)) {
      find->entries.push_back(data);
    }
  }
  const size_t dots = find->entries.size();
  // The pattern becomes its expression once; "*" takes every name.
  const std::u16string expression = DosExpression(pattern);
  const bool everyName = expression == u"*";
  std::vector<std::u16string> keys;
  std::u16string name;
  const int folderFd = ::open(dir.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DIR* handle = folderFd >= 0 ? ::fdopendir(folderFd) : nullptr) {
    const FolderAttributes attributes(dir.host);
    while (dirent* entry = ::readdir(handle)) {
      const std::string_view hostName = entry->d_name;
      if (hostName == "." || hostName == "..") continue;
      name.clear();
      // A host name that is not valid UTF-8 has no Windows spelling.
      if (!DecodeUtf8(hostName, name)) continue;
      if (!everyName && !ExpressionMatches(expression, name, caseSensitive)) continue;
      if (!FillEntryData(folderFd, *entry, name, attributes, &data)) continue;
      if (onlyFolders && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      find->entries.push_back(data);
      keys.push_back(FoldUpper(name));
    }
    ::closedir(handle);
  } else if (folderFd >= 0) {
    ::close(folderFd);
  }
  find->order.resize(find->entries.size());
  std::iota(find->order.begin(), find->order.end(), uint32_t{0});
  std::sort(find->order.begin() + static_cast<std::ptrdiff_t>(dots), find->order.end(), [&](uint32_t a, uint32_t b) {
    const std::u16string& ka = keys[a - dots];
    const std::u16string& kb = keys[b - dots];
    if (ka != kb) return ka < kb;
    return std::u16string_view(find->entries[a].cFileName) < std::u16string_view(find->entries[b].cFileName);
  });
  if (find->entries.empty()) return FailFind(ERROR_FILE_NOT_FOUND);

  std::memcpy(lpFindFileData, &find->entries[find->order[0]], sizeof(WIN32_FIND_DATAW));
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
  *lpFindFileData = find->entries[find->order[find->next++]];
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
