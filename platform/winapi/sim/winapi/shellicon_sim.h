// Control of the shell's icons for tests and the host: the pictures of the
// file types, folders and special folders (winapi/shellinfo.h), the system
// image lists and shell32.dll. Everything is back to its default at
// sim::winapi::Reset.
//
// Every icon is drawn from one colour (ARGB, straight alpha) as a square
// whose outermost ring of pixels is transparent and whose next ring has half
// the colour's alpha (128 for an opaque colour): soft edges that show whether
// a drawing kept the alpha. The defaults differ from each other. A shortcut
// whose icon location names an .ico or .bmp file is the exception: its entry
// holds that file's picture, scaled to the size asked for (ColorOfIndex
// gives nothing for it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "winapi/icons.h"
#include "winapi/types.h"

namespace sim::shellicons {

// extension: ".txt" (or "txt"), without regard to case; "" is the plain
// file's, which every name without a known extension shows. A new type gets
// the next system icon index.
void SetFileTypeIcon(std::u16string_view extension, uint32_t argb);
void SetFolderIcon(uint32_t argb);
void SetSpecialFolderIcon(int csidl, uint32_t argb);

// Takes the icons from the freedesktop icon theme in the folder (its
// index.theme and the themes it inherits beside it; its PNG pictures) until
// the reset: files by their type through the shared MIME database, every
// type meeting an entry of its own, folders, special folders ("user-trash"
// for the recycle bin ...) and shortcuts (their target's icon with the
// theme's link emblem in the lower left corner). A colour given above still
// draws its entry. False, with no theme in use, when the folder holds none.
bool UseIconTheme(const std::filesystem::path& folder);
// The theme's picture for a file name's type, or of an icon name, as the
// shell draws it at the size; nothing without a theme or such an icon.
std::optional<::winapi::internal::IconPixels> ThemePicture(std::u16string_view fileName, int size);
std::optional<::winapi::internal::IconPixels> ThemeNamedPicture(const std::string& iconName, int size);

// The colours in use; the plain file's for an unknown type; nothing for a
// special folder without an icon of its own.
uint32_t FileTypeIconColor(std::u16string_view extension);
uint32_t FolderIconColor();
std::optional<uint32_t> SpecialFolderIconColor(int csidl);

// The colour of the icon at a system icon index; nothing outside the lists.
std::optional<uint32_t> ColorOfIndex(int index);

// The picture of an icon's colour at a size, as the shell draws it.
::winapi::internal::IconPixels Picture(uint32_t argb, int size);
// The pixels of an icon handle; nothing for an unknown one or one that
// holds no pixels.
std::optional<::winapi::internal::IconPixels> ReadIcon(HICON icon);

// SHGetImageList answers E_FAIL for every list while refused.
void RefuseImageLists(bool refuse);

// Removes shell32.dll from the Windows system folder of the root, as on a
// system without it; false when it was not there.
bool RemoveShellLibrary();

}  // namespace sim::shellicons
