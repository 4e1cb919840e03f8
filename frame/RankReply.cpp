#include "frame/RankReply.h"

#include <json-c/json.h>

#include <cerrno>
#include <cstdint>

RankReply ReadRankReply(const char* text) {
  RankReply reply;
  json_object* root = text ? json_tokener_parse(text) : nullptr;
  if (!root) {
    reply.refusal = "Json的返回值不正常";
    return reply;
  }
  json_object* result = nullptr;
  if (!json_object_object_get_ex(root, "result", &result) || !json_object_is_type(result, json_type_object)) {
    reply.refusal = "Json中没有result对象";
    json_object_put(root);
    return reply;
  }
  // Each value must be there, an integer and within its range: a reply that
  // lacks one is a broken service, not a rank of 0.
  struct Field {
    const char* name;
    int64_t max;
    int* out;
  };
  const Field fields[] = {{"level", RankReply::kMaxLevel, &reply.level}, {"record", INT32_MAX, &reply.record},
                          {"left", INT32_MAX, &reply.left}};
  for (const Field& field : fields) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(result, field.name, &value)) {
      reply.refusal = std::string("the rank reply lacks \"") + field.name + "\"";
      break;
    }
    // A null member is json-c's null object, of type json_type_null.
    if (value == nullptr || !json_object_is_type(value, json_type_int)) {
      reply.refusal = std::string("the rank reply's \"") + field.name + "\" is not an integer";
      break;
    }
    errno = 0;
    const int64_t number = json_object_get_int64(value);
    // json-c answers INT64_MAX/MIN with ERANGE for a number beyond 64 bits.
    if (errno == ERANGE || number < 0 || number > field.max) {
      reply.refusal = std::string("the rank reply's \"") + field.name + "\" is out of range";
      break;
    }
    *field.out = static_cast<int>(number);
  }
  json_object_put(root);
  if (!reply.refusal.empty()) return reply;
  // The card's bar runs from 0 to record + left in an int.
  if (static_cast<int64_t>(reply.record) + reply.left > INT32_MAX) {
    reply.refusal = "the rank reply's \"record\" and \"left\" are out of range together";
    return reply;
  }
  reply.ok = true;
  return reply;
}
