// SHGetNewLinkInfoW, for shell32.dll, which exports it (winapi/shelllink.h
// describes the naming).
#pragma once

#include "winapi/types.h"

namespace winapi::internal {

BOOL GetNewLinkInfo(LPCWSTR target, LPCWSTR folder, LPWSTR name, BOOL* mustCopy, UINT flags);

}  // namespace winapi::internal
