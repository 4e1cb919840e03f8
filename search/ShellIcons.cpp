/*
 * Fetches the shell's icon for a path and turns the small one into a framework image.
 */
#include "search/ShellIcons.h"

#include "itemgrid/ShellIconImage.h"
#include "winapi/file.h"
#include "winapi/shellinfo.h"

HICON GetShellIcon(LPCWSTR path, bool small) {
  if (!path) return nullptr;
  SHFILEINFOW info{};
  const UINT flags = SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | (small ? SHGFI_SMALLICON : 0);
  if (!SHGetFileInfoW(path, FILE_ATTRIBUTE_NORMAL, &info, sizeof info, flags)) return nullptr;
  return info.hIcon;
}

bool ShellIconToTexture(LPCWSTR path, ILXImage** image) {
  if (!image) return false;
  *image = nullptr;
  // The output is already null here, so a refused path leaves no stale pointer behind.
  if (!path || !*path) return false;
  return CreateIconImage(GetShellIcon(path, true), 16, image);
}
