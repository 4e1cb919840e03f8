// MR.ini under the kill harness, written through the mirror screen's own
// keys: a switch written at any moment of a kill leaves the file as it was or
// as the write made it, every other switch and section untouched.
#include <gtest/gtest.h>

#include <string>

#include "core/PathUtil.h"
#include "mirrorscreen/MRIni.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"
#include "winapi/ini.h"
#include "winapi/shell.h"

namespace pandrel::test {
namespace {

// Text no write touches, large enough that a write takes a while.
constexpr int kKeptLines = 400;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string KeptSection() {
  std::u16string lines;
  for (int i = 0; i < kKeptLines; ++i) {
    lines += u"entry" + Wide(std::to_string(i)) + u"=kept value " + Wide(std::to_string(i * 13));
    lines += u'\0';
  }
  return lines;
}

class MRIniKillSafeTest : public PlatformFixture {};

TEST_F(MRIniKillSafeTest, AKilledSwitchWriteLeavesTheOldOrTheNewValue) {
  KillSafeStore store;
  store.name = "MR.ini";
  store.prepare = [] {
    (void)SHCreateDirectoryExW(nullptr, PathUtil::GetAllUsersDataDir().c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileSectionW(u"Kept", KeptSection().c_str(), MRIni::Path().c_str()));
    ASSERT_TRUE(MRIni::SetInt(MRIni::kIsHideTitle, 1));
    ASSERT_TRUE(MRIni::SetInt(MRIni::kTipsState, 1));
    ASSERT_TRUE(MRIni::SetInt(MRIni::kIsLockRegion, 0));
  };
  // One switch takes the generation; the others keep their values.
  store.write = [](uint32_t generation) { (void)MRIni::SetInt(MRIni::kIsShowDesk, static_cast<int>(generation)); };
  store.read = []() -> KillSafeRead {
    const std::u16string kept = KeptSection();
    std::u16string section(kept.size() + 16, u'\0');
    const DWORD length = GetPrivateProfileSectionW(u"Kept", section.data(), static_cast<DWORD>(section.size()),
                                                   MRIni::Path().c_str());
    if (section.substr(0, length) != kept) return KillSafeRead::Damaged("the kept section changed");
    if (MRIni::GetInt(MRIni::kIsHideTitle, -1) != 1 || MRIni::GetInt(MRIni::kTipsState, -1) != 1 ||
        MRIni::GetInt(MRIni::kIsLockRegion, -1) != 0) {
      return KillSafeRead::Damaged("a switch no write touches changed");
    }
    const int shown = MRIni::GetInt(MRIni::kIsShowDesk, -1);
    if (shown < 0) return KillSafeRead::Damaged("IsShowDesk is gone");
    return KillSafeRead::Found(static_cast<uint32_t>(shown));
  };
  ExpectKillSafe(store);
}

}  // namespace
}  // namespace pandrel::test
