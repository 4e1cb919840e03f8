// Whole files at wide Windows paths, for the favorites file: read at once,
// and written so that a kill at any moment leaves the old or the new content
// under the file's name, with the previous content kept as a backup.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace FavoritesFile {

// Files larger than this are not favorites of ours.
inline constexpr size_t kMaxFileSize = 64u * 1024 * 1024;

// False when the file cannot be opened or read, or is larger than the limit.
[[nodiscard]] bool ReadWhole(const std::u16string& path, std::string* bytes);

// Writes the bytes over `path`, then the content it replaced over
// `backupPath` when worthKeeping (if given) accepts it, so a backup is never
// traded for a file that was already spoilt. Both go through the system's
// whole-file writer (core/ReplaceFile.h): each file holds its old or its new
// content at every moment. False, with a log line, when `path` was not
// written; both files are then as they were.
[[nodiscard]] bool WriteReplacing(const std::u16string& path, std::string_view bytes,
                                  const std::u16string& backupPath,
                                  const std::function<bool(const std::string&)>& worthKeeping = {});

}  // namespace FavoritesFile
