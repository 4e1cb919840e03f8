/*
 * Reads a badge reply strictly with json-c: the body must be one complete JSON text and retcode
 * the integer 0 before result.state is looked at, and each failure on the way leaves the answer at
 * -1.
 */
#include "instructor/BadgeReply.h"

#include <json-c/json.h>

namespace Badge {

namespace {

// The member is borrowed: json_object_object_get_ex adds no reference, so callers must not put it.
// A null parent gives null, which lets lookups be chained.
json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  if (!object || !json_object_is_type(object, json_type_object)) return nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

}  // namespace

int32_t ParseStateReply(const std::string& body) {
  // json-c takes the length as an int, hence the upper bound.
  if (body.empty() || body.size() > 0x7FFFFFFF) return -1;
  json_tokener* tokener = json_tokener_new();
  if (!tokener) return -1;
  json_object* root = json_tokener_parse_ex(tokener, body.data(), static_cast<int>(body.size()));
  bool complete = json_tokener_get_error(tokener) == json_tokener_success;
  // One JSON text, nothing after it but white space.
  for (size_t at = json_tokener_get_parse_end(tokener); complete && at < body.size(); ++at) {
    complete = body[at] == ' ' || body[at] == '\t' || body[at] == '\r' || body[at] == '\n';
  }
  json_tokener_free(tokener);
  int32_t state = -1;
  json_object* retcode = complete ? Member(root, "retcode") : nullptr;
  if (retcode && json_object_is_type(retcode, json_type_int) && json_object_get_int64(retcode) == 0) {
    json_object* value = Member(Member(root, "result"), "state");
    if (value && json_object_is_type(value, json_type_int)) state = json_object_get_int(value);
  }
  if (root) json_object_put(root);
  return state;
}

}  // namespace Badge
