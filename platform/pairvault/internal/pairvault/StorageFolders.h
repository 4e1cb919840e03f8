// Platform-internal: where the storage files of an application and of a user
// live, for the modules that open them by name (infohub's wrappers).
//
//   application  <install data folder><appId>\<name>, the install data folder
//                being the bin folder's parent followed by "Data\" (bin folder
//                C:\Orvix\1.0.0\bin gives C:\Orvix\1.0.0\Data\0\LCSetting.db)
//   user         <Documents>\Karvest Files\Orvix\<account>\<name>, or
//                ...\Orvix\All Users\<name> for account 0 (nobody logged in)
//
// The folders are created on open. A name must be a plain file name: empty
// names, separators, drive colons and "." or ".." are refused, so a caller's
// text never reaches outside its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "winapi/types.h"

namespace pairvault::internal {

// The Windows path of a storage file, or empty (with a log line) when the name
// is not a plain file name or the folder is unknown ("OrvixBinPath" unset,
// empty or relative; no Documents folder).
std::optional<std::u16string> AppStoragePath(DWORD appId, std::string_view utf8Name);
std::optional<std::u16string> UserStoragePath(DWORD account, std::string_view utf8Name);

// Opens the storage file of those paths; 0 on failure.
DWORD OpenStorageForApp(DWORD appId, std::string_view utf8Name);
DWORD OpenStorageForAccount(DWORD account, std::string_view utf8Name);

}  // namespace pairvault::internal
