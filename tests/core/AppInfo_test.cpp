// The accessors of the platform's application records, the category names
// and the icon addresses.
#include "core/AppInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "infohub/infohub_sim.h"
#include "sharedkit/sharedkit_sim.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;

namespace {

class AppInfoTest : public pandrel::test::PlatformFixture {
 protected:
  // Makes an icon file under the root; answers its Windows path (ASCII).
  std::string MakeIcon(const std::string& windowsPath) {
    std::u16string wide(windowsPath.begin(), windowsPath.end());
    fs::path host = HostPath(wide);
    fs::create_directories(host.parent_path());
    std::ofstream(host) << "png";
    return windowsPath;
  }
};

TEST_F(AppInfoTest, TheNameComesFromTheFullRecordElseTheQuickOne) {
  sim::infohub::SetAppInfo(300000001, "name", "全名");
  sim::infohub::SetQuickAppInfo(300000001, "name", "quick");
  sim::infohub::SetQuickAppInfo(300000002, "name", "快速");
  EXPECT_EQ(std::u16string(AppInfo::GetName(300000001).GetString()), u"全名");
  EXPECT_EQ(std::u16string(AppInfo::GetName(300000002).GetString()), u"快速");
  EXPECT_TRUE(AppInfo::GetName(300000003).IsEmpty());
  sim::infohub::SetAppInfo(0xFFFFFFFF, "name", "none");
  EXPECT_TRUE(AppInfo::GetName(0xFFFFFFFF).IsEmpty());
}

TEST_F(AppInfoTest, LogosAreGivenOnlyWhenTheirFileExists) {
  const std::string present = MakeIcon("C:\\Orvix\\Apps\\300000011\\logo_16.png");
  sim::infohub::SetAppInfo(300000011, "logo_16_url", present);
  sim::infohub::SetAppInfo(300000011, "logo_48_url", "C:\\Orvix\\Apps\\300000011\\logo_48.png");
  // A folder is not an icon file.
  fs::create_directories(HostPath(u"C:\\Orvix\\Apps\\300000012\\logo_48.png"));
  sim::infohub::SetQuickAppInfo(300000012, "logo_48_url", "C:\\Orvix\\Apps\\300000012\\logo_48.png");

  EXPECT_EQ(std::u16string(AppInfo::GetLogo16Url(300000011).GetString()), u"C:\\Orvix\\Apps\\300000011\\logo_16.png");
  EXPECT_TRUE(AppInfo::GetLogo48Url(300000011).IsEmpty());
  EXPECT_TRUE(AppInfo::GetLogo48Url(300000012).IsEmpty());
}

TEST_F(AppInfoTest, RunUrlDescAndBrief) {
  sim::infohub::SetQuickAppInfo(300000021, "run_url", "");
  sim::infohub::SetAppInfo(300000021, "run_url", "http://apps.example/21");
  sim::infohub::SetAppInfo(300000022, "run_url", "http://apps.example/22");
  sim::infohub::SetAppInfo(300000021, "desc", "描述");
  sim::infohub::SetQuickAppInfo(300000021, "brief", "quick brief");
  // The quick record answers first, even with an empty text.
  EXPECT_FALSE(AppHasRunUrl(300000021));
  EXPECT_TRUE(AppHasRunUrl(300000022));
  EXPECT_FALSE(AppHasRunUrl(300000023));
  EXPECT_EQ(std::u16string(AppInfo::GetDesc(300000021).GetString()), u"描述");
  // From the full record only.
  EXPECT_TRUE(AppInfo::GetBrief(300000021).IsEmpty());
}

TEST_F(AppInfoTest, CategoryIdsByName) {
  struct Row {
    const char16_t* name;
    int id;
  };
  const Row rows[] = {{u"玩游戏", 2}, {u"看视频", 31}, {u"看电子书", 8}, {u"听音乐", 29},
                      {u"生活帮手", 3}, {u"游戏", 0},   {u"玩游戏 ", 0}, {u"", 0}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(GetAppCategoryIdByName(CZRStringW(row.name)), row.id);
  }
}

TEST_F(AppInfoTest, IconAddressesUseTheShardOfTheirImageHost) {
  sim::sharedkit::SetString(u"platform:OD_APPINFO_ICON_HOST", u"https://img$SHARD$.example/");
  EXPECT_EQ(GetAppIconUrl(300000012, 16), "https://img3.example/appinfo/300000012/logo_16.png");
  EXPECT_EQ(GetAppIconUrl(300000010, 48), "https://img1.example/appinfo/300000010/logo_48.png");
  EXPECT_EQ(GetAppIconUrl(0, 16), "");
  EXPECT_EQ(GetAppIconUrl(0xFFFFFFFF, 16), "");
  // A host that is no web address counts as not set.
  sim::sharedkit::SetString(u"platform:OD_APPINFO_ICON_HOST", u"%s%s%n");
  EXPECT_EQ(GetAppIconUrl(300000012, 16), "");
}

}  // namespace
