// SHGetFileInfoW: the icons and system icon indexes of paths, file types and
// special folders.
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>

#include "error_log.h"
#include "fs_common.h"
#include "path_map.h"
#include "shell_link.h"
#include "shell_icon_catalog.h"
#include "shell_icon_theme.h"
#include "shell_image_list.h"
#include "shell_items.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/icon_file.h"
#include "winapi/icons.h"
#include "winapi/shelllink.h"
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

constexpr std::uintmax_t kMaxIconFileBytes = 8u << 20;

bool EndsWithNoCase(std::u16string_view text, std::u16string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char16_t c = text[text.size() - tail.size() + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// The entry of the icon file a shortcut on disk names (an .ico or .bmp that
// can be read); with an icon theme, else its target's entry with the link
// emblem. Nothing for anything else. The error code is kept as it was.
std::optional<int> ShortcutIconIndex(LPCWSTR path) {
  if (!EndsWithNoCase(path, u".lnk")) return std::nullopt;
  const DWORD saved = GetLastError();
  std::optional<int> index;
  const DWORD attributes = GetFileAttributesW(path);
  IShellLinkW* link = nullptr;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      SUCCEEDED(winapi::detail::ShellLinkFactory()->CreateInstance(nullptr, IID_IShellLinkW,
                                                                    reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    WCHAR icon[MAX_PATH] = {};
    int iconIndex = 0;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      const bool loaded = SUCCEEDED(file->Load(path, STGM_READ));
      WCHAR target[MAX_PATH] = {};
      if (loaded && winapi::detail::IconThemeInUse() && link->GetPath(target, MAX_PATH, nullptr, 0) == S_OK &&
          target[0] != 0 && !EndsWithNoCase(target, u".lnk")) {
        const std::optional<int> shown = IndexOnDisk(target);
        index = ShellIconCatalog::Instance().ShortcutIndex(
            shown.value_or(ShellIconCatalog::Instance().FileIndex(target)));
      }
      if (loaded && link->GetIconLocation(icon, MAX_PATH, &iconIndex) == S_OK &&
          (EndsWithNoCase(icon, u".ico") || EndsWithNoCase(icon, u".bmp"))) {
        const winapi::detail::MappedPath mapped = winapi::detail::MapPath(icon);
        std::string bytes;
        std::error_code ec;
        // No icon file is this large: do not read one that is.
        const bool small = mapped.ok() && std::filesystem::file_size(mapped.host, ec) <= kMaxIconFileBytes && !ec;
        if (small && winapi::detail::ReadWholeFile(mapped.host, &bytes)) {
          if (std::optional<winapi::internal::IconPixels> picture = winapi::internal::DecodeIconFile(bytes)) {
            index = ShellIconCatalog::Instance().PictureIndex(icon, std::move(*picture));
          }
        }
      }
      file->Release();
    }
    link->Release();
  }
  SetLastError(saved);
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
  // A shortcut shows the picture its icon location names, however it is asked
  // for: the name alone would give every shortcut the same icon.
  if ((uFlags & SHGFI_PIDL) == 0 && (dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (const std::optional<int> own = ShortcutIconIndex(pszPath)) index = own;
  }

  const bool small = (uFlags & SHGFI_SMALLICON) != 0;
  if (wantsIcon) {
    std::optional<winapi::internal::IconPixels> picture = catalog.PictureAt(*index, small ? 16 : 32);
    psfi->hIcon = picture ? winapi::internal::CreatePixelIcon(std::move(*picture)) : nullptr;
    if (psfi->hIcon == nullptr) return 0;
  }
  if (wantsIcon || wantsIndex) psfi->iIcon = *index;
  if (wantsIndex) return reinterpret_cast<DWORD_PTR>(winapi::detail::SystemImageList(small ? SHIL_SMALL : SHIL_LARGE));
  return 1;
}
