// Process-wide values built when the library is loaded: the full paths of
// four sibling service libraries, the app screen's category table, the
// command tables of the mirror screen's context menus, the shortcut file
// extensions and a few string constants. The tables never change.
#pragma once

#include <cstdint>
#include <string>

#include "sharedkit/ZRBSTR.h"
#include "winapi/types.h"

namespace GlobalTables {

// The bin folder + the library's file name. Fixed once built: at load when
// "OrvixBinPath" is set then, else at the first call that finds it set; a
// later change of the variable changes nothing. Empty while the bin folder
// is not set.
const std::u16string& PrefSyncLibraryPath();
const std::u16string& DataHubLibraryPath();
const std::u16string& PresenceLibraryPath();
const std::u16string& SvcEngineLibraryPath();

}  // namespace GlobalTables

// One category of the app screen's category mode.
struct AppCategoryRecord {
  int32_t id;
  WCHAR name[10];
  LPCWSTR iconPath;  // a framework resource path
  int32_t subCategoryCount;
  int32_t subCategoryIds[50];
};

inline constexpr size_t kAppCategoryCount = 5;
// In display order: 5, 2, 8, 3, -9998.
extern const AppCategoryRecord AppCategoryTable[kAppCategoryCount];

// Whether an application of this class belongs to the category: its class
// is the category's id, the class / 1000 (truncated) is, or the class is
// one of its sub-categories.
bool AppCategoryHolds(const AppCategoryRecord& category, int32_t appClass);

// A row of a mirror-screen context menu. A row without a handler and with an
// empty name opens a submenu of the rows after it; an all-empty row ends the
// desktop table. The handlers are the mirror screen's and the fence's own,
// bound by command name.
struct MirrorMenuRow {
  LPCWSTR name;     // command name, "" for none
  LPCWSTR textKey;  // string-bundle key of the menu text
  LPCWSTR icon;     // icon path or null
  DWORD value;      // 0 in every row
  bool hasHandler;
};

inline constexpr size_t kMirrorDesktopMenuRows = 24;
inline constexpr size_t kMirrorFenceMenuRows = 4;
extern const MirrorMenuRow g_mirrorDesktopMenu[kMirrorDesktopMenuRows];
extern const MirrorMenuRow g_mirrorFenceMenu[kMirrorFenceMenuRows];

// ".lnk" and ".url", in this order: the extensions of shortcut files.
inline constexpr size_t kShortcutExtensionCount = 2;
extern const LPCWSTR g_shortcutExtensions[kShortcutExtensionCount];

// "id": the data key of a navigation item's id on its element. "Expanded"
// and "chEcKid" are built too; nothing reads them.
const CZRBSTR& BstrId();
const CZRBSTR& BstrExpanded();
const CZRBSTR& BstrChEcKid();
