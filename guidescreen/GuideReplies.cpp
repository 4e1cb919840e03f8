/*
 * Turns JSON text into records. Root parses the text and hands over the one reference that must be
 * released; the values below it are borrowed, so the readers copy what they need before
 * json_object_put. The friends, recent and recommend readers give ForEachListElement their options
 * and a callback, and it checks the error code and walks the list, while ParseCategoryList walks
 * its own layout. Readers append to the output without clearing it, so a failed ParseCategoryList
 * can leave the categories read so far.
 */
#include "guidescreen/GuideReplies.h"

#include "core/Log.h"
#include "core/TextConv.h"

namespace GuideWeb {

namespace {

// The result is borrowed from the object and must not be released. json-c stores a JSON null as a
// null pointer, so a null member counts as missing, and a null result can be passed straight in as
// the next object.
json_object* Member(json_object* object, const char* key) {
  json_object* value = nullptr;
  if (!object || !json_object_is_type(object, json_type_object)) return nullptr;
  return json_object_object_get_ex(object, key, &value) ? value : nullptr;
}

CZRStringW Text(json_object* value) {
  if (!value || !json_object_is_type(value, json_type_string)) return CZRStringW();
  // The stored length is passed along because a JSON string may contain a NUL character, where a
  // plain C string would end.
  return CZRStringW(Utf8ToWide(std::string(json_object_get_string(value), json_object_get_string_len(value))));
}

// The root object of a text, or null (logged) when it is none.
json_object* Root(const std::string& body, LPCWSTR tag) {
  json_object* root = json_tokener_parse(body.c_str());
  if (root && json_object_is_type(root, json_type_object)) return root;
  Log(__LINE__, tag, u"Json的Root对象为空");
  if (root) json_object_put(root);
  return nullptr;
}

// False when a named category fails; the category is appended otherwise.
bool ReadCategory(json_object* element, std::vector<CategoryRecord>& out) {
  json_object* name = Member(element, "name");
  // An element without a name is skipped and reading goes on; a named one without a proper apps
  // array ends the whole list.
  if (!name) return true;
  json_object* apps = Member(element, "apps");
  if (!apps) {
    Log(__LINE__, kCategoryTag, u"Json的列表为空，下一页不为0");
    return false;
  }
  if (!json_object_is_type(apps, json_type_array)) {
    Log(__LINE__, kCategoryTag, u"解析json文件app列表出错");
    return false;
  }
  CategoryRecord category;
  category.name = Text(name);
  const size_t count = json_object_array_length(apps);
  for (size_t i = 0; i < count; ++i) {
    json_object* app = json_object_array_get_idx(apps, i);
    CategoryAppRecord record;
    // Only this app is dropped; the category keeps the others.
    if (!ReadAppId(app, record.appId)) continue;
    record.grade = Text(Member(app, "grade"));
    category.apps.push_back(std::move(record));
  }
  out.push_back(std::move(category));
  return true;
}

}  // namespace

void Log(int line, LPCWSTR tag, LPCWSTR text) { LogWriteText(u"file", line, u"func", 3, tag, text); }

bool ForEachListElement(const std::string& body, ErrorCode code, ListPlace place, LPCWSTR tag,
                        const std::function<void(json_object* element)>& each) {
  json_object* root = Root(body, tag);
  if (!root) return false;
  bool ok = false;
  // Runs once; each break leads to the single json_object_put below, so the root is released on
  // failure as well.
  do {
    int64_t error = 0;
    // The code must be a JSON integer, so a retcode given as the string "0" fails. A missing or
    // null ec passes, while an ec of 5 or "0" fails.
    if (code == ErrorCode::RequiredRetcode) {
      if (!Member(root, "retcode")) {
        Log(__LINE__, tag, u"Json的列表为空，下一页为0");
        break;
      }
      if (!ReadInt(root, "retcode", error) || error != 0) {
        Log(__LINE__, tag, u"retcode不为0，服务器繁忙，获取json文件失败");
        break;
      }
    } else if (Member(root, "ec") && (!ReadInt(root, "ec", error) || error != 0)) {
      Log(__LINE__, tag, u"retcode不为0，服务器繁忙，获取json文件失败");
      break;
    }
    json_object* holder = place == ListPlace::InResult ? Member(root, "result") : root;
    json_object* list = Member(holder, "ls");
    if (!list) {
      Log(__LINE__, tag, u"Json的列表为空");
      break;
    }
    if (!json_object_is_type(list, json_type_array)) {
      Log(__LINE__, tag, u"解析json文件app列表出错");
      break;
    }
    const size_t count = json_object_array_length(list);
    for (size_t i = 0; i < count; ++i) {
      json_object* element = json_object_array_get_idx(list, i);
      // The element lives only until the root is released below, so the callback must copy what it
      // keeps. An empty list makes no call and still succeeds.
      if (element && json_object_is_type(element, json_type_object)) each(element);
    }
    ok = true;
  } while (false);
  json_object_put(root);
  return ok;
}

bool ParseFriendsReply(const std::string& body, std::vector<FriendAppRecord>& out) {
  return ForEachListElement(body, ErrorCode::RequiredRetcode, ListPlace::InResult, kFriendsTag,
                            [&out](json_object* element) {
                              FriendAppRecord record;
                              if (!ReadAppId(element, record.appId)) return;
                              // Without a use count the whole record is dropped, even though its
                              // id was valid.
                              if (!ReadU32(element, "usecount", record.useCount)) return;
                              out.push_back(record);
                            });
}

bool ParseRecentReply(const std::string& body, std::deque<std::pair<uint32_t, uint32_t>>& out) {
  return ForEachListElement(body, ErrorCode::RequiredRetcode, ListPlace::InResult, kRecentTag,
                            [&out](json_object* element) {
                              std::pair<uint32_t, uint32_t> entry;
                              if (!ReadAppId(element, entry.first)) return;
                              if (!ReadU32(element, "time", entry.second)) return;
                              out.push_back(entry);
                            });
}

bool ParseRecommendReply(const std::string& body, std::vector<uint32_t>& out) {
  return ForEachListElement(body, ErrorCode::OptionalEc, ListPlace::TopLevel, kRecommendTag,
                            [&out](json_object* element) {
                              uint32_t appId = 0;
                              if (ReadAppId(element, appId)) out.push_back(appId);
                            });
}

bool ParseCategoryList(const std::string& body, CategoryList& out) {
  json_object* root = Root(body, kCategoryTag);
  if (!root) return false;
  bool ok = false;
  do {
    // The version is stored before the list is checked, so it can be set even when the function
    // returns false. Larger values keep their low 32 bits: 4294967297 becomes 1.
    if (json_object* version = Member(root, "t")) {
      out.hasVersion = true;
      out.version = static_cast<uint32_t>(static_cast<uint64_t>(json_object_get_int64(version)));
    }
    json_object* list = Member(root, "categorier");
    if (!list) {
      Log(__LINE__, kCategoryTag, u"Json的列表为空，下一页不为0");
      break;
    }
    if (!json_object_is_type(list, json_type_array)) {
      Log(__LINE__, kCategoryTag, u"解析json文件Category列表出错");
      break;
    }
    ok = true;
    const size_t count = json_object_array_length(list);
    for (size_t i = 0; i < count && ok; ++i) ok = ReadCategory(json_object_array_get_idx(list, i), out.categories);
  } while (false);
  json_object_put(root);
  return ok;
}

bool ReadInt(json_object* object, const char* key, int64_t& value) {
  json_object* member = Member(object, key);
  if (!member || !json_object_is_type(member, json_type_int)) return false;
  value = json_object_get_int64(member);
  return true;
}

bool ReadAppId(json_object* object, uint32_t& appId) {
  int64_t value = 0;
  // The range is checked on the 64-bit value before the cast: 4294967297 is refused here, where
  // the cast alone would turn it into app 1.
  if (!ReadInt(object, "appid", value) || value < kGuideAppIdMin || value > kGuideAppIdMax) return false;
  appId = static_cast<uint32_t>(value);
  return true;
}

bool ReadU32(json_object* object, const char* key, uint32_t& value) {
  int64_t wide = 0;
  if (!ReadInt(object, key, wide)) return false;
  // Unlike ReadAppId this wraps instead of refusing: -1 becomes 4294967295.
  value = static_cast<uint32_t>(static_cast<uint64_t>(wide));
  return true;
}

}  // namespace GuideWeb
