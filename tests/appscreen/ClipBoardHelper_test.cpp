// The app screen's clipboard and item manager: cut marks drawn and cleared
// through the manager, pastes onto the page and into folders within the
// folder limit, the login status emptying it, and the place modes and
// records the manager gives cells.
#include <gtest/gtest.h>

#include "AppScreenTestSupport.h"
#include "sharedkit/ZRBSTR.h"

namespace pandrel::test {
namespace {

constexpr UINT32 kFolder = 200001510;
constexpr UINT32 kBuiltIn = 200000005;

class ClipBoardTest : public AppScreenFixture {};

TEST_F(ClipBoardTest, ANewCutReplacesEveryMark) {
  const auto ids = SeedApps(4, kApp1);
  for (UINT32 id : ids) (void)CellOf(id);
  clipboard->SetCutItems({ids[0], ids[1]});
  EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), (std::vector<int>{CutOf(ids[0]), CutOf(ids[1]), CutOf(ids[2]), CutOf(ids[3])}));
  clipboard->SetCutItems({ids[2], 399999999});  // an id without a cell is skipped
  EXPECT_EQ((std::vector<int>{0, 0, 1, 0}), (std::vector<int>{CutOf(ids[0]), CutOf(ids[1]), CutOf(ids[2]), CutOf(ids[3])}));
  CClipBoardHelper::IdVector held;
  clipboard->GetItems(&held);
  EXPECT_EQ((CClipBoardHelper::IdVector{ids[2], 399999999}), held);
  clipboard->Clear();
  EXPECT_EQ(0, CutOf(ids[2]));
  EXPECT_FALSE(clipboard->HasItems());
}

// Folder limit: refused when the first held id is not in the folder yet and
// its count plus every held id (folders and built-ins, which never enter,
// included) passes 20.
TEST_F(ClipBoardTest, PasteTable) {
  constexpr UINT32 kCutFolder = 200001511;
  struct Case {
    const char* name;
    int inFolder;                // applications the folder holds
    int cutFromFolder;           // of those, cut first
    int cutFromPage;             // page applications cut after them
    std::vector<UINT32> others;  // folders and built-ins, cut before all
    UINT32 target;               // -1 onto the page, else the folder
    int answer;
    int folderAfter;
  };
  const Case cases[] = {
      {"three into 18", 18, 0, 3, {}, kFolder, 1, 18},
      {"three into 17", 17, 0, 3, {}, kFolder, 0, 20},
      {"a folder and two into 17", 17, 0, 2, {kCutFolder}, kFolder, 0, 19},
      {"a folder and two into 18: the folder counts", 18, 0, 2, {kCutFolder}, kFolder, 1, 18},
      {"a built-in and two into 18: the built-in counts", 18, 0, 2, {kBuiltIn}, kFolder, 1, 18},
      {"the first already in the folder: no limit test", 20, 1, 2, {}, kFolder, 0, 22},
      {"reordering a full folder", 20, 3, 0, {}, kFolder, 0, 20},
      {"onto the page", 20, 2, 2, {kCutFolder, kBuiltIn}, OXAP_NONE, 0, 18},
  };
  UINT32 next = kApp1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::iconplace::Layout empty;
    ASSERT_TRUE(sim::iconplace::SetLayout(empty));
    const auto folderApps = SeedApps(c.inFolder, next);
    next += 100;
    SeedFolder(kFolder, folderApps);
    const auto pageApps = SeedApps(c.cutFromPage, next);
    next += 100;
    SeedApp(kBuiltIn);
    SeedFolder(kCutFolder, {});
    std::vector<UINT32> cut = c.others;
    cut.insert(cut.end(), folderApps.begin(), folderApps.begin() + c.cutFromFolder);
    cut.insert(cut.end(), pageApps.begin(), pageApps.end());
    for (UINT32 id : cut) (void)CellOf(id);
    clipboard->SetCutItems(cut);
    EXPECT_EQ(c.answer, clipboard->Paste(OXAP_NONE, c.target));
    EXPECT_EQ(static_cast<DWORD>(c.folderAfter), OXGetAppCountInFolder(kFolder));
    // Refused: everything stays held and cut; done: emptied, every mark gone
    // (a folder's too, though it did not move).
    EXPECT_EQ(c.answer == 1, clipboard->HasItems());
    for (UINT32 id : cut) EXPECT_EQ(c.answer == 1 ? 1 : 0, CutOf(id)) << id;
    if (c.target == OXAP_NONE) {
      for (UINT32 id : cut) EXPECT_EQ(OXAP_NONE, OXGetFolderIdOfApp(id)) << id;
      EXPECT_EQ(OXAP_NONE, OXGetFolderIdOfApp(kCutFolder));
    } else if (c.answer == 0) {
      EXPECT_EQ(OXAP_NONE, OXGetFolderIdOfApp(kBuiltIn));
      EXPECT_EQ(0u, OXGetAppCountInFolder(kCutFolder));
    }
    clipboard->Clear();
  }
}

TEST_F(ClipBoardTest, PasteBeforeTheTargetAndNothingMovedWithoutApplications) {
  const auto ids = SeedApps(3, kApp1);
  SeedFolder(kFolder, {});
  clipboard->SetCutItems({ids[2]});
  EXPECT_EQ(0, clipboard->Paste(ids[0], OXAP_NONE));
  EXPECT_EQ((std::vector<DWORD>{ids[2], ids[0], ids[1], kFolder}), Page());
  // Only a built-in cut: the clipboard empties and nothing is asked to move.
  SeedApp(kBuiltIn);
  clipboard->SetCutItems({kBuiltIn});
  EXPECT_EQ(0, clipboard->Paste(OXAP_NONE, kFolder));
  EXPECT_FALSE(clipboard->HasItems());
  EXPECT_TRUE(InFolder(kFolder).empty());
}

TEST_F(ClipBoardTest, LoginStatusEmptiesItExceptLoggedIn) {
  const auto ids = SeedApps(2, kApp1);
  for (UINT32 id : ids) (void)CellOf(id);
  struct Case {
    DWORD status;
    bool kept;
  };
  for (const Case& c : {Case{2, true}, Case{0, false}, Case{4, false}}) {
    SCOPED_TRACE(c.status);
    clipboard->SetCutItems(ids);
    sim::infohub::SetLoginStatus(c.status, kAccount);
    RunUntilIdle();
    CClipBoardHelper::IdVector held;
    clipboard->GetItems(&held);
    EXPECT_EQ(c.kept, !held.empty());
    EXPECT_EQ(c.kept ? 1 : 0, CutOf(ids[0]));
    sim::infohub::SetLoginStatus(2, kAccount);
    RunUntilIdle();
  }
}

// Logged out without a callback yet: HasItems drops the ids and their marks.
TEST_F(ClipBoardTest, HasItemsWhileLoggedOutClearsTheMarksToo) {
  const auto ids = SeedApps(2, kApp1);
  for (UINT32 id : ids) (void)CellOf(id);
  clipboard->SetCutItems(ids);
  sim::infohub::SetLoginStatus(0, kAccount);  // delivery not run yet
  EXPECT_FALSE(clipboard->HasItems());
  EXPECT_EQ(0, CutOf(ids[0]));
  EXPECT_EQ(0, CutOf(ids[1]));
  RunUntilIdle();
}

TEST_F(ClipBoardTest, PlaceModeTable) {
  const UINT32 onPage = kApp1;
  const UINT32 inUserFolder = kApp1 + 1;
  const UINT32 inSystemFolder = kApp1 + 2;
  SeedApp(onPage);
  SeedApp(inUserFolder);
  SeedApp(inSystemFolder);
  SeedFolder(kFolder, {inUserFolder});
  SeedFolder(kSystemFolderId, {inSystemFolder});
  struct Case {
    int mode;
    UINT32 id;
    UINT32 placeMode;  // 0: left as the cell had it
  };
  const Case cases[] = {{1, inUserFolder, 1}, {1, inSystemFolder, 1}, {1, onPage, 2},
                        {2, inSystemFolder, 1}, {2, inUserFolder, 2}, {2, onPage, 2},
                        {3, onPage, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.id));
    // The manager does not hold its screen: the screen embeds it.
    ATL::CComPtr<IAppScreen> owner = TestAppScreen::Make(c.mode);
    AppScreenItemMgr manager;
    manager.SetOwnerScreen(owner);
    ATL::CComPtr<IOrvixItem> cell;
    manager.GetItem(c.id, &cell, true);
    ASSERT_TRUE(cell);
    (void)cell->put_PlaceMode(9);
    ATL::CComPtr<IOrvixItem> again;
    manager.GetItem(c.id, &again, true);  // existing cells are set too
    UINT32 mode = 0;
    ASSERT_EQ(S_OK, again->get_PlaceMode(&mode));
    EXPECT_EQ(c.placeMode == 0 ? 9u : c.placeMode, mode);
  }
}

TEST_F(ClipBoardTest, RecordsComeFromTheApplicationPositions) {
  SeedApp(kApp1);
  sim::iconplace::Item item{kApp1, u"App 300000001", WriteIcon(kApp1), u"", u"", true};
  ASSERT_TRUE(sim::iconplace::UpdateItem(item));
  ItemInfo info;
  mgr->GetItemInfo(kApp1, &info);
  EXPECT_EQ(u"App 300000001", std::u16string(info.name.GetString()));
  EXPECT_EQ(item.icon48, std::u16string(info.iconPath.GetString()));
  EXPECT_EQ(ItemType::App, info.type);
  EXPECT_EQ(1u, info.isNew);
  EXPECT_TRUE(mgr->IsNewItem(kApp1));
  mgr->OnItemOpened(kApp1);
  EXPECT_FALSE(mgr->IsNewItem(kApp1));
  // Unknown: the fields stay as they were.
  ItemInfo unknown;
  unknown.name = CZRStringW(u"kept");
  mgr->GetItemInfo(399999999, &unknown);
  EXPECT_EQ(u"kept", std::u16string(unknown.name.GetString()));
  CZRStringW path;
  EXPECT_FALSE(mgr->GetItemIconPath(399999999, &path));
  EXPECT_TRUE(mgr->IsItemRemoved(399999999));
  EXPECT_FALSE(mgr->IsItemRemoved(kApp1));
  // Cells show the hand.
  ATL::CComPtr<IOrvixItem> cell = CellOf(kApp1);
  ASSERT_TRUE(cell);
  CZRBSTR cursor;
  ASSERT_EQ(S_OK, cell->GetCursor(&cursor));
  EXPECT_EQ(u"hand", cursor.ToString().Str());
}

}  // namespace
}  // namespace pandrel::test
