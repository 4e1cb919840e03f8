// The Windows attributes that a Linux file system has no place for
// (read-only, hidden, system, archive, ...), kept in a side store.
//
// The store is <root>/fileattrs.json: a map from the host path below the root
// (with the case the host has) to the attribute bits, holding only files
// whose bits differ from the default (FILE_ATTRIBUTE_ARCHIVE for a file,
// none for a folder). The file functions keep it in step: a created file
// starts afresh, a move carries the bits along, a delete forgets them. A
// change made behind the platform's back (a host rename) is not seen. Names
// starting with "." are not hidden by themselves, as on Windows.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "winapi/types.h"

namespace winapi::detail {

// The bits that SetFileAttributesW may change.
constexpr DWORD kSettableAttributes = 0x1 | 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x2000;

// What GetFileAttributesW reports for an existing host file.
DWORD AttributesOf(const std::filesystem::path& host, const struct stat& st);

// The stored bits of one folder's entries, taken under the store's lock
// once, so that a folder's walk does not lock and look up per entry.
class FolderAttributes {
 public:
  explicit FolderAttributes(const std::filesystem::path& folder);
  // What AttributesOf reports for the entry of that host name.
  DWORD Of(const std::string& name, bool isDirectory) const;

 private:
  std::map<std::string, DWORD> m_stored;  // by host name
};

// Replaces the stored bits (settable ones only; FILE_ATTRIBUTE_NORMAL alone
// clears them all).
void StoreAttributes(const std::filesystem::path& host, bool isDirectory, DWORD attributes);

// Forgets the bits of a path and of everything below it.
void ForgetAttributes(const std::filesystem::path& host);

// Moves the bits of a path and of everything below it.
void MoveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives `to` the bits of `from` (a file copy).
void CopyAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace winapi::detail
