// The values fixed at load: sibling library paths, the category table and
// its membership rule, the menu tables, the shortcut extensions.
#include "core/GlobalTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/PlatformFixture.h"

namespace {

class GlobalTablesTest : public pandrel::test::PlatformFixture {};

TEST_F(GlobalTablesTest, LibraryPathsAreTheBinFolderAndStayPutWhenTheVariableChanges) {
  EXPECT_EQ(GlobalTables::PrefSyncLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\prefsync.dll");
  EXPECT_EQ(GlobalTables::DataHubLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\datahub.dll");
  EXPECT_EQ(GlobalTables::PresenceLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\presence.dll");
  EXPECT_EQ(GlobalTables::SvcEngineLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\svcengine.dll");
  setenv("OrvixBinPath", "C:\\Elsewhere\\bin", 1);
  EXPECT_EQ(GlobalTables::SvcEngineLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\svcengine.dll");
  EXPECT_EQ(GlobalTables::DataHubLibraryPath(), u"C:\\Orvix\\1.0.0\\bin\\datahub.dll");
}

TEST_F(GlobalTablesTest, CategoriesComeInTheirOrderAndHoldTheirClasses) {
  const int32_t order[] = {5, 2, 8, 3, -9998};
  for (size_t i = 0; i < kAppCategoryCount; ++i) EXPECT_EQ(AppCategoryTable[i].id, order[i]);
  EXPECT_EQ(std::u16string(AppCategoryTable[2].name), u"读书");
  EXPECT_EQ(AppCategoryTable[2].subCategoryCount, 15);

  struct Row {
    int32_t appClass;
    int32_t category;  // 0: none of the five
  };
  const Row rows[] = {{22, 0}, {8001, 8}, {3, 3}, {31, 5}, {2005, 2}, {5999, 5}, {23, 8}, {-9998, -9998}, {0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.appClass);
    int32_t found = 0;
    for (const auto& category : AppCategoryTable) {
      if (AppCategoryHolds(category, row.appClass)) {
        found = category.id;
        break;
      }
    }
    EXPECT_EQ(found, row.category);
  }
}

TEST_F(GlobalTablesTest, MenuTablesAndExtensions) {
  EXPECT_EQ(std::u16string(g_mirrorDesktopMenu[0].textKey), u"MIRROR_SCREEN_FENCES");
  EXPECT_TRUE(g_mirrorDesktopMenu[0].hasHandler);
  // Submenus: no handler and no name.
  EXPECT_FALSE(g_mirrorDesktopMenu[7].hasHandler);
  EXPECT_EQ(std::u16string(g_mirrorDesktopMenu[7].name), u"");
  EXPECT_EQ(std::u16string(g_mirrorDesktopMenu[22].name), u"change_bkg");
  EXPECT_EQ(std::u16string(g_mirrorDesktopMenu[22].icon), u"pandrel\\mirrorscreen\\changebkg.png");
  EXPECT_EQ(std::u16string(g_mirrorDesktopMenu[23].textKey), u"");
  EXPECT_EQ(std::u16string(g_mirrorFenceMenu[3].name), u"cancel_auto_hiden");
  EXPECT_EQ(std::u16string(g_shortcutExtensions[0]), u".lnk");
  EXPECT_EQ(std::u16string(g_shortcutExtensions[1]), u".url");
  EXPECT_EQ(std::u16string(BstrId().ToString().GetString()), u"id");
  EXPECT_EQ(BstrChEcKid().Length(), 7u);
}

}  // namespace
