// The Windows shell's icons of paths and special folders as icon handles,
// and the path test of the mirror screen. Callable from every subsystem.
//
// Every icon handle returned is the caller's, to be destroyed with
// DestroyIcon; null means no icon. The 48- and 16-pixel icons come from the
// system image lists of shell32.dll, loaded by its full path in the Windows
// system folder and freed again on every call; the 32-pixel ones from
// SHGetFileInfoW alone.
//
// UI thread; nothing is kept between calls.
#pragma once

#include "winapi/types.h"

// Whether the 48-pixel system image list is used: from Windows XP on, except
// XP with Service Pack 1 and XP x64 (5.2 on an x64 workstation) with Service
// Pack 1; false when the version cannot be read.
bool CanUseShellImageList();

// The special folder number (CSIDL) of a shell path ("::{20D04FE0-...}" is
// 17, the computer), compared exactly as the table holds it; 0 for any other
// path and for null.
int GetSpecialFolderIdOfPath(LPCWSTR path);

// Whether FindFirstFileW finds the path with the directory attribute.
bool IsDirectoryPath(LPCWSTR path);

// The icon at a system icon index in the 48-pixel (extra large) and
// 16-pixel (small) lists; null when shell32.dll, its SHGetImageList or the
// list is missing.
HICON GetImageListIcon48(int index);
HICON GetImageListIcon16(int index);

// 48 pixels, from the path's type alone (the disk is not read for the
// type): a directory that exists gets the folder icon, anything else the icon
// of its extension, an empty path that of a plain file named "tmp".
HICON GetShellIcon48(LPCWSTR path);
// 16 pixels, of a path that must exist.
HICON GetShellIcon16(LPCWSTR path);
// 32 pixels, of a path that must exist; no image list involved.
HICON GetFileIcon32(LPCWSTR path);

// A special folder's icon (CSIDL, as GetSpecialFolderIdOfPath gives it).
HICON GetSpecialFolderIcon48(int specialFolder);
HICON GetSpecialFolderIcon16(int specialFolder);
HICON GetSpecialFolderIcon32(int specialFolder);

// True when GetFileAttributesW finds the path or is refused it (access
// denied): something is there, whether or not the account may look.
bool PathExistsOrDenied(LPCWSTR path);
