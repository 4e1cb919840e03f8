// The suggestion service's client of the search bar's suggestion box: one
// download per looked-up keyword into a reply file of its own, parsed by that
// download's completion and deleted after it. A reply counts only when its
// "kw" is the latest keyword asked for. Downloads still in flight are
// cancelled (and their files deleted) when the service goes.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/OXHttpBinding.h"
#include "navigate/SmartBoxReply.h"

class CSmartBoxService {
 public:
  class ISmartBoxServiceObserver {
   public:
    virtual void OnWordListDownload(int valid, std::u16string keyword, const std::u16string& resultId,
                                    std::u16string recommend, const std::vector<std::u16string>& words) = 0;

   protected:
    ~ISmartBoxServiceObserver() = default;
  };

  CSmartBoxService();
  ~CSmartBoxService();
  CSmartBoxService(const CSmartBoxService&) = delete;
  CSmartBoxService& operator=(const CSmartBoxService&) = delete;

  void SetObserver(ISmartBoxServiceObserver* observer) { m_observer = observer; }
  // False when there is no address or no reply file could be made.
  bool RequestSuggestions(const std::u16string& keyword);
  // Cancels every download in flight and deletes its file.
  void CancelAll();
  size_t InFlight() const { return m_pending.size(); }

  // "<host>/index.php?st=smartbox&ie=utf-8&w=<keyword encoded>"; empty
  // without a host.
  static std::u16string RequestAddress(const std::u16string& keyword);

 private:
  static void OnDownloadDone(OXHttp::HttpRequest request, void* context);
  void OnDownloaded(const std::u16string& file);

  std::u16string m_keyword;
  std::map<OXHttp::HttpRequest, std::u16string> m_pending;  // reply file by request
  ISmartBoxServiceObserver* m_observer = nullptr;
};
