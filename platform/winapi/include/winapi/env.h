// The process environment and command line.
#pragma once

#include "winapi/types.h"

extern "C++" {

// Names compare without regard to case, as on Windows. Values are kept in
// the process environment as UTF-8; the A forms use the ANSI code page (936).
// Returns the length without the terminator when the value fits, else the
// size needed with it; 0 with ERROR_ENVVAR_NOT_FOUND when the name is unset.
DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);
// A null value removes the variable.
BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

// Replaces each %NAME% by its value; an unknown name stays as written.
// Returns the size of the result with its terminator (also when it does not
// fit, in which case nothing is written); 0 on a null source.
DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size);

// The process's command line in Windows form: each argument of
// /proc/self/cmdline, quoted so that CommandLineToArgvW gives it back
// (sim/winapi/env_sim.h may replace it). The text lives as long as the process.
LPWSTR WINAPI GetCommandLineW();

// Splits a command line as the shell does: the program name runs to the next
// space or, when it starts with a quote, to the next quote, without escapes;
// the other arguments follow the backslash and quote rules (2n backslashes
// and a quote: n backslashes and a quote mark; 2n+1: n backslashes and a
// literal quote; "" inside quotes: a literal quote that ends the quoted part).
// An empty line gives the program's path. Release the result with LocalFree.
LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR commandLine, int* argumentCount);

// The name of the user the platform root belongs to: "user", whose profile is
// C:\Users\user, unless sim::winapi::SetUserName gave another. *size is the
// buffer's length in characters; on success it becomes the characters
// written with the terminator. A buffer too small fails with
// ERROR_INSUFFICIENT_BUFFER and *size the length needed with the terminator.
BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);

}  // extern "C++"
