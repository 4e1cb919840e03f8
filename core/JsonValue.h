// Whole JSON files into the platform's typed data objects: a JSON object
// becomes an IZRData, an array an IZRArray, with json-c as the parser.
// Failures leave one of the texts below in the caller's error string and
// answer false; nothing is thrown. What was stored before a failure stays.
//
// NavIconSite, the record of one navigation link, lives here too: the
// navigation data fill it from these readers' results.
#pragma once

#include <cstdint>
#include <string>

#include "atl/atlbase.h"
#include "sharedkit/ZRData.h"
#include "sharedkit/ZRString.h"
#include "winapi/types.h"

struct json_object;

// The error texts, as the readers' callers compare them.
inline constexpr LPCWSTR kJsonErrorNoObject = u"Json对象为空";
inline constexpr LPCWSTR kJsonErrorNoArray = u"JsonArray对象为空";
inline constexpr LPCWSTR kJsonErrorBadType = u"类型错误！";
inline constexpr LPCWSTR kJsonErrorUnknownValue = u"UnknowValue";
inline constexpr LPCWSTR kJsonErrorNoRoot = u"Json的Root对象为空";

// The result of converting one json-c value. `type` is json-c's type number
// (1 boolean, 2 double, 3 integer, 4 object, 5 array, 6 string), 0 until a
// conversion succeeded; the field of that type holds the value.
struct JsonValue {
  CComPtr<IZRData> data;    // type 4
  CComPtr<IZRArray> array;  // type 5
  int32_t integer = 0;      // type 3, clamped to 32 bits as json-c reads it
  int64_t integer64 = 0;    // type 3, the whole value
  double real = 0;          // type 2
  uint8_t boolean = 0;      // type 1: 0 or 1
  CZRStringW text;          // type 6, from UTF-8
  int32_t type = 0;
};

struct NavIconSite {
  uint32_t id = 0;      // running number given by the navigation reader
  CZRStringW name;      // "name"
  CZRStringW url;       // "url"
  CZRStringW img;       // "img", the remote picture's address
  CZRStringW iconPath;  // the reader's icon folder + "NGLogo_" + id + ".png"
  CZRStringW bigt;      // "bigt", the report id
};

namespace JsonUtil {

// The file's bytes as they stand (at most 64 MiB); false when it cannot be
// opened or its size is unknown or too large.
[[nodiscard]] bool ReadWholeFile(LPCWSTR path, std::string& bytes);

// Reads the file and hands its root out: an object through `data`, an array
// through `array` (one reference for the caller). False when both outs are
// null, the file cannot be read or parsed, or the root's kind has no out.
[[nodiscard]] bool ParseToZRData(LPCWSTR path, IZRData** data, IZRArray** array);

// Reads and parses the file and converts its root into `value`. False with
// kJsonErrorNoRoot when the file cannot be opened or read, or is not JSON;
// otherwise true whatever the root's conversion gave (value.type tells).
//
// The path goes through code page 936 first, as every file name handed to
// the JSON library does, so a name with characters outside it cannot be
// opened.
[[nodiscard]] bool ParseFile(CZRStringW& error, LPCWSTR path, JsonValue& value);

// Converts one json-c value. Objects and arrays are created and filled
// (ObjectToZRData, ArrayToZRArray); the result is theirs.
bool ValueFromJson(CZRStringW& error, json_object* json, JsonValue& value);
// Booleans, doubles, integers and strings; kJsonErrorUnknownValue otherwise.
bool ScalarFromJson(CZRStringW& error, json_object* json, JsonValue& value);
// Every member in stored order under its name. Null members are skipped, so
// is a member that fails to convert (its error text stays set); true after
// the walk.
bool ObjectToZRData(CZRStringW& error, json_object* object, IZRData* data);
// Every element in order; the first that fails (a null element too) ends the
// walk with false.
bool ArrayToZRArray(CZRStringW& error, json_object* array, IZRArray* out);

}  // namespace JsonUtil
