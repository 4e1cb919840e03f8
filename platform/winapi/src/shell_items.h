// Item-id lists of the special folders: what SHGetSpecialFolderLocation
// makes and SHGetFileInfoW (SHGFI_PIDL) reads. The items are this layer's
// own: the desktop is the empty list; a virtual folder one item holding its
// class id; a folder on disk one item holding its path.
#pragma once

#include <optional>
#include <string>

#include "winapi/shellinfo.h"

namespace winapi::detail {

struct ItemTarget {
  enum class Kind { Desktop, VirtualFolder, Path };
  Kind kind = Kind::Desktop;
  int csidl = -1;      // Desktop, VirtualFolder
  std::u16string path;  // Path
};

// What a list names; nothing for a list that is none of the above (a log
// line says why).
std::optional<ItemTarget> DecodeItemList(LPCITEMIDLIST list);

// A new list of one item naming the path, in task memory; null when memory
// runs out.
PIDLIST_ABSOLUTE MakePathItemList(const std::u16string& path);

}  // namespace winapi::detail
