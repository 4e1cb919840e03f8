/*
 * Answers a picture request from a map of address to file, or starts a download that ends in
 * OnDownloadComplete. Starting one puts the download in m_pending and its observer in m_observers;
 * completion takes the download out, moves its file into the folder, records it and tells the
 * observers. They stay on record until RemoveObserver or Clear, and since they also hear of
 * addresses others asked for, each must compare the url with its own. The raw pointers in
 * m_pending are owned here and are deleted by the completion or by Clear.
 */
#include "notify/Download.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/DownloadedPicture.h"
#include "core/Log.h"
#include "notify/DownloadObserver.h"
#include "winapi/clock.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/wcrt.h"

namespace {

constexpr LPCWSTR kTag = u"Download";

// True for a folder as well: whatever holds the name counts, which the search for a free name
// relies on.
bool FileExists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool DirectoryExists(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Slashes become backslashes and doubled backslashes single ones.
std::u16string Normalise(std::u16string path) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  std::u16string out;
  for (char16_t c : path) {
    // Keeps the first backslash of a run and skips the rest: C:\a\/b is C:\a\\b after the
    // replacement and ends as C:\a\b. The leading pair of a UNC path shrinks to one too, and such
    // a path then fails IsAbsoluteDrivePath.
    if (c == u'\\' && !out.empty() && out.back() == u'\\') continue;
    out += c;
  }
  return out;
}

bool EnsureDirectory(const std::u16string& path) {
  if (DirectoryExists(path)) return true;
  // Makes missing parent folders too, and needs a full path. The last test below accepts a folder
  // that is there after all, whatever error was given.
  const int result = SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
  return result == ERROR_SUCCESS || result == ERROR_ALREADY_EXISTS || DirectoryExists(path);
}

// C:\x passes; C:x, which depends on the drive's current folder, does not. An empty path fails by
// its size, which also keeps the two index reads in range.
bool IsAbsoluteDrivePath(const std::u16string& path) {
  return path.size() >= 3 && path[1] == u':' && path[2] == u'\\';
}

// Only web addresses are fetched: no file://, no UNC or local path.
bool IsWebAddress(const std::u16string& url) {
  auto starts = [&](std::u16string_view prefix) {
    if (url.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char16_t c = url[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts(u"http://") || starts(u"https://");
}

// The address for the log: no query, where tickets travel.
std::u16string ForLog(const std::u16string& url) { return url.substr(0, url.find_first_of(u"?#")); }

}  // namespace

Download& Download::Instance() {
  static Download instance;
  return instance;
}

Download::~Download() { Clear(); }

// Each part of the path is made before the next is added. The result is remembered only when the
// last step worked, so after a failure the next call tries again.
std::u16string Download::CacheFolder() {
  if (!m_folder.empty()) return m_folder;
  WCHAR appData[MAX_PATH] = {};
  std::u16string path;
  if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) {
    path = Normalise(std::u16string(appData) + u"\\" + u"Karvest\\Orvix\\");
    if (!EnsureDirectory(path)) path.clear();
  }
  if (!path.empty()) {
    path = Normalise(path + u"Temp");
    if (!EnsureDirectory(path)) path.clear();
  }
  // Without the application-data part there is no folder: never one relative
  // to the current folder.
  if (!IsAbsoluteDrivePath(path)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"no application-data folder; pictures are not cached");
    return {};
  }
  path += u"\\MessageCenter\\";
  if (!EnsureDirectory(path)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the picture folder cannot be made");
    return {};
  }
  m_folder = path;
  return m_folder;
}

std::u16string Download::MakeCacheFileName(DWORD handle) {
  const std::u16string folder = CacheFolder();
  if (folder.empty()) return {};
  SYSTEMTIME now{};
  GetSystemTime(&now);
  WCHAR stamp[96] = {};
  // UTC fields without zero padding: hour 3, minute 4, second 9, millisecond 120 and handle 7 end
  // the stamp in 349127.
  swprintf_s(stamp, 96, u"%d%d%d%d%d%d%d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
             static_cast<int>(now.wMilliseconds + handle));
  // The digits alone can collide (1-11 and 11-1): a suffix keeps the name
  // unique in the folder and among this run's entries.
  std::u16string name = folder + stamp + u".jpg";
  // Counting starts at 2, so a taken X.jpg is followed by X_2.jpg and X_3.jpg. The name is only
  // looked up, not reserved.
  for (int n = 2; FileExists(name); ++n) {
    WCHAR suffix[16] = {};
    swprintf_s(suffix, 16, u"_%d", n);
    name = folder + stamp + suffix + u".jpg";
  }
  return name;
}

bool Download::Request(LPCWSTR url, DownloadObserver* observer) {
  if (!observer) return false;
  // Hearing a completion does not take an observer off the list, so it must call RemoveObserver
  // before it can ask again, even for a cached picture.
  if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return false;
  const std::u16string address = url ? url : u"";
  auto cached = m_cache.find(address);
  if (cached != m_cache.end()) {
    if (FileExists(cached->second)) {
      // A copy, because the observer may change the cache from its call, and the path it was given
      // would then point into a freed entry.
      const std::u16string path = cached->second;
      return observer->OnDownloaded(address.c_str(), path.c_str(), true);
    }
    // The file has gone from the disk, so the entry is dropped and the address fetched anew.
    m_cache.erase(cached);
  }
  if (!IsWebAddress(address)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"not a web address; not fetched");
    observer->OnDownloaded(address.c_str(), u"", false);
    return true;
  }
  auto download = std::make_unique<CZRHttpDownload>();
  download->SetUIInterface(this);
  download->ResetFormData();
  download->ClearRequestHeader();
  download->SetWithCookie(FALSE);
  download->SetLimits(kMaxPictureBytes, kPictureTimeMs);
  if (!download->Download(address.c_str(), nullptr, nullptr, 0)) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the download of %s did not start", ForLog(address).c_str());
    observer->OnDownloaded(address.c_str(), u"", false);
    return true;
  }
  // Ownership moves to the map only once the download has started; on the failure path above, the
  // unique_ptr deletes it.
  m_pending[download.release()] = address;
  m_observers.push_back(observer);
  return true;
}

bool Download::RemoveObserver(DownloadObserver* observer) {
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it == m_observers.end()) return false;
  m_observers.erase(it);
  return true;
}

void Download::Notify(const std::u16string& url, const std::u16string& path, bool ok) {
  // An observer may leave the list from its own call.
  const std::vector<DownloadObserver*> snapshot(m_observers.begin(), m_observers.end());
  for (DownloadObserver* observer : snapshot) {
    // Looks in the live list again: an observer that an earlier one removed during this round may
    // already be destroyed, and its pointer must not be called.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) continue;
    observer->OnDownloaded(url.c_str(), path.c_str(), ok);
  }
}

void Download::OnDownloadComplete(CZRHttpDownload* download, DWORD error) {
  if (!download) return;
  auto pending = m_pending.find(download);
  if (pending == m_pending.end()) return;
  // Copied because the erase frees the entry. The entry goes before anyone is notified, so a Clear
  // called by an observer does not delete the same download twice.
  const std::u16string url = pending->second;
  m_pending.erase(pending);
  // From here on every return deletes the download.
  std::unique_ptr<CZRHttpDownload> owned(download);
  if (error != 0) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"the download of %s failed (%lu)", ForLog(url).c_str(), error);
    Notify(url, u"", false);
    return;
  }
  const std::u16string path = MakeCacheFileName(download->Handle());
  if (path.empty()) {
    Notify(url, u"", false);
    return;
  }
  bool ok = false;
  if (download->MoveDownloadFile(path.c_str(), TRUE) && FileExists(path) && KeepDownloadedPicture(path, kTag)) {
    auto old = m_cache.find(url);
    // Two observers can fetch the same address at once. The later file takes over the entry and
    // the earlier one is deleted here, as Clear deletes only files the map still names.
    if (old != m_cache.end() && old->second != path) (void)DeleteFileW(old->second.c_str());
    m_cache[url] = path;
    ok = true;
  }
  owned.reset();
  Notify(url, path, ok);
  // A completion adds at most one entry, so removing one brings 51 back to 50.
  if (m_cache.size() > kMaxCached) {
    auto victim = m_cache.begin();
    if (victim->first == url) ++victim;
    if (victim != m_cache.end()) {
      (void)DeleteFileW(victim->second.c_str());
      m_cache.erase(victim);
    }
  }
}

std::u16string Download::CachedPath(const std::u16string& url) const {
  auto it = m_cache.find(url);
  return it == m_cache.end() ? std::u16string() : it->second;
}

// Observers are not told of the cancelled downloads. The folder is forgotten too, so the next need
// for it looks it up and makes it again.
void Download::Clear() {
  for (auto& [download, url] : m_pending) {
    download->CancelDownload();
    delete download;
  }
  m_pending.clear();
  for (const auto& [url, path] : m_cache) (void)DeleteFileW(path.c_str());
  m_cache.clear();
  m_observers.clear();
  m_folder.clear();
}
