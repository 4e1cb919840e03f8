// OXSysInfo: what the platform reads of the Windows shell for the system.
// getstartmenuinfo lists the programs of the Start menu: the shortcuts
// (".lnk" files) below the common and the user's Start-menu Programs folders,
// each with its display name (the file name without ".lnk") and the
// shortcut's full path, which the shell opens as the program.
#pragma once

#include "winapi/types.h"

struct StartMenuEntry {
  WCHAR name[MAX_PATH];  // zero-terminated
  WCHAR path[MAX_PATH];  // zero-terminated
};

class getstartmenuinfo {
 public:
  // Folders to read (bits of the last argument of GetStartMenuInfo).
  static constexpr DWORD kCommonPrograms = 1;
  static constexpr DWORD kUserPrograms = 2;

  getstartmenuinfo();
  ~getstartmenuinfo();
  getstartmenuinfo(const getstartmenuinfo&) = delete;
  getstartmenuinfo& operator=(const getstartmenuinfo&) = delete;

  // Fills *entries with a new array of *count entries (common folder first,
  // each folder in name order, subfolders after their folder's own files),
  // to be handed back to ReleaseStartMenuInfo; null and 0 when there is none.
  // FALSE for null outputs.
  BOOL GetStartMenuInfo(StartMenuEntry** entries, DWORD* count, DWORD folders);
  void ReleaseStartMenuInfo(StartMenuEntry* entries);
};
