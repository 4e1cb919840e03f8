/*
 * Checks the desktop item reader against a simulated Windows drive and registry. A test puts files
 * on the user's and the common desktop or sets HideDesktopIcons values, then calls Read(), which
 * copies the returned array into Row values, releases it and hands the rows back for comparison.
 * Simulation settings persist between calls, so SetUp and TearDown both reset them.
 */
#include "OXSysInfo/getdesktopinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OXSysInfo/oxsysinfo_sim.h"
#include "support/PlatformFixture.h"
#include "winapi/file.h"
#include "winapi/registry.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kUser[] = u"C:\\Users\\user\\Desktop";
constexpr char16_t kCommon[] = u"C:\\Users\\Public\\Desktop";

// An owning copy of one entry, so it outlives ReleaseItemInfo. The defaulted comparison covers all
// four fields, which lets a whole list be compared in order.
struct Row {
  DWORD type;
  std::u16string name;
  std::u16string path;
  DWORD folder;
  bool operator==(const Row&) const = default;
};

class DesktopInfoTest : public pandrel::test::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    sim::oxsysinfo::ResetDesktopInfo();
    fs::create_directories(HostPath(kCommon));
  }
  void TearDown() override {
    sim::oxsysinfo::ResetDesktopInfo();
    PlatformFixture::TearDown();
  }
  // The stream creates no directories and its result is not checked, so the parent folder must
  // exist first; otherwise the file is silently absent.
  void Put(const std::u16string& path) { std::ofstream(HostPath(path)) << "x"; }
  // A value of 0 shows the item and 1 hides it. A failed ASSERT here returns from this helper
  // only; the calling test carries on.
  static void Hide(const char16_t* classId, DWORD value) {
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetKeyValueW(HKEY_CURRENT_USER, kHideDesktopIconsKey, classId, REG_DWORD, &value, sizeof(value)));
  }
  static std::vector<Row> Read() {
    getdesktopinfo info;
    DesktopInfoEntry* entries = nullptr;
    DWORD count = 7;
    EXPECT_TRUE(info.GetItemInfo(&entries, &count, 0));
    std::vector<Row> rows;
    for (DWORD i = 0; i < count; ++i) rows.push_back({entries[i].type, entries[i].name, entries[i].path, entries[i].folder});
    info.ReleaseItemInfo(entries);
    return rows;
  }
};

TEST_F(DesktopInfoTest, SpecialsThenTheUsersThenTheCommonDesktopEachInNameOrder) {
  const std::u16string user(kUser), common(kCommon);
  Put(user + u"\\b.LNK");
  Put(user + u"\\note.txt");
  Put(user + u"\\site.url");
  fs::create_directories(HostPath(user + u"\\Apps"));
  Put(user + u"\\desktop.ini");
  ASSERT_TRUE(SetFileAttributesW((user + u"\\desktop.ini").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  Put(common + u"\\shared.lnk");
  // Folder is 0 for special items, 1 for the user's desktop and 2 for the common one. Shortcuts
  // lose their extension in the name but keep it in the path, whatever its case: b.LNK is listed
  // as "b", while note.txt stays whole. The hidden desktop.ini has no row.
  const std::vector<Row> expected = {
      {1, u"Recycle Bin", u"::{645FF040-5081-101B-9F08-00AA002F954E}", 0},
      {3, u"Apps", user + u"\\Apps", 1},
      {2, u"b", user + u"\\b.LNK", 1},
      {4, u"note.txt", user + u"\\note.txt", 1},
      {2, u"site", user + u"\\site.url", 1},
      {2, u"shared", common + u"\\shared.lnk", 2},
  };
  EXPECT_EQ(expected, Read());
}

TEST_F(DesktopInfoTest, HideDesktopIconsShowsAndHidesTheSpecialItems) {
  struct Case {
    const char16_t* classId;
    DWORD value;
    Row row;
  };
  const Case cases[] = {
      {u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0, {1, u"Computer", u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", 0}},
      {u"{59031a47-3f72-44a7-89c5-5595fe6b30ee}", 0, {3, u"user", u"C:\\Users\\user", 0}},
      {u"{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", 0, {1, u"Network", u"::{F02C1A0D-BE21-4350-88B0-7367FC96EF3C}", 0}},
      {u"{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", 0,
       {1, u"Control Panel", u"::{5399E694-6CE5-4D6C-8FCE-1D8870FDCBA0}", 0}},
      {u"{450D8FBA-AD25-11D0-98A8-0800361B1103}", 0, {3, u"Documents", u"C:\\Users\\user\\Documents", 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row.name.begin(), c.row.name.end()));
    Hide(c.classId, c.value);
    const std::vector<Row> rows = Read();
    EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), c.row));
    Hide(c.classId, 1);
    const std::vector<Row> hidden = Read();
    EXPECT_EQ(hidden.end(), std::find(hidden.begin(), hidden.end(), c.row));
  }
  // The loop left its five items hidden and no files were put on either desktop, so hiding the
  // Recycle Bin as well must empty the list.
  Hide(u"{645FF040-5081-101B-9F08-00AA002F954E}", 1);
  EXPECT_TRUE(Read().empty());
}

TEST_F(DesktopInfoTest, TheSimulationFailsReadsAndReversesTheOrder) {
  Put(std::u16string(kUser) + u"\\a.txt");
  Put(std::u16string(kUser) + u"\\b.txt");
  sim::oxsysinfo::FailDesktopReads(1);
  getdesktopinfo info;
  // Start from a non-null pointer and a non-zero count, so the checks below prove that the failed
  // call cleared both.
  DesktopInfoEntry* entries = reinterpret_cast<DesktopInfoEntry*>(1);
  DWORD count = 7;
  EXPECT_FALSE(info.GetItemInfo(&entries, &count, 0));
  EXPECT_EQ(nullptr, entries);
  EXPECT_EQ(0u, count);
  EXPECT_FALSE(info.GetItemInfo(nullptr, &count, 0));
  sim::oxsysinfo::SetDesktopOrder(sim::oxsysinfo::DesktopOrder::ByNameReversed);
  const std::vector<Row> rows = Read();
  // Three rows are one special item and two files. The files fill indexes 1 and 2, so reversing
  // the names does not move them ahead of the special item.
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(u"b.txt", rows[1].name);
  EXPECT_EQ(u"a.txt", rows[2].name);
}

}  // namespace
