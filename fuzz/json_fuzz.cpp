// The JSON readers: any bytes as a data file read by JsonUtil, and as text
// handed to json-c and converted into data objects.
#include <json-c/json.h>

#include <climits>
#include <cstdint>

#include "FuzzRoot.h"
#include "core/JsonValue.h"

namespace {

constexpr LPCWSTR kFile = u"C:\\fuzz\\fuzz.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto path = pandrel::fuzz::HostPath(kFile);
  // The size must fit the int length json-c takes below, and the file must be written before
  // JsonUtil reads it.
  if (size > INT_MAX || !pandrel::fuzz::WriteFile(path, data, size)) return 0;

  CZRStringW error;
  JsonValue value;
  (void)JsonUtil::ParseFile(error, kFile, value);

  IZRData* object = nullptr;
  IZRArray* array = nullptr;
  // The raw pointers start null, so only what was filled in is released.
  if (JsonUtil::ParseToZRData(kFile, &object, &array)) {
    if (object) object->Release();
    if (array) array->Release();
  }

  json_tokener* tokener = json_tokener_new();
  // The input has no terminating zero, hence the explicit length; a cut-off text such as [1, gives
  // a null root.
  json_object* root = json_tokener_parse_ex(tokener, reinterpret_cast<const char*>(data), static_cast<int>(size));
  json_tokener_free(tokener);
  if (root) {
    JsonValue converted;
    (void)JsonUtil::ValueFromJson(error, root, converted);
    (void)JsonUtil::ScalarFromJson(error, root, converted);
    // Root's type is not checked, so an array also reaches the object converter, and an object the
    // array one.
    CComPtr<IZRData> members;
    if (Util::Data::CreateZRData(&members)) (void)JsonUtil::ObjectToZRData(error, root, members);
    CComPtr<IZRArray> elements;
    if (Util::Data::CreateZRArray(&elements)) (void)JsonUtil::ArrayToZRArray(error, root, elements);
    json_object_put(root);
  }
  return 0;
}
