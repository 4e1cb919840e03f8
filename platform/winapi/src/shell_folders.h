// The Windows paths of the special folders, for the other parts of winapi
// (GetTempPathW builds on the local application data folder).
#pragma once

#include <optional>
#include <string>

#include "winapi/types.h"

namespace winapi::detail {

// The Windows path of a CSIDL (flags masked off), with a test's override; no
// value for a virtual folder or an unknown CSIDL.
std::optional<std::u16string> SpecialFolderPath(int csidl);

// The temporary folder of the user's profile, which a logon sets TEMP and TMP to.
std::u16string SessionTempFolder();

// Creates a folder and its missing parents; ERROR_SUCCESS or the Win32 error.
DWORD CreateFolderTree(const std::u16string& windowsPath);

}  // namespace winapi::detail
