// What the guide's web fetchers share: the three hosts (string-bundle
// settings with their scheme) and the account queries' request (account
// number, client key, Referer header).
//
// Settings:
//   "platform:OD_GUIDE_LOGIN_CGI_HOST"  host of the account queries
//                                       ("https://cgi.example"); https only,
//                                       since the query carries the web ticket
//   "platform:OD_GUIDE_CGI_HOST"        host named by the Referer header
//   "platform:OD_GUIDE_IMAGE_HOST"      host of the category list (http or https)
// A host is a scheme and an authority; a trailing "/" is dropped; a text
// holding a line break, a space or a "?" counts as not set.
//
// Nothing here logs an address or a key.
#pragma once

#include <cstdint>
#include <string>

#include "core/OXHttpBinding.h"
#include "guidescreen/GuideReplies.h"
#include "winapi/types.h"

namespace GuideWeb {

inline constexpr LPCWSTR kLoginCgiHostKey = u"platform:OD_GUIDE_LOGIN_CGI_HOST";
inline constexpr LPCWSTR kCgiHostKey = u"platform:OD_GUIDE_CGI_HOST";
inline constexpr LPCWSTR kImageHostKey = u"platform:OD_GUIDE_IMAGE_HOST";

// The host of the setting, or empty (with a log line under the tag) when it
// is not set, malformed, or not https while httpsOnly.
std::string Host(LPCWSTR bundleKey, bool httpsOnly, LPCWSTR tag);

// The web ticket of a ticket function (GetSTWebTicketEngine, or the service
// engine's entry) as two lower-case hex digits per byte; empty when there is
// none, when the function is null, or when the ticket changed between the
// length query and the copy.
typedef int (*TicketFunction)(BYTE* buffer, int length);
std::string TicketHex(TicketFunction ticket);

// Every "$UIN$", "$KEY$" and "$COUNT$" of the query replaced.
std::string FillQuery(std::string query, uint32_t account, const std::string& key, int count);

// Starts an account query: GET <login host><path>?<query> with the header
// "Referer:" directly followed by the CGI host. 0 (and a log line) when a
// host is not set or the request did not start.
OXHttp::HttpRequest StartAccountQuery(const char* path, const std::string& query, OXHttp::HttpCompletion done,
                                      void* context, LPCWSTR tag);

// An account query for the signed-in account of the account library
// (GetCurrentAccount, GetSTWebTicketEngine): the query template filled and
// started as above.
OXHttp::HttpRequest StartLoginQuery(const char* path, const char* queryTemplate, OXHttp::HttpCompletion done,
                                    void* context, LPCWSTR tag);

}  // namespace GuideWeb
