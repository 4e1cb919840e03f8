/*
 * Converts between per-category id lists and one flat JSON array. Serialize writes the lists one
 * after another without marking where one ends, so Parse returns a single sequence and the caller
 * has to sort the ids back into lists. In both directions the json-c root owns everything below
 * it, and releasing it ends the whole tree.
 */
#include "appscreen/ClassifyViewFile.h"

#include <json-c/json.h>

namespace {

constexpr const char* kArrayKey = "classview";

}  // namespace

ClassifyViewFile::ReadResult ClassifyViewFile::Parse(const std::string& text, IdList* ids) {
  if (text.empty()) return ReadResult::Empty;
  json_tokener* tokener = json_tokener_new();
  if (tokener == nullptr) return ReadResult::Malformed;
  json_object* root = json_tokener_parse_ex(tokener, text.data(), static_cast<int>(text.size()));
  const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
  json_tokener_free(tokener);
  // The literal null also gives a null root, so it counts as malformed; json_object_put accepts
  // null.
  if (root == nullptr || !complete) {
    json_object_put(root);
    return ReadResult::Malformed;
  }
  json_object* array = nullptr;
  if (!json_object_is_type(root, json_type_object) || !json_object_object_get_ex(root, kArrayKey, &array) ||
      !json_object_is_type(array, json_type_array)) {
    json_object_put(root);
    return ReadResult::NoArray;
  }
  const size_t count = json_object_array_length(array);
  for (size_t i = 0; i < count; ++i) {
    // element, id and index are borrowed from root and must not be released themselves.
    json_object* element = json_object_array_get_idx(array, i);
    json_object* id = nullptr;
    json_object* index = nullptr;
    if (!json_object_is_type(element, json_type_object) || !json_object_object_get_ex(element, "index", &index) ||
        !json_object_object_get_ex(element, "id", &id)) {
      continue;
    }
    if (ids != nullptr) ids->push_back(static_cast<uint32_t>(json_object_get_int(id)));
  }
  json_object_put(root);
  return ReadResult::Parsed;
}

bool ClassifyViewFile::IsWritten(uint32_t id) {
  // The ranges are inclusive with gaps between them: 200001550 passes, 200001200 and 200001999 do
  // not.
  return (id >= 200002000 && id <= 899999999) || (id >= 200001500 && id <= 200001599) ||
         (id >= 200000000 && id <= 200000999);
}

std::string ClassifyViewFile::Serialize(const std::vector<IdList>& lists) {
  json_object* array = json_object_new_array();
  for (const IdList& list : lists) {
    int index = 0;
    for (uint32_t id : list) {
      if (IsWritten(id)) {
        json_object* element = json_object_new_object();
        json_object_object_add(element, "id", json_object_new_int64(id));
        json_object_object_add(element, "index", json_object_new_int(index));
        json_object_array_add(array, element);
      }
      // A skipped id still uses up a position: {300000001, 5, 300000002} writes indexes 0 and 2.
      ++index;
    }
  }
  json_object* root = json_object_new_object();
  json_object_object_add(root, kArrayKey, array);
  // The C string belongs to root, so it is copied before the put that frees it.
  std::string text = json_object_to_json_string(root);
  json_object_put(root);
  return text;
}
