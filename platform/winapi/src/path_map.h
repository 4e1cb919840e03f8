// The one place where Windows paths become host paths under the platform
// root. Every file, INI, registry and shell function goes through MapPath.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "winapi/types.h"

namespace winapi::detail {

// A Windows path made absolute ("C:\a\b") by the rules of GetFullPathNameW:
// separators unified to '\', "." and ".." folded (never above the drive's
// root), trailing dots and blanks of the last component dropped.
struct FullPath {
  std::u16string text;       // "C:\a\b", with a trailing '\' when the input had one
  char16_t drive = 0;        // upper-case drive letter; 0 for a UNC path
  bool trailingSlash = false;
  bool unc = false;
};

// GetFullPathNameW's folding without any length limit or file system access.
// Empty for an empty path.
std::optional<FullPath> MakeFullPath(std::u16string_view path);

enum class MapFlags : unsigned {
  kNone = 0,
  kAllowWildcards = 1,  // '*' and '?' may appear in the last component (FindFirstFileW)
};

struct MappedPath {
  FullPath full;
  std::filesystem::path host;  // components looked up without regard to case
  DWORD error = ERROR_SUCCESS;  // when not ERROR_SUCCESS, host is empty
  bool ok() const { return error == ERROR_SUCCESS; }
};

// Maps a Windows path. Fails with ERROR_PATH_NOT_FOUND for a path of MAX_PATH
// characters or more, an unset root or an unknown form, ERROR_BAD_NETPATH for
// a UNC path, ERROR_INVALID_NAME for a name with characters Windows refuses,
// ERROR_FILENAME_EXCED_RANGE for a component longer than 255 characters.
MappedPath MapPath(std::u16string_view windowsPath, MapFlags flags = MapFlags::kNone);

// The host folder of a drive ("<root>/drives/c"); empty when no root is set.
std::filesystem::path DriveFolder(char16_t driveLetter);

// The serial number of a drive's volume (made up, one per letter), the same
// in GetVolumeInformationW and GetFileInformationByHandle.
DWORD VolumeSerial(char16_t driveLetter);

// Changes every time the root is set, so that the stores kept in memory (the
// registry, the attributes, the test overrides) know to start again.
uint64_t RootGeneration();

// The current directory ("C:\" by default), without a trailing '\' unless it
// is a drive's root.
std::u16string CurrentDirectory();
void SetCurrentDirectoryPath(std::u16string path);

}  // namespace winapi::detail
