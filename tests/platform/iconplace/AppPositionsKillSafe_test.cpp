// The application positions file under the kill harness: a change the
// service stores, killed at any moment, leaves the positions as they were or
// as the change made them, never a file that does not load.
#include <gtest/gtest.h>

#include <string>

#include "AppPosFixture.h"
#include "support/KillHarness.h"

namespace iconplace_test {
namespace {

using pandrel::test::KillSafeRead;

// Large enough that a store takes a while, so kills land inside it.
constexpr size_t kPayload = 16384;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class AppPositionsKillSafeTest : public AppPosFixture {};

TEST_F(AppPositionsKillSafeTest, AKilledStoreLeavesTheOldOrTheNewPositions) {
  pandrel::test::KillSafeStore store;
  store.name = "application positions";
  store.prepare = [] { ASSERT_TRUE(sim::iconplace::SetLayout(SampleLayout())); };
  // Through the service's own entry: a new name is stored with the whole
  // positions at once.
  store.write = [](uint32_t generation) {
    if (!sim::iconplace::IsOpen()) {
      BSTR format = SysAllocString(kFormat);
      BSTR toolbox = SysAllocString(kToolbox);
      (void)OXInitAppPos(format, toolbox);
      SysFreeString(format);
      SysFreeString(toolbox);
    }
    (void)OXSetName(kA, Wide(pandrel::test::KillSafePayload(generation, kPayload)).c_str());
  };
  store.read = []() -> KillSafeRead {
    // As the next start finds them: what is stored, loaded afresh.
    if (sim::iconplace::IsOpen()) (void)OXUnInitAppPos();
    const sim::iconplace::Layout layout = sim::iconplace::GetLayout();
    sim::iconplace::Layout expected = SampleLayout();
    if (layout.page != expected.page || layout.folders != expected.folders ||
        layout.items.size() != expected.items.size()) {
      return KillSafeRead::Damaged("the positions are not whole");
    }
    for (const auto& item : layout.items) {
      if (item.id != kA) continue;
      return KillSafeRead::Payload(std::string(item.name.begin(), item.name.end()), kPayload);
    }
    return KillSafeRead::Damaged("the application is gone");
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
}  // namespace iconplace_test
