// The texts of the web search page's bridge with its script: the
// percent-encoder, the hexadecimal and base64 encoders, the parsing of ids
// from page text, the JSON of the client's messages and of the page's client
// API calls, and the app store's search parameter. None holds state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/UrlEncode.h"
#include "winapi/types.h"

// Two lower-case digits per byte; empty for null.
std::string HexEncode(size_t count, const uint8_t* bytes);
// RFC 4648 base64 with "=" padding.
std::string Base64Encode(const uint8_t* bytes, size_t length);
// An id sent by the page: ParseUInt32Strict of the UTF-8 text (0 for any
// malformed text).
uint32_t ParseUInt(const char* text);

// {"keyword": "..."} with the value escaped as a JSON string (quotes,
// backslashes and control characters).
std::string KeywordChangeJson(const std::u16string& keyword);

// A "navigatesearch.CallClientAPI" text: its "verb" (integer) and "param"
// (string); nothing when the text does not parse, or either is missing or of
// another type.
struct ClientApiCall {
  int64_t verb = 0;
  std::string param;
};
std::optional<ClientApiCall> ParseClientApiCall(const char* json);

// The page's browser event: "event" (a string) and "param" when a string.
struct BrowserEventText {
  std::string event;
  std::optional<std::string> param;
};
std::optional<BrowserEventText> ParseBrowserEvent(const char* json);

// {"requiredWord","cid","resid","inkw"}; empty when the type has no channel
// (0 "orvix.idx", 1 "orvix.rts", 3 "orvix.sb").
std::string RequireVexaJson(const std::u16string& requiredWord, int type, const std::u16string& resultId,
                            const std::u16string& query);
struct LocalAppRow {
  uint32_t id;
  std::u16string name;
  std::u16string path;
};
// {"keyword": ..., "data": [{"id","name","path"}, ...]}.
std::string LocalAppUpdateJson(const std::u16string& keyword, const std::vector<LocalAppRow>& rows);
// {"id": id, "src": "data:image/png;base64,..."}.
std::string IconUpdateJson(uint32_t id, const std::string& base64Png);
// {"appid": id, "isSucc": 1 or 0}.
std::string InstallResultJson(uint32_t appId, bool success);

// The app store's start parameter for a search: "startSource=navigate_screen"
// alone for an empty keyword, else with "&orvix_appstoreparam=" and the
// twice-encoded request. The keyword is cut at one of its characters, before
// the encoding, so that the whole text keeps to 259 characters.
inline constexpr size_t kStartParameterLimit = 259;
std::u16string AppStoreSearchParameter(const std::u16string& keyword);

// Whether the page may open an address in a new window: http and https only.
bool IsNewWindowAddress(const std::u16string& url);
