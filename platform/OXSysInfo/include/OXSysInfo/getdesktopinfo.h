// OXSysInfo: the items the Windows desktop shows. getdesktopinfo lists, in
// this order, the special items the desktop shows, then the entries of the
// user's desktop folder, then those of the common desktop folder (each
// folder in name order; hidden and system entries are left out).
//
// The special items are Computer, the user's files, Network, the Recycle Bin,
// Control Panel and Documents. Each one is shown or hidden by its class id's
// DWORD in HKCU's key HideDesktopIcons\NewStartPanel below Explorer's
// (kHideDesktopIconsKey): 1 hides it, 0 shows it; without a value
// only the Recycle Bin is shown, as on a new Windows installation. The user's
// files and Documents are reported as folder records with the profile and the
// documents folder paths; the others by their class-id path
// ("::{645FF040-5081-101B-9F08-00AA002F954E}").
//
// Any thread.
#pragma once

#include "winapi/types.h"

inline constexpr char16_t kHideDesktopIconsKey[] =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\HideDesktopIcons\\NewStartPanel";

enum class DesktopInfoType : DWORD {
  Special = 1,
  Shortcut = 2,  // ".lnk" or ".url"
  Folder = 3,
  File = 4,
};

struct DesktopInfoEntry {
  DWORD type;            // DesktopInfoType
  WCHAR name[MAX_PATH];  // zero-terminated; a shortcut's without its extension
  WCHAR path[MAX_PATH];  // zero-terminated
  DWORD attributes;      // the file's attributes; 0 for a class-id path
  DWORD folder;          // 0 special, 1 the user's desktop, 2 the common desktop
};

class getdesktopinfo {
 public:
  getdesktopinfo();
  ~getdesktopinfo();
  getdesktopinfo(const getdesktopinfo&) = delete;
  getdesktopinfo& operator=(const getdesktopinfo&) = delete;

  // Fills *entries with a new array of *count entries, to be handed back to
  // ReleaseItemInfo. A failed read gives a null array (and FALSE); an empty
  // desktop an array of 0 entries. Entries whose path does not fit are left
  // out. flags: 0.
  BOOL GetItemInfo(DesktopInfoEntry** entries, DWORD* count, DWORD flags);
  void ReleaseItemInfo(DesktopInfoEntry* entries);
};
