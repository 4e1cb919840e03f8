// Whole files at wide Windows paths, for the favorites file: read at once,
// and written so that a kill at any moment leaves the old or the new content
// under the file's name, with the previous content kept as a backup.
#pragma once

#include <string>
#include <string_view>

namespace FavoritesFile {

// Files larger than this are not favorites of ours.
inline constexpr size_t kMaxFileSize = 64u * 1024 * 1024;

// False when the file cannot be opened or read, or is larger than the limit.
[[nodiscard]] bool ReadWhole(const std::u16string& path, std::string* bytes);

// Writes the bytes to a temporary file beside `path` and flushes it; copies
// the present file, when there is one, to `backupPath` (through a temporary
// of its own, so the backup too is whole); then renames the temporary over
// `path`. False, with a log line, on any failure; the file is then as it was.
[[nodiscard]] bool WriteReplacing(const std::u16string& path, std::string_view bytes,
                                  const std::u16string& backupPath);

}  // namespace FavoritesFile
