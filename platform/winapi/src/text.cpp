// The UTF-8 half of internal/winapi/text.h; the path mapping lives with the files.
#include "winapi/text.h"

#include "utf8.h"

namespace winapi::internal {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  detail::EncodeUtf8(text, out);
  return out;
}

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  detail::DecodeUtf8(text, out);
  return out;
}

}  // namespace winapi::internal
