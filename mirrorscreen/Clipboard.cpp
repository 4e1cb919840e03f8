/*
 * Places a file list on the clipboard together with a second format that tells the pasting program
 * whether to copy or move. Both memory blocks are completed before the clipboard is opened, so a
 * failure up to that point leaves its old contents in place.
 */
#include "mirrorscreen/Clipboard.h"

#include <cstring>

#include "mirrorscreen/FileDropList.h"
#include "winapi/clipboard.h"
#include "winapi/memory.h"

namespace Clipboard {

bool SetFiles(const std::u16string& list, bool copy, HWND owner) {
  if (list.empty()) return false;
  (void)SetPreferredDropEffect(list.data(), list.size() * sizeof(char16_t), copy, owner);
  return true;
}

BOOL SetPreferredDropEffect(const void* listBytes, size_t byteCount, bool copy, HWND owner) {
  // Windows gives the same number to every program that registers this name, which lets the
  // pasting side find the value.
  const UINT effectFormat = RegisterClipboardFormatA(kPreferredDropEffect);
  HGLOBAL effect = GlobalAlloc(FileDropList::kAllocFlags, sizeof(DWORD));
  if (effect == nullptr) return FALSE;
  auto* value = static_cast<DWORD*>(GlobalLock(effect));
  if (value == nullptr) {
    (void)GlobalFree(effect);
    return FALSE;
  }
  *value = copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  GlobalUnlock(effect);
  // Twice the list's bytes and 28 more: the bytes after the list stay zero.
  const std::u16string list(static_cast<const char16_t*>(listBytes), byteCount / sizeof(char16_t));
  // A list of 20 bytes asks for 68.
  HGLOBAL files = FileDropList::Build(list, byteCount * 2 + 28);
  if (files == nullptr) {
    (void)GlobalFree(effect);
    return FALSE;
  }
  if (!OpenClipboard(owner)) {
    (void)GlobalFree(files);
    (void)GlobalFree(effect);
    return FALSE;
  }
  (void)EmptyClipboard();
  // After a successful call the system owns the block, so it is freed here only on failure. The
  // two formats are placed independently.
  if (SetClipboardData(CF_HDROP, files) == nullptr) (void)GlobalFree(files);
  if (SetClipboardData(effectFormat, effect) == nullptr) (void)GlobalFree(effect);
  return CloseClipboard();
}

}  // namespace Clipboard
