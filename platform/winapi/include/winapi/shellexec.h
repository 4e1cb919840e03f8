// Handing files to the shell and starting programs: ShellExecuteW,
// ShellExecuteExW and CreateProcessW. Nothing is ever run on the host: every
// call is recorded, and the shell's answer for a file comes from
// sim/winapi/shellexec_sim.h (success unless a test scripts otherwise, such
// as 31 "no association" or 5 "access denied").
#pragma once

#include "winapi/types.h"

// The shell's answers below 33 (ShellExecuteW's result, ShellExecuteExW's
// hInstApp).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_IDLIST 0x00000004u
#define SEE_MASK_INVOKEIDLIST 0x0000000Cu
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

#define ERROR_NO_ASSOCIATION 1155L

struct SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
typedef SHELLEXECUTEINFOW* LPSHELLEXECUTEINFOW;

struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOW* LPSTARTUPINFOW;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

#define STARTF_USESHOWWINDOW 0x00000001u

extern "C++" {

// The answer (a value above 32 for success) as a handle-sized number. A null
// or empty file answers SE_ERR_FNF.
HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                               LPCWSTR lpDirectory, INT nShowCmd);

// cbSize must be sizeof(SHELLEXECUTEINFOW) (else FALSE, ERROR_INVALID_PARAMETER).
// With SEE_MASK_IDLIST the item-id list names the item when lpFile is empty.
// The answer is in hInstApp; on failure FALSE with ERROR_NO_ASSOCIATION (31),
// ERROR_ACCESS_DENIED (5) or ERROR_FILE_NOT_FOUND. With
// SEE_MASK_NOCLOSEPROCESS a success hands out a process handle in hProcess,
// which the caller closes.
BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);

// Recorded, never run: TRUE with a process and a thread handle for the
// caller to close. FALSE (ERROR_INVALID_PARAMETER) without an application
// and a command line, or without lpProcessInformation.
BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);

}  // extern "C++"
