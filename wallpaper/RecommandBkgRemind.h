// RecommandBkgRemind: asks the image host whether wallpapers were
// recommended since the user last looked, and tells the wallpaper addin what
// to show: a red dot, or the tip of one wallpaper with its thumbnail.
//
// The image host is the string-bundle setting "platform:OD_BKGREMIND_HOST"
// (an "http://" address without a trailing "/"); the check downloads
// host + "/pc/wallpaperreddot/red_dot.js" into a temporary "ht_" file of the
// reminder folder, the account folder + "BkgTips\". The seen time stamp is
// "TimeStamp" of section "RecommandBkgRemind" in its "RecommandBkgRemind.ini".
// Every check binds to the account current at that moment and reads its
// time stamp again, so each account's state stays in its own file.
//
// The reply's "thumb" and "pic" are paths on the image host; one that could
// name another host (IsSafeHostPath) gives no address and nothing is
// downloaded for it.
//
// State after a check: 0 nothing new, 1 show the red dot, 2 show the tip (its
// thumbnail downloaded first), 3 new but nothing to show. "has_new" and
// "recommend_flag" are taken from the newest reply that carries them, so a
// red dot earlier in the run does not hide a later tip. A download whose
// size disagrees with its "content-length" is tried again, three attempts in
// all (the counts go back to 0 only at the limit); the retries end once the
// callbacks are gone.
//
// A process-wide manager. UI thread only: the downloads complete there.
#pragma once

#include <cstdint>
#include <string>

#include "core/OXHttpBinding.h"
#include "core/Singlton.h"

class RecommandBkgRemind : public Singlton<RecommandBkgRemind> {
 public:
  typedef void (*RedDotCallback)();
  typedef void (*TipCallback)(const std::u16string& thumbPath, const std::u16string& pictureUrl,
                              const std::u16string& firstLine, const std::u16string& secondLine);

  static constexpr int kMaxAttempts = 3;
  static constexpr const char* kRemotePath = "/pc/wallpaperreddot/red_dot.js";

  RecommandBkgRemind();
  ~RecommandBkgRemind() override;

  // Keeps both callbacks and starts a check; false (nothing started) without
  // an account folder, an image host or a temporary file.
  [[nodiscard]] bool DownJson(RedDotCallback redDot, TipCallback tip);
  int GetState() const { return m_state; }
  // Writes the time stamp and forgets both callbacks.
  void SaveTimeStamp();
  // Forgets both callbacks and writes nothing: for an addin that goes while
  // a check may still come back.
  void ForgetCallbacks();

  static void DownJsonCallback(OXHttp::HttpRequest request, void* context);
  static void DownThumbCallback(OXHttp::HttpRequest request, void* context);
  void ParseJson(const std::u16string& path);
  // The state by the flags of the last parse.
  int GetRemindInfo();
  // "1280_800.jpg", "1024_768.jpg", "1366_768.jpg" or "1440_900.jpg" by the
  // primary screen's exact size.
  static std::u16string SizeFileName(int width, int height);

  // State, for tests.
  const std::u16string& Folder() const { return m_folder; }
  const std::u16string& SettingsPath() const { return m_settingsPath; }
  const std::u16string& ThumbUrl() const { return m_thumbUrl; }
  const std::u16string& PictureUrl() const { return m_pictureUrl; }
  const std::u16string& FirstLine() const { return m_firstLine; }
  const std::u16string& SecondLine() const { return m_secondLine; }
  uint32_t TimeStamp() const { return m_timeStamp; }
  bool HasCallbacks() const { return m_redDot != nullptr || m_tip != nullptr; }
  int JsonRetries() const { return m_jsonRetries; }

 private:
  bool BindToCurrentAccount();
  uint32_t ReadTimeStamp() const;
  void DownThumb();
  void OnJson(OXHttp::HttpRequest request);
  void OnThumb(OXHttp::HttpRequest request);
  void DeleteJsonFile();

  RedDotCallback m_redDot = nullptr;
  TipCallback m_tip = nullptr;
  std::u16string m_thumbPath;
  int m_jsonRetries = 0;
  int m_thumbRetries = 0;
  std::u16string m_folder;
  std::u16string m_jsonPath;
  bool m_hasNew = false;
  bool m_plainRedDot = false;
  bool m_recommendation = false;
  uint32_t m_timeStamp = 0;
  bool m_newer = false;
  std::u16string m_thumbUrl;
  std::u16string m_firstLine;
  std::u16string m_secondLine;
  std::u16string m_pictureUrl;
  std::u16string m_settingsPath;
  int m_state = 1;
  OXHttp::HttpRequest m_jsonRequest = 0;
  OXHttp::HttpRequest m_thumbRequest = 0;
};
