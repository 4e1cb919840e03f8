// Platform-internal UTF-8/UTF-16 helpers and the Windows-to-host path mapping.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "winapi/types.h"

namespace winapi::internal {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// Maps a Windows path ("C:\a\b", "c:/a/b") to the host path under the
// platform root ("<root>/drives/c/a/b"). A relative path resolves against the
// current directory (C:\ by default). Empty for a UNC path or one of MAX_PATH
// characters or more.
std::optional<std::filesystem::path> ToHostPath(std::u16string_view windowsPath);

// The inverse of ToHostPath for a host path under the root's drives.
std::optional<std::u16string> ToWindowsPath(const std::filesystem::path& hostPath);

}  // namespace winapi::internal
