// FileOp: the mirror screen's acts on real files, through the shell's file
// operation with no owner window, and the path helpers around them. Each
// returns the shell's result, 0 on success. The one-path helpers take paths
// of at most 259 characters and fail without acting on a longer one.
//
// No state; the calling thread (the UI thread).
#pragma once

#include <string>

#include "winapi/types.h"

namespace FileOp {

// Longest path a one-path helper takes.
inline constexpr size_t kMaxPathChars = 259;

// FO_MOVE without confirmations.
[[nodiscard]] int MoveItem(const std::u16string& from, const std::u16string& to);
// FO_COPY without confirmations: it never moves.
[[nodiscard]] int CopyOrMove(const std::u16string& from, const std::u16string& to);
// FO_RENAME from the old to the new path; 0 without acting when the two are
// equal once blanks around them are trimmed.
[[nodiscard]] int RenameItem(const std::u16string& newPath, const std::u16string& oldPath);
// FO_DELETE of one path into the recycle folder, without confirmation.
[[nodiscard]] int RecycleItem(const std::u16string& path);

// Splits at the last "/" or "\" (the folder keeps it); false when there is none.
bool SplitPath(const std::u16string& path, std::u16string* folder, std::u16string* name);
// The text after the last "\" (else after the last "/"); "" when neither.
std::u16string FileNameOf(const std::u16string& path);
// True when the path's attributes can be read or reading them is denied.
bool PathExists(const std::u16string& path);
// The path exists and is a folder exactly when a folder is wanted.
bool ExistsAsKind(const std::u16string& path, bool folderWanted);
std::u16string WithoutTrailingSlash(std::u16string path);
// Case-blind, as the file system compares.
bool SamePath(const std::u16string& a, const std::u16string& b);
// path is root itself or lies below it (paths without a trailing slash).
bool IsSelfOrBelow(const std::u16string& path, const std::u16string& root);

}  // namespace FileOp

// FO_DELETE of a list of paths (each ended by a null character, the list by
// one more) into the recycle folder, asking first. 0 on success, 1 when it
// failed or was aborted (logged with the last error).
[[nodiscard]] int DeleteFile2RecycleWithTip(const std::u16string& pathList);
