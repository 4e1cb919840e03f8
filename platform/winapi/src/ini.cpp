// The private profile functions over IniDocument.

#include <sys/stat.h>

#include <cerrno>
#include <mutex>

#include "file_attrs.h"
#include "fs_common.h"
#include "ini_file.h"
#include "path_map.h"
#include "shell_folders.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/ini.h"
#include "winapi/shell.h"

using namespace winapi::detail;

namespace {

// One reader or writer at a time, so that two writes in this process never
// lose each other's change.
std::mutex& IniMutex() {
  // Allocated once and never freed, so the mutex can still be locked by code that runs during
  // static destruction at exit.
  static std::mutex* mutex = new std::mutex();
  return *mutex;
}

// What one call knows about its file. When the file is missing, exists stays false while doc is a
// usable empty document, which is how a write can create a file.
struct IniFile {
  MappedPath mapped;
  bool exists = false;
  IniDocument doc = IniDocument::Empty();
};

// A name without a slash, backslash or colon is looked up in the Windows folder: "app.ini" becomes
// C:\Windows\app.ini when the folder lookup yields nothing. "./app.ini" holds a slash, so it goes
// to MapPath as it stands.
MappedPath ResolveIni(LPCWSTR fileName) {
  const std::u16string_view name = WideView(fileName);
  if (name.find_first_of(u"\\/:") == std::u16string_view::npos) {
    const std::u16string windows = SpecialFolderPath(CSIDL_WINDOWS).value_or(u"C:\\Windows");
    return MapPath(windows + u"\\" + std::u16string(name));
  }
  return MapPath(name);
}

// ERROR_SUCCESS with the document (empty when the file is missing), or the
// error that kept the file from being read.
DWORD LoadIni(LPCWSTR fileName, IniFile* file) {
  // An empty name holds no separator either, so without this test it would resolve to the Windows
  // folder itself.
  if (!fileName || !*fileName) return ERROR_INVALID_PARAMETER;
  file->mapped = ResolveIni(fileName);
  if (!file->mapped.ok()) return file->mapped.error;
  RemoveStaleTemporariesOnce(file->mapped.host);
  std::string bytes;
  int error = 0;
  if (!ReadWholeFile(file->mapped.host, &bytes, &error)) {
    // Success here leaves exists false and doc empty. Callers that care whether there was a file
    // must look at exists, not at the result.
    if (error == ENOENT) return ERROR_SUCCESS;
    if (error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return ErrorFromErrno(error);
  }
  file->exists = true;
  file->doc = IniDocument::Decode(bytes);
  return ERROR_SUCCESS;
}

// Both writers hold IniMutex from LoadIni until this returns, so the document saved here is still
// based on the file as this process last left it.
DWORD SaveIni(const IniFile& file) {
  struct stat st {};
  // A failing stat is passed over, since a file that is about to be created has nothing to check.
  if (::stat(file.mapped.host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || (AttributesOf(file.mapped.host, st) & FILE_ATTRIBUTE_READONLY)) {
      return ERROR_ACCESS_DENIED;
    }
  }
  const std::optional<std::string> bytes = file.doc.Encode();
  // Nothing has been written at this point, so the file on disk stays as it was.
  if (!bytes) return ERROR_NO_UNICODE_TRANSLATION;
  const int error = AtomicWriteFile(file.mapped.host, *bytes);
  if (!error) return ERROR_SUCCESS;
  // LoadIni takes ENOENT as a missing file and goes on. A write may create the file, so here the
  // same code is an error about the path.
  if (error == ENOENT || error == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return ErrorFromErrno(error);
}

// Copies a list of strings, each null-terminated, with a second null after
// the last; a list that does not fit is cut and ended by two nulls. Section
// names count as fitting only with a character to spare, as on Windows: a
// buffer of exactly their size gives nSize - 2 like a smaller one.
DWORD WriteList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD size, bool needsSpare = false) {
  // The joined text already holds one null for each item. The buffer must have room for at least
  // one character, which the callers check first.
  std::u16string all;
  for (const auto& item : items) {
    all += item;
    all += u'\0';
  }
  // The items "ab" and "c" join to 5 characters and need a buffer of 6, or 7 with needsSpare. With
  // needsSpare and a size of 6, the code below copies 4 characters, adds two nulls and returns 4.
  if (all.size() + (needsSpare ? 2 : 1) <= size) {
    std::char_traits<char16_t>::copy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    // An empty list has no item to supply the first of the two nulls, so the second is written
    // here if there is room.
    if (all.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(all.size());
  }
  // For a size of 1, size - 2 would wrap around to a huge unsigned count.
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // Reaching this line means the text has at least size - 1 characters, so the copy stays inside
  // it.
  std::char_traits<char16_t>::copy(buffer, all.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

// A value without its matching quotes, cut to the buffer.
DWORD CopyValue(std::u16string_view value, LPWSTR buffer, DWORD size) {
  // One pair is removed at most, and both ends must match: "a" in quotes gives a, while a value
  // with a quote at one end only stays whole. The length test keeps a single quote character from
  // counting as both ends.
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  // The size must not be 0, or size - 1 would wrap. A value of 5 characters in a buffer of 4 is
  // cut to 3 and returns 3.
  const size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::char_traits<char16_t>::copy(buffer, value.data(), n);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

// A '\n' stored inside a line would come back from Decode as the start of another line, which
// could then read as a header or key of its own.
bool HasLineBreak(std::u16string_view text) { return text.find_first_of(u"\r\n") != std::u16string_view::npos; }

// Classify ends a section name at the first ']', so "a]b" would read back as "a". A name of blanks
// alone is refused as well.
bool ValidSection(std::u16string_view section) {
  return section.find_first_not_of(u" \t") != std::u16string_view::npos && !HasLineBreak(section) &&
         section.find(u']') == std::u16string_view::npos;
}

bool ValidKey(std::u16string_view key) {
  // Classify splits a line at its first '=', so a key "a=b" would read back as the key "a".
  if (key.empty() || HasLineBreak(key) || key.find(u'=') != std::u16string_view::npos) return false;
  // A key that starts a header or a comment would read back as one.
  size_t first = key.find_first_not_of(u" \t");
  return first != std::u16string_view::npos && key[first] != u'[' && key[first] != u';';
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Null arguments choose the mode: no section lists the section names, no key lists the keys of the
// section, and otherwise one value is read. A file that cannot be read is treated like a missing
// one, so the caller gets the default or an empty list with ERROR_FILE_NOT_FOUND.
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  // The default loses its trailing blanks.
  std::u16string_view fallback = WideView(lpDefault);
  while (!fallback.empty() && fallback.back() == u' ') fallback.remove_suffix(1);

  std::lock_guard lock(IniMutex());
  IniFile file;
  const DWORD loadError = LoadIni(lpFileName, &file);
  if (!lpAppName) {
    const std::vector<std::u16string> names = loadError == ERROR_SUCCESS ? file.doc.SectionNames()
                                                                          : std::vector<std::u16string>();
    // The file decides, not the list: a file without sections gives an empty list and
    // ERROR_SUCCESS.
    SetLastError(file.exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return WriteList(names, lpReturnedString, nSize, true);
  }
  if (!lpKeyName) {
    std::vector<IniLine> keys;
    std::vector<std::u16string> names;
    if (loadError == ERROR_SUCCESS && file.doc.SectionKeys(WideView(lpAppName), &keys)) {
      for (const auto& key : keys) {
        // A line without '=' is no key to list.
        if (!key.hasValue) continue;
        bool seen = false;
        // A key that occurs twice is listed once, in its first spelling, with case ignored.
        for (const auto& name : names) seen = seen || EqualsNoCase(name, key.name);
        if (!seen) names.push_back(key.name);
      }
    }
    if (!names.empty()) {
      SetLastError(ERROR_SUCCESS);
      return WriteList(names, lpReturnedString, nSize);
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return CopyValue(fallback, lpReturnedString, nSize);
  }
  std::optional<IniLine> key;
  if (loadError == ERROR_SUCCESS) key = file.doc.FindKey(WideView(lpAppName), WideView(lpKeyName));
  // "key=" counts as found and gives an empty string with ERROR_SUCCESS. A line "key" without '='
  // gives the default.
  if (key && key->hasValue) {
    SetLastError(ERROR_SUCCESS);
    return CopyValue(key->value, lpReturnedString, nSize);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return CopyValue(fallback, lpReturnedString, nSize);
}

// The string function takes IniMutex itself, so this one must not hold it. A missing key and an
// empty value both give nDefault, while a text without leading digits, such as "xyz", gives 0.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  WCHAR buffer[256];
  if (!GetPrivateProfileStringW(lpAppName, lpKeyName, u"", buffer, 256, lpFileName)) {
    return static_cast<UINT>(nDefault);
  }
  // The leading number: blanks, a sign, then decimal digits or "0x" hex
  // ("0o" octal, "0b" binary), up to the first other character.
  const WCHAR* p = buffer;
  while (*p == u' ' || *p == u'\t') ++p;
  bool negative = false;
  // Either sign is stepped over, but only '-' makes the result negative.
  if (*p == u'-' || *p == u'+') negative = *p++ == u'-';
  unsigned base = 10;
  if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
    base = 16;
    p += 2;
  } else if (p[0] == u'0' && (p[1] == u'o' || p[1] == u'O')) {
    base = 8;
    p += 2;
  } else if (p[0] == u'0' && (p[1] == u'b' || p[1] == u'B')) {
    base = 2;
    p += 2;
  }
  uint32_t value = 0;
  for (;; ++p) {
    unsigned digit = 0;
    if (*p >= u'0' && *p <= u'9') {
      digit = *p - u'0';
    } else if (*p >= u'a' && *p <= u'f') {
      digit = *p - u'a' + 10;
    } else if (*p >= u'A' && *p <= u'F') {
      digit = *p - u'A' + 10;
    } else {
      break;
    }
    // A digit too large for the base ends the number: "0b102" reads 1 and 0 and stops at the 2,
    // giving 2.
    if (digit >= base) break;
    // The arithmetic is unsigned and wraps at 32 bits, so 4294967297 gives 1.
    value = value * base + digit;
  }
  // "-5" gives 4294967291, which a caller casting to INT sees as -5.
  return negative ? static_cast<UINT>(0u - value) : value;
}

// The lines are rebuilt from their parsed parts: "a = 1" is returned as "a=1", without comments
// and blank lines. Quotes and repeated keys stay. A failed load or a missing section gives an
// empty list.
DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName) {
  if (!lpReturnedString || nSize == 0) return 0;
  std::lock_guard lock(IniMutex());
  IniFile file;
  std::vector<std::u16string> lines;
  std::vector<IniLine> keys;
  if (lpAppName && LoadIni(lpFileName, &file) == ERROR_SUCCESS && file.doc.SectionKeys(WideView(lpAppName), &keys)) {
    for (const auto& key : keys) lines.push_back(key.hasValue ? key.name + u"=" + key.value : key.name);
  }
  return WriteList(lines, lpReturnedString, nSize);
}

DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  if (!lpszReturnBuffer || nSize == 0) return 0;
  std::lock_guard lock(IniMutex());
  IniFile file;
  std::vector<std::u16string> names;
  if (LoadIni(lpFileName, &file) == ERROR_SUCCESS) names = file.doc.SectionNames();
  return WriteList(names, lpszReturnBuffer, nSize, true);
}

// A null key deletes the section, a null string deletes the key, and otherwise the value is set.
// The names and the value are checked before the file is opened.
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName) {
  // All null flushes Windows' cache, which does not exist here; Windows
  // reports FALSE for it.
  if (!lpAppName) return Fail(lpKeyName || lpString ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
  const std::u16string_view section = WideView(lpAppName);
  if (!ValidSection(section) || (lpKeyName && !ValidKey(WideView(lpKeyName))) ||
      (lpString && HasLineBreak(WideView(lpString)))) {
    LogLine("ini", "refused a write that would break the lines of the file");
    return Fail(ERROR_INVALID_PARAMETER);
  }
  std::lock_guard lock(IniMutex());
  IniFile file;
  const DWORD loadError = LoadIni(lpFileName, &file);
  if (loadError != ERROR_SUCCESS) return Fail(loadError);
  bool changed = false;
  if (!lpKeyName) {
    changed = file.doc.DeleteSection(section);
  } else if (!lpString) {
    changed = file.doc.DeleteKey(section, WideView(lpKeyName));
  } else {
    changed = file.doc.SetKey(section, WideView(lpKeyName), WideView(lpString));
  }
  // A call that changes nothing succeeds without touching the file, and deleting from a missing
  // file does not create it.
  if (changed || (!file.exists && lpKeyName && lpString)) {
    const DWORD error = SaveIni(file);
    if (error != ERROR_SUCCESS) return Fail(error);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// A null lpString deletes the section, while an empty list keeps or adds its header with no lines
// under it.
BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (!lpAppName || !ValidSection(WideView(lpAppName))) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::u16string> lines;
  if (lpString) {
    // The list ends at an empty string, so the caller must supply the second null. For "a=1" and
    // "b=2" each step moves on by 3 + 1 characters.
    for (LPCWSTR p = lpString; *p; p += WideLength(p) + 1) {
      const std::u16string_view line = WideView(p);
      if (HasLineBreak(line)) {
        LogLine("ini", "refused a section line with a line break");
        return Fail(ERROR_INVALID_PARAMETER);
      }
      lines.emplace_back(line);
    }
  }
  std::lock_guard lock(IniMutex());
  IniFile file;
  const DWORD loadError = LoadIni(lpFileName, &file);
  if (loadError != ERROR_SUCCESS) return Fail(loadError);
  const bool changed = lpString ? file.doc.ReplaceSection(WideView(lpAppName), lines)
                                : file.doc.DeleteSection(WideView(lpAppName));
  if (changed) {
    const DWORD error = SaveIni(file);
    if (error != ERROR_SUCCESS) return Fail(error);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}
