// Control of the special folders for tests and the host. Overrides are
// forgotten when the root is set again.
#pragma once

#include <string>
#include <string_view>

namespace sim::winapi {

// Gives a CSIDL another Windows path ("D:\Desk"); CSIDL_DESKTOP and
// CSIDL_DESKTOPDIRECTORY are one folder.
void SetSpecialFolder(int csidl, std::u16string_view windowsPath);
void ResetSpecialFolders();

// Creates drive C: and the folders of the user's profile that every Windows
// has (Desktop, Documents, AppData\Roaming, AppData\Local\Temp, the start
// menu, C:\Users\Public\Desktop, C:\ProgramData, C:\Program Files, C:\Windows,
// C:\Windows\System32, ...). False when one cannot be made.
bool CreateStandardFolders();

// The "New" document registrations of a Windows 7 desktop with Office: the
// ShellNew "Classes" list under HKCU, the HKCR extension, ProgID and ShellNew
// keys of ".docx", ".doc", ".xlsx", ".pptx" and ".txt", and their template
// files in C:\Windows\ShellNew. False when a key or file cannot be made.
bool SeedShellNew();

}  // namespace sim::winapi
