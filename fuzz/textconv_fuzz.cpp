// The text conversions: any bytes as UTF-8, as GBK (code page 936) and as
// UTF-16, through the code page calls with buffers of exact sizes and
// through the system's conversion helpers; a valid text must come back
// unchanged from a round trip.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/TextConv.h"
#include "winapi/codepage.h"
#include "winapi/text.h"

namespace {

std::u16string ToWide(UINT codePage, DWORD flags, const char* bytes, int length) {
  const int needed = MultiByteToWideChar(codePage, flags, bytes, length, nullptr, 0);
  if (needed <= 0) return {};
  std::vector<WCHAR> buffer(static_cast<size_t>(needed));
  if (MultiByteToWideChar(codePage, flags, bytes, length, buffer.data(), needed) != needed) std::abort();
  if (needed > 1) {
    std::vector<WCHAR> small(static_cast<size_t>(needed - 1));
    if (MultiByteToWideChar(codePage, flags, bytes, length, small.data(), needed - 1) != 0) std::abort();
  }
  return std::u16string(buffer.data(), buffer.size());
}

std::string ToBytes(UINT codePage, DWORD flags, const char16_t* text, int length) {
  const int needed = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(needed));
  if (WideCharToMultiByte(codePage, flags, text, length, buffer.data(), needed, nullptr, nullptr) != needed) {
    std::abort();
  }
  if (needed > 1) {
    std::vector<char> small(static_cast<size_t>(needed - 1));
    if (WideCharToMultiByte(codePage, flags, text, length, small.data(), needed - 1, nullptr, nullptr) != 0) {
      std::abort();
    }
  }
  return std::string(buffer.data(), buffer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > INT_MAX / 2) return 0;
  const auto* bytes = reinterpret_cast<const char*>(data);
  const int length = static_cast<int>(size);

  // UTF-8: a text that decodes strictly encodes back to the same bytes.
  const std::u16string strict = ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, length);
  if (!strict.empty() && ToBytes(CP_UTF8, 0, strict.data(), static_cast<int>(strict.size())) !=
                             std::string(bytes, size)) {
    std::abort();
  }
  const std::u16string loose = ToWide(CP_UTF8, 0, bytes, length);
  (void)ToBytes(CP_UTF8, WC_ERR_INVALID_CHARS, loose.data(), static_cast<int>(loose.size()));

  // Code page 936, and the ANSI code page it stands for.
  const std::u16string gbk = ToWide(936, MB_ERR_INVALID_CHARS, bytes, length);
  if (!gbk.empty()) (void)ToBytes(936, 0, gbk.data(), static_cast<int>(gbk.size()));
  (void)ToWide(CP_ACP, 0, bytes, length);

  // The bytes as UTF-16 units.
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  if (!units.empty()) {
    (void)ToBytes(CP_UTF8, 0, units.data(), static_cast<int>(units.size()));
    (void)ToBytes(936, 0, units.data(), static_cast<int>(units.size()));
  }

  // The helpers stop at the first null, as their callers' texts do.
  const std::string narrow(bytes, size);
  (void)Utf8ToWide(narrow.c_str());
  (void)AnsiToWide(narrow.c_str());
  (void)WideToUtf8(units.c_str());
  (void)WideToAnsi936(units);
  (void)ParseUInt32Strict(narrow.c_str());
  (void)winapi::internal::FromUtf8(std::string_view(bytes, size));
  (void)winapi::internal::ToUtf8(units);
  return 0;
}
