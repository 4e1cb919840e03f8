// The readers of the guide's web replies and of the category list's disk
// copy: JSON in, records out. Nothing here touches the network or a file, so
// every reader can be fed anything (fuzz/guidereply_fuzz.cpp).
//
// Ids outside 1 to 0xFFFFFFFE are no ids (json-c's integer getter
// saturates); an element without the members it needs is skipped. A reader
// that fails logs why under its tag at level 3.
#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "guidescreen/GuideRecords.h"
#include "winapi/types.h"

namespace GuideWeb {

inline constexpr LPCWSTR kFriendsTag = u"GuideScreen|FriendRelevantApp";
inline constexpr LPCWSTR kRecentTag = u"GuideScreen|RecentApp";
inline constexpr LPCWSTR kRecommendTag = u"GuideScreen|RecommendApp";
inline constexpr LPCWSTR kCategoryTag = u"GuideScreen|CategoryApp";

// {"retcode":0,"result":{"ls":[{"appid":..,"usecount":..},..]}}
bool ParseFriendsReply(const std::string& body, std::vector<FriendAppRecord>& out);
// {"retcode":0,"result":{"ls":[{"appid":..,"time":..},..]}}: (app id, time).
bool ParseRecentReply(const std::string& body, std::deque<std::pair<uint32_t, uint32_t>>& out);
// {"ec":0,"ls":[{"appid":..},..]}, "ec" optional.
bool ParseRecommendReply(const std::string& body, std::vector<uint32_t>& out);

// A category list: {"t":version,"categorier":[{"name":..,"apps":[{"appid":..,"grade":..}]}]}.
struct CategoryList {
  bool hasVersion = false;
  uint32_t version = 0;
  std::vector<CategoryRecord> categories;
};
// False when the text is no JSON object, "categorier" is missing or no
// array, or a named category lacks an "apps" array.
bool ParseCategoryList(const std::string& body, CategoryList& out);

// How a reply names its error code.
enum class ErrorCode {
  RequiredRetcode,  // "retcode" present and 0
  OptionalEc,       // "ec", when present, 0
};
// Where the list stands.
enum class ListPlace {
  InResult,  // "result" object, its "ls"
  TopLevel,  // "ls"
};
// Hands each object of the reply's list to `each`, in order. False when the
// body is no JSON object, the error code fails, or the list is missing or no
// array.
bool ForEachListElement(const std::string& body, ErrorCode code, ListPlace place, LPCWSTR tag,
                        const std::function<void(json_object* element)>& each);

// An integer member: false when it is missing or no integer.
bool ReadInt(json_object* object, const char* key, int64_t& value);
// "appid" within 1 to 0xFFFFFFFE.
bool ReadAppId(json_object* object, uint32_t& appId);
// An integer member's low 32 bits.
bool ReadU32(json_object* object, const char* key, uint32_t& value);

void Log(int line, LPCWSTR tag, LPCWSTR text);

}  // namespace GuideWeb
