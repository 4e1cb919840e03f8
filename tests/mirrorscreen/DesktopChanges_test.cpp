// Applying desktop changes: the outcome of each batch of changes once the UI
// thread applies it, the save through a temporary file, the Recycle Bin hidden
// and shown, a re-read merged, and the lists of removed fences.
#include "MirrorTestSupport.h"

namespace pandrel::test {
namespace {

// One change as the worker would note it. newName is used by Rename alone and stays empty for the
// other kinds.
struct Change {
  DesktopChangeKind kind;
  std::u16string name;
  std::u16string newName;
};

std::u16string OnDesktop(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

class DesktopChangesTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    // The model must exist and be initialised before the views are built.
    MakeModel();
    model->Init();
    BuildViews();
  }
  // Notes the whole batch first and applies it with a single HandleApps. Applying after each
  // change would leave nothing to combine, and the cases where an item keeps its id across a
  // delete and an add would fail.
  void Run(const std::vector<Change>& batch, UINT32 type = 4) {
    for (const Change& change : batch) {
      switch (change.kind) {
        case DesktopChangeKind::Add:
          (void)model->Add2AddAppList(change.name, OnDesktop(change.name), type);
          break;
        case DesktopChangeKind::Delete:
          model->Add2DelAppList(change.name, OnDesktop(change.name), type);
          break;
        case DesktopChangeKind::Rename:
          model->Add2RenameAppList(change.name, OnDesktop(change.name), change.newName, OnDesktop(change.newName), type);
          break;
        default:
          // FAIL returns from this helper only, before HandleApps, so the calling test still runs
          // on with nothing applied.
          FAIL();
      }
    }
    model->HandleApps();
  }
  ItemIdVector Fence2() { return FenceFrame(2)->Ids(); }
};

TEST_F(DesktopChangesTest, EachBatchHasItsOutcomeOnceApplied) {
  using K = DesktopChangeKind;
  // One batch with the names expected in each list afterwards. keepsXsId tells an item that was
  // kept from one that was removed and made again under the same name.
  struct Row {
    const char* what;
    bool xShown;  // X stands in fence 2 before the batch
    std::vector<Change> batch;
    std::vector<std::u16string> bigGrid;
    std::vector<std::u16string> fence2;
    bool keepsXsId;
  };
  // A deletion followed by an addition of the same path counts as no change, so X stays in fence 2
  // with its id. The same holds when the path comes back by a rename, as with T. An item added and
  // deleted within one batch never reaches a list, and a new item that is renamed appears once, as
  // Y in the big grid.
  const Row rows[] = {
      {"add X", false, {{K::Add, u"X"}}, {u"X"}, {}, false},
      {"add X, delete X", false, {{K::Add, u"X"}, {K::Delete, u"X"}}, {}, {}, false},
      {"delete X", true, {{K::Delete, u"X"}}, {}, {}, false},
      {"delete X, add X", true, {{K::Delete, u"X"}, {K::Add, u"X"}}, {}, {u"X"}, true},
      {"add X, rename X to Y", false, {{K::Add, u"X"}, {K::Rename, u"X", u"Y"}}, {u"Y"}, {}, false},
      {"rename X to Y", true, {{K::Rename, u"X", u"Y"}}, {}, {u"Y"}, true},
      {"delete X, add T, rename T to X", true,
       {{K::Delete, u"X"}, {K::Add, u"T"}, {K::Rename, u"T", u"X"}}, {}, {u"X"}, true},
      {"rename X to Y, delete Y", true, {{K::Rename, u"X", u"Y"}, {K::Delete, u"Y"}}, {}, {}, false},
      {"delete an unknown path", false, {{K::Delete, u"nothing"}}, {}, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // All rows run on one model, so both lists and the items themselves are emptied first. A
    // leftover X would turn the next addition into a known path.
    model->GetDesktopLogic()->Clear(true);
    FenceFrame(2)->m_logic->Clear(true);
    for (UINT32 id : model->GetAllItemIds()) model->RemoveItem(id);
    // The id is compared later only in rows that start with X shown, so 0 is a mere filler for the
    // others.
    const UINT32 x = row.xShown ? AddTo(FenceFrame(2)->m_logic.get(), u"X", OnDesktop(u"X"), 4) : 0;
    Run(row.batch);
    EXPECT_EQ(row.bigGrid, Names(DesktopIds()));
    EXPECT_EQ(row.fence2, Names(Fence2()));
    if (row.keepsXsId) {
      EXPECT_EQ((ItemIdVector{x}), Fence2());
    }
    for (UINT32 id : DesktopIds()) {
      DesktopItemInfo info;
      ASSERT_TRUE(model->GetItemInfo(id, &info));
      // The grid lit the new item's cell: the item is new no more.
      EXPECT_EQ(1, MarkOf(id));
      EXPECT_EQ(kDesktopItemKnown, info.state);
      EXPECT_EQ(OnDesktop(info.name), info.wsFullPath);
    }
    // Nothing that left the lists stays in the model.
    EXPECT_EQ(DesktopIds().size() + Fence2().size(), model->m_items.size());
    EXPECT_TRUE(model->m_addAppList.empty());
    EXPECT_TRUE(model->m_delAppInfoList.empty());
  }
}

TEST_F(DesktopChangesTest, ASaveThroughATemporaryFileKeepsTheIdAndTheFence) {
  const UINT32 doc = AddTo(FenceFrame(2)->m_logic.get(), u"doc.txt", OnDesktop(u"doc.txt"), 4);
  // The file is written under a temporary name, the old one is deleted and the new one takes its
  // name. Applied one by one, this would remove the item from fence 2 and put a new one in the big
  // grid.
  Run({{DesktopChangeKind::Add, u"doc.txt~tmp"},
       {DesktopChangeKind::Delete, u"doc.txt"},
       {DesktopChangeKind::Rename, u"doc.txt~tmp", u"doc.txt"}});
  EXPECT_EQ((ItemIdVector{doc}), Fence2());
  EXPECT_TRUE(DesktopIds().empty());
  // Exactly one item may answer to the path, and the temporary path must lead to none.
  EXPECT_EQ((std::vector<UINT32>{doc}), model->FindItemsByPath(OnDesktop(u"doc.txt")));
  EXPECT_TRUE(model->FindItemsByPath(OnDesktop(u"doc.txt~tmp")).empty());
}

TEST_F(DesktopChangesTest, NewItemsGoToTheFenceLastActedInAndToTheBigGridWhenItIsGone) {
  model->m_nCurrentFencesId = 1;
  Run({{DesktopChangeKind::Add, u"a"}});
  EXPECT_EQ((std::vector<std::u16string>{u"a"}), Names(FenceFrame(1)->Ids()));
  // This reference keeps the frame alive while the model removes its own entry for it.
  ATL::CComPtr<IFencesFrame> hold(model->GetFenceMap().at(1).frame);
  ASSERT_TRUE(model->RemoveFence(1));
  Run({{DesktopChangeKind::Add, u"b"}});
  // "a" came over from the removed fence and "b" was added after it. The current id still names
  // fence 1, so the lookup has to fail over to the big grid.
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b"}), Names(DesktopIds()));
  // The contacts fence is no place for desktop items, so being the last one used does not make it
  // the target.
  model->m_nCurrentFencesId = FencesData::kContactsFenceId;
  Run({{DesktopChangeKind::Add, u"c"}});
  EXPECT_EQ((std::vector<std::u16string>{u"a", u"b", u"c"}), Names(DesktopIds()));
}

// The worker noted the deletion in fence 1; the fence was removed and its
// items moved to the big grid before the UI thread applied it.
TEST_F(DesktopChangesTest, ADeletionLeavesWhicheverListHoldsTheItemNow) {
  AddTo(FenceFrame(1)->m_logic.get(), u"gone", OnDesktop(u"gone"), 4);
  AddTo(FenceFrame(1)->m_logic.get(), u"kept", OnDesktop(u"kept"), 4);
  model->Add2DelAppList(u"gone", OnDesktop(u"gone"), 4);
  ATL::CComPtr<IFencesFrame> hold(model->GetFenceMap().at(1).frame);
  // The order is the point here: the deletion is noted while the item is in fence 1, and the item
  // changes lists before HandleApps runs. A list remembered with the deletion would be out of
  // date, and "gone" would stay in the big grid.
  ASSERT_TRUE(model->RemoveFence(1));
  model->HandleApps();
  EXPECT_EQ((std::vector<std::u16string>{u"kept"}), Names(DesktopIds()));
}

TEST_F(DesktopChangesTest, TheRecycleBinHiddenAndShownInOneBatchKeepsItsIdAndInTwoGetsANewOne) {
  const UINT32 bin = AddTo(nullptr, u"回收站", kRecycleBinPath, 1);
  (void)model->Add2AddAppList(u"回收站", kRecycleBinPath, 1);  // known: nothing
  // The name is empty, so the item has to be found by its path.
  model->Add2DelAppList(u"", kRecycleBinPath, 1);
  // The addition meets the waiting deletion of the same path and returns false, since no new item
  // is needed. The id checked below is still the old one.
  EXPECT_FALSE(model->Add2AddAppList(u"回收站", kRecycleBinPath, 1));
  model->HandleApps();
  EXPECT_EQ((ItemIdVector{bin}), DesktopIds());

  // This time HandleApps runs between the two changes. The deletion is carried out, and the later
  // addition has no old item to return to.
  model->Add2DelAppList(u"", kRecycleBinPath, 1);
  model->HandleApps();
  EXPECT_TRUE(DesktopIds().empty());
  EXPECT_TRUE(model->Add2AddAppList(u"回收站", kRecycleBinPath, 1));
  model->HandleApps();
  ASSERT_EQ(1u, DesktopIds().size());
  EXPECT_NE(bin, DesktopIds()[0]);
  // The model's own note of the Recycle Bin has to follow the new id, or later icon updates would
  // look for the removed item.
  EXPECT_EQ(static_cast<INT32>(DesktopIds()[0]), model->GetRecycleBinId());
}

TEST_F(DesktopChangesTest, AReReadIsMergedIntoTheChangeLists) {
  const UINT32 kept = AddTo(FenceFrame(0)->m_logic.get(), u"kept", OnDesktop(u"kept"), 4);
  AddTo(nullptr, u"gone", OnDesktop(u"gone"), 4);
  // An addition the worker noted but the UI thread has not applied yet.
  ASSERT_TRUE(model->Add2AddAppList(u"pending", OnDesktop(u"pending"), 4));
  {
    // The read and its merging happen under one hold of the lock, so no other thread can change
    // the lists in between. The lock is released before HandleApps applies the result.
    std::lock_guard<std::recursive_mutex> hold(model->m_lock);
    model->m_bHasLayout = true;  // as after the first load
    // Compared with what is known, "kept" is unchanged, "gone" is missing and so deleted, and
    // "new" is added. "pending" already waits in the additions and must not be added a second
    // time.
    model->TakeDesktopRead({{4, u"kept", OnDesktop(u"kept")},
                            {4, u"pending", OnDesktop(u"pending")},
                            {3, u"new", OnDesktop(u"new")}});
    model->HandleUpdateDesktopMessage();
  }
  model->HandleApps();
  EXPECT_EQ((ItemIdVector{kept}), FenceFrame(0)->Ids());
  EXPECT_EQ((std::vector<std::u16string>{u"pending", u"new"}), Names(DesktopIds()));
  // The items read are used up by the merge, so they cannot be merged again.
  EXPECT_TRUE(model->GetReadItems().empty());
}

TEST_F(DesktopChangesTest, ARenameRefreshesTheCellsCaptionAndTheRecycleBinGetsItsPathAgain) {
  const UINT32 a = AddTo(nullptr, u"a", OnDesktop(u"a"), 4);
  EXPECT_FALSE(model->UpdateRecycleIcon());  // no Recycle Bin yet
  ATL::CComPtr<IOrvixItem> cell;
  model->GetItemMgr()->GetItem(a, &cell, true);
  ASSERT_TRUE(cell);
  Run({{DesktopChangeKind::Rename, u"a", u"b"}});
  // The cell was fetched before the rename, so this checks that the existing cell is updated in
  // place.
  EXPECT_EQ(u"b", FakeOrvixItem::Of(cell)->caption);

  ASSERT_TRUE(model->Add2AddAppList(u"回收站", kRecycleBinPath, 1));
  model->HandleApps();
  const UINT32 bin = static_cast<UINT32>(model->GetRecycleBinId());
  ATL::CComPtr<IOrvixItem> binCell;
  model->GetItemMgr()->GetItem(bin, &binCell, true);
  ASSERT_TRUE(binCell);
  // Emptying the path first means that the value checked below must have been set by
  // UpdateRecycleIcon and is not left from the cell's creation.
  FakeOrvixItem::Of(binCell)->iconPath.clear();
  EXPECT_TRUE(model->UpdateRecycleIcon());
  EXPECT_EQ(kRecycleBinPath, FakeOrvixItem::Of(binCell)->iconPath);
}

}  // namespace
}  // namespace pandrel::test
