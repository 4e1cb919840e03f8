// The shlwapi path and string helpers.

#include <cstring>
#include <string>
#include <vector>

#include "fs_common.h"
#include "winapi/codepage.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"

using winapi::detail::FoldUpper;
using winapi::detail::WideLength;
using winapi::detail::WideView;

namespace {

bool IsSlash(char16_t c) { return c == u'\\'; }

// Copies into a MAX_PATH buffer; false (buffer emptied) when it does not fit.
bool Store(LPWSTR buffer, const std::u16string& text) {
  if (text.size() >= MAX_PATH) {
    buffer[0] = 0;
    return false;
  }
  std::char_traits<char16_t>::copy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  return true;
}

// The folding of "." and ".." that PathCanonicalizeW does: ".." never climbs
// above a root, and a path that ends in "." or ".." ends without a backslash.
std::u16string Canonicalize(std::u16string_view path) {
  std::u16string prefix;
  size_t pos = 0;
  if (path.size() >= 2 && path[1] == u':') {
    prefix = std::u16string(path.substr(0, 2));
    pos = 2;
    if (path.size() >= 3 && IsSlash(path[2])) {
      prefix += u'\\';
      pos = 3;
    }
  } else if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
    prefix = u"\\\\";
    pos = 2;
  } else if (!path.empty() && IsSlash(path[0])) {
    prefix = u"\\";
    pos = 1;
  }
  std::vector<std::u16string_view> parts;
  bool trailing = false;
  const std::u16string_view rest = path.substr(pos);
  size_t start = 0;
  for (;;) {
    const size_t slash = rest.find(u'\\', start);
    const bool last = slash == std::u16string_view::npos;
    const std::u16string_view part = rest.substr(start, last ? std::u16string_view::npos : slash - start);
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
      trailing = false;
    } else if (part == u".") {
      trailing = false;
    } else if (!part.empty()) {
      parts.push_back(part);
      trailing = false;
    } else if (last) {
      // The text ended with a backslash after a name: keep it.
      trailing = !parts.empty() && start > 0;
    }
    if (last) break;
    start = slash + 1;
  }
  std::u16string result = prefix;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) result += u'\\';
    result += parts[i];
  }
  if (trailing && !parts.empty()) result += u'\\';
  if (result.empty()) result = u"\\";
  return result;
}

std::u16string Widen(LPCSTR text) {
  std::u16string wide;
  if (!text) return wide;
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return wide;
  wide.resize(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

// Writes a wide text back into a MAX_PATH narrow buffer; false when it does not fit.
bool Narrow(const WCHAR* wide, LPSTR buffer) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0 || n > MAX_PATH) return false;
  return WideCharToMultiByte(CP_ACP, 0, wide, -1, buffer, MAX_PATH, nullptr, nullptr) > 0;
}

// Classes for the logical order: symbols and blanks first, then digits,
// then letters and everything else.
int ClassOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return 1;
  if (c < 0x80 && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return 0;
  return 2;
}

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

bool GlobMatch(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0;
  size_t n = 0;
  size_t starP = std::u16string_view::npos;
  size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || FoldUpper(pattern[p]) == FoldUpper(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u16string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

BOOL WINAPI PathFileExistsW(LPCWSTR pszPath) {
  if (!pszPath) return FALSE;
  return GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI PathFileExistsA(LPCSTR pszPath) {
  if (!pszPath) return FALSE;
  return PathFileExistsW(Widen(pszPath).c_str());
}

BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath) {
  if (!pszPath) return FALSE;
  const DWORD attributes = GetFileAttributesW(pszPath);
  if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

BOOL WINAPI PathCanonicalizeW(LPWSTR pszBuf, LPCWSTR pszPath) {
  if (!pszBuf || !pszPath) {
    if (pszBuf) pszBuf[0] = 0;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string result = Canonicalize(WideView(pszPath));
  if (!Store(pszBuf, result)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  return TRUE;
}

LPWSTR WINAPI PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile) {
  if (!pszDest) return nullptr;
  // Windows sets no error for any of the failures here.
  if (!pszDir && !pszFile) {
    pszDest[0] = 0;
    return nullptr;
  }
  const std::u16string dir(WideView(pszDir));
  const std::u16string file(WideView(pszFile));
  std::u16string joined;
  if (file.empty()) {
    joined = dir;
  } else if (dir.empty()) {
    joined = file;
  } else if (!PathIsRelativeW(file.c_str())) {
    if (IsSlash(file[0]) && !(file.size() > 1 && IsSlash(file[1]))) {
      // "\x" goes to the root of the folder's drive.
      WCHAR root[MAX_PATH];
      if (!Store(root, dir)) {
        pszDest[0] = 0;
        return nullptr;
      }
      // A relative folder has no root: the name goes without its backslash.
      joined = PathStripToRootW(root) ? std::u16string(root) : std::u16string();
      if (!joined.empty() && joined.back() != u'\\') joined += u'\\';
      joined += file.substr(1);
    } else {
      joined = file;
    }
  } else {
    joined = dir;
    if (joined.back() != u'\\') joined += u'\\';
    joined += file;
  }
  if (joined.size() >= MAX_PATH) {
    pszDest[0] = 0;
    return nullptr;
  }
  if (!PathCanonicalizeW(pszDest, joined.c_str())) return nullptr;
  return pszDest;
}

BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore) {
  if (!pszPath || !pszMore) return FALSE;
  if (!PathIsUNCW(pszMore)) {
    while (IsSlash(*pszMore)) ++pszMore;
  }
  // Combined apart, as the path is also an input; a result that does not fit
  // leaves the path empty, as on Windows.
  WCHAR combined[MAX_PATH];
  const bool fits = PathCombineW(combined, pszPath, pszMore) != nullptr;
  std::char_traits<char16_t>::copy(pszPath, combined, WideLength(combined) + 1);
  return fits ? TRUE : FALSE;
}

BOOL WINAPI PathAppendA(LPSTR pszPath, LPCSTR pszMore) {
  if (!pszPath || !pszMore) return FALSE;
  WCHAR wide[MAX_PATH];
  if (!Store(wide, Widen(pszPath))) return FALSE;
  if (!PathAppendW(wide, Widen(pszMore).c_str())) return FALSE;
  return Narrow(wide, pszPath) ? TRUE : FALSE;
}

LPWSTR WINAPI PathRemoveBackslashW(LPWSTR pszPath) {
  if (!pszPath) return nullptr;
  const size_t length = WideLength(pszPath);
  if (!length) return pszPath;
  LPWSTR last = pszPath + length - 1;
  if (*last == u'\\' && !PathIsRootW(pszPath)) *last = 0;
  return last;
}

LPSTR WINAPI PathRemoveBackslashA(LPSTR pszPath) {
  if (!pszPath) return nullptr;
  // Through the wide form: a GBK trail byte can be 0x5C, a backslash.
  WCHAR wide[MAX_PATH];
  if (!Store(wide, Widen(pszPath))) return pszPath + std::strlen(pszPath);
  const size_t before = WideLength(wide);
  PathRemoveBackslashW(wide);
  if (WideLength(wide) != before) Narrow(wide, pszPath);
  const size_t length = std::strlen(pszPath);
  if (!length) return pszPath;
  return WideLength(wide) != before ? pszPath + length : pszPath + length - 1;
}

LPWSTR WINAPI PathAddBackslashW(LPWSTR pszPath) {
  if (!pszPath) return nullptr;
  size_t length = WideLength(pszPath);
  if (length && pszPath[length - 1] != u'\\') {
    if (length + 2 > MAX_PATH) return nullptr;
    pszPath[length++] = u'\\';
    pszPath[length] = 0;
  }
  return pszPath + length;
}

BOOL WINAPI PathRemoveFileSpecW(LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  const size_t length = WideLength(pszPath);
  size_t start = 0;
  const bool drive = length >= 2 && pszPath[1] == u':';
  if (length >= 2 && IsSlash(pszPath[0]) && IsSlash(pszPath[1])) {
    start = 2;
  } else if (drive) {
    start = 2;
  }
  size_t lastSlash = std::u16string::npos;
  for (size_t i = start; i < length; ++i) {
    if (IsSlash(pszPath[i])) lastSlash = i;
  }
  if (lastSlash == std::u16string::npos) {
    if (start == 2) {
      // "C:name" keeps its drive; "\\server" has nothing to remove.
      if (drive && length > 2) {
        pszPath[2] = 0;
        return TRUE;
      }
      return FALSE;
    }
    if (!length) return FALSE;
    pszPath[0] = 0;
    return TRUE;
  }
  // The backslash of a root stays: "C:\a" becomes "C:\", "\a" becomes "\".
  const bool rootSlash = (drive && lastSlash == 2) || (start == 0 && lastSlash == 0);
  if (rootSlash) {
    if (length == lastSlash + 1) return FALSE;
    pszPath[lastSlash + 1] = 0;
    return TRUE;
  }
  pszPath[lastSlash] = 0;
  return TRUE;
}

LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  LPCWSTR name = pszPath;
  for (LPCWSTR p = pszPath; *p; ++p) {
    if ((*p == u'\\' || *p == u':' || *p == u'/') && p[1] && p[1] != u'\\' && p[1] != u'/') name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

LPWSTR WINAPI PathFindExtensionW(LPCWSTR pszPath) {
  if (!pszPath) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = pszPath;
  for (; *p; ++p) {
    if (*p == u'\\' || *p == u' ') {
      dot = nullptr;
    } else if (*p == u'.') {
      dot = p;
    }
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

void WINAPI PathRemoveExtensionW(LPWSTR pszPath) {
  if (!pszPath) return;
  *PathFindExtensionW(pszPath) = 0;
}

BOOL WINAPI PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt) {
  if (!pszPath || !pszExt) return FALSE;
  LPWSTR extension = PathFindExtensionW(pszPath);
  const size_t ext = WideLength(pszExt);
  if (static_cast<size_t>(extension - pszPath) + ext >= MAX_PATH) return FALSE;
  std::char_traits<char16_t>::copy(extension, pszExt, ext + 1);
  return TRUE;
}

BOOL WINAPI PathAddExtensionW(LPWSTR pszPath, LPCWSTR pszExt) {
  if (!pszPath) return FALSE;
  LPWSTR extension = PathFindExtensionW(pszPath);
  if (*extension) return FALSE;
  const std::u16string_view ext = pszExt && *pszExt ? WideView(pszExt) : std::u16string_view(u".exe");
  const size_t length = WideLength(pszPath);
  if (length + ext.size() >= MAX_PATH) return FALSE;
  std::char_traits<char16_t>::copy(pszPath + length, ext.data(), ext.size());
  pszPath[length + ext.size()] = 0;
  return TRUE;
}

void WINAPI PathStripPathW(LPWSTR pszPath) {
  if (!pszPath) return;
  LPWSTR name = PathFindFileNameW(pszPath);
  if (name != pszPath) std::char_traits<char16_t>::move(pszPath, name, WideLength(name) + 1);
}

BOOL WINAPI PathStripToRootW(LPWSTR pszPath) {
  if (!pszPath) return FALSE;
  while (!PathIsRootW(pszPath)) {
    if (!PathRemoveFileSpecW(pszPath)) return FALSE;
  }
  return TRUE;
}

BOOL WINAPI PathIsRelativeW(LPCWSTR pszPath) {
  if (!pszPath || !*pszPath) return TRUE;
  if (pszPath[0] == u'\\') return FALSE;
  if (pszPath[1] == u':') return FALSE;
  return TRUE;
}

BOOL WINAPI PathIsRootW(LPCWSTR pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  if (pszPath[0] == u'\\') {
    if (!pszPath[1]) return TRUE;
    if (pszPath[1] == u'\\') {
      // "\\server" and "\\server\share" are roots, nothing deeper.
      bool seenSlash = false;
      for (LPCWSTR p = pszPath + 2; *p; ++p) {
        if (*p == u'\\') {
          if (seenSlash) return FALSE;
          seenSlash = true;
        }
      }
      return TRUE;
    }
    return FALSE;
  }
  return pszPath[1] == u':' && pszPath[2] == u'\\' && !pszPath[3];
}

BOOL WINAPI PathIsUNCW(LPCWSTR pszPath) {
  if (!pszPath || pszPath[0] != u'\\' || pszPath[1] != u'\\') return FALSE;
  // "\\?\C:\..." is a long local path, "\\?\UNC\..." a UNC one.
  if (pszPath[2] == u'?' && pszPath[3] == u'\\') {
    return WideView(pszPath).substr(4, 4) == u"UNC\\" ? TRUE : FALSE;
  }
  return TRUE;
}

BOOL WINAPI PathMatchSpecW(LPCWSTR pszFile, LPCWSTR pszSpec) {
  if (!pszFile || !pszSpec) return FALSE;
  const std::u16string_view file = WideView(pszFile);
  std::u16string_view specs = WideView(pszSpec);
  // Only a whole pattern of "*.*" matches every name; in a list it asks for a dot.
  if (specs == u"*.*") return TRUE;
  while (!specs.empty()) {
    size_t end = specs.find(u';');
    std::u16string_view spec = specs.substr(0, end);
    specs = end == std::u16string_view::npos ? std::u16string_view() : specs.substr(end + 1);
    // Leading spaces go; trailing ones are part of the pattern.
    while (!spec.empty() && spec.front() == u' ') spec.remove_prefix(1);
    if (spec.empty()) continue;
    if (GlobMatch(spec, file)) return TRUE;
  }
  return FALSE;
}

void WINAPI PathUnquoteSpacesW(LPWSTR lpsz) {
  if (!lpsz || lpsz[0] != u'"') return;
  // A lone quotation mark is both ends: it leaves an empty text.
  const size_t length = WideLength(lpsz);
  if (lpsz[length - 1] == u'"') {
    const size_t inner = length >= 2 ? length - 2 : 0;
    std::char_traits<char16_t>::move(lpsz, lpsz + 1, inner);
    lpsz[inner] = 0;
  }
}

BOOL WINAPI PathQuoteSpacesW(LPWSTR lpsz) {
  if (!lpsz) return FALSE;
  const size_t length = WideLength(lpsz);
  if (WideView(lpsz).find(u' ') == std::u16string_view::npos) return FALSE;
  if (length + 3 > MAX_PATH) return FALSE;
  std::char_traits<char16_t>::move(lpsz + 1, lpsz, length);
  lpsz[0] = u'"';
  lpsz[length + 1] = u'"';
  lpsz[length + 2] = 0;
  return TRUE;
}

int WINAPI StrCmpLogicalW(LPCWSTR psz1, LPCWSTR psz2) {
  const std::u16string_view a = WideView(psz1);
  const std::u16string_view b = WideView(psz2);
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const int ca = ClassOf(a[i]);
    const int cb = ClassOf(b[j]);
    if (ca == 1 && cb == 1) {
      // Two numbers: by value, that is by the count of significant digits,
      // then digit by digit.
      size_t ia = i;
      size_t jb = j;
      while (ia < a.size() && a[ia] == u'0') ++ia;
      while (jb < b.size() && b[jb] == u'0') ++jb;
      size_t ea = ia;
      size_t eb = jb;
      while (ea < a.size() && ClassOf(a[ea]) == 1) ++ea;
      while (eb < b.size() && ClassOf(b[eb]) == 1) ++eb;
      if (ea - ia != eb - jb) return ea - ia < eb - jb ? -1 : 1;
      const int digits = a.substr(ia, ea - ia).compare(b.substr(jb, eb - jb));
      if (digits) return Sign(digits);
      i = ea;
      j = eb;
      continue;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    const char16_t ua = FoldUpper(a[i]);
    const char16_t ub = FoldUpper(b[j]);
    if (ua != ub) return ua < ub ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int WINAPI StrCmpIW(LPCWSTR psz1, LPCWSTR psz2) {
  return winapi::detail::CompareNoCase(WideView(psz1), WideView(psz2));
}

int WINAPI StrCmpNIW(LPCWSTR psz1, LPCWSTR psz2, int nChar) {
  if (nChar <= 0) return 0;
  const size_t n = static_cast<size_t>(nChar);
  return winapi::detail::CompareNoCase(WideView(psz1).substr(0, n), WideView(psz2).substr(0, n));
}

int WINAPI StrCmpW(LPCWSTR psz1, LPCWSTR psz2) { return Sign(WideView(psz1).compare(WideView(psz2))); }

LPWSTR WINAPI StrStrIW(LPCWSTR pszFirst, LPCWSTR pszSrch) {
  if (!pszFirst || !pszSrch || !*pszSrch) return nullptr;
  const std::u16string_view needle = WideView(pszSrch);
  for (LPCWSTR p = pszFirst; *p; ++p) {
    size_t k = 0;
    while (k < needle.size() && p[k] && FoldUpper(p[k]) == FoldUpper(needle[k])) ++k;
    if (k == needle.size()) return const_cast<LPWSTR>(p);
  }
  return nullptr;
}

LPWSTR WINAPI StrStrW(LPCWSTR pszFirst, LPCWSTR pszSrch) {
  if (!pszFirst || !pszSrch || !*pszSrch) return nullptr;
  const std::u16string_view haystack = WideView(pszFirst);
  const size_t at = haystack.find(WideView(pszSrch));
  return at == std::u16string_view::npos ? nullptr : const_cast<LPWSTR>(pszFirst + at);
}

LPWSTR WINAPI StrChrW(LPCWSTR pszStart, WCHAR wMatch) {
  if (!pszStart) return nullptr;
  for (LPCWSTR p = pszStart; *p; ++p) {
    if (*p == wMatch) return const_cast<LPWSTR>(p);
  }
  return nullptr;
}

LPWSTR WINAPI StrChrIW(LPCWSTR pszStart, WCHAR wMatch) {
  if (!pszStart) return nullptr;
  const char16_t folded = FoldUpper(wMatch);
  for (LPCWSTR p = pszStart; *p; ++p) {
    if (FoldUpper(*p) == folded) return const_cast<LPWSTR>(p);
  }
  return nullptr;
}

LPWSTR WINAPI StrRChrW(LPCWSTR pszStart, LPCWSTR pszEnd, WCHAR wMatch) {
  if (!pszStart) return nullptr;
  if (!pszEnd) pszEnd = pszStart + WideLength(pszStart);
  for (LPCWSTR p = pszEnd; p > pszStart;) {
    --p;
    if (*p == wMatch) return const_cast<LPWSTR>(p);
  }
  return nullptr;
}
