// The id ranges and limits the app screen's lists decide by.
#pragma once

#include "infohub/infohub.h"
#include "itemgrid/ItemType.h"

namespace appscreen {

inline constexpr UINT32 kNoId = 0xFFFFFFFFu;
inline constexpr DWORD kMaxFolders = 50;
inline constexpr DWORD kMaxAppsInFolder = 20;

inline bool IsFolderId(UINT32 id) { return id >= kFolderIdFirst && id <= kFolderIdLast; }
inline bool IsUserFolderId(UINT32 id) { return IsFolderId(id) && id != kSystemFolderId; }
inline bool IsBuiltInId(UINT32 id) { return id >= kBuiltInAppIdFirst && id <= kBuiltInAppIdLast; }
inline bool IsOrdinaryAppId(UINT32 id) { return id >= kAppIdFirst && id <= kAppIdLast; }
// Built-in applications and the system folder are never removed or moved
// into a folder.
inline bool IsProtectedId(UINT32 id) { return IsBuiltInId(id) || id == kSystemFolderId; }

// Menus, cut, paste and reports act only logged in (2) or offline (4).
inline bool IsActiveLogin() {
  const DWORD status = GetLoginStatus();
  return status == 2 || status == 4;
}

}  // namespace appscreen
