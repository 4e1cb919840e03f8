// INI files (the "private profile" functions) with Windows' rules: section and
// key names compare without regard to case, names (the file's and the
// caller's) and values are trimmed, a value in matching quotes loses them, a
// missing file, section or key gives the default (its trailing blanks
// removed). A file name without a folder is looked for in C:\Windows, as on
// Windows.
//
// Lists (section names with a null section, key names with a null key, a
// section's lines) come back as strings each ended by a null, with a second
// null after the last; when the buffer is too small the list is cut, ended by
// two nulls, and the result is nSize - 2. Section names need one character
// more than they fill, so a buffer of exactly their size also gives nSize - 2.
// Key names are those of lines with '='. A single value that does not fit is
// cut and the result is nSize - 1.
//
// Writes go through a temporary file and a rename, so a crash never leaves a
// half-written file. A new file is UTF-16LE with a BOM; an existing one keeps
// its encoding (see src/ini_file.h). A section, key or value that would break
// the file's lines (a line break; '=' in a key; ']' in a section name) is
// refused with ERROR_INVALID_PARAMETER instead of being written.
#pragma once

#include "winapi/types.h"

extern "C++" {
DWORD WINAPI GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                                      LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName);
// The leading number of the value (decimal, or "0x" hex); the default when
// the key is missing or empty.
UINT WINAPI GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName);
// The section's "key=value" lines.
DWORD WINAPI GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize,
                                       LPCWSTR lpFileName);
DWORD WINAPI GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName);

// Creates the file and the section as needed; a null value deletes the key,
// a null key the whole section.
BOOL WINAPI WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString,
                                       LPCWSTR lpFileName);
// Replaces the section's lines with "key=value\0...\0\0"; a null list deletes it.
BOOL WINAPI WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName);
}
