/*
 * Turns the search history list into JSON text and back, keeping no state and opening no file
 * itself. Read parses the whole text, tells bad syntax from a root that is no array, and appends
 * the usable elements in array order. Write drops the entries Read would pass over, and an empty
 * list gives an empty array.
 */
#include "search/SearchHistoryFile.h"

#include <json-c/json.h>

#include "core/TextConv.h"

namespace SearchHistoryFile {

ReadResult Read(std::string_view text, std::list<AppSearchItem>& entries) {
  // The parser reads up to the first NUL, as it would from the file's bytes.
  json_object* root = json_tokener_parse(std::string(text).c_str());
  if (!root) return ReadResult::NotJson;
  if (!json_object_is_type(root, json_type_array)) {
    json_object_put(root);
    return ReadResult::NotArray;
  }
  const size_t count = json_object_array_length(root);
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(root, i);
    json_object* name = nullptr;
    json_object* appId = nullptr;
    if (!json_object_is_type(element, json_type_object) || !json_object_object_get_ex(element, "name", &name) ||
        !json_object_object_get_ex(element, "appid", &appId)) {
      continue;
    }
    // The string belongs to the name object and is null for a JSON null; it has to be copied
    // before root is released.
    const char* utf8 = json_object_get_string(name);
    AppSearchItem item;
    item.name = CZRStringW(Utf8ToWide(utf8 ? utf8 : ""));
    // Ids travel as signed 32-bit numbers: 3000000000 is written as -1294967296, and this cast
    // turns it back.
    item.id = static_cast<uint32_t>(json_object_get_int(appId));
    if (!item.name.IsEmpty() && item.id != 0) entries.push_back(item);
  }
  json_object_put(root);
  return ReadResult::Ok;
}

std::string Write(const std::list<AppSearchItem>& entries) {
  json_object* array = json_object_new_array();
  for (const AppSearchItem& item : entries) {
    if (item.name.IsEmpty() || item.id == 0) continue;
    json_object* element = json_object_new_object();
    json_object_object_add(element, "name", json_object_new_string(WideToUtf8(item.name.GetString()).c_str()));
    json_object_object_add(element, "appid", json_object_new_int(static_cast<int32_t>(item.id)));
    json_object_array_add(array, element);
  }
  // The returned text is owned by array, so it is copied before the release, which also frees the
  // elements added to it.
  std::string text = json_object_to_json_string_ext(array, JSON_C_TO_STRING_PLAIN);
  json_object_put(array);
  return text;
}

}  // namespace SearchHistoryFile
