/*
 * Builds the texts sent to the search page's script and reads the ones it sends. Parse accepts a
 * single JSON object, and its callers check the type of a member before copying it out. The JSON
 * builders, apart from KeywordChangeJson, fill a json-c tree held by a JsonRef and print it with
 * Text. Adding a child hands it to its parent, so releasing the root frees the whole tree.
 * Failures show as an empty string or nullopt.
 */
#include "navigate/NavBridgeText.h"

#include <json-c/json.h>

#include "core/ShellAddress.h"
#include "core/TextConv.h"

namespace {


// Owns a json-c object for one operation.
struct JsonRef {
  explicit JsonRef(json_object* object) : value(object) {}
  ~JsonRef() {
    if (value) json_object_put(value);
  }
  // A copy would release the same reference a second time in its destructor.
  JsonRef(const JsonRef&) = delete;
  JsonRef& operator=(const JsonRef&) = delete;
  // json-c owns the printed text, so it is copied into the string while the object still lives.
  // NOSLASHESCAPE keeps "/" as it is, which leaves addresses and base64 data unchanged in the
  // output.
  std::string Text() const { return value ? json_object_to_json_string_ext(value, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE) : ""; }
  json_object* value;
};

// Returns a root the caller must release, or null. Incomplete text gives null from the tokener
// itself; "{}x" is turned down because parsing stops at offset 2 of 3, and "[1]" because the root
// is not an object.
json_object* Parse(const char* json) {
  if (!json) return nullptr;
  json_tokener* tokener = json_tokener_new();
  if (!tokener) return nullptr;
  json_object* root = json_tokener_parse_ex(tokener, json, -1);
  // Trailing bytes after the object are not a document.
  if (root && json_tokener_get_error(tokener) == json_tokener_success &&
      static_cast<size_t>(json_tokener_get_parse_end(tokener)) != std::char_traits<char>::length(json)) {
    json_object_put(root);
    root = nullptr;
  }
  json_tokener_free(tokener);
  if (root && !json_object_is_type(root, json_type_object)) {
    json_object_put(root);
    root = nullptr;
  }
  return root;
}

// The length is passed along, so a null character inside the text does not cut it short. The
// object takes over the new string.
void AddString(json_object* object, const char* key, const std::u16string& text) {
  const std::string utf8 = WideToUtf8(text);
  json_object_object_add(object, key, json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size())));
}

}  // namespace

std::string HexEncode(size_t count, const uint8_t* bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  if (!bytes) return out;
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

// Missing bytes of the last group count as 0 and their digits become "=". The single byte 0x4D
// gives the triple 0x4D0000, whose first two digits are 19 and 16, hence "TQ==".
std::string Base64Encode(const uint8_t* bytes, size_t length) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  if (!bytes) return out;
  out.reserve((length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    const uint32_t a = bytes[i];
    const uint32_t b = i + 1 < length ? bytes[i + 1] : 0;
    const uint32_t c = i + 2 < length ? bytes[i + 2] : 0;
    const uint32_t triple = a << 16 | b << 8 | c;
    out += kAlphabet[(triple >> 18) & 63];
    out += kAlphabet[(triple >> 12) & 63];
    out += i + 1 < length ? kAlphabet[(triple >> 6) & 63] : '=';
    out += i + 2 < length ? kAlphabet[triple & 63] : '=';
  }
  return out;
}

uint32_t ParseUInt(const char* text) { return ParseUInt32Strict(text); }

std::string KeywordChangeJson(const std::u16string& keyword) {
  static const char kDigits[] = "0123456789abcdef";
  std::string value;
  // The bytes must be unsigned: as signed values the UTF-8 bytes from 0x80 up would be negative,
  // fall under the 0x20 test and index outside kDigits.
  for (unsigned char c : WideToUtf8(keyword)) {
    switch (c) {
      case '"': value += "\\\""; break;
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\r': value += "\\r"; break;
      case '\t': value += "\\t"; break;
      case '\b': value += "\\b"; break;
      case '\f': value += "\\f"; break;
      default:
        if (c < 0x20) {
          value += "\\u00";
          value += kDigits[c >> 4];
          value += kDigits[c & 15];
        } else {
          value += static_cast<char>(c);
        }
    }
  }
  return "{\"keyword\": \"" + value + "\"}";
}

// Types are checked strictly, so a "verb" of "3" in quotes is refused. The values are copied
// because root frees its strings on return.
std::optional<ClientApiCall> ParseClientApiCall(const char* json) {
  JsonRef root(Parse(json));
  if (!root.value) return std::nullopt;
  json_object* verb = nullptr;
  json_object* param = nullptr;
  if (!json_object_object_get_ex(root.value, "verb", &verb) || !json_object_is_type(verb, json_type_int))
    return std::nullopt;
  if (!json_object_object_get_ex(root.value, "param", &param) || !json_object_is_type(param, json_type_string))
    return std::nullopt;
  ClientApiCall call;
  call.verb = json_object_get_int64(verb);
  call.param.assign(json_object_get_string(param), static_cast<size_t>(json_object_get_string_len(param)));
  return call;
}

std::optional<BrowserEventText> ParseBrowserEvent(const char* json) {
  JsonRef root(Parse(json));
  if (!root.value) return std::nullopt;
  json_object* event = nullptr;
  if (!json_object_object_get_ex(root.value, "event", &event) || !json_object_is_type(event, json_type_string))
    return std::nullopt;
  BrowserEventText out;
  out.event = json_object_get_string(event);
  json_object* param = nullptr;
  // Unlike "event", a missing or non-string "param" is no failure; it just stays unset.
  if (json_object_object_get_ex(root.value, "param", &param) && json_object_is_type(param, json_type_string)) {
    out.param = std::string(json_object_get_string(param), static_cast<size_t>(json_object_get_string_len(param)));
  }
  return out;
}

// Type 2 and anything else outside the three channels gives an empty text. "inkw" is present for
// every channel but carries the query for type 1 alone.
std::string RequireVexaJson(const std::u16string& requiredWord, int type, const std::u16string& resultId,
                            const std::u16string& query) {
  const char* channel = type == 0 ? "orvix.idx" : type == 1 ? "orvix.rts" : type == 3 ? "orvix.sb" : nullptr;
  if (!channel) return {};
  JsonRef root(json_object_new_object());
  if (!root.value) return {};
  AddString(root.value, "requiredWord", requiredWord);
  json_object_object_add(root.value, "cid", json_object_new_string(channel));
  AddString(root.value, "resid", resultId);
  AddString(root.value, "inkw", type == 1 ? query : std::u16string());
  return root.Text();
}

std::string LocalAppUpdateJson(const std::u16string& keyword, const std::vector<LocalAppRow>& rows) {
  JsonRef root(json_object_new_object());
  if (!root.value) return {};
  AddString(root.value, "keyword", keyword);
  json_object* data = json_object_new_array();
  for (const LocalAppRow& row : rows) {
    json_object* entry = json_object_new_object();
    // A 64-bit number, since ids above 2147483647 do not fit json-c's 32-bit integer.
    json_object_object_add(entry, "id", json_object_new_int64(row.id));
    AddString(entry, "name", row.name);
    AddString(entry, "path", row.path);
    json_object_array_add(data, entry);
  }
  json_object_object_add(root.value, "data", data);
  return root.Text();
}

std::string IconUpdateJson(uint32_t id, const std::string& base64Png) {
  JsonRef root(json_object_new_object());
  if (!root.value) return {};
  json_object_object_add(root.value, "id", json_object_new_int64(id));
  const std::string src = "data:image/png;base64," + base64Png;
  json_object_object_add(root.value, "src", json_object_new_string_len(src.data(), static_cast<int>(src.size())));
  return root.Text();
}

std::string InstallResultJson(uint32_t appId, bool success) {
  JsonRef root(json_object_new_object());
  if (!root.value) return {};
  json_object_object_add(root.value, "appid", json_object_new_int64(appId));
  json_object_object_add(root.value, "isSucc", json_object_new_int(success ? 1 : 0));
  return root.Text();
}

// Quotes in the keyword become spaces because the request puts the value between single quotes.
std::u16string AppStoreSearchParameter(const std::u16string& keyword) {
  const std::u16string head = u"startSource=navigate_screen";
  if (keyword.empty()) return head;
  std::u16string cleaned(keyword);
  for (char16_t& c : cleaned) {
    if (c == u'\'' || c == u'"') c = u' ';
  }
  // Whole characters only: a surrogate pair goes or stays together.
  std::vector<size_t> ends;
  // ends[k] is the index just past character k: one plain unit, a surrogate pair and another plain
  // unit give 1, 3, 4.
  for (size_t i = 0; i < cleaned.size(); ++i) {
    if (cleaned[i] >= 0xD800 && cleaned[i] < 0xDC00 && i + 1 < cleaned.size()) ++i;
    ends.push_back(i + 1);
  }
  // Tries the longest prefix first and drops one character per round, down to an empty keyword.
  // The length is measured after both encodings, as they lengthen characters by different amounts.
  // The fixed parts take 27 + 21 characters, which leaves 211 for the encoded request.
  for (size_t n = ends.size() + 1; n-- > 0;) {
    const std::u16string part = cleaned.substr(0, n == 0 ? 0 : ends[n - 1]);
    const std::u16string request = u"{method:'search',info:'" + UrlEncodeW(part) + u"'}";
    const std::u16string text = head + u"&orvix_appstoreparam=" + UrlEncodeW(request);
    if (text.size() <= kStartParameterLimit) return text;
  }
  return head;
}

bool IsNewWindowAddress(const std::u16string& url) { return IsShellAddress(url); }
