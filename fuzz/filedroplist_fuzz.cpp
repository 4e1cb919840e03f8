// File-drop blocks (CF_HDROP) as other programs put them on the clipboard or
// drop them: any bytes as the block. DragQueryFileW stays within the block,
// its count and its names agree, and the names built into a block of the
// mirror's read the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzRoot.h"
#include "mirrorscreen/FileDropList.h"
#include "winapi/memory.h"
#include "winapi/ole.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1 << 16)) return 0;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block == nullptr) return 0;
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  const auto paths = FileDropList::Read(block);
  const UINT count = DragQueryFileW(static_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0);
  if (count != paths.size()) std::abort();
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(static_cast<HDROP>(block), i, nullptr, 0);
    std::u16string name(length + 1, u'\0');
    if (DragQueryFileW(static_cast<HDROP>(block), i, name.data(), length + 1) != length) std::abort();
    name.resize(length);
    if (name != paths[i]) std::abort();
  }
  // What is read is built again into a block that reads the same.
  const std::u16string list = FileDropList::Join(paths);
  HGLOBAL again = FileDropList::Build(list, FileDropList::ExactBytes(list));
  if (again == nullptr || FileDropList::Read(again) != paths) std::abort();
  GlobalFree(again);
  GlobalFree(block);
  return 0;
}
