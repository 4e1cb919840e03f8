// FileDropList: the file-drop block (CF_HDROP) of the mirror lists' drags
// and of their clipboard writer: a DROPFILES header (file list at 20, wide
// characters), the full paths each ended by a zero character, one more zero.
// Readers stop at the block's end whatever the block holds.
#pragma once

#include <string>
#include <vector>

#include "uikit/LXTypes.h"
#include "winapi/memory.h"
#include "winapi/ole.h"

namespace FileDropList {

inline constexpr DWORD kHeaderBytes = 20;
// GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE.
inline constexpr UINT kAllocFlags = 0x2042;

// The paths, each followed by its zero character.
std::u16string Join(const std::vector<std::u16string>& paths);
// The exact size of the block of a joined list: the header, the list, the
// closing zero.
SIZE_T ExactBytes(const std::u16string& list);
// A new block of blockBytes (at least ExactBytes) with the header and the
// list; the rest stays zero. Null when it cannot be allocated or locked.
HGLOBAL Build(const std::u16string& list, SIZE_T blockBytes);
// The paths of a block, read no further than its size (DragQueryFileW).
std::vector<std::u16string> Read(HGLOBAL block);
// The paths of the framework's file list of an outside drop (kind 2), read
// within its block; false, and nothing read, when the block is not one, its
// count is negative, or a path it counts does not end inside it.
bool ReadFrameworkList(const LXOutsideDropData& block, std::vector<std::u16string>* paths);

}  // namespace FileDropList
