/*
 * Runs one paged keyword search at a time over asynchronous HTTP requests. Search requests page 1,
 * OnHttpDone checks and parses the reply, and ProcessPage either asks for the next page or lets
 * Finish report to the sink. The running request, the page number and the collected applications
 * are shared by these steps, and Reset clears all three. Failures go through Finish too, so the
 * sink also hears of a search that broke off.
 */
#include "search/SearchAppStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ConfigString.h"
#include "core/Log.h"
#include "core/OrvixSettingRoamWrapper.h"
#include "core/TextConv.h"
#include "core/UrlEncode.h"

namespace {

constexpr char16_t kTag[] = u"SearchAppStore";
// Appended to a "%s" for the host, so the arguments run host, encoded keyword, page, page size;
// page 2 gives "page=2&cnt=10".
constexpr char kQuery[] = "/cgi-bin/app_find?terminal=1&source=2&keyword=%s&page=%u&cnt=%u&fields=2-4";

// Every failed page ends up here: the search stops with what it has.
void LogFailure(LPCWSTR what) { LogWrite(u"SearchAppStore.cpp", 0, u"SearchAppStore", 2, kTag, u"%s", what); }

}  // namespace

SearchAppStore::~SearchAppStore() {
  Reset();
}

// Cancelling comes first, so that a reply to the old request does not add to the cleared state.
// The sink and the keyword are kept.
void SearchAppStore::Reset() {
  if (m_request != 0) OXHttp::oxAsyncCancel(m_request);
  m_request = 0;
  m_page = 0;
  m_collected.clear();
}

void SearchAppStore::Stop() {
  Reset();
  m_sink = nullptr;
}

void SearchAppStore::Search(LPCWSTR keyword) {
  // A null keyword returns before Reset, so a running search goes on undisturbed.
  if (keyword == nullptr) return;
  m_keyword = WideToUtf8(keyword);
  Reset();
  OXHttp::oxHttpStartup();
  m_page = 1;
  RequestPage(1);
}

std::string SearchAppStore::BuildUrl(const std::string& host, const std::string& keyword, uint32_t page) {
  char buffer[kUrlBuffer];
  const std::string encoded = UrlEncode(keyword);
  const std::string format = std::string("%s") + kQuery;
  const int written =
      std::snprintf(buffer, sizeof(buffer), format.c_str(), host.c_str(), encoded.c_str(), page, kPageSize);
  // snprintf returns the length the full text needs without its terminator: 4095 still fits the
  // 4096 bytes, while 4096 means the URL was cut.
  if (written < 0 || static_cast<size_t>(written) >= sizeof(buffer)) return {};
  return std::string(buffer, static_cast<size_t>(written));
}

void SearchAppStore::RequestPage(uint32_t page) {
  const LPCWSTR host = LoadConfigString(kHostKey);
  const std::string url = BuildUrl(WideToUtf8(host ? host : u""), m_keyword, page);
  if (url.empty()) {
    LogFailure(u"the search URL does not fit; no request");
    Finish(false);
    return;
  }
  // The raw this pointer travels as the context, so the object must outlive the request; the
  // destructor cancels it through Reset.
  m_request = OXHttp::oxAsyncGet(url.c_str(), nullptr, &SearchAppStore::OnHttpDone, this, 0);
  if (m_request == 0) {
    LogFailure(u"the request cannot be started");
    // Applications collected from earlier pages are still delivered, with ok false.
    Finish(false);
  }
}

void SearchAppStore::OnHttpDone(OXHttp::HttpRequest request, void* context) {
  if (context == nullptr) {
    OXHttp::oxFreeHttp(request);
    return;
  }
  auto* self = static_cast<SearchAppStore*>(context);
  bool ok = false;
  std::list<StoreApp> page;
  const char* declared = OXHttp::oxGetHttpHeader(request, "content-length");
  const DWORD length = OXHttp::oxGetHttpBodyLen(request);
  const char* body = OXHttp::oxGetHttpBody(request);
  if (declared == nullptr) {
    LogFailure(u"the reply has no content-length");
  } else if (std::strtoll(declared, nullptr, 10) != static_cast<long long>(length)) {
    LogFailure(u"the reply's content-length disagrees with its body");
  } else if (OXHttp::oxGetHttpCode(request) != 200) {
    LogFailure(u"the reply's status is not 200");
  } else {
    ok = ParseResult(page, body, body ? length : 0);
    if (!ok) LogFailure(u"the reply is not a good result");
  }
  // Cleared before ProcessPage, which may start the next page and store a new handle here;
  // clearing it afterwards would lose that one. After ProcessPage only the local request is used,
  // not self.
  self->m_request = 0;
  self->ProcessPage(ok, page);
  OXHttp::oxFreeHttp(request);
}

void SearchAppStore::ProcessPage(bool ok, const std::list<StoreApp>& page) {
  for (const StoreApp& app : page) {
    if (!IsUserApp(app.id)) m_collected.push_back(app);
  }
  // With 2 applications collected after page 1, 2 < 3 and 1 < 10, so page 2 follows. An empty page
  // ends the search, as does a failed one, and page 10 is the last.
  if (ok && !page.empty() && m_collected.size() < kWanted && m_page < kMaxPages) {
    ++m_page;
    RequestPage(m_page);
    return;
  }
  Finish(ok);
}

// Whole pages are appended, so the list can overshoot: 2 collected plus 5 new make 7, and trimming
// from the back keeps the first 3 in reply order. The sink gets m_collected by reference, so
// calling Search, Reset or Stop inside OnResult empties the list it is reading.
void SearchAppStore::Finish(bool ok) {
  while (m_collected.size() > kWanted) m_collected.pop_back();
  if (m_sink) {
    const std::u16string keyword = Utf8ToWide(m_keyword);
    m_sink->OnResult(ok, keyword.c_str(), m_collected);
  }
}

bool SearchAppStore::IsUserApp(uint32_t id) {
  using RoamedApps = orvix_settingroam_wrapper::RoamedAppsFn;
  auto roamed = Singlton<orvix_settingroam_wrapper>::Instance()->Entry<RoamedApps>(orvix_settingroam_wrapper::kRoamedApps);
  // Without this entry point no application counts as owned, and results pass unfiltered.
  if (!roamed) return false;
  DWORD* ids = nullptr;
  int count = 0;
  bool found = false;
  if (roamed(&ids, &count) && ids != nullptr) {
    for (int i = 0; i < count && !found; ++i) found = ids[i] == id;
  }
  // The callee allocates the array and this caller frees it, also when the call reports failure;
  // deleting null does nothing.
  delete[] ids;
  return found;
}
