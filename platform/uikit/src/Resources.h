// The resource folder and the resolution of resource references.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "winapi/types.h"

namespace uikit {

// "platform" + "res:" and "platform" + "xtml:".
inline constexpr std::u16string_view kResPrefix = u"platformres:";
inline constexpr std::u16string_view kXtmlPrefix = u"platformxtml:";
// "platform" + "deskres:": the desktop's own resources (its default wallpaper)
// below the resource folder's deskres folder.
inline constexpr std::u16string_view kDeskResPrefix = u"platformdeskres:";

// The platform core's resource folder, a Windows path ending in "\".
std::u16string ResourceFolder();
// A folder path with its trailing "\" (empty stays empty).
std::u16string WithBackslash(std::u16string_view folder);

// A picture path as a Windows path: a resource reference is resolved below
// resFolder's skin folder (the platform's resource folder when resFolder is
// empty), a relative path too, a desktop resource below its deskres folder;
// a path with a drive stays as it is. A bare name without folder or
// extension ("ItemListCtrl_SelectBox_bg") names the skin's picture
// "<name>.png".
std::u16string ResolvePicturePath(std::u16string_view path, std::u16string_view resFolder = {});

std::optional<std::filesystem::path> HostPathOf(std::u16string_view windowsPath);

// The size of a PNG, GIF, BMP or JPEG picture from its header; nothing for
// other data.
std::optional<SIZE> PictureSizeOfFile(const std::filesystem::path& path);
std::optional<SIZE> PictureSizeOfBytes(const unsigned char* data, size_t length);

}  // namespace uikit
