// DesktopItemInfo: the model's record of one item of the mirrored desktop.
#pragma once

#include <string>

#include "winapi/types.h"

// The kinds of desktop items. Kinds match when both are folders or neither
// is (DesktopItemTypesMatch).
enum class DesktopItemType : UINT32 {
  Contact = 0,
  Special = 1,   // a shell item named by "::{class id}"
  Shortcut = 2,  // ".lnk" or ".url"
  Folder = 3,
  File = 4,
};

inline constexpr UINT32 kDesktopItemKnown = 1;
inline constexpr UINT32 kDesktopItemNew = 2;

struct DesktopItemInfo {
  UINT32 id = 0;
  UINT32 type = 0;
  std::u16string name;
  // The key by which the model matches items with the real desktop (exact).
  std::u16string wsFullPath;
  INT32 state = kDesktopItemKnown;
  // Last-write time (extra1 low, extra2 high) and size (extra3 high, extra4
  // low); refreshed only for the size and time sorts, never stored.
  UINT32 extra1 = 0;
  UINT32 extra2 = 0;
  UINT32 extra3 = 0;
  UINT32 extra4 = 0;
};

constexpr bool DesktopItemTypesMatch(UINT32 a, UINT32 b) {
  return (a == static_cast<UINT32>(DesktopItemType::Folder)) == (b == static_cast<UINT32>(DesktopItemType::Folder));
}

// The class-id paths the model itself knows.
inline constexpr char16_t kRecycleBinPath[] = u"::{645FF040-5081-101B-9F08-00AA002F954E}";
inline constexpr char16_t kUserFilesPath[] = u"::{59031a47-3f72-44a7-89c5-5595fe6b30ee}";
inline constexpr char16_t kDocumentsPath[] = u"::{450D8FBA-AD25-11D0-98A8-0800361B1103}";
