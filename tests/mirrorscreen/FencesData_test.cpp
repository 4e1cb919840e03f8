// The mirror model: fences made, refused, removed and renumbered; fence ids
// after a removal; item ids from the mirror range; the item lookups.
#include <set>

#include "MirrorTestSupport.h"
#include "itemgrid/ItemType.h"
#include "winapi/input.h"

namespace pandrel::test {
namespace {

// Runs the model with its three default fences, 0, 1 and 2, and fake frames. The desktop is never
// read here, so the model holds just the items a test adds with AddTo, where a null list means the
// big grid.
class FencesDataTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeModel();
    model->Init();
    BuildViews();
  }
  // The fences come from an ordered map, so the ids are ascending and can be compared with a
  // literal list.
  std::vector<INT32> FenceIds() {
    std::vector<INT32> ids;
    for (const auto& [id, fence] : model->GetFenceMap()) ids.push_back(id);
    return ids;
  }
};

// The loop stops one short of the limit, so that the last permitted fence and the first refused
// one are checked separately.
TEST_F(FencesDataTest, TheHundredthFenceIsMadeAndTheNextRefused) {
  while (model->GetFenceMap().size() < FencesData::kMaxFences - 1) ASSERT_TRUE(model->NewFence());
  EXPECT_TRUE(model->NewFence());
  ASSERT_EQ(FencesData::kMaxFences, model->GetFenceMap().size());
  // The ids are kept to show that a refused call neither replaces nor renumbers a fence.
  const std::vector<INT32> before = FenceIds();
  EXPECT_FALSE(model->NewFence());
  EXPECT_EQ(before, FenceIds());
}

TEST_F(FencesDataTest, ANewFenceStandsAtTheCursorWithItsTitleAndIsSaved) {
  // Without an item the model would write no cache, and the last check reads the file.
  AddTo(nullptr, u"a.txt", std::u16string(kUserDesktop) + u"\\a.txt", 4);
  ASSERT_TRUE(SetCursorPos(500, 300));
  ASSERT_TRUE(model->NewFence());
  FenceInfo fence;
  ASSERT_TRUE(model->GetFenceInfo(3, &fence));
  // The frame is 300 by 400 and is placed so that the cursor falls on its title: 500 - 5 = 495 and
  // 300 - 30 = 270.
  EXPECT_EQ((std::vector<INT32>{495, 270, 795, 670}), (std::vector<INT32>{fence.left, fence.top, fence.right, fence.bottom}));
  EXPECT_EQ(std::u16string(u"新分类"), std::u16string(fence.title.GetString()));
  EXPECT_FALSE(fence.foldFlag);
  FakeFencesFrame* frame = Fake(fence);
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(3, frame->m_fenceId);
  EXPECT_EQ(u"新分类", frame->m_title);
  // A new fence opens its title for editing once, without a further call.
  EXPECT_EQ(1, frame->m_titleEdits);
  EXPECT_EQ(model->GetItemMgr(), frame->m_logic->GetItemMgr());
  const std::string saved = ReadHost(CacheFile());
  EXPECT_NE(std::string::npos, saved.find(WideToUtf8(u"新分类")));
}

TEST_F(FencesDataTest, ARemovedFencesItemsGoInOrderToTheEndOfTheBigGrid) {
  const UINT32 special = AddTo(nullptr, u"Recycle Bin", kRecycleBinPath, 1);
  IItemListCtrlLogic* fence1 = FenceFrame(1)->m_logic.get();
  // b is added before a, so the expected order b, a shows that the items keep their order in the
  // fence and are not sorted by name.
  const UINT32 b = AddTo(fence1, u"b", std::u16string(kUserDesktop) + u"\\b", 3);
  const UINT32 a = AddTo(fence1, u"a", std::u16string(kUserDesktop) + u"\\a", 3);
  FakeFencesFrame* frame = FenceFrame(1);
  // The model lets go of the frame in RemoveFence. This reference keeps the object alive for the
  // checks on its ids and its destroy count.
  ATL::CComPtr<IFencesFrame> hold(frame);
  ASSERT_TRUE(model->RemoveFence(1));
  EXPECT_EQ((ItemIdVector{special, b, a}), DesktopIds());
  EXPECT_EQ((std::vector<std::u16string>{u"Recycle Bin", u"b", u"a"}), Names(DesktopIds()));
  EXPECT_TRUE(frame->Ids().empty());
  EXPECT_EQ(1, frame->m_destroys);
  EXPECT_EQ((std::vector<INT32>{0, 2}), FenceIds());
  EXPECT_FALSE(model->RemoveFence(1));
  EXPECT_FALSE(model->RemoveFence(77));
}

// A new fence after a removal takes the free id, never the id of a fence
// that still stands (the count of fences would be 2, fence 2's id).
TEST_F(FencesDataTest, ANewFenceAfterARemovalTakesTheSmallestFreeId) {
  const UINT32 kept = AddTo(FenceFrame(2)->m_logic.get(), u"kept.txt", std::u16string(kUserDesktop) + u"\\kept.txt", 4);
  // The frame's address is kept to prove below that fence 2 is still the same frame and was not
  // overwritten by the new fence.
  FakeFencesFrame* fence2 = FenceFrame(2);
  ASSERT_TRUE(model->RemoveFence(1));
  ASSERT_TRUE(model->NewFence());
  EXPECT_EQ((std::vector<INT32>{0, 1, 2}), FenceIds());
  EXPECT_EQ(fence2, FenceFrame(2));
  EXPECT_EQ((ItemIdVector{kept}), FenceFrame(2)->Ids());
  EXPECT_EQ(std::u16string(u"文件"), std::u16string(model->GetFenceMap().at(2).title.GetString()));
  // With the gap at 1 filled, the smallest free id is the next one after the last.
  ASSERT_TRUE(model->NewFence());
  EXPECT_EQ((std::vector<INT32>{0, 1, 2, 3}), FenceIds());
}

TEST_F(FencesDataTest, FencesZeroAndTwoAreReachedAndRenumberedByASaveAndLoad) {
  AddTo(FenceFrame(0)->m_logic.get(), u"s", std::u16string(kUserDesktop) + u"\\s.lnk", 2);
  AddTo(FenceFrame(2)->m_logic.get(), u"f.txt", std::u16string(kUserDesktop) + u"\\f.txt", 4);
  ASSERT_TRUE(model->RemoveFence(1));
  // Earlier lines are dropped so that the counts below cover LogInfo and Save alone.
  sim::sharedkit::ClearLog();
  model->LogInfo();
  EXPECT_EQ(1u, LogCount(u"Fences[2]上的item数: 1"));
  EXPECT_EQ(1u, LogCount(u"LogInfo End"));
  model->Save();
  EXPECT_EQ(1u, LogCount(u"FencesData::Save() -- Fences[2]的item个数：1"));

  // The cache holds no ids, so the load numbers the fences from 0 in their saved order and the old
  // fence 2 becomes 1. No views are built this time, hence the items are read from the record and
  // not from a frame.
  model.reset();
  MakeModel();
  model->Init();
  ASSERT_TRUE(model->HasLayout());
  EXPECT_EQ((std::vector<INT32>{0, 1}), FenceIds());
  const FenceInfo& second = model->GetFenceMap().at(1);
  EXPECT_EQ(std::u16string(u"文件"), std::u16string(second.title.GetString()));
  EXPECT_EQ((std::vector<std::u16string>{u"f.txt"}), Names(second.itemIds));
}

TEST_F(FencesDataTest, SetFenceFoldFlagSavesEvenForAnUnknownFence) {
  AddTo(nullptr, u"a.txt", std::u16string(kUserDesktop) + u"\\a.txt", 4);
  // Adding the item has not written the cache, so a file found after the next call must come from
  // SetFenceFoldFlag, although no fence 42 exists.
  ASSERT_FALSE(Exists(CacheFile()));
  model->SetFenceFoldFlag(42, true);
  EXPECT_TRUE(Exists(CacheFile()));
  model->SetFenceFoldFlag(0, true);
  EXPECT_TRUE(model->GetFenceMap().at(0).foldFlag);
}

// Ids count up in the mirror range, which lies outside every application,
// folder and local-program range, and none is handed out twice.
TEST_F(FencesDataTest, TenThousandItemIdsAreDistinctAndOutsideEveryApplicationRange) {
  std::set<UINT32> seen;
  UINT32 last = 0;
  for (int i = 0; i < 10000; ++i) {
    const UINT32 id = model->NewItemId();
    ASSERT_GE(id, kMirrorItemIdFirst);
    ASSERT_LE(id, kMirrorItemIdLast);
    ASSERT_EQ(ItemType::Unknown, GetItemTypeFromId(id)) << id;
    ASSERT_GT(id, last);
    last = id;
    ASSERT_TRUE(seen.insert(id).second);
  }
  // The set is sorted, so its first element is the lowest id given out. It equals the start of the
  // range, which also shows that setting up the model used up no id.
  EXPECT_EQ(kMirrorItemIdFirst, *seen.begin());
}

TEST_F(FencesDataTest, ItemLookupsAndUpdatesKeepThePathIndex) {
  const std::u16string path = std::u16string(kUserDesktop) + u"\\a.txt";
  const UINT32 id = AddTo(nullptr, u"a.txt", path, 4);
  // AddItem refuses an id that is already taken, and a null record even under a free id. Neither
  // attempt may disturb the path index.
  DesktopItemInfo same;
  same.name = u"again";
  EXPECT_FALSE(model->AddItem(id, &same));
  EXPECT_FALSE(model->AddItem(id + 100, nullptr));
  EXPECT_EQ((ItemIdVector{id}), model->FindItemsByPath(path));
  // The update starts from a copy of the stored record, so the path is the one field that changes.
  // The old path must then find nothing and the new one the same id.
  DesktopItemInfo renamed;
  ASSERT_TRUE(model->GetItemInfo(id, &renamed));
  renamed.wsFullPath = std::u16string(kUserDesktop) + u"\\b.txt";
  ASSERT_TRUE(model->UpdateItem(id, &renamed));
  EXPECT_TRUE(model->FindItemsByPath(path).empty());
  EXPECT_EQ((ItemIdVector{id}), model->FindItemsByPath(renamed.wsFullPath));
  EXPECT_FALSE(model->UpdateItem(id + 1, &renamed));
  EXPECT_TRUE(model->GetIdsOfType(3).empty());
  EXPECT_EQ((ItemIdVector{id}), model->GetIdsOfType(4));
  model->RemoveItem(id);
  EXPECT_EQ(nullptr, model->GetItem(id));
  EXPECT_TRUE(model->FindItemsByPath(renamed.wsFullPath).empty());
  EXPECT_TRUE(model->GetIdsOfType(4).empty());
  // GetAllItemIds still gives the id after RemoveItem has dropped the record and its index
  // entries. An id from this list is thus no promise that GetItem finds a record.
  EXPECT_EQ((ItemIdVector{id}), model->GetAllItemIds());
}

TEST_F(FencesDataTest, IsInDesktopFolderLooksForEitherFolderInThePath) {
  struct Case {
    std::u16string path;
    bool inside;
  };
  // The folder is searched for anywhere in the path, not just at its start: the third path has it
  // after D:\x and still counts as inside.
  const Case cases[] = {
      {std::u16string(kUserDesktop) + u"\\a.txt", true},
      {std::u16string(kCommonDesktop) + u"\\b\\c.lnk", true},
      {u"D:\\x" + std::u16string(kUserDesktop), true},
      {kRecycleBinPath, false},
      {u"C:\\Users\\user\\Documents\\a.txt", false},
      {u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    EXPECT_EQ(c.inside, model->IsInDesktopFolder(c.path));
  }
}

TEST_F(FencesDataTest, HideTitleAndLockReachEveryFrameAndMRIni) {
  // Each setting has to arrive in three places: in every frame, in the stored settings and in the
  // model's own getters. A locked fence is one that is not movable.
  model->SetHideTitle(true);
  model->SetLockRegion(true);
  for (INT32 id : {0, 1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(FenceFrame(id)->m_titleHidden);
    EXPECT_FALSE(FenceFrame(id)->m_movable);
  }
  EXPECT_EQ(1, MRIni::GetInt(MRIni::kIsHideTitle, 0));
  EXPECT_EQ(1, MRIni::GetInt(MRIni::kIsLockRegion, 0));
  EXPECT_TRUE(model->IsHideTitle());
  EXPECT_TRUE(model->IsLockRegion());
}

}  // namespace
}  // namespace pandrel::test
