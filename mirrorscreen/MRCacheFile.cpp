/*
 * Converts the mirror screen's layout to and from a JSON array and keeps it on disk with a backup.
 * Serialize produces the text that Store writes, and Read loads the file through Parse, turning to
 * the backup when the file is absent or damaged. Store and Read depend on each other: the order in
 * which one moves files decides what the other can recover. An empty array is a valid answer of
 * its own and does not bring the backup in.
 */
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

// The result is borrowed from object and must not be released. Null means either that the key is
// absent or that its value is a JSON null; Has tells the two apart.
json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

bool Has(json_object* object, const char* key) { return json_object_object_get_ex(object, key, nullptr) != 0; }

// Only JSON strings give text: json-c reports a length of 0 for other types, so a number such as 5
// comes back empty, not as "5".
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
    // An entry must have all three keys; one that lacks any is skipped and the rest of the list is
    // still read.
    if (!Has(entry, "name") || !Has(entry, "path") || !Has(entry, "type")) continue;
    MRCacheItem item;
    item.name = Text(Member(entry, "name"));
    item.path = Text(Member(entry, "path"));
    item.type = static_cast<UINT32>(json_object_get_int(Member(entry, "type")));
    items->push_back(std::move(item));
  }
}

// A JSON string of the text's UTF-8 (up to its first null, a lone surrogate
// as U+FFFD, as WideToUtf8 gives it), escaped as json-c escapes.
void AppendString(const std::u16string& text, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  const size_t size = text.size();
  for (size_t i = 0; i < size && text[i] != u'\0'; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
      // = 0x1F600. The extra step of i passes over the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      switch (c) {
        case '\b': *out += "\\b"; break;
        case '\n': *out += "\\n"; break;
        case '\r': *out += "\\r"; break;
        case '\t': *out += "\\t"; break;
        case '\f': *out += "\\f"; break;
        case '"': *out += "\\\""; break;
        case '\\': *out += "\\\\"; break;
        case '/': *out += "\\/"; break;
        default:
          if (c < 0x20) {
            *out += "\\u00";
            out->push_back(kHex[c >> 4]);
            out->push_back(kHex[c & 0xF]);
          } else {
            out->push_back(static_cast<char>(c));
          }
      }
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: U+4E2D becomes E4 B8 AD.
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  out->push_back('"');
}

// Starts with a comma, so it must follow another member of the same object. The key is copied
// without escaping and must not need any.
void AppendMember(const char* key, int32_t value, std::string* out) {
  out->push_back(',');
  out->push_back('"');
  *out += key;
  *out += "\":";
  *out += std::to_string(value);
}

bool PathExists(const std::u16string& path) {
  if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  // A file that exists but may not be opened counts as present; otherwise Read and Store would
  // treat it as missing.
  return GetLastError() == ERROR_ACCESS_DENIED;
}

// A file that cannot be read gives the same result as one that is not JSON, which sends Read to
// the backup.
MRCacheParse ReadOne(const std::u16string& path, MRCacheLayout* layout) {
  std::string bytes;
  if (!JsonUtil::ReadWholeFile(path.c_str(), bytes)) return MRCacheParse::NotJson;
  return MRCacheFile::Parse(bytes, layout);
}

}  // namespace

// Clears layout first, so any result but Ok leaves it empty. Ok means a non-empty array was read,
// not that it gave elements: entries without a title are dropped, and all of them may be.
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
  // A document cut short leaves the tokener waiting for more, which is not success either. The
  // root may be null here, and json_object_put accepts that.
  if (root == nullptr || error != json_tokener_success || trailing) {
    json_object_put(root);
    return MRCacheParse::NotJson;
  }
  if (!json_object_is_type(root, json_type_array)) {
    json_object_put(root);
    return MRCacheParse::NotArray;
  }
  const size_t count = json_object_array_length(root);
  // Reported apart from damage, because Read accepts an empty array and leaves the backup alone.
  if (count == 0) {
    json_object_put(root);
    return MRCacheParse::Empty;
  }
  // The rectangle for the next element that lacks one. It moves on by kFallbackStep after each
  // use, so the third such element lies two steps from the first and they do not cover each other
  // exactly.
  INT32 fallback[4] = {kFallbackLeft, kFallbackTop, kFallbackRight, kFallbackBottom};
  for (size_t i = 0; i < count; ++i) {
    json_object* element = json_object_array_get_idx(root, i);
    if (element == nullptr || !json_object_is_type(element, json_type_object) || !Has(element, "title")) continue;
    MRCacheElement out;
    // The index in the file's array, skipped entries included. Serialize uses it to decide whether
    // a fold flag is written.
    out.position = i;
    out.title = Text(Member(element, "title"));
    // All four edges are needed; with one missing, the other three are ignored. The key "buttom"
    // is spelled the same way in Serialize, and changing it would send the elements of existing
    // files to the fallback rectangle.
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
  // Frees the whole tree, including everything Member lent out, so texts and numbers must have
  // been copied by now.
  json_object_put(root);
  return MRCacheParse::Ok;
}

std::string MRCacheFile::Serialize(const MRCacheLayout& layout) {
  // Written straight, in the plain form json-c gives (members in order, no
  // spaces, "/" escaped): a drop saves 5,000 items within the frame.
  std::string out;
  size_t items = 0;
  for (const MRCacheElement& element : layout.elements) items += element.items.size();
  // An estimate that saves regrowth, not a limit: 2 elements with 100 items reserve 256 + 16,000 +
  // 2 = 16,258 bytes, and longer texts still fit by growing.
  out.reserve(128 * layout.elements.size() + 160 * items + 2);
  out.push_back('[');
  bool firstElement = true;
  for (const MRCacheElement& element : layout.elements) {
    if (!firstElement) out.push_back(',');
    firstElement = false;
    out += "{\"title\":";
    AppendString(element.title, &out);
    AppendMember("left", element.left, &out);
    AppendMember("right", element.right, &out);
    AppendMember("top", element.top, &out);
    AppendMember("buttom", element.bottom, &out);
    // The element at position 0 gets no fold flag, so Parse reads it back as unfolded.
    if (element.position != 0) AppendMember("foldflag", element.folded ? 1 : 0, &out);
    out += ",\"applist\":[";
    bool firstItem = true;
    for (const MRCacheItem& item : element.items) {
      if (!firstItem) out.push_back(',');
      firstItem = false;
      out += "{\"name\":";
      AppendString(item.name, &out);
      out += ",\"path\":";
      AppendString(item.path, &out);
      // Written as a signed number, which Parse casts back: a type of 0xFFFFFFFF is stored as -1
      // and returns unchanged.
      AppendMember("type", static_cast<int32_t>(item.type), &out);
      out.push_back('}');
    }
    out += "]}";
  }
  out.push_back(']');
  return out;
}

std::u16string MRCacheFile::BackupOf(const std::u16string& path) { return path + u".bak"; }
std::u16string MRCacheFile::DamagedOf(const std::u16string& path) { return path + u".damaged"; }

bool MRCacheFile::Store(const std::u16string& path, const std::string& text, bool keepBackup) {
  // Refused before any file is moved, so an empty text costs neither the layout nor its backup.
  if (text.empty()) return false;
  // The file that is replaced becomes the backup first; a kill between the
  // two steps leaves the backup, which Read takes in the file's absence.
  if (keepBackup && PathExists(path) &&
      !MoveFileExW(path.c_str(), BackupOf(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // A failed backup is only logged; saving the current layout matters more and goes on.
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: keeping the backup failed, errCode=%d",
             static_cast<int>(GetLastError()));
  }
  // If this fails after the move above, no file is left at path, and the next Read finds the
  // previous layout in the backup.
  if (!WriteFileReplacing(path, text.data(), text.size())) {
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: the layout was not saved (%s)", path.c_str());
    return false;
  }
  return true;
}

// Source tells where the layout came from and stays None unless Ok is returned. An absent file
// takes the same way to the backup as a damaged one, but is not logged as damage.
MRCacheParse MRCacheFile::Read(const std::u16string& path, MRCacheLayout* layout, MRCacheSource* source) {
  *source = MRCacheSource::None;
  const bool present = PathExists(path);
  const MRCacheParse result = present ? ReadOne(path, layout) : MRCacheParse::NotJson;
  if (result == MRCacheParse::Ok) {
    *source = MRCacheSource::File;
    return result;
  }
  // An empty array is taken at its word: older elements are not brought back from the backup.
  if (result == MRCacheParse::Empty) return result;
  if (present) {
    // Kept for a look, never over the backup.
    LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache is damaged: moved aside, trying the backup");
    // With the damaged file out of the way, the next Store finds nothing at path to turn into a
    // backup, so the good backup is not replaced by the damaged content.
    if (!MoveFileExW(path.c_str(), DamagedOf(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
      LogWrite(u"file", __LINE__, u"func", 3, kWarnTag, u"MR.cache: moving aside failed, errCode=%d",
               static_cast<int>(GetLastError()));
    }
  }
  // Parsed into a separate layout, so the caller's is replaced only when the backup reads Ok.
  MRCacheLayout backup;
  if (PathExists(BackupOf(path)) && ReadOne(BackupOf(path), &backup) == MRCacheParse::Ok) {
    LogWrite(u"file", __LINE__, u"func", 2, kTag, u"MR.cache: the layout comes from the backup");
    *layout = std::move(backup);
    *source = MRCacheSource::Backup;
    return MRCacheParse::Ok;
  }
  // Needed for an absent file, where Parse never ran and the caller's old elements would remain.
  // The result describes the main file, not the backup.
  layout->elements.clear();
  return result;
}
