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
  std::vector<std::u16string> paths;
  const SIZE_T size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (bytes == nullptr) return paths;
  DROPFILES header{};
  if (size >= sizeof header) std::memcpy(&header, bytes, sizeof header);
  if (size >= sizeof header && header.fWide && header.pFiles >= sizeof header && header.pFiles < size) {
    std::u16string current;
    for (SIZE_T at = header.pFiles; at + 1 < size; at += 2) {
      const char16_t ch = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
      if (ch == 0) {
        if (current.empty()) break;
        paths.push_back(std::move(current));
        current.clear();
      } else {
        current.push_back(ch);
      }
    }
    // A last path cut off by the block's end is not taken.
  }
  GlobalUnlock(block);
  return paths;
}

}  // namespace FileDropList
