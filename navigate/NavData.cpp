/*
 * Reads the navigation JSON into a NavData and checks addresses and file names. ReadNavData
 * empties the target, parses the text and passes the root to Read, which takes the version, the
 * sites and the categories in that order. Every record gets the next id as it is appended, so the
 * record with id n sits at records[n - 1]. The json-c getters used here lend their results, and
 * only the root is released.
 */
#include "navigate/NavData.h"

#include <json-c/json.h>

#include <string>

#include "core/Log.h"
#include "core/TextConv.h"
#include "winapi/wcrt.h"

// Leaves version alone, so after a failed read it may still be an earlier value; versionRead tells
// whether it is new.
void NavData::Clear() {
  records.clear();
  siteIds.clear();
  categories.clear();
  captions.clear();
}

namespace {

// A missing member, one of another type and a null object all give an empty string, so a record
// can be made from anything.
CZRStringW StringMember(json_object* object, const char* key) {
  json_object* value = nullptr;
  if (!json_object_is_type(object, json_type_object) || !json_object_object_get_ex(object, key, &value) ||
      !json_object_is_type(value, json_type_string)) {
    return CZRStringW();
  }
  return CZRStringW(Utf8ToWide(json_object_get_string(value)));
}

json_object* Member(json_object* array, size_t index, const char* key) {
  json_object* element = json_object_array_get_idx(array, index);
  json_object* value = nullptr;
  if (!json_object_is_type(element, json_type_object) || !json_object_object_get_ex(element, key, &value)) {
    return nullptr;
  }
  return value;
}

NavIconSite MakeRecord(uint32_t id, json_object* object, bool withImage) {
  NavIconSite site;
  site.id = id;
  site.name = StringMember(object, "name");
  site.url = StringMember(object, "url");
  if (withImage) site.img = StringMember(object, "img");
  site.bigt = StringMember(object, "bigt");
  return site;
}

NavReadOutcome Read(json_object* root, NavData& data) {
  NavReadOutcome outcome;
  outcome.result = NavReadResult::BadShape;
  if (!json_object_is_type(root, json_type_array) || json_object_array_length(root) < 3) return outcome;
  json_object* version = Member(root, 0, "ver");
  if (!version) return outcome;
  data.version = json_object_get_int(version);
  outcome.versionRead = true;

  json_object* sites = Member(root, 1, "h");
  if (!json_object_is_type(sites, json_type_array)) return outcome;
  // Shared by sites and links: the sites A, null, B take 1 and 2, and the links x, null, y of the
  // first category then take 3, 4 and 5.
  uint32_t next = 1;
  for (size_t i = 0; i < json_object_array_length(sites); ++i) {
    json_object* site = json_object_array_get_idx(sites, i);
    if (!site) continue;
    data.records.push_back(MakeRecord(next, site, true));
    data.siteIds.push_back(next);
    ++next;
  }

  json_object* categories = Member(root, 2, "m");
  if (!json_object_is_type(categories, json_type_array)) {
    // By now the sites have been added, so they are taken out again; the earlier returns had
    // nothing to undo.
    data.Clear();
    return outcome;
  }
  for (size_t i = 0; i < json_object_array_length(categories); ++i) {
    json_object* category = json_object_array_get_idx(categories, i);
    json_object* caption = nullptr;
    if (!json_object_is_type(category, json_type_object) ||
        !json_object_object_get_ex(category, "c", &caption)) {
      continue;
    }
    // A "c" that is not a string still keeps its category, with an empty caption.
    data.captions.push_back(StringMember(category, "c"));
    std::vector<uint32_t> links;
    json_object* list = nullptr;
    if (json_object_object_get_ex(category, "v", &list) && json_object_is_type(list, json_type_array)) {
      for (size_t j = 0; j < json_object_array_length(list); ++j) {
        data.records.push_back(MakeRecord(next, json_object_array_get_idx(list, j), false));
        links.push_back(next);
        ++next;
      }
    }
    // Also without "v": caption i must keep naming list i.
    data.categories.push_back(std::move(links));
  }
  outcome.result = NavReadResult::Ok;
  return outcome;
}

}  // namespace

NavReadOutcome ReadNavData(std::string_view text, NavData& data, LPCWSTR logTag) {
  data.Clear();
  // The view need not end in a null character, which the parser relies on, so the part before the
  // first one is copied.
  const std::string terminated(text.substr(0, text.find('\0')));
  json_object* root = json_tokener_parse(terminated.c_str());
  if (!root) {
    LogWrite(u"NavData", __LINE__, u"ReadNavData", 3, logTag, u"Json的Root对象为空");
    return {};
  }
  const NavReadOutcome outcome = Read(root, data);
  json_object_put(root);
  return outcome;
}

bool IsWebAddress(LPCWSTR url) {
  if (!url) return false;
  return _wcsnicmp(url, u"http://", 7) == 0 || _wcsnicmp(url, u"https://", 8) == 0;
}

bool IsPlainFileName(LPCWSTR name) {
  if (!name || !*name) return false;
  const std::u16string text(name);
  if (text == u"." || text == u"..") return false;
  // The colon also rules out names with a drive, such as "C:a".
  return text.find_first_of(u"\\/:") == std::u16string::npos;
}
