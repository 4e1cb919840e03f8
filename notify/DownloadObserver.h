// The observer of the message-centre picture cache (Download): told of every
// completion, each time with the address it was for.
#pragma once

#include "winapi/types.h"

class DownloadObserver {
 public:
  virtual ~DownloadObserver() = default;
  // url: the requested address; path: the cached file (empty when the fetch
  // did not start or failed); ok: the file is in the cache.
  virtual bool OnDownloaded(LPCWSTR url, LPCWSTR path, bool ok) {
    (void)url;
    (void)path;
    (void)ok;
    return false;
  }
};
