/*
 * Fetches a wallpaper catalogue, its thumbnails and the chosen pictures over HTTP into a cache
 * folder, and reports back through callbacks. DownloadFloatWindowData starts the chain:
 * OnCatalogue parses the reply or falls back to the cached copy, then DownloadThumb and OnThumb
 * take turns moving m_nextThumb until a batch of twelve ends, and StartThumbs goes on with the
 * next one. SelectWallpaper indexes m_shown, the entries handed out since the last Cancel or
 * catalogue load, and DownloadNextPicture and OnPicture take turns over m_chosenIds. The finished
 * paths in m_ready are what SaveChoiceToHistory later records.
 */
#include "wallpaper/DownloadBackground.h"

#include <algorithm>

#include "core/ConfigString.h"
#include "core/DownloadedPicture.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "infohub/infohub.h"
#include "wallpaper/DownloadCheck.h"
#include "wallpaper/WallpaperFiles.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/shell.h"
#include "winapi/sysmetrics.h"

namespace {

constexpr LPCWSTR kLogFile = u"downloadbackground";
// A catalogue is a few hundred entries; far more is no catalogue.
constexpr size_t kMaxCatalogueBytes = 8 * 1024 * 1024;

#define BKG_LOG(func, ...) LogWrite(kLogFile, __LINE__, func, 3, u"UpdateBackground", __VA_ARGS__)

std::u16string Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

std::u16string BaseUrl() { return LoadConfigString(u"OD_BACKGROUND_URL"); }

bool IsOk(OXHttp::HttpRequest request) {
  return OXHttp::oxGetHttpCode(request) == 200 && OXHttp::oxIsSuccess(request);
}

}  // namespace

DownloadBackground::DownloadBackground() { OXHttp::oxHttpStartup(); }

DownloadBackground::~DownloadBackground() {
  // Set before the cancelling, so a callback that runs while requests are being cancelled finds
  // the flag and stays silent. The catalogue request goes too, since its context is this object.
  m_cancelled = true;
  CancelRequests(true);
}

std::u16string DownloadBackground::GetWallpaperFilePath() {
  const std::u16string shared = PathUtil::GetAllUsersDataDir();
  // Callers append a bare file name, so the trailing backslash has to stay. With no shared data
  // folder the result is empty and those names become relative paths.
  std::u16string folder = shared.empty() ? std::u16string() : shared + u"Wallpaper\\";
  // The second look at the attributes covers a creation that failed because the folder had
  // appeared in the meantime: the failure is logged only when the folder is still missing.
  if (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES &&
      SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS &&
      GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) {
    BKG_LOG(u"DownloadBackground::GetWallpaperFilePath", u"%s", u"创建文件夹失败!");
  }
  BKG_LOG(u"DownloadBackground::GetWallpaperFilePath", u"%s", folder.c_str());
  return folder;
}

std::u16string DownloadBackground::ScreenSizeName(int width, int height) {
  const std::string text = std::to_string(width) + "_" + std::to_string(height);
  for (const char* known : {"1280_800", "1024_768", "1366_768", "1440_900"}) {
    if (text == known) return std::u16string(text.begin(), text.end());
  }
  return u"1440_900";
}

namespace {

std::u16string ExtensionOf(int type) {
  switch (type) {
    case 1:
    case 2:
      return u".jpg";
    case 3:
      return u".gif";
    case 4:
      return u".swf";
    default:
      return {};
  }
}

}  // namespace

std::u16string DownloadBackground::GetPictureExt(int type, uint32_t id) {
  return GetWallpaperFilePath() + Decimal(id) + ExtensionOf(type);
}

std::u16string DownloadBackground::GetThumbPath(uint32_t thumbId) {
  // The percent signs are ordinary characters of the file name, so this path must be passed as an
  // argument and never as a format string.
  return GetWallpaperFilePath() + Decimal(thumbId) + u"%Thumb%.jpg";
}

std::u16string DownloadBackground::GetThumbUrl(uint32_t thumbId) {
  return BaseUrl() + u"pic/" + Decimal(thumbId) + u"/thumb.jpg";
}

std::u16string DownloadBackground::GetPictureUrl(int type, uint32_t id) {
  return BaseUrl() + u"pic/" + Decimal(id) + u"/" +
         ScreenSizeName(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)) + ExtensionOf(type);
}

// A total of 0 means the size is unknown and reads as 0 percent. The multiplication runs only
// while received is below total, so 300 of 1200 gives 30000 / 1200 = 25 and an overshoot gives
// 100.
int DownloadBackground::PercentOf(uint64_t received, uint64_t total) {
  if (total == 0) return 0;
  const uint64_t percent = received >= total ? 100 : received * 100 / total;
  return static_cast<int>(std::min<uint64_t>(percent, 100));
}

// In a set each picture weighs one part of count + 1, and the position adds full parts in advance.
// The second of three at 50 percent gives (50 + 200) / 4 = 62; the first at 0 gives 25 and the
// last at 100 gives 100. A single picture passes its own percentage through.
int DownloadBackground::SetPercent(int picturePercent, int position, int count) {
  if (count <= 1) return std::clamp(picturePercent, 0, 100);
  const int64_t value = (static_cast<int64_t>(picturePercent) + 100 * static_cast<int64_t>(position)) / (count + 1);
  return static_cast<int>(std::clamp<int64_t>(value, 0, 100));
}

// Starts afresh: the index, the shown entries and the catalogue are dropped before the request,
// because ParseJson appends to m_catalogue. A picture download already running is left alone.
bool DownloadBackground::DownloadFloatWindowData(ThumbCallback callback, void* context) {
  m_thumbCallback = callback;
  m_thumbContext = context;
  m_cancelled = false;
  m_nextThumb = 0;
  // A thumbnail of the old catalogue must not land in the new one.
  if (m_thumbRequest != 0) OXHttp::CancelAsyncDownload(m_thumbRequest);
  m_thumbRequest = 0;
  m_shown.clear();
  m_catalogue.clear();
  const std::u16string folder = GetWallpaperFilePath();
  m_catalogueFilePath = folder + u"info_new.json";
  (void)DeleteFileW(m_catalogueFilePath.c_str());
  if (m_catalogueRequest != 0) OXHttp::CancelAsyncDownload(m_catalogueRequest);
  const std::string url = WideToUtf8(BaseUrl() + u"floatwindow.js");
  const std::string path = WideToUtf8(m_catalogueFilePath);
  m_catalogueRequest = OXHttp::oxAsyncDownload(url.c_str(), nullptr, path.c_str(),
                                               &DownloadBackground::DownloadJsonCallback, this, nullptr);
  if (m_catalogueRequest == 0) BKG_LOG(u"DownloadBackground::DownloadFloatWindowData", u"%s", u"目录下载没有开始");
  return true;
}

// The HTTP layer gets a plain function and this object as context. Without a context no object can
// take over the request, so it is freed here.
void DownloadBackground::DownloadJsonCallback(OXHttp::HttpRequest request, void* context) {
  if (context == nullptr) {
    BKG_LOG(u"DownloadBackground::DownloadJsonCallback", u"%s", u"Json下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<DownloadBackground*>(context)->OnCatalogue(request);
}

// Tries the fresh catalogue and then the cached one, and starts the thumbnails from whichever
// filled m_catalogue. It runs to the end after Cancel too: the file is still cached, while
// DownloadThumb and CallNoEntries stop at the cancelled flag.
void DownloadBackground::OnCatalogue(OXHttp::HttpRequest request) {
  if (request == m_catalogueRequest) m_catalogueRequest = 0;
  const std::u16string folder = GetWallpaperFilePath();
  const std::u16string cached = folder + u"info.json";
  const std::u16string fresh = folder + u"info_new.json";
  bool parsed = false;
  if (IsOk(request)) {
    parsed = ParseJson(fresh);
    if (parsed) {
      if (ReplaceCachedCatalogue(fresh, cached)) m_catalogueFilePath = cached;
    } else {
      BKG_LOG(u"DownloadBackground::DownloadJsonCallback", u"%s", u"the new catalogue does not parse; the cache serves");
      (void)DeleteFileW(fresh.c_str());
    }
  }
  // Tests parsing, not emptiness: a fresh catalogue that parses to no entries does not bring back
  // the cached one and ends in CallNoEntries.
  if (!parsed) {
    m_catalogue.clear();
    (void)ParseJson(cached);
  }
  if (!m_catalogue.empty()) {
    DownloadThumb();
  } else {
    CallNoEntries(kBatch);
  }
  OXHttp::oxFreeHttp(request);
}

bool DownloadBackground::ReplaceCachedCatalogue(const std::u16string& fresh, const std::u16string& cached) {
  if (MoveFileExW(fresh.c_str(), cached.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  BKG_LOG(u"DownloadBackground::DownloadJsonCallback", u"the catalogue stays beside the cache: %d",
          static_cast<int>(GetLastError()));
  return false;
}

void DownloadBackground::CallNoEntries(int times) {
  for (int i = 0; i < times && m_thumbCallback != nullptr && !m_cancelled; ++i) {
    m_thumbCallback(kBatch, 0, false, false, true, u"", m_thumbContext);
  }
}

bool DownloadBackground::ParseJson(const std::u16string& path) {
  std::vector<BYTE> bytes;
  bool truncated = false;
  if (!ReadFilePrefix(path, kMaxCatalogueBytes, bytes, &truncated) || truncated) {
    BKG_LOG(u"DownloadBackground::ParseJson", u"%s", u"Json的Root对象为空");
    return false;
  }
  std::vector<WallpaperEntry> entries;
  if (!WallpaperCatalogue::Parse(std::string(bytes.begin(), bytes.end()), entries)) {
    BKG_LOG(u"DownloadBackground::ParseJson", u"%s", u"Json的Root对象为空");
    return false;
  }
  for (WallpaperEntry& entry : entries) m_catalogue.push_back(std::move(entry));
  return true;
}

void DownloadBackground::DownloadThumb() {
  // Entries whose thumbnail is on disk are handed out at once. The first missing one starts a
  // download and ends the loop without advancing m_nextThumb, because OnThumb finds its entry by
  // that index and resumes the loop afterwards. With entries 0 to 4 cached, 5 is fetched, OnThumb
  // hands it out, and the loop goes on at 6.
  while (!m_cancelled && m_nextThumb >= 0 && static_cast<size_t>(m_nextThumb) < m_catalogue.size()) {
    const WallpaperEntry& entry = m_catalogue[m_nextThumb];
    const std::u16string path = GetThumbPath(entry.ThumbId());
    if (!PathFoundOrDenied(path)) {
      const std::string url = WideToUtf8(GetThumbUrl(entry.ThumbId()));
      const std::string file = WideToUtf8(path);
      m_thumbRequest = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, file.c_str(),
                                                 &DownloadBackground::ThumbFinishCallback, this, nullptr, kThumbLimits);
      if (m_thumbRequest == 0) BKG_LOG(u"DownloadBackground::DownloadThumb", u"%s", u"缩略图下载没有开始");
      return;
    }
    ++m_nextThumb;
    if (m_thumbCallback != nullptr) {
      m_thumbCallback(kBatch, entry.id, entry.recommended == 1, entry.Animated(), false, path.c_str(), m_thumbContext);
      m_shown.push_back(entry);
    }
    // The index is absolute, so batches end at 12, 24 and so on; StartThumbs picks up from there.
    if (m_nextThumb % kBatch == 0) return;
  }
}

void DownloadBackground::ThumbFinishCallback(OXHttp::HttpRequest request, void* context) {
  if (context == nullptr) {
    BKG_LOG(u"DownloadBackground::ThumbFinishCallback", u"%s", u"壁纸缩略图下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<DownloadBackground*>(context)->OnThumb(request);
}

void DownloadBackground::OnThumb(OXHttp::HttpRequest request) {
  if (request == m_thumbRequest) m_thumbRequest = 0;
  if (m_nextThumb < 0 || static_cast<size_t>(m_nextThumb) >= m_catalogue.size()) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  const WallpaperEntry entry = m_catalogue[m_nextThumb];
  // Entered even when the download failed: the card gives the failed one a slot with an error
  // picture, and slot numbers have to match the positions in m_shown.
  m_shown.push_back(entry);
  const std::u16string path = GetThumbPath(entry.ThumbId());
  if (IsOk(request) && KeepDownloadedPicture(path, u"UpdateBackground")) {
    if (m_thumbCallback != nullptr && !m_cancelled) {
      m_thumbCallback(kBatch, entry.id, entry.recommended == 1, entry.Animated(), false, path.c_str(), m_thumbContext);
    }
  } else {
    (void)DeleteFileW(path.c_str());
    if (m_thumbCallback != nullptr && !m_cancelled) {
      m_thumbCallback(kBatch, entry.id, false, false, false, u"", m_thumbContext);
    }
  }
  ++m_nextThumb;
  OXHttp::oxFreeHttp(request);
  if (m_nextThumb % kBatch != 0) DownloadThumb();
}

// Continues at m_nextThumb, which Cancel leaves in place, and wraps to the start after the last
// entry: with 30 entries, index 30 becomes 0. Call Cancel first, as the request number is dropped
// here without cancelling and m_shown is not emptied.
void DownloadBackground::StartThumbs(ThumbCallback callback, void* context) {
  m_thumbCallback = callback;
  m_thumbContext = context;
  m_cancelled = false;
  m_thumbRequest = 0;
  if (m_nextThumb < 0 || static_cast<size_t>(m_nextThumb) >= m_catalogue.size()) m_nextThumb = 0;
  if (!m_catalogue.empty()) {
    DownloadThumb();
  } else {
    CallNoEntries(1);
  }
}

// False is not always a failure: it also comes back for the entry already chosen and when the
// first picture is on disk, where the picture callback has run before the return.
bool DownloadBackground::SelectWallpaper(int slot, PictureCallback picture, ProgressCallback progress,
                                         void* context) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_shown.size()) return false;
  m_pictureCallback = picture;
  m_progressCallback = progress;
  m_pictureContext = context;
  m_cancelled = false;
  m_chosenIds.clear();
  const WallpaperEntry& entry = m_shown[slot];
  if (entry.id == m_chosenId) return false;
  // Type 2 is a set with its own list of picture ids; other types are one picture under the
  // entry's id.
  if (entry.type == 2) {
    m_chosenIds = entry.pictures;
  } else {
    m_chosenIds.push_back(entry.id);
  }
  m_chosenId = entry.id;
  m_chosenName = entry.name;
  m_chosenType = entry.type;
  m_nextPicture = 0;
  // m_pictureInFlight still names the previous pick's target here; DownloadNextPicture overwrites
  // it, so the cleanup has to come first.
  if (m_pictureRequest != 0) {
    OXHttp::CancelAsyncDownload(m_pictureRequest);
    m_pictureRequest = 0;
    (void)DeleteFileW(m_pictureInFlight.c_str());
  }
  return DownloadNextPicture();
}

bool DownloadBackground::DownloadNextPicture() {
  // Only a download started for the first picture asked for counts.
  bool onDisk = false;
  while (m_nextPicture >= 0 && static_cast<size_t>(m_nextPicture) < m_chosenIds.size()) {
    // The increment makes m_nextPicture the 1-based position of the picture in flight, which
    // OnProgress and the first-picture tests rely on.
    const uint32_t id = m_chosenIds[m_nextPicture++];
    m_pictureInFlight = GetPictureExt(m_chosenType, id);
    if (!PathFoundOrDenied(m_pictureInFlight)) {
      const std::string url = WideToUtf8(GetPictureUrl(m_chosenType, id));
      const std::string file = WideToUtf8(m_pictureInFlight);
      m_pictureRequest = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, file.c_str(),
                                                   &DownloadBackground::CompletionFinishCallback, this,
                                                   &DownloadBackground::ProgressCallbackOf, kWallpaperLimits);
      if (m_pictureRequest != 0) return !onDisk;
      // Nothing would ever come back: the pick fails now.
      BKG_LOG(u"DownloadBackground::DownloadNextPicture", u"%s", u"壁纸原图下载没有开始");
      FinishPictures(false);
      return false;
    }
    if (static_cast<size_t>(m_nextPicture) >= m_chosenIds.size()) {
      FinishPictures(true);
      return false;
    }
    onDisk = true;
    if (m_nextPicture == 1) NotifyFirstPicture(m_pictureInFlight);
  }
  return false;
}

void DownloadBackground::CompletionFinishCallback(OXHttp::HttpRequest request, void* context) {
  if (context == nullptr) {
    BKG_LOG(u"DownloadBackground::CompletionFinishCallback", u"%s", u"壁纸原图下载回调返回的this指针为空");
    OXHttp::oxFreeHttp(request);
    return;
  }
  static_cast<DownloadBackground*>(context)->OnPicture(request);
}

// Runs once per downloaded picture. One failure ends the whole set; pictures fetched before it
// stay in the cache.
void DownloadBackground::OnPicture(OXHttp::HttpRequest request) {
  if (request == m_pictureRequest) m_pictureRequest = 0;
  // A Flash wallpaper is no picture to decode; anything else must be one.
  const bool picture = IsOk(request) && (IsFlashFile(m_pictureInFlight) ||
                                         KeepDownloadedPicture(m_pictureInFlight, u"UpdateBackground"));
  if (picture) {
    if (static_cast<size_t>(m_nextPicture) >= m_chosenIds.size()) {
      FinishPictures(true);
    } else {
      if (m_nextPicture == 1) NotifyFirstPicture(m_pictureInFlight);
      (void)DownloadNextPicture();
    }
  } else {
    (void)DeleteFileW(m_pictureInFlight.c_str());
    FinishPictures(false);
  }
  OXHttp::oxFreeHttp(request);
}

void DownloadBackground::ProgressCallbackOf(OXHttp::HttpRequest, uint64_t received, uint64_t total, void* context) {
  if (context == nullptr) {
    BKG_LOG(u"DownloadBackground::ProgressCallback", u"%s", u"进度回调返回的this指针为空");
    return;
  }
  static_cast<DownloadBackground*>(context)->OnProgress(received, total);
}

void DownloadBackground::OnProgress(uint64_t received, uint64_t total) {
  if (m_cancelled || m_progressCallback == nullptr || total == 0) return;
  m_progressCallback(SetPercent(PercentOf(received, total), m_nextPicture, static_cast<int>(m_chosenIds.size())),
                     m_pictureContext);
}

void DownloadBackground::NotifyFirstPicture(const std::u16string& path) {
  if (m_pictureCallback == nullptr || m_cancelled) return;
  m_ready.assign(1, path);
  m_pictureCallback(0, 1, m_ready.data(), m_pictureContext);
}

void DownloadBackground::FinishPictures(bool success) {
  if (m_pictureCallback == nullptr || m_cancelled) return;
  // An oversized set is refused here, once its downloads are over; count 0 with null paths is the
  // failure signal.
  if (!success || m_chosenIds.empty() || m_chosenIds.size() > kMaxSetPictures) {
    m_pictureCallback(1, 0, nullptr, m_pictureContext);
    return;
  }
  m_ready.clear();
  for (uint32_t id : m_chosenIds) m_ready.push_back(GetPictureExt(m_chosenType, id));
  // The callback gets a copy, since SaveChoiceToHistory empties m_ready and could run while the
  // callback is still reading.
  const std::vector<std::u16string> paths = m_ready;
  m_pictureCallback(1, static_cast<int>(paths.size()), paths.data(), m_pictureContext);
}

void DownloadBackground::CancelRequests(bool catalogueToo) {
  if (m_thumbRequest != 0) {
    OXHttp::CancelAsyncDownload(m_thumbRequest);
    m_thumbRequest = 0;
    // The HTTP layer keeps its partial file apart; a stray target goes too.
    if (m_nextThumb >= 0 && static_cast<size_t>(m_nextThumb) < m_catalogue.size()) {
      (void)DeleteFileW(GetThumbPath(m_catalogue[m_nextThumb].ThumbId()).c_str());
    }
  }
  if (m_pictureRequest != 0) {
    OXHttp::CancelAsyncDownload(m_pictureRequest);
    m_pictureRequest = 0;
    (void)DeleteFileW(m_pictureInFlight.c_str());
  }
  if (catalogueToo && m_catalogueRequest != 0) {
    OXHttp::CancelAsyncDownload(m_catalogueRequest);
    m_catalogueRequest = 0;
  }
}

void DownloadBackground::Cancel() {
  m_cancelled = true;
  // The catalogue still lands, so the cache follows the service.
  CancelRequests(false);
  m_chosenIds.clear();
  // Emptied so that the next batch counts its slots from 0 again. m_catalogue, m_nextThumb,
  // m_chosenId and m_ready survive, so paging can go on and a pick made earlier can still be
  // saved.
  m_shown.clear();
  m_pictureInFlight.clear();
}

std::u16string DownloadBackground::GetNameById(uint32_t id) const {
  for (const WallpaperEntry& entry : m_catalogue) {
    if (entry.id == id) return entry.name;
  }
  return {};
}

void DownloadBackground::LoadHistory() {
  const std::u16string account = PathUtil::GetAccountDataDir(GetCurrentAccount());
  m_history.LoadHistoryRecord(account.empty() ? std::u16string() : account + u"HistoryPics");
  // The newest recorded wallpaper becomes the chosen one, so picking that same entry does nothing
  // in SelectWallpaper.
  m_chosenId = GetHistoryCurrentId();
}

uint32_t DownloadBackground::GetHistoryCurrentId() {
  WallpaperSetting setting;
  std::vector<std::u16string> thumbs;
  (void)m_history.GetNewestEntry(setting, thumbs);
  return setting.index;
}

void DownloadBackground::RestoreHistorySetting(std::vector<std::u16string>& pictures, uint32_t& mode,
                                               uint32_t& interval) {
  WallpaperSetting setting;
  std::vector<std::u16string> thumbs;
  (void)m_history.GetNewestEntry(setting, thumbs);
  pictures = setting.pictures;
  mode = setting.mode;
  interval = setting.interval;
  // Takes back the current pick: SelectWallpaper accepts it again, and SaveChoiceToHistory sees
  // the recorded id and writes nothing.
  m_chosenId = setting.index;
}

bool DownloadBackground::SaveChoiceToHistory() {
  if (m_ready.empty() || m_chosenId == GetHistoryCurrentId()) return false;
  std::vector<std::u16string> pictures = m_ready;
  // Types 3 and 4 are recorded as kinds 2 and 3 with a thumbnail path added last, so a type 3 pick
  // stores two paths; other types are kind 1.
  uint32_t kind = 1;
  if (m_chosenType == 3 || m_chosenType == 4) {
    kind = m_chosenType == 3 ? 2 : 3;
    pictures.push_back(GetThumbPath(m_chosenId));
  }
  m_history.AddPicture(pictures, m_chosenId, kind, m_chosenName, 1, kSlideInterval);
  m_ready.clear();
  return true;
}
