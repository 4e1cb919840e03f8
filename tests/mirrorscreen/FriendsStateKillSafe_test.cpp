// The contacts fence's info.ini under the kill harness: a save killed at any
// moment leaves the last state saved or the one being saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/PathUtil.h"
#include "core/SingletonRegistry.h"
#include "mirrorscreen/FriendsData.h"
#include "presence/presence_sim.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

// Each save encodes its generation in the fence's rectangle, and a fresh FriendsData reads it back
// after the kill. Every other edge follows from the left one, so a mixture of two saves shows up
// as damage, while a whole rectangle gives its generation back.
class FriendsStateKillSafeTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    SingletonRegistry::Shutdown();
    sim::presence::SetAccount(4321);
  }
  void TearDown() override {
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
};

TEST_F(FriendsStateKillSafeTest, AKilledSaveLeavesTheOldOrTheNewState) {
  KillSafeStore store;
  store.name = "info.ini";
  store.prepare = [this] {
    std::filesystem::create_directories(HostPath(FriendsData::ContactFolder()));
  };
  store.write = [](uint32_t generation) {
    FriendsData data([] { return 1u; });
    const LONG g = static_cast<LONG>(generation);
    // Generation 5 gives {5, 6, 306, 367}. There is no separate save call: the setters themselves
    // lead to info.ini being written.
    data.SetRect(RECT{g, g + 1, g + 301, g + 362});
    data.SetFoldFlag(generation % 2 == 1 ? 1 : 0);
  };
  store.read = []() -> KillSafeRead {
    FriendsData data([] { return 1u; });
    // A file that fails to load counts as damage, not as an empty state.
    if (!data.LoadState()) return KillSafeRead::Damaged("info.ini does not load");
    const RECT r = data.Rect();
    if (r.top != r.left + 1 || r.right != r.left + 301 || r.bottom != r.left + 362) {
      return KillSafeRead::Damaged("a rectangle of two saves");
    }
    return KillSafeRead::Found(static_cast<uint32_t>(r.left));
  };
  ExpectKillSafe(store);
}

}  // namespace
}  // namespace pandrel::test
