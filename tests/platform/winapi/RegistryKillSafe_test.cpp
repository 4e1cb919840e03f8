// The registry file under the kill harness: a value set by a process that is
// killed at any moment reads back as it was or as it was set, and the rest of
// the registry stays whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "support/KillHarness.h"
#include "winapi/registry.h"

namespace {

using pandrel::test::KillSafeRead;

constexpr LPCWSTR kKey = u"Software\\KillSafe";
constexpr LPCWSTR kKeptKey = u"Software\\KillSafe\\Kept";
constexpr size_t kPayload = 8192;
constexpr DWORD kKept = 100;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::u16string KeptName(DWORD i) { return u"value" + Wide(std::to_string(i)); }

class RegistryKillSafeTest : public fstest::FsTestRoot {};

TEST_F(RegistryKillSafeTest, AKilledWriteLeavesTheOldOrTheNewFile) {
  pandrel::test::KillSafeStore store;
  store.name = "registry file";
  store.prepare = [] {
    for (DWORD i = 0; i < kKept; ++i) {
      const DWORD value = i * 13;
      ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kKeptKey, KeptName(i).c_str(), REG_DWORD, &value,
                                               sizeof value));
    }
  };
  store.write = [](uint32_t generation) {
    const std::u16string payload = Wide(pandrel::test::KillSafePayload(generation, kPayload));
    (void)RegSetKeyValueW(HKEY_CURRENT_USER, kKey, u"payload", REG_SZ, payload.c_str(),
                          static_cast<DWORD>((payload.size() + 1) * sizeof(char16_t)));
  };
  store.read = [this]() -> KillSafeRead {
    // The registry keeps its tree in memory: the root set again reads the file.
    sim::winapi::SetRoot(m_root);
    for (DWORD i = 0; i < kKept; ++i) {
      DWORD value = 0;
      DWORD size = sizeof value;
      if (RegGetValueW(HKEY_CURRENT_USER, kKeptKey, KeptName(i).c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
              ERROR_SUCCESS ||
          value != i * 13) {
        return KillSafeRead::Damaged("kept value " + std::to_string(i) + " is missing or changed");
      }
    }
    std::vector<WCHAR> text(kPayload + 16);
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, u"payload", RRF_RT_REG_SZ, nullptr, text.data(), &bytes) !=
        ERROR_SUCCESS) {
      return KillSafeRead::Damaged("the payload value is missing");
    }
    const std::u16string payload(text.data());
    return KillSafeRead::Payload(std::string(payload.begin(), payload.end()), kPayload);
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
