// The WinINet URL cache, as far as a reader of it needs: an address's entry
// with the local file that holds its body. The cache is empty until
// sim/winapi/urlcache_sim.h adds entries; nothing here downloads.
#pragma once

#include "winapi/types.h"

#define NORMAL_CACHE_ENTRY 0x00000001u

typedef struct _INTERNET_CACHE_ENTRY_INFOW {
  DWORD dwStructSize;
  LPWSTR lpszSourceUrlName;
  LPWSTR lpszLocalFileName;
  DWORD CacheEntryType;
  DWORD dwUseCount;
  DWORD dwHitRate;
  DWORD dwSizeLow;
  DWORD dwSizeHigh;
  FILETIME LastModifiedTime;
  FILETIME ExpireTime;
  FILETIME LastAccessTime;
  FILETIME LastSyncTime;
  LPWSTR lpHeaderInfo;
  DWORD dwHeaderInfoSize;
  LPWSTR lpszFileExtension;
  union {
    DWORD dwReserved;
    DWORD dwExemptDelta;
  };
} INTERNET_CACHE_ENTRY_INFOW, *LPINTERNET_CACHE_ENTRY_INFOW;

extern "C++" {
// The entry of an address (compared exactly as given). The record and its
// texts (the address, the local file's Windows path, its extension) are
// written into the caller's buffer, the texts after the record; *size is the
// buffer's size in bytes and, on success or ERROR_INSUFFICIENT_BUFFER, becomes
// the size the entry needs. An address without an entry fails with
// ERROR_FILE_NOT_FOUND; a null size with ERROR_INVALID_PARAMETER. The size and
// times are the local file's when it exists (an entry whose file is gone is
// still reported, as the cache's index outlives its files).
BOOL WINAPI GetUrlCacheEntryInfoW(LPCWSTR lpszUrlName, LPINTERNET_CACHE_ENTRY_INFOW lpCacheEntryInfo,
                                  LPDWORD lpcbCacheEntryInfo);
}
