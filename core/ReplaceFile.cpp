#include "core/ReplaceFile.h"

#include <algorithm>

#include "core/Log.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

constexpr LPCWSTR kLogFile = u"ReplaceFile.cpp";

void LogFailure(LPCWSTR what, const std::u16string& path) {
  LogWrite(kLogFile, 0, u"WriteFileReplacing", 3, u"ReplaceFile", u"%s %s failed, errCode=%d", what, path.c_str(),
           static_cast<int>(GetLastError()));
}

}  // namespace

std::u16string ReplacingTemporaryOf(const std::u16string& target) { return target + u".new"; }

bool WriteFileReplacing(const std::u16string& target, const void* bytes, size_t size) {
  if (target.empty() || (size > 0 && bytes == nullptr) || size > 0x7FFFFFFF) return false;
  const std::u16string temporary = ReplacingTemporaryOf(target);
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    LogFailure(u"creating", temporary);
    return false;
  }
  DWORD written = 0;
  bool ok = size == 0 || (WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size);
  ok = ok && FlushFileBuffers(file);
  if (!ok) LogFailure(u"writing", temporary);
  CloseHandle(file);
  if (ok && !MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    LogFailure(u"replacing", target);
    ok = false;
  }
  if (!ok) (void)DeleteFileW(temporary.c_str());
  return ok;
}

bool ReadFilePrefix(const std::u16string& path, size_t maxBytes, std::vector<BYTE>& bytes, bool* truncated) {
  bytes.clear();
  if (truncated) *truncated = false;
  if (path.empty()) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // Room for what the file holds now (one byte more to see its end), not
  // for the most it may hold: callers pass limits of megabytes for files of
  // a few kilobytes, and a buffer of the limit is touched in full.
  LARGE_INTEGER size{};
  const size_t now = GetFileSizeEx(file, &size) && size.QuadPart > 0 ? static_cast<size_t>(size.QuadPart) : 0;
  bytes.resize(std::min(maxBytes, std::max<size_t>(now, 4095) + 1));
  size_t done = 0;
  bool ok = true;
  while (done < maxBytes) {
    // A file that grew while it is read gets more room, doubling.
    if (done == bytes.size()) bytes.resize(std::min(maxBytes, done * 2));
    DWORD read = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    if (!ReadFile(file, bytes.data() + done, want, &read, nullptr)) {
      ok = false;
      break;
    }
    if (read == 0) break;
    done += read;
  }
  if (ok && done == maxBytes && truncated) {
    BYTE extra = 0;
    DWORD read = 0;
    *truncated = ReadFile(file, &extra, 1, &read, nullptr) && read == 1;
  }
  CloseHandle(file);
  bytes.resize(ok ? done : 0);
  return ok;
}
