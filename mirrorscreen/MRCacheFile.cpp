#include "mirrorscreen/MRCacheFile.h"

#include <json-c/json.h>

#include "core/JsonValue.h"
#include "core/Log.h"
#include "core/ReplaceFile.h"
#include "core/TextConv.h"
#include "winapi/error.h"
#include "winapi/file.h"

namespace {

constexpr LPCWSTR kTag = u"Final.MirrorScreen";
constexpr LPCWSTR kWarnTag = u"MirrorScreen";

json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

bool Has(json_object* object, const char* key) { return json_object_object_get_ex(object, key, nullptr) != 0; }

std::u16string Text(json_object* value) {
  if (value == nullptr) return {};
  const char* text = json_object_get_string(value);
  const int length = json_object_get_string_len(value);
  return text != nullptr ? Utf8ToWide(std::string(text, static_cast<size_t>(length > 0 ? length : 0)))
                         : std::u16string();
}

void ReadItems(json_object* list, std::vector<MRCacheItem>* items) {
  if (list == nullptr || !json_object_is_type(list, json_type_array)) return;
  const size_t count = json_object_array_length(list);
  for (size_t i = 0; i < count; ++i) {
    json_object* entry = json_object_array_get_idx(list, i);
    if (entry == nullptr || !json_object_is_type(entry, json_type_object)) continue;
    if (!Has(entry, "name") || !Has(entry, "path") || !Has(entry, "type")) continue;
    MRCacheItem item;
    item.name = Text(Member(entry, "name"));
    item.path = Text(Member(entry, "path"));
    item.type = static_cast<UINT32>(json_object_get_int(Member(entry, "type")));
    items->push_back(std::move(item));
  }
}

json_object* NewString(const std::u16string& text) {
  const std::string utf8 = WideToUtf8(text);
  return json_object_new_string_len(utf8.data(), static_cast<int>(utf8.size()));
}

bool PathExists(const std::u16string& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

MRCacheParse ReadOne(const std::u16string& path, MRCacheLayout* layout) {
  std::string bytes;
  if (!JsonUtil::ReadWholeFile(path.c_str(), bytes)) return MRCacheParse::NotJson;
  return MRCacheFile::Parse(bytes, layout);
}

}  // namespace

MRCacheParse MRCacheFile::Parse(const std::string& bytes, MRCacheLayout* layout) {
  layout->elements.clear();
  json_tokener* tokener = json_tokener_new_ex(JSON_TOKENER_DEFAULT_DEPTH);
  if (tokener == nullptr) return MRCacheParse::NotJson;
  json_object* root = json_tokener_parse_ex(tokener, bytes.data(), static_cast<int>(bytes.size()));
  const json_tokener_error error = json_tokener_get_error(tokener);
  // Text after the document means the file is not one document.
  const bool trailing = root != nullptr && json_tokener_get_parse_end(tokener) < bytes.size() &&
                        bytes.find_first_not_of(" \t\r\n", json_tokener_get_parse_end(tokener)) != std::string::npos;
  json_tokener_free(tokener);
  if (root == nullptr || error != json_tokener_success || trailing) {
    json_object_put(root);
    return MRCacheParse::NotJson;
  }
  if (!json_object_is_type(root, json_type_array)) {
    json_object_put(root);
    return MRCacheParse::NotArray;
  }
  const size_t count = json_object_array_length(root);
  if (count == 0) {
    json_object_put(root);
    return MRCacheParse::Empty;
  }
  INT32 fallback[4] = {kFallbackLeft, kFallbackTop, kFallbackRight, kFallbackBottom};
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(root, i);
    if (element == nullptr || !json_object_is_type(element, json_type_object) || !Has(element, "title")) continue;
    MRCacheElement out;
    out.position = i;
    out.title = Text(Member(element, "title"));
    if (Has(element, "left") && Has(element, "right") && Has(element, "top") && Has(element, "buttom")) {
      out.left = json_object_get_int(Member(element, "left"));
      out.right = json_object_get_int(Member(element, "right"));
      out.top = json_object_get_int(Member(element, "top"));
      out.bottom = json_object_get_int(Member(element, "buttom"));
    } else {
      out.left = fallback[0];
      out.top = fallback[1];
      out.right = fallback[2];
      out.bottom = fallback[3];
      for (INT32& value : fallback) value += kFallbackStep;
    }
    out.folded = Has(element, "foldflag") && json_object_get_int(Member(element, "foldflag")) != 0;
    ReadItems(Member(element, "applist"), &out.items);
    layout->elements.push_back(std::move(out));
  }
  json_object_put(root);
  return MRCacheParse::Ok;
}

std::string MRCacheFile::Serialize(const MRCacheLayout& layout) {
  json_object* root = json_object_new_array();
  if (root == nullptr) return {};
  for (const MRCacheElement& element : layout.elements) {
    json_object* object = json_object_new_object();
    json_object_object_add(object, "title", NewString(element.title));
    json_object_object_add(object, "left", json_object_new_int(element.left));
    json_object_object_add(object, "right", json_object_new_int(element.right));
    json_object_object_add(object, "top", json_object_new_int(element.top));
    json_object_object_add(object, "buttom", json_object_new_int(element.bottom));
    if (element.position != 0) json_object_object_add(object, "foldflag", json_object_new_int(element.folded ? 1 : 0));
    json_object* items = json_object_new_array_ext(static_cast<int>(element.items.size()));
    for (const MRCacheItem& item : element.items) {
      json_object* entry = json_object_new_object();
      json_object_object_add(entry, "name", NewString(item.name));
      json_object_object_add(entry, "path", NewString(item.path));
      json_object_object_add(entry, "type", json_object_new_int(static_cast<int32_t>(item.type)));
      json_object_array_add(items, entry);
    }
    json_object_object_add(object, "applist", items);
    json_object_array_add(root, object);
  }
  size_t length = 0;
  const char* text = json_object_to_json_string_length(root, JSON_C_TO_STRING_PLAIN, &length);
  std::string out = text != nullptr ? std::string(text, length) : std::string();
  json_object_put(root);
  return out;
}

std::u16string MRCacheFile::BackupOf(const std::u16string& path) { return path + u".bak"; }
std::u16string MRCacheFile::DamagedOf(const std::u16string& path) { return path + u".damaged"; }

bool MRCacheFile::Store(const std::u16string& path, const std::string& text, bool keepBackup) {
  if (text.empty()) return false;
  // The file that is replaced becomes the backup first; a kill between the
  // two steps leaves the backup, which Read takes in the file's absence.
  if (keepBackup && PathExists(path) &&
      !MoveFileExW(path.c_str(), BackupOf(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: keeping the backup failed, errCode=%d",
             static_cast<int>(GetLastError()));
  }
  if (!WriteFileReplacing(path, text.data(), text.size())) {
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: the layout was not saved (%s)", path.c_str());
    return false;
  }
  return true;
}

MRCacheParse MRCacheFile::Read(const std::u16string& path, MRCacheLayout* layout, MRCacheSource* source) {
  *source = MRCacheSource::None;
  const bool present = PathExists(path);
  const MRCacheParse result = present ? ReadOne(path, layout) : MRCacheParse::NotJson;
  if (result == MRCacheParse::Ok) {
    *source = MRCacheSource::File;
    return result;
  }
  if (result == MRCacheParse::Empty) return result;
  if (present) {
    // Kept for a look, never over the backup.
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache is damaged: moved aside, trying the backup");
    if (!MoveFileExW(path.c_str(), DamagedOf(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: moving aside failed, errCode=%d",
               static_cast<int>(GetLastError()));
    }
  }
  MRCacheLayout backup;
  if (PathExists(BackupOf(path)) && ReadOne(BackupOf(path), &backup) == MRCacheParse::Ok) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"MR.cache: the layout comes from the backup");
    *layout = std::move(backup);
    *source = MRCacheSource::Backup;
    return MRCacheParse::Ok;
  }
  layout->elements.clear();
  return result;
}
