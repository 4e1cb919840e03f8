// The local programs offered beside the web results: ids over several
// lookups, their wrap after 99, and opening an entry by id.
#include "navigate/NavLocalApps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Found = std::vector<std::pair<std::u16string, std::u16string>>;

NavLocalApps::StartMenuSearch Giving(size_t count) {
  return [count](const std::u16string& keyword, Found& found, size_t limit) {
    for (size_t i = 0; i < count && found.size() < limit; ++i) {
      const std::u16string n(1, static_cast<char16_t>(u'a' + i));
      found.push_back({keyword + n, u"C:\\Menu\\" + keyword + n + u".lnk"});
    }
  };
}

TEST(NavLocalAppsTest, IdsOverThreeLookupsKeepTheNewestFive) {
  NavLocalApps apps(Giving(3));
  std::vector<NavLocalAppEntry> results;
  ASSERT_TRUE(apps.BuildLocalAppUpdate(u"one", results));
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{1, 2, 3}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].name, u"onea");
  EXPECT_EQ(results[2].path, u"C:\\Menu\\onec.lnk");
  apps.BuildLocalAppUpdate(u"two", results);
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
  apps.BuildLocalAppUpdate(u"three", results);
  EXPECT_EQ(apps.Ids(), (std::vector<uint32_t>{5, 6, 7, 8, 9}));
  EXPECT_EQ(results.size(), 9u);
  EXPECT_EQ(apps.Find(4), nullptr);
  ASSERT_NE(apps.Find(5), nullptr);
  EXPECT_EQ(apps.Find(5)->name, u"twob");
}

TEST(NavLocalAppsTest, AfterNinetyNineTheNextIdIsZero) {
  NavLocalApps apps(Giving(1));
  std::vector<NavLocalAppEntry> results;
  for (int i = 0; i < 100; ++i) apps.BuildLocalAppUpdate(u"k", results);
  EXPECT_EQ(results.back().id, 0u);
  EXPECT_EQ(results[98].id, 99u);
  EXPECT_NE(apps.Find(0), nullptr);
  apps.BuildLocalAppUpdate(u"k", results);
  EXPECT_EQ(results.back().id, 1u);
  EXPECT_LE(apps.Ids().size(), 5u);
}

TEST(NavLocalAppsTest, NoMatchAddsNothingAndOpeningNeedsAKnownId) {
  std::vector<std::u16string> launched;
  NavLocalApps apps(Giving(2), [&](const std::u16string& path) {
    launched.push_back(path);
    return true;
  });
  std::vector<NavLocalAppEntry> results;
  apps.BuildLocalAppUpdate(u"w", results);
  EXPECT_TRUE(apps.Open(2));
  EXPECT_FALSE(apps.Open(3));
  EXPECT_EQ(launched, (std::vector<std::u16string>{u"C:\\Menu\\wb.lnk"}));

  NavLocalApps none(Giving(0));
  none.BuildLocalAppUpdate(u"x", results);
  EXPECT_TRUE(none.Ids().empty());
  EXPECT_EQ(results.size(), 2u);
  NavLocalApps unbound({});
  EXPECT_TRUE(unbound.BuildLocalAppUpdate(u"x", results));
  EXPECT_EQ(unbound.TrimAndLastId(), 0u);
}

}  // namespace
