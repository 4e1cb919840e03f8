/*
 * Turns the catalogue text into WallpaperEntry values with json-c. Parse walks the "wallpapers"
 * array and appends an entry per usable object; a set also goes through ReadPictureIds, which
 * parses a second JSON text held in a string and can reject the entry. The member getters test the
 * JSON type first, so a missing or mistyped member leaves a default. A parsed tree is released
 * once with json_object_put; objects fetched from it are borrowed and must not be released.
 */
#include "wallpaper/WallpaperCatalogue.h"

#include <json-c/json.h>

#include "core/Log.h"
#include "core/TextConv.h"

namespace {

#define BKG_LOG(func, ...) LogWrite(u"downloadbackground", __LINE__, func, 3, u"UpdateBackground", __VA_ARGS__)

using WallpaperCatalogue::kMaxSetIds;

// Takes JSON integers only: 5 passes, "5" and 5.0 do not. On false, *out keeps its old value.
bool IntMember(json_object* object, const char* name, int64_t* out) {
  json_object* value = nullptr;
  if (!json_object_object_get_ex(object, name, &value) || !json_object_is_type(value, json_type_int)) return false;
  *out = json_object_get_int64(value);
  return true;
}

std::u16string StringMember(json_object* object, const char* name) {
  json_object* value = nullptr;
  if (!json_object_object_get_ex(object, name, &value) || !json_object_is_type(value, json_type_string)) return {};
  return Utf8ToWide(json_object_get_string(value));
}

// The ids of a set: false drops the entry.
bool ReadPictureIds(json_object* entry, WallpaperEntry& out) {
  json_object* pics = nullptr;
  if (!json_object_object_get_ex(entry, "pics", &pics) || !json_object_is_type(pics, json_type_string)) {
    BKG_LOG(u"DownloadBackground::ParseJson", u"a set without pictures is left out: %u", out.id);
    return false;
  }
  // This second tree is independent of the root, so it has to be released here.
  json_object* list = json_tokener_parse(json_object_get_string(pics));
  if (list == nullptr) {
    BKG_LOG(u"DownloadBackground::ParseJson", u"%s", u"Pics的解析对象为空");
    return false;
  }
  bool kept = false;
  if (json_object_is_type(list, json_type_array)) {
    const size_t n = json_object_array_length(list);
    // Three elements give three slots; 0 or 101 give two. The loop stops at the shorter length, so
    // an empty list leaves two zeros and a list of 101 fills both from its first elements.
    const size_t count = n >= 1 && n <= kMaxSetIds ? n : 2;
    out.pictures.assign(count, 0);
    for (size_t i = 0; i < count && i < n; ++i) {
      json_object* element = json_object_array_get_idx(list, i);
      int64_t id = 0;
      // An element without an integer id keeps its 0, so positions still match the list.
      if (element != nullptr && json_object_is_type(element, json_type_object) && IntMember(element, "id", &id)) {
        out.pictures[i] = static_cast<uint32_t>(id);
      }
    }
    out.pictureCount = static_cast<int>(count);
    kept = true;
  } else {
    // Handing out its thumbnail and picking it both need a first id.
    BKG_LOG(u"DownloadBackground::ParseJson", u"a set whose pictures are no list is left out: %u", out.id);
  }
  json_object_put(list);
  return kept;
}

}  // namespace

namespace WallpaperCatalogue {

bool Parse(const std::string& text, std::vector<WallpaperEntry>& out) {
  json_object* root = json_tokener_parse(text.c_str());
  if (root == nullptr || !json_object_is_type(root, json_type_object)) {
    if (root != nullptr) json_object_put(root);
    return false;
  }
  json_object* list = nullptr;
  // A missing list still counts as success, with nothing appended.
  if (json_object_object_get_ex(root, "wallpapers", &list) && json_object_is_type(list, json_type_array)) {
    const size_t n = json_object_array_length(list);
    for (size_t i = 0; i < n; ++i) {
      json_object* object = json_object_array_get_idx(list, i);
      if (object == nullptr || !json_object_is_type(object, json_type_object)) continue;
      int64_t type = 0;
      if (!IntMember(object, "type", &type)) continue;
      WallpaperEntry entry;
      entry.type = static_cast<int>(type);
      int64_t value = 0;
      if (IntMember(object, "is_recommended", &value)) entry.recommended = static_cast<int>(value);
      entry.description = StringMember(object, "desc");
      entry.name = StringMember(object, "name");
      if (IntMember(object, "id", &value)) entry.id = static_cast<uint32_t>(value);
      // Must follow the reading of the id, which ReadPictureIds logs.
      if (entry.type == 2 && !ReadPictureIds(object, entry)) continue;
      out.push_back(std::move(entry));
    }
  }
  json_object_put(root);
  return true;
}

}  // namespace WallpaperCatalogue
