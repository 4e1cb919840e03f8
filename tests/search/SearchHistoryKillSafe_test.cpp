// SearchHistory.js under the kill harness: a history change killed at any
// moment leaves the history as it was or as the change made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>

#include "core/SingletonRegistry.h"
#include "infohub/infohub_sim.h"
#include "search/SearchHistoryFile.h"
#include "search/SearchLogic.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"

namespace pandrel::test {
namespace {

constexpr DWORD kAccount = 10001;
// Large enough that a save takes a while, so kills land inside it.
constexpr size_t kPayload = 4096;

// The logic of the writes: made by the first one, in the test's process, and
// inherited by every child.
std::unique_ptr<CSearchLogic> s_logic;

class SearchHistoryKillSafeTest : public PlatformFixture {
 protected:
  void TearDown() override {
    s_logic.reset();
    SingletonRegistry::Shutdown();
    PlatformFixture::TearDown();
  }
};

TEST_F(SearchHistoryKillSafeTest, AKilledSaveLeavesTheOldOrTheNewHistory) {
  sim::infohub::SetLoginStatus(LOGIN_STATUS_LOGGEDIN, kAccount);
  const std::filesystem::path file =
      HostPath(u"C:\\Users\\user\\Documents\\Karvest Files\\Orvix\\10001\\SearchHistory.js");
  KillSafeStore store;
  store.name = "SearchHistory.js";
  store.prepare = [&] { std::filesystem::create_directories(file.parent_path()); };
  // Through the search logic's own change: the newest entry carries the
  // payload, the ones before it stay behind it.
  store.write = [](uint32_t generation) {
    if (!s_logic) s_logic = std::make_unique<CSearchLogic>();
    AppSearchItem item;
    item.id = generation + 1;
    const std::string payload = KillSafePayload(generation, kPayload);
    item.name = CZRStringW(std::u16string(payload.begin(), payload.end()));
    (void)s_logic->AddToHistory(&item);
  };
  store.read = [file]() -> KillSafeRead {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::list<AppSearchItem> entries;
    if (SearchHistoryFile::Read(text.str(), entries) != SearchHistoryFile::ReadResult::Ok || entries.empty()) {
      return KillSafeRead::Damaged("the history does not read");
    }
    const std::u16string name = entries.front().name.GetString();
    KillSafeRead read = KillSafeRead::Payload(std::string(name.begin(), name.end()), kPayload);
    if (read.generation && entries.front().id != *read.generation + 1) {
      return KillSafeRead::Damaged("the newest entry's id is not its own");
    }
    return read;
  };
  ExpectKillSafe(store);
}

}  // namespace
}  // namespace pandrel::test
