// DownloadBackground: the data side of the wallpaper chooser card. Loads the
// online catalogue ("floatwindow.js" below the base address of
// "OD_BACKGROUND_URL"), hands out its thumbnails twelve at a time, fetches
// the screen-sized pictures of a picked entry with their progress, and keeps
// every file in the cache folder, the shared data folder + "Wallpaper\":
//   info.json             the last catalogue that parsed
//   info_new.json         the catalogue while it downloads
//   <id>%Thumb%.jpg       a thumbnail
//   <id>.jpg|.gif|.swf    a picture (no extension for unknown types)
// A file on disk is never fetched again; the HTTP layer writes a download
// beside its target and renames it only when it is whole, so a cached name
// never holds a partial file. Names come from the ids in decimal and the
// type's extension only.
//
// A new catalogue replaces the cached one by one rename over it, and only
// when it parses; otherwise the cached one serves.
//
// The card is the only user. Its callbacks never run while cancelled, and
// nothing runs after destruction (every request, the catalogue's too, is
// cancelled). UI thread only: the downloads complete there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/OXHttpBinding.h"
#include "wallpaper/WallpaperCatalogue.h"
#include "wallpaper/WallpaperHistory.h"

class DownloadBackground {
 public:
  static constexpr int kBatch = 12;
  // A set of more pictures than this is refused as a whole.
  static constexpr size_t kMaxSetPictures = 29;
  static constexpr uint32_t kSlideInterval = 900;

  typedef void (*ThumbCallback)(int batch, uint32_t id, bool recommended, bool animated, bool noEntries,
                                const char16_t* path, void* context);
  // phase 0: the first picture of a set is on disk; 1: finished (count 0 on
  // failure).
  typedef void (*PictureCallback)(int phase, int count, const std::u16string* paths, void* context);
  typedef void (*ProgressCallback)(int percent, void* context);

  DownloadBackground();
  ~DownloadBackground();
  DownloadBackground(const DownloadBackground&) = delete;
  DownloadBackground& operator=(const DownloadBackground&) = delete;

  bool DownloadFloatWindowData(ThumbCallback callback, void* context);
  void StartThumbs(ThumbCallback callback, void* context);
  [[nodiscard]] bool SelectWallpaper(int slot, PictureCallback picture, ProgressCallback progress, void* context);
  void Cancel();
  std::u16string GetNameById(uint32_t id) const;
  uint32_t GetChosenId() const { return m_chosenId; }
  void LoadHistory();
  uint32_t GetHistoryCurrentId();
  void RestoreHistorySetting(std::vector<std::u16string>& pictures, uint32_t& mode, uint32_t& interval);
  bool SaveChoiceToHistory();

  // The cache folder, created when missing (and returned even when that
  // fails).
  static std::u16string GetWallpaperFilePath();
  static std::u16string GetPictureExt(int type, uint32_t id);
  static std::u16string GetThumbPath(uint32_t thumbId);
  static std::u16string GetThumbUrl(uint32_t thumbId);
  static std::u16string GetPictureUrl(int type, uint32_t id);
  // "1280_800", "1024_768", "1366_768" for those screens, else "1440_900".
  static std::u16string ScreenSizeName(int width, int height);
  // Percent of one picture, 64-bit, 0 to 100.
  static int PercentOf(uint64_t received, uint64_t total);
  // What the card sees for picture `position` (1-based) of `count`.
  static int SetPercent(int picturePercent, int position, int count);
  // Puts a whole downloaded catalogue that parsed in the cache: one rename
  // over the cached one, so the cache holds the old or the new catalogue at
  // every moment. False, with a log line, when the rename fails.
  static bool ReplaceCachedCatalogue(const std::u16string& fresh, const std::u16string& cached);
  // Appends the entries of a catalogue text; false when it holds no object.
  static bool ParseCatalogue(const std::string& text, std::vector<WallpaperEntry>& out) {
    return WallpaperCatalogue::Parse(text, out);
  }

  // State, for tests.
  const std::vector<WallpaperEntry>& Catalogue() const { return m_catalogue; }
  const std::vector<WallpaperEntry>& ShownEntries() const { return m_shown; }
  const std::u16string& CatalogueFilePath() const { return m_catalogueFilePath; }
  int NextThumbIndex() const { return m_nextThumb; }
  bool IsCancelled() const { return m_cancelled; }
  bool HasRequests() const { return m_catalogueRequest != 0 || m_thumbRequest != 0 || m_pictureRequest != 0; }
  const std::vector<std::u16string>& ReadyPictures() const { return m_ready; }
  WallpaperHistory& History() { return m_history; }

  static void DownloadJsonCallback(OXHttp::HttpRequest request, void* context);
  static void ThumbFinishCallback(OXHttp::HttpRequest request, void* context);
  static void CompletionFinishCallback(OXHttp::HttpRequest request, void* context);
  static void ProgressCallbackOf(OXHttp::HttpRequest request, uint64_t received, uint64_t total, void* context);

 private:
  bool ParseJson(const std::u16string& path);
  void OnCatalogue(OXHttp::HttpRequest request);
  void OnThumb(OXHttp::HttpRequest request);
  void OnPicture(OXHttp::HttpRequest request);
  void OnProgress(uint64_t received, uint64_t total);
  // Hands out thumbnails from the next index until one must be fetched or
  // the batch ends.
  void DownloadThumb();
  bool DownloadNextPicture();
  void NotifyFirstPicture(const std::u16string& path);
  void FinishPictures(bool success);
  void CallNoEntries(int times);
  void CancelRequests(bool catalogueToo);

  ThumbCallback m_thumbCallback = nullptr;
  PictureCallback m_pictureCallback = nullptr;
  ProgressCallback m_progressCallback = nullptr;
  std::u16string m_catalogueFilePath;
  int m_nextThumb = 0;
  void* m_thumbContext = nullptr;
  void* m_pictureContext = nullptr;
  bool m_cancelled = false;
  OXHttp::HttpRequest m_catalogueRequest = 0;
  OXHttp::HttpRequest m_thumbRequest = 0;
  OXHttp::HttpRequest m_pictureRequest = 0;
  std::vector<WallpaperEntry> m_shown;
  std::vector<uint32_t> m_chosenIds;
  std::u16string m_pictureInFlight;
  int m_chosenType = 0;
  uint32_t m_chosenId = 0;
  std::u16string m_chosenName;
  int m_nextPicture = 0;
  std::vector<WallpaperEntry> m_catalogue;
  WallpaperHistory m_history;
  std::vector<std::u16string> m_ready;
};
