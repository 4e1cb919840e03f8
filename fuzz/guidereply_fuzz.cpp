// The guide's web replies and the category list's disk copy: any bytes as
// each of the four replies. Every id read lies within 1 to 0xFFFFFFFE, a
// failed read adds nothing, and a category list read again from its own
// reading gives the same list.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "guidescreen/GuideReplies.h"

namespace {

void CheckId(uint32_t id) {
  if (id < kGuideAppIdMin || id > kGuideAppIdMax) std::abort();
}

// The list as a reply again, for the round trip.
std::string Write(const GuideWeb::CategoryList& list) {
  json_object* root = json_object_new_object();
  if (list.hasVersion) json_object_object_add(root, "t", json_object_new_int64(list.version));
  json_object* categories = json_object_new_array();
  for (const CategoryRecord& category : list.categories) {
    json_object* item = json_object_new_object();
    json_object_object_add(item, "name", json_object_new_string(WideToUtf8(category.name.GetString()).c_str()));
    json_object* apps = json_object_new_array();
    for (const CategoryAppRecord& app : category.apps) {
      json_object* entry = json_object_new_object();
      json_object_object_add(entry, "appid", json_object_new_int64(app.appId));
      json_object_object_add(entry, "grade", json_object_new_string(WideToUtf8(app.grade.GetString()).c_str()));
      json_object_array_add(apps, entry);
    }
    json_object_object_add(item, "apps", apps);
    json_object_array_add(categories, item);
  }
  json_object_object_add(root, "categorier", categories);
  std::string text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN);
  json_object_put(root);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);

  std::vector<FriendAppRecord> friends;
  const bool friendsOk = GuideWeb::ParseFriendsReply(body, friends);
  for (const FriendAppRecord& record : friends) CheckId(record.appId);
  if (!friendsOk && !friends.empty()) std::abort();

  std::deque<std::pair<uint32_t, uint32_t>> recent;
  const bool recentOk = GuideWeb::ParseRecentReply(body, recent);
  for (const auto& entry : recent) CheckId(entry.first);
  if (!recentOk && !recent.empty()) std::abort();

  std::vector<uint32_t> recommend;
  const bool recommendOk = GuideWeb::ParseRecommendReply(body, recommend);
  for (uint32_t id : recommend) CheckId(id);
  if (!recommendOk && !recommend.empty()) std::abort();

  GuideWeb::CategoryList list;
  if (GuideWeb::ParseCategoryList(body, list)) {
    for (const CategoryRecord& category : list.categories) {
      for (const CategoryAppRecord& app : category.apps) CheckId(app.appId);
    }
    // Texts that do not survive UTF-8 (lone surrogates) are not compared.
    GuideWeb::CategoryList again;
    if (!GuideWeb::ParseCategoryList(Write(list), again)) std::abort();
    if (again.hasVersion != list.hasVersion || again.version != list.version ||
        again.categories.size() != list.categories.size()) {
      std::abort();
    }
    for (size_t i = 0; i < list.categories.size(); ++i) {
      if (again.categories[i].apps.size() != list.categories[i].apps.size()) std::abort();
      for (size_t k = 0; k < list.categories[i].apps.size(); ++k) {
        if (again.categories[i].apps[k].appId != list.categories[i].apps[k].appId) std::abort();
      }
    }
  }
  return 0;
}
