/*
 * Reads a file into memory in one call, and replaces a file while saving what it held.
 * WriteReplacing fetches the old content through ReadWhole before it writes, because the write
 * destroys it. A failed backup is logged but does not turn a successful write into a failure.
 */
#include "favorites/FavoritesFile.h"

#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

namespace FavoritesFile {

bool ReadWhole(const std::u16string& path, std::string* bytes) {
  bytes->clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  LARGE_INTEGER size{};
  // The size limit also keeps the DWORD cast in the read loop from truncating the count.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 &&
            static_cast<unsigned long long>(size.QuadPart) <= kMaxFileSize;
  if (ok) {
    bytes->resize(static_cast<size_t>(size.QuadPart));
    size_t total = 0;
    while (total < bytes->size()) {
      DWORD got = 0;
      if (!ReadFile(file, bytes->data() + total, static_cast<DWORD>(bytes->size() - total), &got, nullptr)) {
        ok = false;
        break;
      }
      // Writers are let in by the share mode, so the file can shrink after its size was taken; the
      // buffer is then cut to what was read.
      if (got == 0) break;
      total += got;
    }
    bytes->resize(total);
  }
  CloseHandle(file);
  return ok;
}

bool WriteReplacing(const std::u16string& path, std::string_view bytes, const std::u16string& backupPath,
                    const std::function<bool(const std::string&)>& worthKeeping) {
  std::string previous;
  // An empty backup path turns the backup off, and an unreadable or oversized old file is replaced
  // without one.
  const bool hadPrevious = !backupPath.empty() && Exists(path) && ReadWhole(path, &previous);
  if (!WriteFileReplacing(path, bytes.data(), bytes.size())) return false;
  // Only once the new content stands, and only a previous content that is
  // worth more than the backup already there.
  if (hadPrevious && (!worthKeeping || worthKeeping(previous)) &&
      !WriteFileReplacing(backupPath, previous.data(), previous.size())) {
    LogWrite(u"FavoritesFile.cpp", __LINE__, u"FavoritesFile::WriteReplacing", 2, u"FavoritesMgr",
             u"the previous file is not kept as the backup: %s", backupPath.c_str());
  }
  return true;
}

}  // namespace FavoritesFile
