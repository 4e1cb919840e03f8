// INI files under the kill harness: WritePrivateProfileStringW killed at any
// moment leaves the file as it was or as the write made it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "support/KillHarness.h"
#include "winapi/ini.h"

namespace {

using pandrel::test::KillSafeRead;

constexpr LPCWSTR kFile = u"C:\\KillSafe\\settings.ini";
// Large enough that a write takes a while, so kills land inside it.
constexpr size_t kPayload = 8192;
constexpr int kKept = 150;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The section no write touches, as GetPrivateProfileSectionW lists it.
std::u16string KeptSection() {
  std::u16string lines;
  for (int i = 0; i < kKept; ++i) {
    lines += u"key" + Wide(std::to_string(i)) + u"=value " + Wide(std::to_string(i * 7));
    lines += u'\0';
  }
  return lines;
}

class IniKillSafeTest : public fstest::FsTestRoot {};

TEST_F(IniKillSafeTest, AKilledWriteLeavesTheOldOrTheNewFile) {
  pandrel::test::KillSafeStore store;
  store.name = "INI file";
  store.prepare = [] {
    std::filesystem::create_directories(Host(u"C:\\KillSafe"));
    ASSERT_TRUE(WritePrivateProfileSectionW(u"kept", KeptSection().c_str(), kFile));
  };
  store.write = [](uint32_t generation) {
    const std::u16string payload = Wide(pandrel::test::KillSafePayload(generation, kPayload));
    (void)WritePrivateProfileStringW(u"data", u"payload", payload.c_str(), kFile);
  };
  store.read = []() -> KillSafeRead {
    const std::u16string kept = KeptSection();
    std::vector<WCHAR> section(kept.size() + 16);
    const DWORD length = GetPrivateProfileSectionW(u"kept", section.data(), static_cast<DWORD>(section.size()), kFile);
    if (std::u16string(section.data(), length) != kept) return KillSafeRead::Damaged("the kept section changed");
    std::vector<WCHAR> value(kPayload + 16);
    const DWORD got = GetPrivateProfileStringW(u"data", u"payload", u"", value.data(),
                                               static_cast<DWORD>(value.size()), kFile);
    return KillSafeRead::Payload(std::string(value.begin(), value.begin() + got), kPayload);
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
