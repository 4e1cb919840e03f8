/*
 * Turns the reply's JSON text into a RemindReply. Parse resets the result, then reads each member
 * by itself, so a missing or mistyped one keeps its default and does not fail the rest. Addresses
 * are built from the caller's host, and only for paths that pass IsSafeHostPath. The given flags
 * and the optional time stamp let the caller tell an absent key from a zero.
 */
#include "wallpaper/RemindReply.h"

#include <json-c/json.h>

#include "core/Log.h"
#include "core/TextConv.h"
#include "wallpaper/DownloadCheck.h"

namespace {

#define REMIND_LOG(tag, ...) LogWrite(u"RecommandBkgRemind.cpp", __LINE__, u"RecommandBkgRemind", 3, tag, __VA_ARGS__)

// A string member as text: the ANSI code page for the paths, UTF-8 for the
// texts; empty when absent or of another type.
std::u16string StringMember(json_object* root, const char* name, bool utf8) {
  // Only borrowed from root, so it is not released here; the text is converted to a new string
  // before Parse frees the tree.
  json_object* value = nullptr;
  if (!json_object_object_get_ex(root, name, &value) || !json_object_is_type(value, json_type_string)) return {};
  const char* text = json_object_get_string(value);
  return utf8 ? Utf8ToWide(text) : AnsiToWide(text);
}

bool IntMember(json_object* root, const char* name, int64_t* out) {
  json_object* value = nullptr;
  if (!json_object_object_get_ex(root, name, &value) || !json_object_is_type(value, json_type_int)) return false;
  *out = json_object_get_int64(value);
  return true;
}

}  // namespace

bool RemindReply::Parse(std::string_view text, const std::u16string& host, int screenWidth, int screenHeight,
                        RemindReply& out) {
  out = RemindReply();
  json_object* root = json_tokener_parse(std::string(text).c_str());
  if (!root || !json_object_is_type(root, json_type_object)) {
    if (root) json_object_put(root);
    return false;
  }
  int64_t number = 0;
  if (IntMember(root, "has_new", &number)) {
    out.hasNewGiven = true;
    out.hasNew = number > 0;
  }
  // Any other number, such as 2, sets kindGiven with both kinds false, which the reminder turns
  // into state 3.
  if (IntMember(root, "recommend_flag", &number)) {
    out.kindGiven = true;
    if (number == 0) out.plainRedDot = true;
    if (number == 1) out.recommendation = true;
  }
  const std::u16string thumb = StringMember(root, "thumb", false);
  if (IsSafeHostPath(thumb)) {
    out.thumbUrl = host + thumb;
  } else if (!thumb.empty()) {
    REMIND_LOG(u"RecommandBkgRemind", u"thumb \"%s\" is no path on the image host; not downloaded", thumb.c_str());
  }
  const std::u16string pic = StringMember(root, "pic", false);
  if (IsSafeHostPath(pic)) {
    // The file name is swapped for the one that fits the screen: "/a/b/x.jpg" on 1366 by 768 has
    // its last slash at 4, keeps "/a/b/" and becomes "/a/b/1366_768.jpg".
    const size_t cut = pic.rfind(u'/');
    out.pictureUrl = host + pic.substr(0, cut + 1) + SizeFileName(screenWidth, screenHeight);
  } else if (!pic.empty()) {
    REMIND_LOG(u"RecommandBkgRemind", u"pic \"%s\" is no path on the image host; no picture", pic.c_str());
  }
  out.firstLine = StringMember(root, "des1", true);
  out.secondLine = StringMember(root, "des2", true);
  if (IntMember(root, "t", &number)) {
    if (number < 0 || number > UINT32_MAX) {
      // A stamp beyond 32 bits, once saved, would hide every later one.
      REMIND_LOG(u"RecommandBkgRemind", u"t %lld is no time stamp; it is left out", static_cast<long long>(number));
    } else {
      out.timeStamp = static_cast<uint32_t>(number);
    }
  }
  json_object_put(root);
  return true;
}

// Only exact matches count; 1920 by 1080, for example, gets the 1440_900 picture.
std::u16string RemindReply::SizeFileName(int width, int height) {
  if (width == 1280 && height == 800) return u"1280_800.jpg";
  if (width == 1024 && height == 768) return u"1024_768.jpg";
  if (width == 1366 && height == 768) return u"1366_768.jpg";
  return u"1440_900.jpg";
}
