/*
 * Appends .tmp to the target's path, writes the bytes there and moves the result over the target.
 * Once the path is accepted, a failing step ends in Fail, which logs the last error and supplies
 * the false result.
 */
#include "search/FileReplace.h"

#include <string>

#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

bool Fail(LPCWSTR step, LPCWSTR path) {
  LogWrite(u"file", __LINE__, u"func", 2, u"FileReplace", u"%s failed (error %lu) for %s", step,
           static_cast<unsigned long>(GetLastError()), path);
  return false;
}

}  // namespace

bool WriteFileReplacing(LPCWSTR path, std::string_view bytes) {
  if (!path || !*path) return false;
  const std::u16string temporary = std::u16string(path) + u".tmp";
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return Fail(u"creating the temporary file", path);
  size_t written = 0;
  bool ok = true;
  // A write may take fewer bytes than asked, so the loop resumes at written. Zero bytes count as
  // failure, or it might never end.
  while (ok && written < bytes.size()) {
    DWORD chunk = 0;
    ok = WriteFile(file, bytes.data() + written, static_cast<DWORD>(bytes.size() - written), &chunk, nullptr) &&
         chunk > 0;
    written += chunk;
  }
  ok = ok && FlushFileBuffers(file);
  // The file was opened without sharing, so the move needs it closed.
  CloseHandle(file);
  if (ok && MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  // Logged before the delete, which may overwrite the last error.
  const bool logged = Fail(ok ? u"renaming the temporary file" : u"writing the temporary file", path);
  DeleteFileW(temporary.c_str());
  return logged;
}
