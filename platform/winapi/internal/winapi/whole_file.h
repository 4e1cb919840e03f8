// Platform-internal: whole files at host paths, for the modules that keep
// their own user data (the application positions). The same writer as the
// registry and the INI files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace winapi::internal {

// Writes the bytes to a temporary file beside `target`, flushes it and renames
// it over the target, so a kill at any moment leaves the old or the new
// content. Returns 0 or the errno that failed.
int AtomicWriteFile(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; false (errno in *error) when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, int* error = nullptr);

}  // namespace winapi::internal
