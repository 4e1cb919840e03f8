/*
 * Turns the service's JSON text into plain strings that outlive the parsed tree, and works out the
 * next selected suggestion row from a key code.
 */
#include "navigate/SmartBoxReply.h"

#include <json-c/json.h>

#include "core/TextConv.h"

namespace {

// A missing key and a value that is no string both give "". The value belongs to root and is not
// released here; passing its length keeps embedded zero characters.
std::u16string StringOf(json_object* root, const char* key) {
  json_object* value = nullptr;
  if (!json_object_object_get_ex(root, key, &value) || !json_object_is_type(value, json_type_string)) return {};
  return Utf8ToWide(std::string(json_object_get_string(value), static_cast<size_t>(json_object_get_string_len(value))));
}

}  // namespace

std::optional<SmartBoxReply> ParseSmartBoxReply(std::string_view text, const std::u16string& keyword) {
  json_tokener* tokener = json_tokener_new();
  if (!tokener) return std::nullopt;
  json_object* root = json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()));
  // Text that breaks off early leaves the tokener waiting for more, which does not count as
  // success.
  const bool whole = root && json_tokener_get_error(tokener) == json_tokener_success;
  json_tokener_free(tokener);
  std::optional<SmartBoxReply> reply;
  json_object* detail = nullptr;
  if (whole && json_object_is_type(root, json_type_object) && StringOf(root, "kw") == keyword &&
      json_object_object_get_ex(root, "detail", &detail) && json_object_is_type(detail, json_type_array)) {
    reply.emplace();
    reply->resultId = StringOf(root, "resid");
    reply->recommend = StringOf(root, "recommend");
    const size_t count = json_object_array_length(detail);
    for (size_t i = 0; i < count; ++i) {
      json_object* word = json_object_array_get_idx(detail, i);
      if (!word || !json_object_is_type(word, json_type_string)) continue;
      reply->words.push_back(
          Utf8ToWide(std::string(json_object_get_string(word), static_cast<size_t>(json_object_get_string_len(word)))));
    }
  }
  // Releases detail and its words too, so it comes after the last copy.
  if (root) json_object_put(root);
  return reply;
}

// With 3 rows, Down goes -1, 0, 1, 2, -1 and Up goes -1, 2, 1, 0, -1. An out-of-range row counts
// as -1, no rows always give -1, and other keys keep the row.
int SmartBoxNextSelection(int key, int selected, int count) {
  if (count < 0) count = 0;
  if (selected < -1 || selected >= count) selected = -1;
  if (key == 38) {
    if (selected == -1) selected = count;
    return selected - 1;
  }
  if (key == 40) {
    if (selected == count - 1) return -1;
    return count == 0 ? -1 : (selected + 1) % count;
  }
  return selected;
}

