// Brings the navigation data up to date from the navigation data service:
// downloads the reply for the model's version into a temporary file, reads
// it, hands it to the model and then downloads the picture of every icon
// site, one at a time in display order, into the model's icon folder,
// reporting each picture: flag 1 when it was stored, 0 when it failed. A
// picture is stored only when it decodes as one and within its size and time
// limits; anything else leaves the old file.
//
// The service's address is the bundle setting "platform:OD_NAVIGATE_DATA_HOST"
// (a host, or a scheme and host). Only http and https picture addresses are
// fetched. A new request ends the sequence of the previous one; destroying
// the service cancels the download in flight.
//
// UI thread only: the completions arrive there.
#pragma once

#include <cstdint>
#include <string>

#include "core/OXHttpBinding.h"
#include "core/Singlton.h"
#include "navigate/NavData.h"
#include "sharedkit/ZRString.h"

struct NavUpdateCallbacks {
  void (*data)(int flag, const NavData* data, void* context) = nullptr;
  void (*icon)(int flag, uint32_t id, const CZRStringW& iconPath, void* context) = nullptr;
  void* context = nullptr;
};

class NavigateService : public Singlton<NavigateService> {
 public:
  NavigateService();
  ~NavigateService() override;

  // False when there is no service address or no temporary file could be
  // made; the model keeps what it has.
  bool RequestUpdate(int32_t version, const CZRStringW& iconFolder, const NavUpdateCallbacks& callbacks);

  static void DataDownloadCallback(OXHttp::HttpRequest request, void* context);
  static void IconDownloadCallback(OXHttp::HttpRequest request, void* context);

  // The reply being read, or the data whose pictures are downloading.
  const NavData& Data() const { return m_data; }
  bool Busy() const { return m_request != 0; }

  // Reads a reply file into the data; each icon site's path is the icon
  // folder + "NGLogo_" + id + ".png".
  bool ParseServerData(LPCWSTR replyFile);

 private:
  void OnDataDownloaded(DWORD status);
  // Reports the current picture: flag 1 when it was stored, 0 when it did
  // not download or was no picture (nothing then replaces the old file).
  void OnIconDownloaded(bool downloaded);
  bool StoreIcon(bool downloaded);
  // Starts the current picture, skipping sites whose address is not a web
  // address; ends the sequence when none is left.
  void DownloadCurrentIcon();
  bool AdvanceToNextIcon();
  bool MakeCurrent(uint32_t id);
  void ClearData();
  void CancelInFlight();
  void DeleteReplyFile();

  std::u16string m_replyFile;
  CZRStringW m_iconFolder;
  uint32_t m_currentIconId = 0;
  CZRStringW m_currentIconUrl;
  CZRStringW m_currentIconPath;
  NavData m_data;
  NavUpdateCallbacks m_callbacks;
  OXHttp::HttpRequest m_request = 0;
};
