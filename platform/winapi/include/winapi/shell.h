// Special folders and the shlwapi path and string helpers.
//
// The special folders are the ones of a Windows profile named "user" on drive
// C: (C:\Users\user\Desktop, C:\Users\user\AppData\Roaming, C:\ProgramData,
// C:\Program Files, C:\Windows, ...); sim/winapi/shell_sim.h may move one.
// The path helpers are string functions with Windows' results; they do not
// look at the disk, except PathFileExists and PathIsDirectory.
#pragma once

#include "winapi/types.h"

// CSIDL values.
#define CSIDL_DESKTOP 0x0000
#define CSIDL_INTERNET 0x0001
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_CONTROLS 0x0003
#define CSIDL_PRINTERS 0x0004
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_SENDTO 0x0009
#define CSIDL_BITBUCKET 0x000a
#define CSIDL_STARTMENU 0x000b
#define CSIDL_MYMUSIC 0x000d
#define CSIDL_MYVIDEO 0x000e
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_DRIVES 0x0011
#define CSIDL_NETWORK 0x0012
#define CSIDL_NETHOOD 0x0013
#define CSIDL_FONTS 0x0014
#define CSIDL_TEMPLATES 0x0015
#define CSIDL_COMMON_STARTMENU 0x0016
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_COMMON_STARTUP 0x0018
#define CSIDL_COMMON_DESKTOPDIRECTORY 0x0019
#define CSIDL_APPDATA 0x001a
#define CSIDL_PRINTHOOD 0x001b
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_ALTSTARTUP 0x001d
#define CSIDL_COMMON_ALTSTARTUP 0x001e
#define CSIDL_COMMON_FAVORITES 0x001f
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_HISTORY 0x0022
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_WINDOWS 0x0024
#define CSIDL_SYSTEM 0x0025
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_SYSTEMX86 0x0029
#define CSIDL_PROGRAM_FILESX86 0x002a
#define CSIDL_PROGRAM_FILES_COMMON 0x002b
#define CSIDL_PROGRAM_FILES_COMMONX86 0x002c
#define CSIDL_COMMON_TEMPLATES 0x002d
#define CSIDL_COMMON_DOCUMENTS 0x002e
#define CSIDL_COMMON_ADMINTOOLS 0x002f
#define CSIDL_ADMINTOOLS 0x0030
#define CSIDL_CONNECTIONS 0x0031
#define CSIDL_COMMON_MUSIC 0x0035
#define CSIDL_COMMON_PICTURES 0x0036
#define CSIDL_COMMON_VIDEO 0x0037
#define CSIDL_RESOURCES 0x0038
#define CSIDL_CDBURN_AREA 0x003b
#define CSIDL_COMPUTERSNEARME 0x003d
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// SHFileOperationW.
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004
#define FOF_MULTIDESTFILES 0x0001
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;

typedef struct _SHFILEOPSTRUCTW {
  HWND hwnd;
  UINT wFunc;
  LPCWSTR pFrom;  // paths, each ended by a NUL, the list by a second one
  LPCWSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCWSTR lpszProgressTitle;
} SHFILEOPSTRUCTW, *LPSHFILEOPSTRUCTW;

extern "C++" {
// The shell's file operation on absolute paths (a relative path, a wildcard
// or a drive's root is ERROR_BAD_PATHNAME and touches nothing of that path).
//   FO_DELETE: each path of pFrom (a file, or a folder with everything below
//     it; read-only files too; a link is removed, never followed) is deleted
//     for good, or with FOF_ALLOWUNDO moved to its drive's recycle folder
//     ("C:\$Recycle.Bin\"), which keeps its original path.
//   FO_COPY, FO_MOVE: each path of pFrom goes into the folder pTo (made when
//     missing), or with FOF_MULTIDESTFILES to the matching path of pTo. An
//     item at the target is replaced (a folder merged into); with
//     FOF_RENAMEONCOLLISION the item takes a free name instead: "a - Copy.txt",
//     "a - Copy (2).txt", ... for a copy, "a (2).txt", ... for a move. A move
//     within a drive renames; across drives it copies, then deletes.
//   FO_RENAME: the one path of pFrom takes the path pTo (a bare name stays in
//     its folder); ERROR_ALREADY_EXISTS when pTo is taken, unless
//     FOF_RENAMEONCOLLISION gives it a free name.
// Confirmations and error boxes are the test's script (winapi/fileop_sim.h):
// a box the flags do not waive that is answered Cancel ends the operation
// with fAnyOperationsAborted. A failed copy or move stops there (the sources
// not reached stay where they are) unless its error box is answered to go
// on; a failed delete goes on with the next path. 0 when everything went;
// otherwise the first Win32 error met.
int WINAPI SHFileOperationW(LPSHFILEOPSTRUCTW lpFileOp);

// Special folders. fCreate (or CSIDL_FLAG_CREATE) creates a missing folder;
// otherwise a missing one fails (FALSE, E_FAIL). Virtual folders (CSIDL_DRIVES,
// CSIDL_BITBUCKET, ...) have no path: FALSE, E_INVALIDARG.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);
HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

// Creates the folder and every missing parent. ERROR_SUCCESS,
// ERROR_ALREADY_EXISTS (a folder is there), ERROR_FILE_EXISTS (a file is
// there), ERROR_BAD_PATHNAME (a relative path), ERROR_FILENAME_EXCED_RANGE,
// ERROR_PATH_NOT_FOUND (no such drive); also sets the last error.
int WINAPI SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);

// Paths on the disk.
BOOL WINAPI PathFileExistsW(LPCWSTR pszPath);
BOOL WINAPI PathFileExistsA(LPCSTR pszPath);  // in the ANSI code page
// FILE_ATTRIBUTE_DIRECTORY for a folder, else FALSE.
BOOL WINAPI PathIsDirectoryW(LPCWSTR pszPath);

// Path texts. Buffers are MAX_PATH characters, as shlwapi assumes.
// PathAppend and PathCombine canonicalize the result: PathAppendA("C:\a\bin",
// "..") gives "C:\a".
BOOL WINAPI PathAppendW(LPWSTR pszPath, LPCWSTR pszMore);
BOOL WINAPI PathAppendA(LPSTR pszPath, LPCSTR pszMore);
LPWSTR WINAPI PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile);
BOOL WINAPI PathCanonicalizeW(LPWSTR pszBuf, LPCWSTR pszPath);
// A root keeps its backslash ("C:\"). Returns where the text now ends.
LPWSTR WINAPI PathRemoveBackslashW(LPWSTR pszPath);
LPSTR WINAPI PathRemoveBackslashA(LPSTR pszPath);
// Null when the result would not fit in MAX_PATH.
LPWSTR WINAPI PathAddBackslashW(LPWSTR pszPath);
BOOL WINAPI PathRemoveFileSpecW(LPWSTR pszPath);
LPWSTR WINAPI PathFindFileNameW(LPCWSTR pszPath);
// The last '.' of the file name, or the terminator when there is none.
LPWSTR WINAPI PathFindExtensionW(LPCWSTR pszPath);
void WINAPI PathRemoveExtensionW(LPWSTR pszPath);
BOOL WINAPI PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt);
BOOL WINAPI PathAddExtensionW(LPWSTR pszPath, LPCWSTR pszExt);
void WINAPI PathStripPathW(LPWSTR pszPath);
BOOL WINAPI PathStripToRootW(LPWSTR pszPath);
BOOL WINAPI PathIsRelativeW(LPCWSTR pszPath);
BOOL WINAPI PathIsRootW(LPCWSTR pszPath);
BOOL WINAPI PathIsUNCW(LPCWSTR pszPath);
// '*' and '?' without regard to case; several patterns may be separated by ';'.
BOOL WINAPI PathMatchSpecW(LPCWSTR pszFile, LPCWSTR pszSpec);
void WINAPI PathUnquoteSpacesW(LPWSTR lpsz);
BOOL WINAPI PathQuoteSpacesW(LPWSTR lpsz);

// Strings. StrCmpLogicalW orders as Explorer sorts names: runs of digits by
// their value ("a2" before "a10"), the rest without regard to case.
int WINAPI StrCmpLogicalW(LPCWSTR psz1, LPCWSTR psz2);
int WINAPI StrCmpIW(LPCWSTR psz1, LPCWSTR psz2);
int WINAPI StrCmpNIW(LPCWSTR psz1, LPCWSTR psz2, int nChar);
int WINAPI StrCmpW(LPCWSTR psz1, LPCWSTR psz2);
LPWSTR WINAPI StrStrIW(LPCWSTR pszFirst, LPCWSTR pszSrch);
LPWSTR WINAPI StrStrW(LPCWSTR pszFirst, LPCWSTR pszSrch);
LPWSTR WINAPI StrChrW(LPCWSTR pszStart, WCHAR wMatch);
LPWSTR WINAPI StrChrIW(LPCWSTR pszStart, WCHAR wMatch);
// Searches up to pszEnd (exclusive; null for the whole text).
LPWSTR WINAPI StrRChrW(LPCWSTR pszStart, LPCWSTR pszEnd, WCHAR wMatch);
}
