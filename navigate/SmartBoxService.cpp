/*
 * Fetches suggestions for a keyword into temporary files and reports them to the observer. Several
 * requests can be in flight at once, and m_pending maps each handle to its file. m_keyword holds
 * only the latest keyword, so ParseSmartBoxReply turns down an answer whose "kw" differs from it.
 * Whoever takes an entry out of m_pending also deletes its file.
 */
#include "navigate/SmartBoxService.h"

#include "core/ConfigString.h"
#include "core/JsonValue.h"
#include "core/Log.h"
#include "core/PathUtil.h"
#include "core/TextConv.h"
#include "navigate/NavBridgeText.h"
#include "navigate/NavData.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr LPCWSTR kTag = u"NavigateKeyword";

}  // namespace

CSmartBoxService::CSmartBoxService() { OXHttp::oxHttpStartup(); }

CSmartBoxService::~CSmartBoxService() { CancelAll(); }

void CSmartBoxService::CancelAll() {
  for (const auto& [request, file] : m_pending) {
    OXHttp::CancelAsyncDownload(request);
    (void)DeleteFileW(file.c_str());
  }
  m_pending.clear();
}

// Empty when no host is set, which RequestSuggestions reports as false. The keyword is encoded so
// that characters such as & cannot split the query.
std::u16string CSmartBoxService::RequestAddress(const std::u16string& keyword) {
  std::u16string host = LoadConfigString(u"OD_NAVIGATE_SUGGEST_HOST");
  if (host.empty()) return host;
  if (!IsWebAddress(host.c_str())) host = u"http://" + host;
  while (!host.empty() && host.back() == u'/') host.pop_back();
  return host + u"/index.php?st=smartbox&ie=utf-8&w=" + UrlEncodeW(keyword);
}

bool CSmartBoxService::RequestSuggestions(const std::u16string& keyword) {
  // Stored before anything can fail, so even a request that never starts makes answers to a
  // different earlier keyword stale.
  m_keyword = keyword;
  const std::u16string address = RequestAddress(keyword);
  if (address.empty()) return false;
  const std::u16string folder = Utf8ToWide(GetProductTempDir().c_str());
  WCHAR name[MAX_PATH] = {};
  if (folder.empty() || GetTempFileNameW(folder.c_str(), u"ht_", 0, name) == 0) {
    LogWrite(u"SmartBoxService.cpp", __LINE__, u"CSmartBoxService::RequestSuggestions", 3, kTag,
             u"no reply file, errCode = %d", static_cast<int>(GetLastError()));
    return false;
  }
  const std::u16string file(name);
  const OXHttp::HttpRequest request =
      OXHttp::oxAsyncDownload(WideToUtf8(address).c_str(), nullptr, WideToUtf8(file).c_str(),
                              &CSmartBoxService::OnDownloadDone, this, nullptr);
  if (!request) {
    (void)DeleteFileW(file.c_str());
    // No completion will come, so the file went at once; the observer hears nothing of this
    // request.
    return true;
  }
  m_pending[request] = file;
  return true;
}

void CSmartBoxService::OnDownloadDone(OXHttp::HttpRequest request, void* context) {
  OXHttp::oxFreeHttp(request);
  if (!context) return;
  auto* self = static_cast<CSmartBoxService*>(context);
  auto it = self->m_pending.find(request);
  // Without an entry, the request was dropped by CancelAll and its file is already gone.
  if (it == self->m_pending.end()) return;
  // Copied because erasing the entry destroys its string. The entry goes before the observer runs,
  // which may then start new requests freely.
  const std::u16string file = it->second;
  self->m_pending.erase(it);
  self->OnDownloaded(file);
}

void CSmartBoxService::OnDownloaded(const std::u16string& file) {
  std::string bytes;
  std::optional<SmartBoxReply> reply;
  if (JsonUtil::ReadWholeFile(file.c_str(), bytes)) reply = ParseSmartBoxReply(bytes, m_keyword);
  (void)DeleteFileW(file.c_str());
  const bool valid = reply && (!reply->words.empty() || !reply->recommend.empty());
  // Valid is settled first; the empty reply only gives the observer empty fields to read along
  // with flag 0.
  if (!reply) reply.emplace();
  if (m_observer) m_observer->OnWordListDownload(valid ? 1 : 0, m_keyword, reply->resultId, reply->recommend, reply->words);
}
