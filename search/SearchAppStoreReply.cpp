// The store search reply's reader, apart from the client so that the fuzz
// target builds it alone.
#include <json-c/json.h>

#include <cstdint>

#include "search/SearchAppStore.h"

// Holds one reference to the root and gives it back on every exit after parsing. The objects
// looked up below are borrowed from the root and die with it.
bool SearchAppStore::ParseResult(std::list<StoreApp>& page, const char* body, size_t length) {
  // The tokener takes its length as an int, hence the upper limit.
  if (body == nullptr || length == 0 || length > INT32_MAX) return false;
  json_tokener* tokener = json_tokener_new();
  if (tokener == nullptr) return false;
  json_object* root = json_tokener_parse_ex(tokener, body, static_cast<int>(length));
  // Read before the tokener is freed. A body cut off in the middle leaves the tokener waiting for
  // more input, which counts as not complete.
  const bool complete = json_tokener_get_error(tokener) == json_tokener_success;
  json_tokener_free(tokener);
  if (root == nullptr || !complete) {
    json_object_put(root);
    return false;
  }
  json_object* ec = nullptr;
  json_object* list = nullptr;
  if (!json_object_is_type(root, json_type_object) || !json_object_object_get_ex(root, "ec", &ec) ||
      !json_object_is_type(ec, json_type_int) || json_object_get_int64(ec) != 0 ||
      !json_object_object_get_ex(root, "ls", &list) || !json_object_is_type(list, json_type_array)) {
    json_object_put(root);
    return false;
  }
  const size_t count = json_object_array_length(list);
  for (size_t i = 0; i < count; ++i) {
    json_object* entry = json_object_array_get_idx(list, i);
    json_object* id = nullptr;
    json_object* name = nullptr;
    // An entry without both keys is skipped and does not fail the page: {"2":7,"4":"x"} gives id 7
    // and name "x", while {"2":7} gives nothing.
    if (!json_object_is_type(entry, json_type_object) || !json_object_object_get_ex(entry, "2", &id) ||
        !json_object_object_get_ex(entry, "4", &name)) {
      continue;
    }
    const char* text = json_object_get_string(name);
    page.push_back({static_cast<uint32_t>(json_object_get_int64(id)), text ? text : ""});
  }
  json_object_put(root);
  return true;
}
