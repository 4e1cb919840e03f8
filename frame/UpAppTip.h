// The count of new applications in the store since the user's last visit,
// and the per-account time stamp of the last count the user acknowledged by
// opening the store.
//
// Settings: "upapp.ini" in the account's data folder, section "UpApp", key
// "updatetime" (unsigned decimal; absent means 0). The request URL is the
// bundle text "platform:OD_UPAPP_URL" with "$updatetime$" replaced by the
// stored time stamp.
//
// The reply, a JSON object downloaded to a temporary file in the account's
// folder: "ec" (0 for success), "up_num" (the count), "updatetime" (the
// service's time stamp, accepted when not older than the stored one). The
// file is deleted on every way out of a request.
//
// One request at a time: a new one cancels the one still running. UI thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "core/OXHttpBinding.h"
#include "core/Singlton.h"

class UpAppTip : public Singlton<UpAppTip> {
 public:
  // Called only for a valid reply, at most once per request.
  typedef void (*UpAppCallback)(uint32_t count, uint32_t updateTime, void* user);

  UpAppTip();
  ~UpAppTip() override;

  // True when the download started. False (the completion is never called)
  // when the account folder, the temporary file or the download cannot be
  // had.
  [[nodiscard]] bool DownLoadUpApp(UpAppCallback completion, void* user);
  // Writes the time stamp into the settings file of the last request; does
  // nothing before the first request.
  void SaveUpdateTime(uint32_t updateTime);
  // The stored time stamp of the last request's settings file, 0 when absent.
  uint32_t LoadUpdateTime() const;

  static void DownLoadUpAppCallback(OXHttp::HttpRequest request, void* user);
  // Reads the reply file; true when it is valid, the count and a time stamp
  // not older than the stored one then kept.
  [[nodiscard]] bool ParseJson(const std::u16string& filePath);

  uint32_t Count() const { return m_count; }
  uint32_t UpdateTime() const { return m_updateTime; }
  const std::u16string& FilePath() const { return m_filePath; }
  const std::u16string& SettingsPath() const { return m_settingsPath; }

 private:
  void OnCallback_DownLoadUpApp(OXHttp::HttpRequest request);
  void OnFailed(OXHttp::HttpRequest request);
  void OnSucceeded(OXHttp::HttpRequest request);
  // Deletes the reply file and forgets the request.
  void EndRequest();

  // Kept wide: the file functions and the reader of the reply take it so.
  std::u16string m_filePath;
  std::u16string m_settingsPath;
  UpAppCallback m_completion = nullptr;
  void* m_user = nullptr;
  uint32_t m_count = 0;
  uint32_t m_updateTime = 0;
  OXHttp::HttpRequest m_request = 0;
};
