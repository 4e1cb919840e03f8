/*
 * Compares a finished download with its announced length and screens paths that are meant to
 * follow a host name.
 */
#include "wallpaper/DownloadCheck.h"

#include "core/TextConv.h"
#include "winapi/file.h"
#include "winapi/thread.h"

bool IsDownloadComplete(OXHttp::HttpRequest request, const std::u16string& path) {
  const char* header = OXHttp::oxGetHttpHeader(request, "content-length");
  if (header == nullptr) return false;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // Closed first, because the open handle does not share deletion and DeleteFileW would fail.
  CloseHandle(file);
  // Header text that is no number parses as 0, so it passes just an empty file and otherwise gets
  // the file deleted.
  if (high == 0 && size != INVALID_FILE_SIZE && size == ParseUInt32Strict(header)) return true;
  (void)DeleteFileW(path.c_str());
  return false;
}

bool IsSafeHostPath(const std::u16string& path) {
  if (path.empty() || path.front() != u'/') return false;
  if (path.find(u"//") != std::u16string::npos || path.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : path) {
    if (c < 0x20 || c == 0x7F || c == u'@' || c == u'\\' || c == u':') return false;
  }
  return true;
}
