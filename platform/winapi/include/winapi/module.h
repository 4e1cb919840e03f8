// Run-time libraries: LoadLibraryW opens a shared object at its mapped path
// under the platform root (never by a search of the host's folders).
#pragma once

#include "winapi/types.h"

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001u
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x00000100u
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x00001000u

extern "C++" {

// The path is a Windows path ("C:\...\x.dll"). A name or path that maps to
// no file fails with ERROR_MOD_NOT_FOUND; a file that is not a loadable
// library with ERROR_BAD_EXE_FORMAT. Loading a library again gives the same
// handle and counts one more reference.
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
// The flags are accepted; the search flags change nothing, since there is
// no search.
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL WINAPI FreeLibrary(HMODULE module);
// By name only (an ordinal, a value below 0x10000, fails): ERROR_PROC_NOT_FOUND.
// A null module looks in the main program.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
// Null: the main program. Otherwise a loaded library by its full Windows
// path or its file name, without regard to case; no reference is added.
// "kernel32.dll" (or its path in the system folder) is always there, without
// a file: GetProcAddress on it gives GetNativeSystemInfo, GetSystemInfo and
// GetVersionExW, and FreeLibrary on it does nothing.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
// The Windows path of a library loaded through LoadLibraryW; for null, the
// main program's (see sim/winapi/module_sim.h). Cut to the buffer and
// terminated when it does not fit (returns size, ERROR_INSUFFICIENT_BUFFER).
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

}  // extern "C++"
