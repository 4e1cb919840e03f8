// "FreshmanGuide.ini" under the kill harness: a kill while the guide state is
// written leaves the old or the new state, and the rest of the file intact.
#include "instructor/FreshmanGuideFile.h"

#include <gtest/gtest.h>

#include <string>

#include "support/KillHarness.h"
#include "support/PlatformFixture.h"
#include "winapi/ini.h"

namespace {

constexpr DWORD kAccount = 24680;
constexpr int kBase = 1000;  // 0 is what an absent key reads as

class FreshmanGuideKillSafeTest : public pandrel::test::PlatformFixture {};

TEST_F(FreshmanGuideKillSafeTest, TheGuideStateSurvivesKills) {
  pandrel::test::KillSafeStore store;
  store.name = "FreshmanGuide.ini";
  store.prepare = [] {
    FreshmanGuideFile file(kAccount);
    ASSERT_TRUE(WritePrivateProfileStringW(u"Other", u"Kept", u"yes", file.Path().c_str()));
  };
  store.write = [](uint32_t generation) {
    (void)FreshmanGuideFile(kAccount).WriteState(kBase + static_cast<int>(generation));
  };
  store.read = [] {
    FreshmanGuideFile file(kAccount);
    WCHAR kept[8] = {};
    GetPrivateProfileStringW(u"Other", u"Kept", u"", kept, 8, file.Path().c_str());
    if (std::u16string(kept) != u"yes") return pandrel::test::KillSafeRead::Damaged("other section lost");
    const int state = file.ReadState();
    if (state < kBase) return pandrel::test::KillSafeRead::Damaged("state lost: " + std::to_string(state));
    return pandrel::test::KillSafeRead::Found(static_cast<uint32_t>(state - kBase));
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
