// The category list's disk copy under the kill harness: a kill while it is
// written leaves the old or the new copy, and the old or the new list at the
// next start.
#include "guidescreen/CategoryApp.h"

#include <gtest/gtest.h>

#include <string>

#include "core/TextConv.h"
#include "support/KillHarness.h"
#include "support/PlatformFixture.h"

namespace {

class CategoryAppKillSafeTest : public pandrel::test::PlatformFixture {};

// The payload travels as the name of the one category.
std::string Copy(uint32_t generation) {
  return "{\"t\":" + std::to_string(generation + 1) + ",\"categorier\":[{\"name\":\"" +
         pandrel::test::KillSafePayload(generation, 4096) + "\",\"apps\":[{\"appid\":200002000}]}]}";
}

TEST_F(CategoryAppKillSafeTest, TheDiskCopySurvivesKills) {
  pandrel::test::KillSafeStore store;
  store.name = "categoryapplist.json";
  store.write = [](uint32_t generation) {
    CategoryApp list;
    (void)list.SaveJsonToDisk(Copy(generation));
  };
  store.read = [] {
    CategoryApp list;
    if (list.Categories().size() != 1) return pandrel::test::KillSafeRead::Damaged("no category at start");
    return pandrel::test::KillSafeRead::Payload(WideToUtf8(list.Categories()[0].name.GetString()), 4096);
  };
  pandrel::test::ExpectKillSafe(store);
}

}  // namespace
