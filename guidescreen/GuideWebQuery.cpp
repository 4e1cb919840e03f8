/*
 * Builds and starts the guide's account queries from string-bundle hosts, the account number and
 * the web ticket. StartLoginQuery collects the account and ticket, FillQuery puts them into the
 * template, and StartAccountQuery checks both hosts before it starts the GET. An unusable host
 * comes back as an empty string, which ends the attempt with request 0.
 */
#include "guidescreen/GuideWebQuery.h"

#include <vector>

#include "core/Log.h"
#include "core/TextConv.h"
#include "frame/RankServer.h"
#include "infohub/infohub.h"
#include "sharedkit/ZRStringBundle.h"

namespace GuideWeb {

namespace {

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  size_t at = 0;
  // The search resumes behind the inserted text, so a value that itself holds the placeholder
  // cannot loop. from must not be empty, as it would match at every position.
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

std::string Host(LPCWSTR bundleKey, bool httpsOnly, LPCWSTR tag) {
  std::string host = WideToUtf8(ZRStringBundle_LoadStringW(bundleKey));
  while (!host.empty() && host.back() == '/') host.pop_back();
  const bool https = host.rfind("https://", 0) == 0;
  const bool http = host.rfind("http://", 0) == 0;
  const size_t authority = https ? 8 : 7;
  // A line break would end the Referer header early, and a "?" or "#" would keep the appended path
  // from being read as a path.
  if ((!https && !http) || host.size() <= authority || host.find_first_of("\r\n \t?#") != std::string::npos) {
    Log(__LINE__, tag, u"guide host not set");
    return {};
  }
  if (httpsOnly && !https) {
    // The query carries the web ticket: it never travels in the clear.
    Log(__LINE__, tag, u"guide host is not https; no request");
    return {};
  }
  return host;
}

std::string TicketHex(TicketFunction ticket) {
  if (!ticket) return {};
  // Without a buffer the function gives only the length; a ticket of 8 bytes ends as 16 digits.
  const int length = ticket(nullptr, 0);
  if (length < 1) return {};
  std::vector<BYTE> buffer(static_cast<size_t>(length) + 2, 0);
  if (ticket(buffer.data(), length) != length) return {};
  return RankServer::BytesToHex(static_cast<size_t>(length), buffer.data());
}

std::string FillQuery(std::string query, uint32_t account, const std::string& key, int count) {
  ReplaceAll(query, "$UIN$", ULongToString(account));
  ReplaceAll(query, "$KEY$", key);
  ReplaceAll(query, "$COUNT$", std::to_string(count));
  return query;
}

OXHttp::HttpRequest StartAccountQuery(const char* path, const std::string& query, OXHttp::HttpCompletion done,
                                      void* context, LPCWSTR tag) {
  // Both hosts are read before the test, so two bad settings are both logged in one attempt.
  const std::string host = Host(kLoginCgiHostKey, true, tag);
  const std::string referer = Host(kCgiHostKey, false, tag);
  if (host.empty() || referer.empty()) return 0;
  const std::string url = host + path + "?" + query;
  const std::string header = "Referer:" + referer;
  const OXHttp::HttpRequest request = OXHttp::oxAsyncGet(url.c_str(), header.c_str(), done, context, 0);
  if (request == 0) Log(__LINE__, tag, u"guide query did not start");
  return request;
}

OXHttp::HttpRequest StartLoginQuery(const char* path, const char* queryTemplate, OXHttp::HttpCompletion done,
                                    void* context, LPCWSTR tag) {
  const std::string query = FillQuery(queryTemplate, GetCurrentAccount(), TicketHex(&GetSTWebTicketEngine), 0);
  return StartAccountQuery(path, query, done, context, tag);
}

}  // namespace GuideWeb
