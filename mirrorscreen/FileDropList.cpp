/*
 * Packs full paths into the global-memory block of a file drop and reads them back. Join makes the
 * text, ExactBytes sizes it, and Build lays header and text into a block whose ownership passes to
 * the caller. Read goes the other way through the shell, while ReadFrameworkList walks a bounded
 * character buffer itself.
 */
#include "mirrorscreen/FileDropList.h"

#include <cstring>

namespace FileDropList {

std::u16string Join(const std::vector<std::u16string>& paths) {
  std::u16string list;
  for (const auto& path : paths) {
    list += path;
    list.push_back(u'\0');
  }
  return list;
}

// For the one path C:\a, Join gives 5 characters, so this is 20 + 10 + 2 = 32 bytes.
SIZE_T ExactBytes(const std::u16string& list) { return kHeaderBytes + list.size() * sizeof(char16_t) + sizeof(char16_t); }

HGLOBAL Build(const std::u16string& list, SIZE_T blockBytes) {
  if (blockBytes < ExactBytes(list)) return nullptr;
  HGLOBAL block = GlobalAlloc(kAllocFlags, blockBytes);
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (bytes == nullptr) {
    (void)GlobalFree(block);
    return nullptr;
  }
  // The zero fill supplies the null that closes the list.
  std::memset(bytes, 0, blockBytes);
  DROPFILES header{};
  header.pFiles = kHeaderBytes;
  header.fWide = TRUE;
  std::memcpy(bytes, &header, kHeaderBytes);
  if (!list.empty()) std::memcpy(bytes + kHeaderBytes, list.data(), list.size() * sizeof(char16_t));
  GlobalUnlock(block);
  return block;
}

std::vector<std::u16string> Read(HGLOBAL block) {
  // The shell's reader stops at the block's end.
  std::vector<std::u16string> paths;
  HDROP drop = static_cast<HDROP>(block);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::u16string path(length + 1, u'\0');
    // The second call needs room for a null that its result does not count, so the resize drops
    // it.
    path.resize(DragQueryFileW(drop, i, path.data(), length + 1));
    paths.push_back(std::move(path));
  }
  return paths;
}

bool ReadFrameworkList(const LXOutsideDropData& block, std::vector<std::u16string>* paths) {
  paths->clear();
  if (block.kind != LXDROP_FILELIST || block.paths == nullptr || block.pathChars < 0 || block.dataObjectOrCount < 0) {
    return false;
  }
  const size_t chars = static_cast<size_t>(block.pathChars);
  // Gathered here first, so a failure halfway leaves the caller's vector empty.
  std::vector<std::u16string> read;
  size_t at = 0;
  for (LXWORD i = 0; i < block.dataObjectOrCount; ++i) {
    size_t end = at;
    while (end < chars && block.paths[end] != u'\0') ++end;
    if (end >= chars) return false;
    read.emplace_back(block.paths + at, end - at);
    at = end + 1;
  }
  *paths = std::move(read);
  return true;
}

}  // namespace FileDropList
