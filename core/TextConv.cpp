#include "core/TextConv.h"

#include <cctype>
#include <vector>

#include "winapi/codepage.h"

namespace {

std::u16string ToWide(UINT codePage, const char* text) {
  if (!text) return {};
  const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  if (MultiByteToWideChar(codePage, 0, text, -1, buffer.data(), length) == 0) return {};
  return std::u16string(buffer.data());
}

std::string FromWide(UINT codePage, LPCWSTR text) {
  if (!text) return {};
  const int length = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
  if (WideCharToMultiByte(codePage, 0, text, -1, buffer.data(), length, nullptr, nullptr) == 0) return {};
  return std::string(buffer.data());
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::u16string Utf8ToWide(const char* text) { return ToWide(CP_UTF8, text); }

std::string WideToUtf8(LPCWSTR text) { return FromWide(CP_UTF8, text); }

std::u16string AnsiToWide(const char* text) { return ToWide(CP_ACP, text); }

std::string WideToAnsi936(const std::u16string& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(936, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(length) + 2, 0);
  if (WideCharToMultiByte(936, 0, text.c_str(), -1, buffer.data(), length, nullptr, nullptr) == 0) return {};
  return std::string(buffer.data());
}

std::string ULongToString(uint32_t value) { return std::to_string(value); }

uint32_t ParseUInt32Strict(const char* text) {
  if (!text || !*text) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  if (*p == '+') ++p;
  uint64_t value = 0;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    for (int digit; (digit = HexDigit(*p)) >= 0; ++p) {
      value = value * 16 + static_cast<uint64_t>(digit);
      if (value > UINT32_MAX) return 0;
    }
  } else if (*p >= '0' && *p <= '9') {
    for (; *p >= '0' && *p <= '9'; ++p) {
      value = value * 10 + static_cast<uint64_t>(*p - '0');
      if (value > UINT32_MAX) return 0;
    }
  }
  while (IsSpace(*p)) ++p;
  if (*p) return 0;
  return static_cast<uint32_t>(value);
}
