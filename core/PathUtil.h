// The folders every file of the library lives in, with their exact separators,
// their creation and their failure results, in a wide and a narrow (UTF-8)
// form. The host names its folders through three environment variables:
// "OrvixBinPath", "OrvixAppsPath", "OrvixSysAppsPath".
//
// A variable that is missing, empty, of 260 characters or more, or not an
// absolute path with a drive letter ("C:\...") is treated as not set: the
// folder functions built on it give an empty result and say why in the log.
// A relative bin folder would make the lazy bindings load a library found
// wherever the process happens to stand, so nothing is ever built from one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "winapi/types.h"

namespace Util {

// Every "/" becomes "\", then each non-overlapping pair of backslashes one
// backslash (three in a row become two, four become two).
void NormalizePathSlashes(std::u16string& path);

// The bin folder, value of "OrvixBinPath" with exactly one "\" at the end,
// normalised; empty when the variable is not set (see above).
std::u16string GetBinPath();

// The path of a library in the bin folder, for every lazy binding to load.
// Empty (and a log line) when the bin folder is not set, or when the name is
// not a bare file name (empty, "." or "..", or holding "\", "/" or ":"), so a
// library is never loaded by bare name or from outside the bin folder.
std::u16string GetBinLibraryPath(LPCWSTR libraryName);
// Loads a library of the bin folder by that path; null when there is no path
// (see above) or the library cannot be loaded. Every lazy binding goes
// through here.
HMODULE LoadBinLibrary(LPCWSTR libraryName);

// The name of the folder above the bin folder (C:\Apps\Orvix\3.1.2\bin gives
// 3.1.2), read with the ANSI call; empty when the variable is not set.
std::string GetClientVersionFolder();

// "OrvixAppsPath", normalised, no backslash added: UTF-8 and wide.
std::string GetAppsPath();
std::u16string GetAppsPathW();

bool PathExistsUtf8(const char* path);
// True only when the folder was created (false when it already existed).
bool CreateDirectoryUtf8(const char* path);

}  // namespace Util

namespace PathUtil {

// Up to and including the last separator, ignoring one at the very end; the
// path unchanged when it has no other separator; empty for an empty path.
std::u16string GetParentDir(LPCWSTR path);

// The install data folder: the bin folder's parent + "Data\". Not created;
// empty when the bin folder is not set.
std::u16string GetDataDir();

// The Documents folder + "\"; empty when the shell does not know it.
std::u16string GetDocumentsDir();
std::string GetDocumentsDirA();

// Documents + "Karvest Files\Orvix\", created. Empty when Documents is unknown
// or the folder cannot be created.
std::u16string GetUserDataDir();
std::string GetUserDataDirA();

// The per-user folder + "All Users\", created; empty when the per-user
// folder is.
std::u16string GetAllUsersDataDir();
std::string GetAllUsersDataDirA();

// The per-user folder + the account number in decimal + "\", created; empty
// when the per-user folder is.
std::u16string GetAccountDataDir(uint32_t account);
// The narrow form (UTF-8): the per-user folder + the account number + "\",
// created; "" when it neither exists nor can be created.
std::string GetAccountDataDirA(uint32_t account);

// The apps folder, a backslash unless it ends in one, the id in decimal and a
// backslash, written into the zero-filled buffer. False when the buffer is
// null, the apps folder is not set or cannot be created, or the path does not
// fit. The application's own folder is not created.
bool GetAppFolderA(uint32_t appId, char* buffer, size_t bufferSize = MAX_PATH);

}  // namespace PathUtil

// The roaming application-data folder, asked to be created, as UTF-8 with a
// backslash appended; empty when the shell does not know it.
std::string GetAppDataDirUtf8();
// GetAppDataDirUtf8() + "Karvest\Orvix\", created; empty when the shell does
// not know the folder or it cannot be created.
std::string GetAppDataProductDir();
// GetAppDataProductDir() + "Temp", no trailing backslash, created.
std::string GetProductTempDir();
// "OrvixSysAppsPath", normalised, no backslash added.
std::u16string GetSysAppsPath();

// The file name of a URL or path: cut at the first "?", then what follows the
// last "/" (or the last "\" when there is no "/"). Empty for null.
std::string FileNameFromUrl(const char* url);
