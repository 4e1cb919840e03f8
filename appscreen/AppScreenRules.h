// The id ranges and limits the app screen's lists decide by.
#pragma once

#include <string>

#include "core/ConfigString.h"
#include "iconplace/iconplace.h"
#include "infohub/infohub.h"
#include "itemgrid/ItemType.h"
#include "winapi/com.h"

namespace appscreen {

inline constexpr UINT32 kNoId = 0xFFFFFFFFu;
inline constexpr DWORD kMaxFolders = 50;
inline constexpr DWORD kMaxAppsInFolder = 20;

inline bool IsFolderId(UINT32 id) { return id >= kFolderIdFirst && id <= kFolderIdLast; }
inline bool IsUserFolderId(UINT32 id) { return IsFolderId(id) && id != kSystemFolderId; }
inline bool IsBuiltInId(UINT32 id) { return id >= kBuiltInAppIdFirst && id <= kBuiltInAppIdLast; }
inline bool IsOrdinaryAppId(UINT32 id) { return id >= kAppIdFirst && id <= kAppIdLast; }
// Built-in applications and the system folder: never removed or moved into
// a folder, and "other" in the category mode.
inline bool IsSpecialAppId(UINT32 id) { return IsBuiltInId(id) || id == kSystemFolderId; }

// Menus, cut, paste and reports act only logged in (2) or offline (4).
inline bool IsActiveLogin() {
  const DWORD status = GetLoginStatus();
  return status == 2 || status == 4;
}

// An item's name at the application-position service, empty when unknown.
inline std::u16string NameOf(UINT32 id) {
  BSTR text = nullptr;
  std::u16string name;
  if (OXGetName(id, &text) && text != nullptr) name = text;
  SysFreeString(text);
  return name;
}

// A string-bundle text, copied.
inline std::u16string BundleText(const char16_t* key) { return std::u16string(LoadConfigString(key)); }

}  // namespace appscreen
