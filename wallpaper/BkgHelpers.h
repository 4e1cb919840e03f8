// Small helpers of the wallpaper addin that the tool's other parts call.
#pragma once

#include "sharedkit/ZRString.h"
#include "winapi/types.h"

// "platform" + "deskres:": the prefix of the desktop's own resources (its
// default wallpaper "desktopbkg\default.jpg").
CZRStringW MakeDeskResPath();

// The shell-aid library's network error box ("ODNetErrorMessageBox" of
// shellaid.dll, through the shared binding) with its answer; 0 when the
// library or the entry is missing. The wallpaper tool passes (0, "提示", 0).
int ShowNetErrorMessageBox(HWND owner, LPCWSTR caption, UINT type);

// Adds n to the 2-byte report counter under the three keys, capped at
// 0xFFFF; a stored value of another length is left as it is.
void IncrementReportCounter(DWORD key1, DWORD key2, DWORD key3, DWORD n);
