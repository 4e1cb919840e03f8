// DesktopChangeInfo: one shell change, queued by the change watcher.
#pragma once

#include <string>

#include "winapi/types.h"

enum class DesktopChangeKind : INT32 {
  Add = 1,
  Delete = 2,
  Rename = 3,
  RecycleChange = 4,
  SpecialChange = 5,
  FileUpdate = 6,
  FolderUpdate = 7,
};

inline constexpr INT32 kItemContentChanged = 1;

struct DesktopChangeInfo {
  DesktopChangeKind kind = DesktopChangeKind::Add;
  UINT32 type = 0;
  std::u16string name;
  std::u16string path;
  std::u16string newName;
  std::u16string newPath;
  // SpecialChange: 1 the item left the desktop, 0 it appeared. FileUpdate:
  // kItemContentChanged when one item's content or attributes changed.
  INT32 state = 0;
};
