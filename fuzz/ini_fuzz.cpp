// INI files: any bytes as the file, read back through every listing and
// lookup with buffers of exact sizes, then written to and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzRoot.h"
#include "winapi/ini.h"

namespace {

constexpr LPCWSTR kFile = u"C:\\fuzz\\fuzz.ini";
// Each call reads the whole file again: a few names are enough.
constexpr size_t kMaxNames = 4;

// Splits a list of null-ended strings.
std::vector<std::u16string> SplitList(const std::vector<WCHAR>& buffer, DWORD length) {
  std::vector<std::u16string> items;
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (buffer[i] != 0) continue;
    if (i > start) items.emplace_back(buffer.data() + start, i - start);
    start = i + 1;
  }
  return items;
}

// A list call at the full size and at sizes around the cut, each buffer
// exactly as large as it is said to be.
template <class Call>
std::vector<std::u16string> ListAtSizes(DWORD full, Call call) {
  std::vector<WCHAR> buffer(full);
  const DWORD length = call(buffer.data(), full);
  if (length > full) std::abort();
  const std::vector<std::u16string> items = SplitList(buffer, length);
  for (DWORD size : {DWORD{1}, DWORD{2}, length, length + 1}) {
    if (size == 0 || size > full) continue;
    std::vector<WCHAR> cut(size);
    if (call(cut.data(), size) > size) std::abort();
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const auto path = pandrel::fuzz::HostPath(kFile);
  if (!pandrel::fuzz::WriteFile(path, data, size)) return 0;
  // Every character of the file can come back, with a terminator each.
  const DWORD full = static_cast<DWORD>(size + 4);

  const auto sections = ListAtSizes(full, [](LPWSTR buffer, DWORD n) {
    return GetPrivateProfileSectionNamesW(buffer, n, kFile);
  });
  for (size_t s = 0; s < sections.size() && s < kMaxNames; ++s) {
    const LPCWSTR section = sections[s].c_str();
    (void)ListAtSizes(full, [section](LPWSTR buffer, DWORD n) {
      return GetPrivateProfileSectionW(section, buffer, n, kFile);
    });
    const auto keys = ListAtSizes(full, [section](LPWSTR buffer, DWORD n) {
      return GetPrivateProfileStringW(section, nullptr, u"", buffer, n, kFile);
    });
    for (size_t k = 0; k < keys.size() && k < kMaxNames; ++k) {
      const LPCWSTR key = keys[k].c_str();
      std::vector<WCHAR> value(full);
      const DWORD length = GetPrivateProfileStringW(section, key, u"fallback ", value.data(), full, kFile);
      if (length > 0) {
        // One character short: the value is cut, the buffer never overrun.
        std::vector<WCHAR> cut(length);
        if (GetPrivateProfileStringW(section, key, u"fallback ", cut.data(), length, kFile) >= length) std::abort();
      }
      (void)GetPrivateProfileIntW(section, key, -1, kFile);
    }
  }

  // A write into a section of a plain name must read back, and a delete must
  // leave nothing behind.
  WCHAR value[16] = {};
  if (WritePrivateProfileStringW(u"fuzz", u"fuzzkey", u"written", kFile)) {
    GetPrivateProfileStringW(u"fuzz", u"fuzzkey", u"", value, 16, kFile);
    if (std::u16string(value) != u"written") std::abort();
    if (WritePrivateProfileStringW(u"fuzz", u"fuzzkey", nullptr, kFile)) {
      GetPrivateProfileStringW(u"fuzz", u"fuzzkey", u"gone", value, 16, kFile);
      if (std::u16string(value) != u"gone") std::abort();
    }
  }
  // Writes into the file's own first section, replacing and deleting it.
  if (!sections.empty()) {
    const LPCWSTR first = sections.front().c_str();
    (void)WritePrivateProfileStringW(first, u"fuzzkey", u"written", kFile);
    (void)WritePrivateProfileSectionW(first, u"a=1\0b\0", kFile);
    (void)WritePrivateProfileStringW(first, nullptr, nullptr, kFile);
  }
  return 0;
}
