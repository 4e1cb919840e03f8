// Download: the process-wide downloader and cache of the message card's
// pictures. A row asks for an address and names itself as observer; a picture
// fetched before in this run is answered at once from its file, any other is
// fetched (http and https only) and moved into the cache folder
// (%APPDATA%\Karvest\Orvix\Temp\MessageCenter\) under a time-based ".jpg"
// name unique in the folder. Every observer on record hears every completion,
// success or failure; a failed download is dropped at once. The cache keeps
// at most 50 pictures (the first address in order goes, never the one just
// added) and deletes this run's files when it is cleared, at unload.
//
// UI thread only.
#pragma once

#include <list>
#include <map>
#include <string>

#include "sharedkit/ZRHttpDownload.h"
#include "winapi/types.h"

class DownloadObserver;

class Download final : public CZRHttpDownloadSink {
 public:
  static constexpr size_t kMaxCached = 50;
  // A message's picture: past either bound the download fails; a file that
  // does not decode as a picture is not cached.
  static constexpr uint64_t kMaxPictureBytes = 4u << 20;
  static constexpr DWORD kPictureTimeMs = 60000;

  static Download& Instance();

  // False without an observer or while the observer has a request on record;
  // otherwise true (an address that cannot be fetched is answered at once with
  // (url, "", false)). A cached picture whose file exists is answered at once
  // with the observer's own result, and the observer is not put on record.
  bool Request(LPCWSTR url, DownloadObserver* observer);
  // True when the observer was on record.
  bool RemoveObserver(DownloadObserver* observer);
  // Cancels every pending download, deletes every cached file, forgets every
  // observer.
  void Clear();

  void OnDownloadComplete(CZRHttpDownload* download, DWORD error) override;

  // For tests and the demo.
  [[nodiscard]] size_t PendingCount() const { return m_pending.size(); }
  [[nodiscard]] size_t CachedCount() const { return m_cache.size(); }
  [[nodiscard]] size_t ObserverCount() const { return m_observers.size(); }
  // The cached file of an address, or empty.
  [[nodiscard]] std::u16string CachedPath(const std::u16string& url) const;
  // The cache folder with its trailing backslash, made on first need; empty
  // when it cannot be made (nothing is cached then).
  std::u16string CacheFolder();

 private:
  Download() = default;
  ~Download() override;

  std::u16string MakeCacheFileName(DWORD handle);
  void Notify(const std::u16string& url, const std::u16string& path, bool ok);

  std::map<CZRHttpDownload*, std::u16string> m_pending;
  std::map<std::u16string, std::u16string> m_cache;
  std::list<DownloadObserver*> m_observers;
  std::u16string m_folder;
};
