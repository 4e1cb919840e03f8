/*
 * Runs a chain of downloads in which m_request marks the one in flight. RequestUpdate starts the
 * data reply, DataDownloadCallback passes its status to OnDataDownloaded, and then
 * DownloadCurrentIcon and OnIconDownloaded hand the turn to each other until AdvanceToNextIcon
 * finds no next site. The static callbacks accept a completion only when its handle equals
 * m_request, and zero the member before going on; a nonzero value after a model callback therefore
 * means a newer request has started. m_data and the m_currentIcon members serve the running chain,
 * and ClearData empties them at its end.
 */
#include "navigate/NavigateService.h"

#include <algorithm>

#include "core/ConfigString.h"
#include "core/DownloadedPicture.h"
#include "core/JsonValue.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "winapi/error.h"
#include "winapi/file.h"
#include "winapi/wcrt.h"

namespace {

constexpr LPCWSTR kTag = u"NavigateService";
// A site's picture is a small logo.
constexpr OXHttp::HttpLimits kIconLimits{512u << 10, 30000, 0};

// Where a picture lands before it is known to be one.
std::u16string IncomingPath(const CZRStringW& iconPath) { return std::u16string(iconPath.GetString()) + u".download"; }

// Empty when the setting is empty, which RequestUpdate takes as no service. A setting without a
// scheme gets http, and trailing slashes go because the path brings its own: "nav//" with version
// 7 ends in "nav/dataredirect/source.cgi?v=7".
std::u16string ServiceAddress(int32_t version) {
  std::u16string host = LoadConfigString(u"OD_NAVIGATE_DATA_HOST");
  if (host.empty()) return host;
  if (!IsWebAddress(host.c_str())) host = u"http://" + host;
  while (!host.empty() && host.back() == u'/') host.pop_back();
  return host + u"/dataredirect/source.cgi?v=" + Utf8ToWide(std::to_string(version).c_str());
}

}  // namespace

NavigateService::NavigateService() { OXHttp::oxHttpStartup(); }

// The cancel comes first: the running download holds a pointer to this object and may still be
// writing the reply file.
NavigateService::~NavigateService() {
  CancelInFlight();
  DeleteReplyFile();
}

void NavigateService::CancelInFlight() {
  if (m_request) {
    OXHttp::CancelAsyncDownload(m_request);
    // With the member at zero, a late completion of the cancelled request no longer matches in the
    // callbacks and is dropped.
    m_request = 0;
  }
}

void NavigateService::DeleteReplyFile() {
  if (m_replyFile.empty()) return;
  DeleteFileW(m_replyFile.c_str());
  m_replyFile.clear();
}

bool NavigateService::RequestUpdate(int32_t version, const CZRStringW& iconFolder,
                                    const NavUpdateCallbacks& callbacks) {
  // ParseServerData builds the icon paths from this folder when the reply arrives, long after this
  // call has returned.
  m_iconFolder = iconFolder;
  m_callbacks = callbacks;
  // Whatever the previous request still does (its reply or its pictures)
  // would advance the same current position: it ends here.
  CancelInFlight();
  DeleteReplyFile();
  ClearData();

  const std::u16string address = ServiceAddress(version);
  if (address.empty()) {
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::RequestUpdate", 2, kTag,
             u"no address of the navigation data service");
    return false;
  }
  const std::u16string folder = Utf8ToWide(GetProductTempDir().c_str());
  WCHAR name[MAX_PATH] = {};
  // With 0 as the unique number the call also creates the file, so from here on each way out has
  // to end in DeleteReplyFile.
  if (folder.empty() || GetTempFileNameW(folder.c_str(), u"ht_", 0, name) == 0) {
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::RequestUpdate", 3, kTag,
             u"获取临时文件名失败， errCode = %d", static_cast<int>(GetLastError()));
    return false;
  }
  m_replyFile = name;
  const std::string url = WideToUtf8(address);
  const std::string path = WideToUtf8(m_replyFile);
  m_request = OXHttp::oxAsyncDownload(url.c_str(), nullptr, path.c_str(), &NavigateService::DataDownloadCallback,
                                      this, nullptr);
  // Without the HTTP library no completion comes to remove the file.
  if (!m_request) DeleteReplyFile();
  return true;
}

void NavigateService::DataDownloadCallback(OXHttp::HttpRequest request, void* context) {
  // The status has to be read before the handle is freed; afterwards the handle serves only as a
  // value to compare.
  const DWORD status = OXHttp::oxGetHttpCode(request);
  OXHttp::oxFreeHttp(request);
  if (!context) return;
  auto* self = static_cast<NavigateService*>(context);
  if (self->m_request != request) return;
  self->m_request = 0;
  self->OnDataDownloaded(status);
}

void NavigateService::OnDataDownloaded(DWORD status) {
  ClearData();
  const bool success = status >= 200 && status < 300;
  if (!success) {
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::OnDataDownloaded", 2, kTag,
             u"the navigation data answered %lu, ignored", static_cast<unsigned long>(status));
  }
  // The order matters: the file is parsed only after a 2xx status, and siteIds and records are
  // looked at only once parsing has filled them.
  if (success && ParseServerData(m_replyFile.c_str()) && !m_data.siteIds.empty() && !m_data.records.empty()) {
    DeleteReplyFile();
    // The model gets a pointer to m_data itself, which ClearData empties when the chain ends, so
    // whatever it needs longer it must copy. A failed reply causes no data callback at all.
    if (m_callbacks.data) m_callbacks.data(1, &m_data, m_callbacks.context);
    // The model may have asked again from its callback; that request owns the
    // position now.
    if (m_request || m_data.siteIds.empty()) return;
    if (MakeCurrent(m_data.siteIds.front())) {
      DownloadCurrentIcon();
    } else {
      ClearData();
    }
    return;
  }
  ClearData();
  DeleteReplyFile();
}

bool NavigateService::ParseServerData(LPCWSTR replyFile) {
  m_data.Clear();
  std::string bytes;
  if (!replyFile || !JsonUtil::ReadWholeFile(replyFile, bytes)) return false;
  if (ReadNavData(bytes, m_data, kTag).result != NavReadResult::Ok) {
    m_data.Clear();
    return false;
  }
  for (NavIconSite& site : m_data.records) {
    // Only sites in the display order are downloaded, so a record outside siteIds gets no path
    // here.
    if (std::find(m_data.siteIds.begin(), m_data.siteIds.end(), site.id) == m_data.siteIds.end()) continue;
    site.iconPath = CZRStringW(std::u16string(m_iconFolder.GetString()) + u"NGLogo_" +
                               Utf8ToWide(ULongToString(site.id).c_str()) + u".png");
  }
  return true;
}

// Copies the address and path of the first record with this id. When there is none, the previous
// current site stays as it was and the callers end the chain.
bool NavigateService::MakeCurrent(uint32_t id) {
  for (const NavIconSite& site : m_data.records) {
    if (site.id != id) continue;
    m_currentIconId = id;
    m_currentIconUrl = site.img;
    m_currentIconPath = site.iconPath;
    return true;
  }
  return false;
}

// A skipped site is logged but gets no icon callback. The loop ends at the first web address, or
// clears the data when AdvanceToNextIcon has nothing more.
void NavigateService::DownloadCurrentIcon() {
  while (!IsWebAddress(m_currentIconUrl)) {
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::DownloadCurrentIcon", 3, kTag,
             u"site %u: the picture address is not a web address", m_currentIconId);
    if (!AdvanceToNextIcon()) {
      ClearData();
      return;
    }
  }
  const std::string url = WideToUtf8(m_currentIconUrl.GetString());
  const std::string path = WideToUtf8(IncomingPath(m_currentIconPath));
  m_request = OXHttp::oxAsyncDownloadEx(url.c_str(), nullptr, path.c_str(), &NavigateService::IconDownloadCallback,
                                        this, nullptr, kIconLimits);
  if (!m_request) ClearData();
}

void NavigateService::IconDownloadCallback(OXHttp::HttpRequest request, void* context) {
  const bool success = OXHttp::oxIsSuccess(request);
  OXHttp::oxFreeHttp(request);
  if (!context) return;
  auto* self = static_cast<NavigateService*>(context);
  if (self->m_request != request) return;
  self->m_request = 0;
  self->OnIconDownloaded(success);
}

bool NavigateService::StoreIcon(bool downloaded) {
  const std::u16string incoming = IncomingPath(m_currentIconPath);
  if (!downloaded) {
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::OnIconDownloaded", 2, kTag,
             u"site %u: the picture did not download", m_currentIconId);
    return false;
  }
  // A reply that is no picture (an error page served with 200) never takes
  // the place of the site's picture.
  if (!KeepDownloadedPicture(incoming, kTag)) return false;
  // The download lies beside its target under a longer name, so the old picture stays until this
  // move. Without the replace flag the move would fail wherever a picture already exists.
  if (!MoveFileExW(incoming.c_str(), m_currentIconPath.GetString(), MOVEFILE_REPLACE_EXISTING)) {
    // Logged before the delete below, which could overwrite the last error.
    LogWrite(u"NavigateService", __LINE__, u"NavigateService::OnIconDownloaded", 2, kTag,
             u"site %u: the picture could not be put in place, %d", m_currentIconId, static_cast<int>(GetLastError()));
    (void)DeleteFileW(incoming.c_str());
    return false;
  }
  return true;
}

void NavigateService::OnIconDownloaded(bool downloaded) {
  const int flag = StoreIcon(downloaded) ? 1 : 0;
  if (m_callbacks.icon) m_callbacks.icon(flag, m_currentIconId, m_currentIconPath, m_callbacks.context);
  // A request made from the callback has taken over.
  if (m_request || m_data.siteIds.empty()) return;
  if (AdvanceToNextIcon()) {
    DownloadCurrentIcon();
  } else {
    ClearData();
  }
}

// Finds its place by value, so siteIds must hold each id once. With siteIds 4, 9, 2 and 9 current,
// 2 comes next; after 2 the result is false. An id without a record also gives false and ends the
// chain, even if others follow it.
bool NavigateService::AdvanceToNextIcon() {
  auto current = std::find(m_data.siteIds.begin(), m_data.siteIds.end(), m_currentIconId);
  if (current == m_data.siteIds.end() || current + 1 == m_data.siteIds.end()) return false;
  return MakeCurrent(*(current + 1));
}

void NavigateService::ClearData() {
  m_data.Clear();
  m_currentIconId = 0;
  m_currentIconUrl.Empty();
  m_currentIconPath.Empty();
}
