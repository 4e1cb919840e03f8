#include "favorites/FavoritesFile.h"

#include <algorithm>

#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr const char16_t* kTag = u"FavoritesMgr";

void LogFailure(int line, const char16_t* what, const std::u16string& path) {
  LogWrite(u"FavoritesFile.cpp", line, u"FavoritesFile::WriteReplacing", 2, kTag, u"%s (error %lu): %s", what,
           static_cast<unsigned long>(GetLastError()), path.c_str());
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// The bytes in a new file at `path`, flushed to the disk.
bool WriteFlushed(const std::u16string& path, std::string_view bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  const bool ok = WriteAll(file, bytes) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file);
  return ok && closed;
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

namespace FavoritesFile {

bool ReadWhole(const std::u16string& path, std::string* bytes) {
  bytes->clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  LARGE_INTEGER size{};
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
      if (got == 0) break;
      total += got;
    }
    bytes->resize(total);
  }
  CloseHandle(file);
  return ok;
}

bool WriteReplacing(const std::u16string& path, std::string_view bytes, const std::u16string& backupPath) {
  const std::u16string temporary = path + u".tmp";
  if (!WriteFlushed(temporary, bytes)) {
    LogFailure(__LINE__, u"cannot write the temporary file", temporary);
    DeleteFileW(temporary.c_str());
    return false;
  }
  if (!backupPath.empty() && Exists(path)) {
    std::string previous;
    const std::u16string backupTemporary = backupPath + u".tmp";
    if (!ReadWhole(path, &previous) || !WriteFlushed(backupTemporary, previous) ||
        !MoveFileExW(backupTemporary.c_str(), backupPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // The new content is still written: a backup is worth less than the save.
      LogFailure(__LINE__, u"cannot keep the previous file as the backup", backupPath);
      DeleteFileW(backupTemporary.c_str());
    }
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    LogFailure(__LINE__, u"cannot replace the file", path);
    DeleteFileW(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace FavoritesFile
