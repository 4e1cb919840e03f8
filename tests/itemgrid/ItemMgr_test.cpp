// The item manager: one cell per id made through the platform core, kept
// until the item is gone or the manager goes; the item kinds by id.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeOrvixItem.h"
#include "itemgrid/ItemMgr.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit.h"

namespace {

using pandrel::test::CellLog;
using pandrel::test::FakeOrvixItem;
using pandrel::test::PlatformFixture;

// A source of items with names and a set of ids that are gone.
class TestItemMgr : public ItemMgr {
 public:
  // The kind follows from the id, as in the real ranges. Two ids are special: kNameless leaves the
  // name empty, and kNew gets the flag 1 while the others get 2, a non-zero value that must still
  // not count as new.
  void GetItemInfo(UINT32 id, ItemInfo* info) override {
    info->type = GetItemTypeFromId(id);
    if (id != kNameless) info->name = CZRStringW(u"item");
    info->iconPath = CZRStringW(u"C:\\icons\\48.png");
    info->isNew = id == kNew ? 1 : 2;
  }
  bool IsItemRemoved(UINT32 id) override { return gone.count(id) != 0; }

  static constexpr UINT32 kNameless = 200002001;
  static constexpr UINT32 kNew = 200002002;
  std::set<UINT32> gone;
};

class ItemMgrTest : public PlatformFixture {
 protected:
  // The cell class is set up after the platform and dropped before it. The manager creates cells
  // through that class, so a test without it could make none.
  void SetUp() override {
    PlatformFixture::SetUp();
    m_cells = std::make_unique<pandrel::test::FakeOrvixItemClass>();
  }
  void TearDown() override {
    m_cells.reset();
    PlatformFixture::TearDown();
  }

  // The smart pointer takes over the reference that GetItem hands out and releases it later. It
  // stays null when the manager gives no cell.
  static ATL::CComPtr<IOrvixItem> Get(ItemMgr& mgr, UINT32 id, bool create) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr.GetItem(id, &cell, create);
    return cell;
  }

  std::unique_ptr<pandrel::test::FakeOrvixItemClass> m_cells;
};

TEST(ItemTypeTest, KindsByIdRange) {
  struct Case {
    UINT32 id;
    ItemType type;
  };
  // The ids sit on both sides of each range's ends. Built-in applications are 200000000 to
  // 200000999, folders 200001500 to 200001599, local programs 200001600 to 200001999 and
  // applications 200002000 to 899999999. The gap from 200001000 to 200001499 belongs to no kind,
  // so 200001499 is Unknown and 200001500 is a Folder.
  const Case cases[] = {
      {0, ItemType::Unknown},           {199999999, ItemType::Unknown},    {200000000, ItemType::BuiltInApp},
      {200000999, ItemType::BuiltInApp}, {200001000, ItemType::Unknown},   {200001499, ItemType::Unknown},
      {200001500, ItemType::Folder},     {200001599, ItemType::Folder},    {200001600, ItemType::LocalProgram},
      {200001999, ItemType::LocalProgram}, {200002000, ItemType::App},     {899999999, ItemType::App},
      {900000000, ItemType::Unknown},    {0xFFFFFFFFu, ItemType::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    EXPECT_EQ(GetItemTypeFromId(c.id), c.type);
  }
}

TEST_F(ItemMgrTest, OneCellPerIdCreatedOnceAndFilledFromTheRecord) {
  TestItemMgr mgr;
  ATL::CComPtr<IOrvixItem> first = Get(mgr, 200001501, true);
  ATL::CComPtr<IOrvixItem> second = Get(mgr, 200001501, true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.p, second.p);
  EXPECT_EQ(CellLog().created, 1);
  EXPECT_EQ(mgr.GetCellCount(), 1u);
  UINT32 id = 0, type = 0;
  EXPECT_EQ(S_OK, first->get_Id(&id));
  EXPECT_EQ(S_OK, first->get_Type(&type));
  EXPECT_EQ(id, 200001501u);
  EXPECT_EQ(type, static_cast<UINT32>(ItemType::Folder));
  // One caption in the log after two calls shows that the second call found the cell and did not
  // fill it again.
  EXPECT_EQ(CellLog().captions, std::vector<std::u16string>{u"item"});

  // A record without a name keeps the cell's default caption.
  ATL::CComPtr<IOrvixItem> nameless = Get(mgr, TestItemMgr::kNameless, true);
  ASSERT_TRUE(nameless);
  EXPECT_EQ(FakeOrvixItem::Of(nameless)->caption, u"default");
  EXPECT_EQ(CellLog().captions.size(), 1u);
}

TEST_F(ItemMgrTest, WithoutCreateNothingIsMadeAndTheCallersPointerStays) {
  TestItemMgr mgr;
  IOrvixItem* cell = nullptr;
  mgr.GetItem(200002005, &cell, false);
  EXPECT_EQ(cell, nullptr);
  EXPECT_EQ(CellLog().created, 0);
  mgr.GetItem(200002005, nullptr, true);  // a null out does nothing
  EXPECT_EQ(CellLog().created, 0);
  EXPECT_EQ(mgr.GetCellCount(), 0u);
}

TEST_F(ItemMgrTest, AFailedCreationLeavesTheMapAndThePointer) {
  TestItemMgr mgr;
  CellLog().failCreate = true;
  // The dummy address is never dereferenced. It is held in a raw pointer because a smart pointer
  // would try to release it. If the manager cleared or overwrote the out pointer on failure, the
  // comparison below would catch it.
  IOrvixItem* sentinel = reinterpret_cast<IOrvixItem*>(0x1);
  IOrvixItem* cell = sentinel;
  mgr.GetItem(200002005, &cell, true);
  EXPECT_EQ(cell, sentinel);
  EXPECT_EQ(mgr.GetCellCount(), 0u);

  // Without the cell class at all.
  CellLog().failCreate = false;
  // Here the class itself cannot be found, a different failure from a class that refuses to
  // create. Both must end alike, with no empty entry left in the map.
  m_cells->Revoke();
  mgr.GetItem(200002005, &cell, true);
  EXPECT_EQ(cell, sentinel);
  EXPECT_EQ(mgr.GetCellCount(), 0u);
}

TEST_F(ItemMgrTest, RecordQueries) {
  TestItemMgr mgr;
  CZRStringW path;
  EXPECT_TRUE(mgr.GetItemIconPath(200002005, &path));
  EXPECT_STREQ(reinterpret_cast<const char*>(path.GetString()),
               reinterpret_cast<const char*>(u"C:\\icons\\48.png"));
  EXPECT_TRUE(mgr.IsNewItem(TestItemMgr::kNew));
  EXPECT_FALSE(mgr.IsNewItem(200002005));  // a flag of 2 is not new
  ItemMgr base;
  // The path still holds the text from the query above, so finding it empty shows that the base
  // manager's blank record overwrites the caller's string. The call still returns true.
  EXPECT_TRUE(base.GetItemIconPath(1, &path));
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(base.IsNewItem(1));
}

TEST_F(ItemMgrTest, GoneItemsArePurgedEachDestroyedOnceAndTheRestGoWithTheManager) {
  {
    TestItemMgr mgr;
    // The returned pointers are dropped at once, so the cells live on through the manager alone.
    for (UINT32 id : {200002010u, 200002011u, 200002012u}) Get(mgr, id, true);
    mgr.gone = {200002010, 200002012};
    mgr.PurgeRemovedItems();
    EXPECT_EQ(CellLog().destroyed, 2);
    EXPECT_EQ(mgr.GetCellCount(), 1u);
    // Both ids are still in the gone set. The count staying at 2 shows that the first purge also
    // took the cells out of the map, so none is destroyed twice.
    mgr.PurgeRemovedItems();
    EXPECT_EQ(CellLog().destroyed, 2);

    // RemoveItem destroys only a cell whose item is gone.
    mgr.RemoveItem(200002011);
    EXPECT_EQ(mgr.GetCellCount(), 1u);
    mgr.gone.insert(200002011);
    mgr.RemoveItem(200002011);
    EXPECT_EQ(CellLog().destroyed, 3);
    EXPECT_EQ(mgr.GetCellCount(), 0u);

    Get(mgr, 200002020, true);
  }
  // The manager's destruction destroys what it still held.
  EXPECT_EQ(CellLog().destroyed, 4);
}

TEST_F(ItemMgrTest, TheBaseManagerNeverPurges) {
  // The manager is made on the heap so that it can be deleted while the caller still holds the
  // cell. The base class reports no item as gone, so neither the purge nor RemoveItem touches it,
  // and only the deletion does.
  ItemMgr* mgr = new ItemMgr();
  ATL::CComPtr<IOrvixItem> held = Get(*mgr, 200002030, true);
  ASSERT_TRUE(held);
  mgr->PurgeRemovedItems();
  mgr->RemoveItem(200002030);
  EXPECT_EQ(CellLog().destroyed, 0);
  EXPECT_EQ(mgr->GetCellCount(), 1u);
  delete mgr;
  EXPECT_EQ(CellLog().destroyed, 1);
  // The caller's reference outlives the manager; the cell is only destroyed.
  UINT32 id = 0;
  EXPECT_EQ(S_OK, held->get_Id(&id));
  EXPECT_EQ(id, 200002030u);
}

}  // namespace
