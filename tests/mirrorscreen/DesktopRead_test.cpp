// The first load over real files of the mapped desktop: the default fences
// filled by kind, the work-area table, the special folders, and a cached
// layout reconciled with what the desktop holds now.
#include "MirrorTestSupport.h"
#include "OXSysInfo/getdesktopinfo.h"
#include "winapi/desktop_sim.h"
#include "winapi/registry.h"

namespace pandrel::test {
namespace {

constexpr char16_t kComputer[] = u"{20D04FE0-3AEA-1069-A2D8-08002B30309D}";
constexpr char16_t kUserFilesId[] = u"{59031a47-3f72-44a7-89c5-5595fe6b30ee}";
constexpr char16_t kDocumentsId[] = u"{450D8FBA-AD25-11D0-98A8-0800361B1103}";

class DesktopReadTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeFolder(kCommonDesktop);
  }
  static void ShowIcon(const char16_t* classId, DWORD hidden) {
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, kHideDesktopIconsKey, classId, REG_DWORD, &hidden,
                                             sizeof(hidden)));
  }
  static std::u16string User(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }
  static std::u16string Common(const std::u16string& name) { return std::u16string(kCommonDesktop) + u"\\" + name; }
  void MakeDesktop() {
    MakeFile(User(u"b.lnk"));
    MakeFile(User(u"a.url"));
    MakeFolder(User(u"Folder1"));
    MakeFile(User(u"x.txt"));
    MakeFile(User(u"y.doc"));
    MakeFile(Common(u"c.lnk"));
    MakeFolder(Common(u"Shared"));
  }
  // Start-up as the screen runs it: Init, the views, the read, the finish.
  void StartUp() {
    model.reset();
    MakeModel();
    model->Init();
    BuildViews();
    model->FinishInitialLoad(model->ReadDesktop());
  }
  ItemIdVector FenceIds(INT32 id) { return FenceFrame(id)->Ids(); }
  DesktopItemInfo Info(UINT32 id) {
    DesktopItemInfo info;
    EXPECT_TRUE(model->GetItemInfo(id, &info));
    return info;
  }
};

TEST_F(DesktopReadTest, AFirstRunPutsSpecialsInTheBigGridAndTheRestInTheThreeFencesByKind) {
  MakeDesktop();
  ShowIcon(kComputer, 0);
  StartUp();
  EXPECT_EQ((std::vector<std::u16string>{u"Computer", u"Recycle Bin"}), Names(DesktopIds()));
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"c"}), Names(FenceIds(0)));
  EXPECT_EQ((std::vector<std::u16string>{u"Folder1", u"Shared"}), Names(FenceIds(1)));
  EXPECT_EQ((std::vector<std::u16string>{u"x.txt", u"y.doc"}), Names(FenceIds(2)));
  EXPECT_EQ(static_cast<INT32>(DesktopIds()[1]), model->GetRecycleBinId());
  EXPECT_EQ(User(u"b.lnk"), Info(FenceIds(0)[1]).wsFullPath);
  EXPECT_EQ((ItemIdVector{DesktopIds()}), model->GetOutsideIds());
  EXPECT_TRUE(model->HasLayout());
  EXPECT_TRUE(Exists(CacheFile()));
  // The library's order is kept: reversed, the fences follow it.
  sim::oxsysinfo::SetDesktopOrder(sim::oxsysinfo::DesktopOrder::ByNameReversed);
  std::filesystem::remove(HostPath(CacheFile()));
  StartUp();
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"a", u"c"}), Names(FenceIds(0)));
}

TEST_F(DesktopReadTest, TheWorkAreaDecidesTheBottomOfTheFirstAndThirdFence) {
  struct Case {
    int workArea;
    INT32 bottom;
  };
  const Case cases[] = {{1040, 834}, {900, 834}, {834, 834}, {833, 735}, {700, 636}, {540, 537}, {500, 438}};
  MakeModel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workArea);
    sim::desktop::SetScreenSize(1920, c.workArea + 40);
    model->RestoreInit();
    ASSERT_EQ(3u, model->GetFenceMap().size());
    const auto& fences = model->GetFenceMap();
    EXPECT_EQ((std::vector<INT32>{30, 180, 350, c.bottom}),
              (std::vector<INT32>{fences.at(0).left, fences.at(0).top, fences.at(0).right, fences.at(0).bottom}));
    EXPECT_EQ((std::vector<INT32>{355, 180, 675, 443}),
              (std::vector<INT32>{fences.at(1).left, fences.at(1).top, fences.at(1).right, fences.at(1).bottom}));
    EXPECT_EQ((std::vector<INT32>{355, 478, 675, c.bottom}),
              (std::vector<INT32>{fences.at(2).left, fences.at(2).top, fences.at(2).right, fences.at(2).bottom}));
    EXPECT_EQ(std::u16string(u"文件"), std::u16string(fences.at(2).title.GetString()));
  }
}

TEST_F(DesktopReadTest, TheProfileAndDocumentsFoldersBecomeSpecialItems) {
  ShowIcon(kUserFilesId, 0);
  ShowIcon(kDocumentsId, 0);
  ShowIcon(u"{645FF040-5081-101B-9F08-00AA002F954E}", 1);
  StartUp();
  ASSERT_EQ(2u, DesktopIds().size());
  EXPECT_EQ(std::u16string(kUserFilesPath), Info(DesktopIds()[0]).wsFullPath);
  EXPECT_EQ(1u, Info(DesktopIds()[0]).type);
  EXPECT_EQ(std::u16string(kDocumentsPath), Info(DesktopIds()[1]).wsFullPath);
  EXPECT_EQ(0, model->GetRecycleBinId());
  EXPECT_TRUE(FenceIds(1).empty());
}

TEST_F(DesktopReadTest, ACachedLayoutIsReconciledWithTheDesktop) {
  MakeDesktop();
  StartUp();
  // The user moves x.txt into the first fence; the layout is saved.
  const UINT32 x = FenceIds(2)[0];
  ASSERT_TRUE(FenceFrame(2)->m_logic->RemoveItemIds({x}, false));
  ASSERT_TRUE(FenceFrame(0)->m_logic->InsertItemIds({x}, static_cast<UINT32>(-1), false));
  model->Save();
  // While the program is stopped a file goes and another comes; a folder
  // turns into a file of the same path.
  std::filesystem::remove(HostPath(User(u"y.doc")));
  MakeFile(User(u"new.txt"));
  StartUp();
  EXPECT_EQ((std::vector<std::u16string>{u"Recycle Bin", u"new.txt"}), Names(DesktopIds()));
  // The grid lit the new file's cell: the item is new no more.
  EXPECT_EQ(1, MarkOf(DesktopIds()[1]));
  EXPECT_EQ(kDesktopItemKnown, Info(DesktopIds()[1]).state);
  EXPECT_EQ(kDesktopItemKnown, Info(DesktopIds()[0]).state);
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"c", u"x.txt"}), Names(FenceIds(0)));
  EXPECT_TRUE(FenceIds(2).empty());
  EXPECT_TRUE(model->FindItemsByPath(User(u"y.doc")).empty());
  EXPECT_EQ(1u, model->FindItemsByPath(User(u"new.txt")).size());
  EXPECT_TRUE(model->GetReadItems().empty());
  EXPECT_EQ(static_cast<INT32>(DesktopIds()[0]), model->GetRecycleBinId());

  // Restarted again: nothing new, the new item is known by its path.
  StartUp();
  EXPECT_EQ((std::vector<std::u16string>{u"Recycle Bin", u"new.txt"}), Names(DesktopIds()));
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"c", u"x.txt"}), Names(FenceIds(0)));
}

// A failed read would reconcile the layout against nothing and empty every
// list: the lists stay as cached, and so does the file.
TEST_F(DesktopReadTest, AFailedReadLeavesTheCachedLists) {
  MakeDesktop();
  StartUp();
  const std::string saved = ReadHost(CacheFile());
  model.reset();
  MakeModel();
  model->Init();
  BuildViews();
  sim::oxsysinfo::FailDesktopReads(1);
  const auto read = model->ReadDesktop();
  ASSERT_FALSE(read.has_value());
  sim::sharedkit::ClearLog();
  model->FinishInitialLoad(read);
  EXPECT_EQ(1u, LogCount(u"the desktop read failed"));
  EXPECT_EQ((std::vector<std::u16string>{u"Recycle Bin"}), Names(DesktopIds()));
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"c"}), Names(FenceIds(0)));
  EXPECT_EQ(saved, ReadHost(CacheFile()));
  EXPECT_TRUE(model->HasLayout());
  // The next full read reconciles.
  std::filesystem::remove(HostPath(User(u"a.url")));
  std::lock_guard<std::recursive_mutex> hold(model->m_lock);
  ASSERT_TRUE(model->ReadDesktopItems());
  model->FixCacheWithInfo();
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"c"}), Names(FenceIds(0)));
}

TEST_F(DesktopReadTest, ReadDesktopItemsFillsTheReadItemsWhileALayoutExists) {
  MakeDesktop();
  StartUp();
  sim::oxsysinfo::FailDesktopReads(1);
  std::lock_guard<std::recursive_mutex> hold(model->m_lock);
  EXPECT_FALSE(model->ReadDesktopItems());
  EXPECT_TRUE(model->GetReadItems().empty());
  ASSERT_TRUE(model->ReadDesktopItems());
  ASSERT_EQ(8u, model->GetReadItems().size());
  UINT32 expected = 0;
  for (const auto& [id, info] : model->GetReadItems()) EXPECT_EQ(expected++, info.id);
  EXPECT_EQ(std::u16string(kRecycleBinPath), model->GetReadItems().at(0).wsFullPath);
}

}  // namespace
}  // namespace pandrel::test
