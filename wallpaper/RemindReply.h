// The reply of the wallpaper reminder's check ("red_dot.js"): a JSON object
// with "has_new", "recommend_flag", "thumb" and "pic" (paths on the image
// host, in the ANSI code page), "des1" and "des2" (UTF-8) and the time stamp
// "t".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct RemindReply {
  bool hasNewGiven = false;     // "has_new" present
  bool hasNew = false;          // "has_new" above 0
  bool kindGiven = false;       // "recommend_flag" present
  bool plainRedDot = false;     // "recommend_flag" 0
  bool recommendation = false;  // "recommend_flag" 1
  // The host + "thumb"; empty unless "thumb" is a path on the image host.
  std::u16string thumbUrl;
  // The host + the folder of "pic" + the screen's size file; empty unless
  // "pic" is a path on the image host.
  std::u16string pictureUrl;
  std::u16string firstLine;
  std::u16string secondLine;
  // "t" when it is a 32-bit time stamp.
  std::optional<uint32_t> timeStamp;

  // False when the text is no JSON object.
  [[nodiscard]] static bool Parse(std::string_view text, const std::u16string& host, int screenWidth,
                                  int screenHeight, RemindReply& out);
  // "1280_800.jpg", "1024_768.jpg", "1366_768.jpg" or "1440_900.jpg" by the
  // screen's exact size.
  static std::u16string SizeFileName(int width, int height);
};
