// SHGetFileInfoW: the icons and system icon indexes of paths, file types and
// special folders.
#include <optional>
#include <string>

#include "error_log.h"
#include "shell_icon_catalog.h"
#include "shell_image_list.h"
#include "shell_items.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/icons.h"
#include "winapi/shellinfo.h"

namespace {

using winapi::detail::ShellIconCatalog;

constexpr UINT kSupportedFlags = SHGFI_SMALLICON | SHGFI_OPENICON | SHGFI_SHELLICONSIZE | SHGFI_PIDL |
                                 SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SYSICONINDEX;

// The index of something on disk: a folder (a special one has its own
// icon) or a file of its type. Nothing, with the error set, when it is not
// there.
std::optional<int> IndexOnDisk(const std::u16string& path) {
  ShellIconCatalog& catalog = ShellIconCatalog::Instance();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return catalog.FileIndex(path);
  if (const std::optional<int> special = catalog.SpecialFolderOfPath(path)) {
    if (const std::optional<int> index = catalog.SpecialFolderIndex(*special)) return index;
  }
  return catalog.FolderIndex();
}

std::optional<int> IndexOfItemList(LPCITEMIDLIST list) {
  const std::optional<winapi::detail::ItemTarget> target = winapi::detail::DecodeItemList(list);
  if (!target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (target->kind == winapi::detail::ItemTarget::Kind::Path) return IndexOnDisk(target->path);
  const int csidl = target->kind == winapi::detail::ItemTarget::Kind::Desktop ? 0 : target->csidl;
  const std::optional<int> index = ShellIconCatalog::Instance().SpecialFolderIndex(csidl);
  if (!index) SetLastError(ERROR_FILE_NOT_FOUND);
  return index;
}

}  // namespace

DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo,
                                UINT uFlags) {
  if ((uFlags & ~kSupportedFlags) != 0) {
    winapi::detail::LogFault("SHGetFileInfoW: flags 0x%x are not supported", uFlags & ~kSupportedFlags);
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const bool wantsIcon = (uFlags & SHGFI_ICON) != 0;
  const bool wantsIndex = (uFlags & SHGFI_SYSICONINDEX) != 0;
  if (pszPath == nullptr || ((wantsIcon || wantsIndex) && (psfi == nullptr || cbFileInfo != sizeof(SHFILEINFOW)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }

  std::optional<int> index;
  ShellIconCatalog& catalog = ShellIconCatalog::Instance();
  if (uFlags & SHGFI_PIDL) {
    index = IndexOfItemList(reinterpret_cast<LPCITEMIDLIST>(pszPath));
  } else if (uFlags & SHGFI_USEFILEATTRIBUTES) {
    index = (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? catalog.FolderIndex() : catalog.FileIndex(pszPath);
  } else {
    index = IndexOnDisk(pszPath);
  }
  if (!index) return 0;

  const bool small = (uFlags & SHGFI_SMALLICON) != 0;
  if (wantsIcon) {
    const std::optional<uint32_t> color = catalog.ColorAt(*index);
    psfi->hIcon = color
                      ? winapi::internal::CreatePixelIcon(winapi::detail::DrawShellIconPicture(*color, small ? 16 : 32))
                      : nullptr;
    if (psfi->hIcon == nullptr) return 0;
  }
  if (wantsIcon || wantsIndex) psfi->iIcon = *index;
  if (wantsIndex) return reinterpret_cast<DWORD_PTR>(winapi::detail::SystemImageList(small ? SHIL_SMALL : SHIL_LARGE));
  return 1;
}
