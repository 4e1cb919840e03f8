#include "core/JsonValue.h"

#include <json-c/json.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/TextConv.h"
#include "winapi/file.h"
#include "winapi/thread.h"

namespace {

// json-c's convention from the days of error pointers: the last 3,999
// addresses are error codes, not objects.
bool IsJsonError(const json_object* p) {
  return p == nullptr || reinterpret_cast<uintptr_t>(p) >= static_cast<uintptr_t>(-3999);
}

// Files larger than this are not data of ours; refusing them keeps a stray
// file from exhausting memory.
constexpr LONGLONG kMaxFileSize = 64LL * 1024 * 1024;

void LogReadFailure(int line, LPCWSTR path, LPCWSTR why) {
  LogWrite(u"JsonValue", line, u"JsonUtil::ParseFile", 3, u"Json", u"%s: %s", why, path ? path : u"(null)");
}

}  // namespace

namespace JsonUtil {

bool ReadWholeFile(LPCWSTR path, std::string& bytes) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  bool ok = false;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxFileSize) {
    bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
    DWORD total = 0;
    while (total < bytes.size()) {
      DWORD got = 0;
      if (!ReadFile(file, bytes.data() + total, static_cast<DWORD>(bytes.size() - total), &got, nullptr) ||
          got == 0) {
        break;
      }
      total += got;
    }
    bytes.resize(total);
    ok = true;
  } else {
    LogReadFailure(__LINE__, path, u"file too large or its size unknown");
  }
  CloseHandle(file);
  return ok;
}

}  // namespace JsonUtil

namespace {

using JsonUtil::ReadWholeFile;

// On Windows json-c opens the file by its narrow name in code page 936. Here
// json-c's own file reader would hand that name to the host's file system,
// which knows nothing of the mapped Windows drives; so the name makes the
// same trip through 936 (a name that does not survive it names no file of
// ours), the file is read through CreateFileW/ReadFile and the text parsed
// with json_tokener, as json_object_from_file would parse it.
json_object* ParseJsonFile(LPCWSTR path) {
  const std::string narrow = WideToAnsi936(path);
  if (narrow.empty()) return nullptr;
  const std::u16string wide = AnsiToWide(narrow.c_str());
  if (wide != path) {
    LogReadFailure(__LINE__, path, u"file name has no code page 936 form");
    return nullptr;
  }
  std::string text;
  if (!ReadWholeFile(wide.c_str(), text)) return nullptr;

  // Editors on Windows like to start UTF-8 files with a byte order mark.
  size_t start = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;

  json_tokener* tokener = json_tokener_new_ex(JSON_TOKENER_DEFAULT_DEPTH);
  if (!tokener) return nullptr;
  // Length -1: up to the first zero byte, the terminator included, as
  // json_object_from_file parses; without the terminator json-c cannot tell
  // that a bare number at the end of the text is complete.
  json_object* root = json_tokener_parse_ex(tokener, text.c_str() + start, -1);
  const json_tokener_error error = json_tokener_get_error(tokener);
  json_tokener_free(tokener);
  if (error != json_tokener_success) {
    // json_tokener_continue: the text ended inside a value.
    if (root) json_object_put(root);
    const std::u16string why = Utf8ToWide(json_tokener_error_desc(error));
    LogReadFailure(__LINE__, path, why.c_str());
    return nullptr;
  }
  return root;
}

}  // namespace

namespace JsonUtil {

bool ParseToZRData(LPCWSTR path, IZRData** data, IZRArray** array) {
  if (!data && !array) return false;
  CZRStringW error;
  JsonValue value;
  if (!ParseFile(error, path, value)) return false;
  if (value.type == json_type_object && data && value.data) {
    *data = value.data.Detach();
    return true;
  }
  if (value.type == json_type_array && array && value.array) {
    *array = value.array.Detach();
    return true;
  }
  return false;
}

bool ParseFile(CZRStringW& error, LPCWSTR path, JsonValue& value) {
  json_object* root = path ? ParseJsonFile(path) : nullptr;
  if (IsJsonError(root)) {
    error = kJsonErrorNoRoot;
    return false;
  }
  // The value holds data objects of its own; the parsed tree goes now.
  (void)ValueFromJson(error, root, value);
  json_object_put(root);
  return true;
}

bool ValueFromJson(CZRStringW& error, json_object* json, JsonValue& value) {
  if (IsJsonError(json)) {
    error = kJsonErrorNoObject;
    return false;
  }
  switch (json_object_get_type(json)) {
    case json_type_boolean:
    case json_type_double:
    case json_type_int:
    case json_type_string:
      return ScalarFromJson(error, json, value);
    case json_type_object: {
      value.type = json_type_object;
      value.data.Release();
      if (!Util::Data::CreateZRData(&value.data)) return false;
      return ObjectToZRData(error, json, value.data);
    }
    case json_type_array: {
      value.type = json_type_array;
      value.array.Release();
      if (!Util::Data::CreateZRArray(&value.array)) return false;
      return ArrayToZRArray(error, json, value.array);
    }
    default:
      error = kJsonErrorBadType;
      return false;
  }
}

bool ScalarFromJson(CZRStringW& error, json_object* json, JsonValue& value) {
  if (IsJsonError(json)) {
    error = kJsonErrorUnknownValue;
    return false;
  }
  switch (json_object_get_type(json)) {
    case json_type_boolean:
      value.boolean = json_object_get_boolean(json) != 0 ? 1 : 0;
      value.type = json_type_boolean;
      return true;
    case json_type_double:
      value.real = json_object_get_double(json);
      value.type = json_type_double;
      return true;
    case json_type_int:
      value.integer = json_object_get_int(json);
      value.integer64 = json_object_get_int64(json);
      value.type = json_type_int;
      return true;
    case json_type_string:
      value.text = CZRStringW(Utf8ToWide(json_object_get_string(json)));
      value.type = json_type_string;
      return true;
    default:
      error = kJsonErrorUnknownValue;
      return false;
  }
}

namespace {

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Stores a converted member; false for a kind that conversion never yields.
bool StoreMember(IZRData* data, LPCWSTR name, const JsonValue& v) {
  switch (v.type) {
    case json_type_boolean:
      return SUCCEEDED(data->SetBool(name, v.boolean ? TRUE : FALSE));
    case json_type_double:
      return SUCCEEDED(data->SetDouble(name, v.real));
    case json_type_int:
      // A value beyond 32 bits keeps its digits as a 64-bit integer rather
      // than arriving clamped; a 32-bit reader then sees a failed read, and
      // an unsigned one (an account number) still reads it whole.
      return SUCCEEDED(FitsInt32(v.integer64) ? data->SetInt(name, v.integer)
                                              : data->SetInt64(name, v.integer64));
    case json_type_object:
      return SUCCEEDED(data->SetData(name, v.data));
    case json_type_array:
      return SUCCEEDED(data->SetArray(name, v.array));
    case json_type_string:
      return SUCCEEDED(data->SetString(name, v.text));
    default:
      return false;
  }
}

bool AppendElement(IZRArray* array, const JsonValue& v) {
  switch (v.type) {
    case json_type_boolean:
      return SUCCEEDED(array->AppendBool(v.boolean ? TRUE : FALSE));
    case json_type_double:
      return SUCCEEDED(array->AppendDouble(v.real));
    case json_type_int:
      return SUCCEEDED(FitsInt32(v.integer64) ? array->AppendInt(v.integer) : array->AppendInt64(v.integer64));
    case json_type_object:
      return SUCCEEDED(array->AppendData(v.data));
    case json_type_array:
      return SUCCEEDED(array->AppendArray(v.array));
    case json_type_string:
      return SUCCEEDED(array->AppendString(v.text));
    default:
      return false;
  }
}

}  // namespace

bool ObjectToZRData(CZRStringW& error, json_object* object, IZRData* data) {
  if (IsJsonError(object) || !data || json_object_get_type(object) != json_type_object) {
    error = kJsonErrorNoObject;
    return false;
  }
  lh_table* members = json_object_get_object(object);
  if (!members) {
    error = kJsonErrorNoObject;
    return false;
  }
  for (lh_entry* entry = lh_table_head(members); entry; entry = lh_entry_next(entry)) {
    auto* member = static_cast<json_object*>(lh_entry_v(entry));
    if (!member) continue;  // a JSON null
    JsonValue converted;
    if (!ValueFromJson(error, member, converted)) continue;
    const std::u16string name = Utf8ToWide(static_cast<const char*>(lh_entry_k(entry)));
    if (!StoreMember(data, name.c_str(), converted)) error = kJsonErrorUnknownValue;
  }
  return true;
}

bool ArrayToZRArray(CZRStringW& error, json_object* array, IZRArray* out) {
  if (IsJsonError(array) || !out) {
    error = kJsonErrorNoObject;
    return false;
  }
  array_list* list = json_object_get_type(array) == json_type_array ? json_object_get_array(array) : nullptr;
  if (!list) {
    error = kJsonErrorNoArray;
    return false;
  }
  const size_t count = array_list_length(list);
  for (size_t i = 0; i < count; ++i) {
    auto* element = static_cast<json_object*>(array_list_get_idx(list, i));
    JsonValue converted;
    if (!ValueFromJson(error, element, converted)) return false;
    if (!AppendElement(out, converted)) {
      error = kJsonErrorUnknownValue;
      return false;
    }
  }
  return true;
}

}  // namespace JsonUtil
