// The wallpaper reminder's reply ("red_dot.js"): any bytes as the reply. An
// address is made only on the image host, as the host and a path below it;
// the picture's ends with a screen size file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "wallpaper/RemindReply.h"

namespace {

constexpr char16_t kHost[] = u"http://img.example.test";

bool OnHost(const std::u16string& url) {
  const std::u16string host = kHost;
  if (url.compare(0, host.size(), host) != 0 || url.size() <= host.size() || url[host.size()] != u'/') return false;
  const std::u16string path = url.substr(host.size());
  return path.find(u"//") == std::u16string::npos && path.find(u"..") == std::u16string::npos &&
         path.find_first_of(u"@\\:") == std::u16string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RemindReply reply;
  if (!RemindReply::Parse(std::string_view(reinterpret_cast<const char*>(data), size), kHost, 1366, 768, reply)) {
    return 0;
  }
  if (reply.plainRedDot && reply.recommendation) std::abort();
  if (!reply.thumbUrl.empty() && !OnHost(reply.thumbUrl)) std::abort();
  if (!reply.pictureUrl.empty()) {
    const std::u16string size = u"/1366_768.jpg";
    if (!OnHost(reply.pictureUrl) || reply.pictureUrl.size() < size.size() ||
        reply.pictureUrl.compare(reply.pictureUrl.size() - size.size(), size.size(), size) != 0) {
      std::abort();
    }
  }
  return 0;
}
