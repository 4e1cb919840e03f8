// Helpers shared by the file, INI, registry and shell parts of winapi: case
// folding as Windows compares names, errno to Win32 errors, file times, the
// temporary-file-and-rename write, and the log line of a failed check.
#pragma once

#include <sys/stat.h>

#include <cstdarg>
#include <filesystem>
#include <string>
#include <string_view>

#include "winapi/types.h"

namespace winapi::detail {

// The upper-case form names are compared in (Unicode simple case mapping).
char16_t FoldUpper(char16_t c);
std::u16string FoldUpper(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
int CompareNoCase(std::u16string_view a, std::u16string_view b);

// Whether a name matches a FindFirstFileW pattern (the DOS rules of '*', '?'
// and '.').
bool DosNameMatches(std::u16string_view pattern, std::u16string_view name, bool caseSensitive);

// Length of a null-terminated wide text (0 for null).
size_t WideLength(const WCHAR* text);
std::u16string_view WideView(const WCHAR* text);

// Copies text into a caller's buffer of `capacity` characters, always
// terminated; returns false (and copies nothing) when it does not fit.
bool CopyToBuffer(std::u16string_view text, WCHAR* buffer, size_t capacity);

// The Win32 error for an errno value.
DWORD ErrorFromErrno(int error);

// ERROR_FILE_NOT_FOUND when the parent folder of the path exists, else
// ERROR_PATH_NOT_FOUND, as Windows tells a missing file from a missing folder.
DWORD NotFoundError(const std::filesystem::path& hostPath);

// FILETIME (100 ns since 1601) to and from host time.
FILETIME FileTimeFromTimespec(const struct timespec& ts);
struct timespec TimespecFromFileTime(const FILETIME& ft);

// The birth time of a file when the host knows it, else its last write time.
struct timespec BirthTime(const std::filesystem::path& hostPath, const struct stat& st);

// A name for this process's temporary file in the folder of `target`:
// ".pandrel-tmp-" with a tag of the target's name, the writer's process id
// and a serial, so that what a killed writer left is known for what it is.
std::filesystem::path TemporarySibling(const std::filesystem::path& target, unsigned serial);
std::filesystem::path TemporarySibling(const std::filesystem::path& target, long pid, unsigned serial);

// Removes the temporary files beside `target` that writers of it in
// processes that have ended left behind (and those of the older form, which
// named no target); a live process's are never touched. The second form does
// so the first time this process opens the target.
void RemoveStaleTemporaries(const std::filesystem::path& target);
void RemoveStaleTemporariesOnce(const std::filesystem::path& target);

// Writes the bytes to a temporary file beside `target`, flushes it and renames
// it over the target, so a crash never leaves a half-written file; what
// earlier writers killed mid-write left beside it is removed first. Returns 0
// or the errno that failed.
int AtomicWriteFile(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; false (errno in *error) when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes, int* error = nullptr);

// One fault line (LogFault), prefixed with the part of winapi that logs it.
void LogLine(const char* part, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace winapi::detail
