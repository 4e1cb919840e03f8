#include "sharedkit/FS.h"

#include <string>
#include <string_view>

#include "winapi/codepage.h"
#include "winapi/wcrt.h"

namespace FS {

namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool IsDriveSpec(std::u16string_view text) {
  if (text.size() < 2) return false;
  const char16_t letter = text[0];
  const bool isLetter = (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
  return isLetter && (text[1] == u':' || text[1] == u'|');
}

// Percent escapes decoded as UTF-8 runs; false for a broken escape or bytes
// that are not UTF-8.
bool DecodeEscapes(std::u16string_view text, std::u16string* out) {
  std::string bytes;
  auto flush = [&]() {
    if (bytes.empty()) return true;
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                           static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0) return false;
    std::u16string wide(static_cast<size_t>(length), u'\0');
    (void)MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                              wide.data(), length);
    *out += wide;
    bytes.clear();
    return true;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      if (!flush()) return false;
      out->push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return flush();
}

CZRStringW FromFileUrl(std::u16string_view rest) {
  const size_t end = rest.find_first_of(u"?#");
  if (end != std::u16string_view::npos) rest = rest.substr(0, end);
  size_t slashes = 0;
  while (slashes < rest.size() && (rest[slashes] == u'/' || rest[slashes] == u'\\')) ++slashes;
  std::u16string_view body = rest.substr(slashes);
  std::u16string path;
  // "file://host/share" names a network share; "file:///C:/" and
  // "file://C:/" a local drive.
  if (slashes == 2 && !IsDriveSpec(body)) path = u"\\\\";
  if (!DecodeEscapes(body, &path)) return CZRStringW();
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  // The old "C|" spelling of a drive.
  if (IsDriveSpec(path) && path[1] == u'|') path[1] = u':';
  return CZRStringW(std::move(path));
}

}  // namespace

CZRStringW ConvertToPureFile(LPCWSTR text) {
  if (text == nullptr) return CZRStringW();
  const std::u16string_view value(text);
  if (_wcsnicmp(text, u"file:", 5) == 0) return FromFileUrl(value.substr(5));
  if (!value.empty() && value.front() == u'"') {
    const size_t close = value.find(u'"', 1);
    if (close == std::u16string_view::npos) return CZRStringW();
    return CZRStringW(value.substr(1, close - 1));
  }
  return CZRStringW();
}

}  // namespace FS
