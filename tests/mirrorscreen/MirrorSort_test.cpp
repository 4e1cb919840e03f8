// The screen menu's four sorts over the model, the big grid and the fences,
// with real files for the size and time orders.
#include <filesystem>

#include "MirrorTestSupport.h"
#include "mirrorscreen/MirrorScreenLogic.h"

namespace pandrel::test {
namespace {

// These values go into the type field of each item record, and Fill also decides by them what to
// create on disk: a folder for 3, a file for 2 and 4, nothing for 1.
constexpr UINT32 kSpecial = 1, kShortcut = 2, kFolder = 3, kFile = 4;
constexpr char16_t kComputer[] = u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

std::u16string OnDesktop(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

class MirrorSortTest : public MirrorFixture {
 protected:
  // Init has to come before BuildViews, which fills the big grid and the fence frames from the ids
  // the model has loaded. The logic comes last because it gets a raw pointer to the finished
  // model.
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeModel();
    model->Init();
    BuildViews();
    logic = std::make_unique<CMirrorScreenLogic>(model.get(), false);
  }
  // The logic was given the model's raw pointer, so it goes before the fixture destroys the model.
  void TearDown() override {
    logic.reset();
    MirrorFixture::TearDown();
  }
  struct Item {
    std::u16string name;
    UINT32 type;
    std::u16string path;  // empty: on the user desktop by name
    std::string bytes;    // a file of these bytes is made for kFile
  };
  // Each item is appended at the end of the list, so the order of the vector is the order before
  // the sort. Empty bytes still give a file of one byte, not an empty one.
  void Fill(IItemListCtrlLogic* list, const std::vector<Item>& items) {
    for (const Item& item : items) {
      const std::u16string path = item.path.empty() ? OnDesktop(item.name) : item.path;
      if (item.type == kFolder) MakeFolder(path);
      if (item.type == kFile || item.type == kShortcut) MakeFile(path, item.bytes.empty() ? "x" : item.bytes);
      (void)AddTo(list, item.name, path, item.type);
    }
  }
  bool Sort(int which) {
    switch (which) {
      case 0:
        return logic->SortByName();
      case 1:
        return logic->SortBySize();
      case 2:
        return logic->SortByKind();
      default:
        return logic->SortByTime();
    }
  }
  // Counts back from now, so a larger number means an older file. The file must already exist.
  void SetWriteTime(const std::u16string& name, int secondsAgo) {
    std::filesystem::last_write_time(HostPath(OnDesktop(name)),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  }

  std::unique_ptr<CMirrorScreenLogic> logic;
};

// The numbers must stay in step with the cases in Sort, where anything but 0, 1 and 2 runs the
// time sort.
enum { kName = 0, kSize = 1, kKind = 2, kTime = 3 };

TEST_F(MirrorSortTest, EachOrderAndItsDirectionOnTheBigGrid) {
  struct Case {
    const char* label;
    std::vector<Item> items;
    int sort;
    std::vector<std::u16string> first, second;
  };
  // Each item list starts out of order. Comparing character by character would put a10 before a2;
  // by value 2 comes before 10. In the size case Computer and folder tie at 0: the first sort
  // expects big, small, folder, Computer, and the second turns the sizes round but leaves folder
  // ahead of Computer, so it is not a plain reversal of the list.
  const std::vector<Case> cases = {
      {"numbers by value, reversed when chosen again",
       {{u"a10", kFile, u"", ""}, {u"a2", kFile, u"", ""}, {u"A1", kFile, u"", ""}},
       kName,
       {u"A1", u"a2", u"a10"},
       {u"a10", u"a2", u"A1"}},
      {"specials by rank, then shortcuts, folders, files",
       {{u"Recycle Bin", kSpecial, kRecycleBinPath, ""},
        {u"folder", kFolder, u"", ""},
        {u"link.lnk", kShortcut, u"", ""},
        {u"Computer", kSpecial, kComputer, ""},
        {u"file.txt", kFile, u"", ""}},
       kKind,
       {u"Computer", u"Recycle Bin", u"link.lnk", u"folder", u"file.txt"},
       {u"file.txt", u"folder", u"link.lnk", u"Recycle Bin", u"Computer"}},
      {"two unlisted specials by name",
       {{u"Zeta", kSpecial, u"::{11111111-0000-0000-0000-000000000001}", ""},
        {u"Alpha", kSpecial, u"::{11111111-0000-0000-0000-000000000002}", ""}},
       kKind,
       {u"Alpha", u"Zeta"},
       {u"Zeta", u"Alpha"}},
      {"largest first; a special and a folder have size 0",
       {{u"Computer", kSpecial, kComputer, ""},
        {u"folder", kFolder, u"", ""},
        {u"small", kFile, u"", std::string(10, 's')},
        {u"big", kFile, u"", std::string(100, 'b')}},
       kSize,
       {u"big", u"small", u"folder", u"Computer"},
       {u"folder", u"Computer", u"small", u"big"}},  // equal sizes keep their order
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    model->GetDesktopLogic()->Clear(true);
    // A new logic starts with fresh directions; with the old one, the second kind case would begin
    // reversed.
    logic = std::make_unique<CMirrorScreenLogic>(model.get(), false);
    Fill(model->GetDesktopLogic(), c.items);
    ASSERT_TRUE(Sort(c.sort));
    EXPECT_EQ(c.first, Names(DesktopIds()));
    ASSERT_TRUE(Sort(c.sort));
    EXPECT_EQ(c.second, Names(DesktopIds()));
  }
}

// The two expected lists are equal on purpose. At first new is 60 seconds old and old is 600, so
// newest first gives new, old. Then old becomes 1 second old and the direction flips to oldest
// first, which gives new, old again. With remembered times the second sort would give old, new.
TEST_F(MirrorSortTest, TimeSortReadsTheFilesAgainAfterAnOutsideChange) {
  Fill(model->GetDesktopLogic(), {{u"old", kFile, u"", ""}, {u"new", kFile, u"", ""}});
  SetWriteTime(u"old", 600);
  SetWriteTime(u"new", 60);
  ASSERT_TRUE(logic->SortByTime());
  EXPECT_EQ((std::vector<std::u16string>{u"new", u"old"}), Names(DesktopIds()));  // newest first
  SetWriteTime(u"old", 1);  // touched outside since the last sort
  ASSERT_TRUE(logic->SortByTime());
  EXPECT_EQ((std::vector<std::u16string>{u"new", u"old"}), Names(DesktopIds()));  // now oldest first
}

TEST_F(MirrorSortTest, AnotherSortResetsTheDirections) {
  Fill(model->GetDesktopLogic(), {{u"b", kFile, u"", std::string(1, 'x')}, {u"a", kFile, u"", std::string(5, 'x')}});
  ASSERT_TRUE(logic->SortByName());
  ASSERT_TRUE(logic->SortBySize());  // largest first
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));
  // Had the name direction survived the size sort, this second name sort would run descending and
  // give b, a.
  ASSERT_TRUE(logic->SortByName());  // the name sort starts ascending again after the size sort
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));
  ASSERT_TRUE(logic->SortBySize());  // and the size sort largest first again
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));
  ASSERT_TRUE(logic->SortBySize());
  EXPECT_EQ((std::vector<std::u16string>{u"b", u"a"}), Names(DesktopIds()));
}

// Removing fence 1 leaves a gap in the ids, so a walk counting up from 0 that stops at the first
// missing id would never reach fence 2.
TEST_F(MirrorSortTest, FencesZeroAndTwoAreBothSortedWhenOneIsGone) {
  ASSERT_NE(nullptr, FenceFrame(0));
  ASSERT_NE(nullptr, FenceFrame(2));
  ASSERT_TRUE(model->RemoveFence(1));
  for (INT32 id : {0, 2}) {
    IItemListCtrlLogic* list = FenceFrame(id)->GetItemListLogic();
    list->Clear(true);
    // The b item goes in before the a item, so an untouched list fails the check. For id 2 the
    // names are f2b and f2a.
    Fill(list, {{u"f" + std::u16string(1, u'0' + id) + u"b", kFile, u"", ""},
                {u"f" + std::u16string(1, u'0' + id) + u"a", kFile, u"", ""}});
  }
  ASSERT_TRUE(logic->SortByName());
  EXPECT_EQ((std::vector<std::u16string>{u"f0a", u"f0b"}), Names(FenceFrame(0)->Ids()));
  EXPECT_EQ((std::vector<std::u16string>{u"f2a", u"f2b"}), Names(FenceFrame(2)->Ids()));
}

TEST_F(MirrorSortTest, AFenceWithoutFrameStopsTheSortAndKeepsTheDirection) {
  Fill(model->GetDesktopLogic(), {{u"b", kFile, u"", ""}, {u"a", kFile, u"", ""}});
  auto& fences = model->GetFenceMap();
  ASSERT_FALSE(fences.empty());
  // The extra reference keeps the frame alive while the map entry is empty, so the same frame can
  // be put back.
  ATL::CComPtr<IFencesFrame> kept = fences.begin()->second.frame;
  fences.begin()->second.frame.Release();
  EXPECT_FALSE(logic->SortByName());
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));  // the big grid came first
  fences.begin()->second.frame = kept;
  ASSERT_TRUE(logic->SortByName());  // still ascending: the failed sort flipped nothing
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));
}

TEST_F(MirrorSortTest, ItemRecords) {
  IOrvixItem* cell = logic->AddNewItem(model->GetDesktopLogic(), kFolder, u"新建文件夹", OnDesktop(u"新建文件夹"));
  ASSERT_NE(nullptr, cell);
  // AddNewItem hands the cell over with a reference that the caller must release.
  cell->Release();
  ASSERT_EQ(1u, DesktopIds().size());
  DesktopItemInfo info;
  ASSERT_TRUE(logic->GetItemInfo(DesktopIds()[0], &info));
  // Made new, and lit by the grid: new no more.
  EXPECT_EQ(1, MarkOf(DesktopIds()[0]));
  EXPECT_EQ(kDesktopItemKnown, info.state);
  EXPECT_EQ(kFolder, info.type);
  EXPECT_FALSE(Exists(OnDesktop(u"新建文件夹")));  // the model only; the disk waits for the rename

  info.name = u"other";
  // No item has this id, so the call must fail and leave the existing record's name alone.
  EXPECT_FALSE(logic->UpdateItemInfo(info.id + 100, info));
  DesktopItemInfo unchanged;
  ASSERT_TRUE(logic->GetItemInfo(info.id, &unchanged));
  EXPECT_EQ(u"新建文件夹", unchanged.name);
  EXPECT_TRUE(logic->UpdateItemInfo(info.id, info));
  ASSERT_TRUE(logic->GetItemInfo(info.id, &unchanged));
  EXPECT_EQ(u"other", unchanged.name);

  // Without a model each call must fail cleanly: the ids stay as they were, and AddNewItem returns
  // null even though it is given a valid list.
  CMirrorScreenLogic noModel(nullptr, false);
  std::vector<UINT32> ids{1, 2};
  EXPECT_FALSE(noModel.SortIdsByName(ids));
  EXPECT_EQ((std::vector<UINT32>{1, 2}), ids);
  EXPECT_FALSE(noModel.SortByKind());
  EXPECT_EQ(nullptr, noModel.AddNewItem(model->GetDesktopLogic(), kFile, u"x", u"x"));
}

}  // namespace
}  // namespace pandrel::test
