#include "core/UrlEncode.h"

#include "core/TextConv.h"

namespace {

bool Kept(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '~': case '!': case '*': case '(': case ')': case '\'':
      return true;
    default:
      return false;
  }
}

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string Encode(std::string_view bytes, bool (*kept)(unsigned char)) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (kept(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

}  // namespace

std::string UrlEncode(std::string_view bytes) { return Encode(bytes, &Kept); }

std::string UrlEncodeUnreserved(std::string_view bytes) { return Encode(bytes, &Unreserved); }

std::u16string UrlEncodeW(LPCWSTR text) {
  if (text == nullptr) return {};
  const std::string utf8 = WideToUtf8(text);
  if (utf8.empty()) return {};
  const std::string encoded = UrlEncode(utf8);
  return std::u16string(encoded.begin(), encoded.end());
}
