// GetUrlCacheEntryInfoW over an index kept in memory.

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "fs_common.h"
#include "path_map.h"
#include "winapi/error.h"
#include "winapi/urlcache_sim.h"
#include "winapi/wininet.h"

namespace {

struct UrlCache {
  std::mutex mutex;
  uint64_t generation = 0;
  std::map<std::u16string, std::u16string> entries;  // address -> local file

  void Refresh() {
    const uint64_t now = winapi::detail::RootGeneration();
    if (now == generation) return;
    generation = now;
    entries.clear();
  }
};

UrlCache& Cache() {
  static UrlCache* cache = new UrlCache();
  return *cache;
}

constexpr size_t kTextAlign = alignof(char16_t);

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL WINAPI GetUrlCacheEntryInfoW(LPCWSTR lpszUrlName, LPINTERNET_CACHE_ENTRY_INFOW lpCacheEntryInfo,
                                  LPDWORD lpcbCacheEntryInfo) {
  if (!lpszUrlName || !lpcbCacheEntryInfo) return Fail(ERROR_INVALID_PARAMETER);
  std::u16string url(lpszUrlName);
  std::u16string local;
  {
    UrlCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    cache.Refresh();
    auto it = cache.entries.find(url);
    if (it == cache.entries.end()) return Fail(ERROR_FILE_NOT_FOUND);
    local = it->second;
  }
  const size_t textStart = RoundUp(sizeof(INTERNET_CACHE_ENTRY_INFOW), kTextAlign);
  const size_t needed = textStart + (url.size() + 1 + local.size() + 1) * sizeof(char16_t);
  if (needed > 0xFFFFFFFFu) return Fail(ERROR_INSUFFICIENT_BUFFER);
  const DWORD given = *lpcbCacheEntryInfo;
  *lpcbCacheEntryInfo = static_cast<DWORD>(needed);
  if (!lpCacheEntryInfo || given < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);

  auto* bytes = reinterpret_cast<unsigned char*>(lpCacheEntryInfo);
  std::memset(bytes, 0, needed);
  auto* urlText = reinterpret_cast<char16_t*>(bytes + textStart);
  char16_t* localText = urlText + url.size() + 1;
  url.copy(urlText, url.size());
  local.copy(localText, local.size());

  INTERNET_CACHE_ENTRY_INFOW& info = *lpCacheEntryInfo;
  info.dwStructSize = sizeof(INTERNET_CACHE_ENTRY_INFOW);
  info.lpszSourceUrlName = urlText;
  info.lpszLocalFileName = localText;
  info.CacheEntryType = NORMAL_CACHE_ENTRY;
  const size_t slash = local.find_last_of(u"\\/");
  const size_t dot = local.rfind(u'.');
  if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)) {
    info.lpszFileExtension = localText + dot + 1;
  }
  const winapi::detail::MappedPath mapped = winapi::detail::MapPath(local);
  struct stat st {};
  if (mapped.ok() && ::stat(mapped.host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    info.dwSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    info.dwSizeHigh = static_cast<DWORD>(size >> 32);
    info.LastModifiedTime = winapi::detail::FileTimeFromTimespec(st.st_mtim);
    info.LastAccessTime = winapi::detail::FileTimeFromTimespec(st.st_atim);
    info.LastSyncTime = info.LastModifiedTime;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

namespace sim::winapi {

void AddUrlCacheEntry(std::u16string_view url, std::u16string_view localFile) {
  UrlCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.Refresh();
  cache.entries[std::u16string(url)] = std::u16string(localFile);
}

void ClearUrlCache() {
  UrlCache& cache = Cache();
  std::lock_guard lock(cache.mutex);
  cache.Refresh();
  cache.entries.clear();
}

}  // namespace sim::winapi
