// The mirror grid's logic and item manager over real files of the mapped
// desktop: records and cells, opening through the shell, the new mark, drops
// onto the Recycle Bin and onto folders, and records read while another
// thread changes them.
#include <atomic>
#include <thread>

#include "MirrorTestSupport.h"
#include "infohub/infohub_sim.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "winapi/file_sim.h"
#include "winapi/fileop_sim.h"
#include "winapi/shellexec_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// The kind written into a record's type. Record() makes a file or folder on disk for kinds 2 to 4
// and nothing for kSpecial.
constexpr UINT32 kSpecial = 1;
constexpr UINT32 kShortcut = 2;
constexpr UINT32 kFolder = 3;
constexpr UINT32 kFile = 4;
// A shell class-id name, not a file path: there is nothing on disk behind it to move or recycle.
constexpr char16_t kComputerPath[] = u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

// std::to_string gives plain ASCII digits, so widening them one by one is exact: 12 becomes u"12".
std::u16string U16(int value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

// The name may hold a further path, as in Desk(u"Box\\a.txt").
std::u16string Desk(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

// Joins one model, one item manager, one logic and one list over the scroll view, so that a test
// can act through the logic and compare three places afterwards: the record in the model, the fake
// cell in the manager and the file on disk. The manager and the logic hold the model by a raw
// pointer and must go before it.
class MRLogicTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scroll)));
    ASSERT_EQ(S_OK, scroll->Create(window, 0));
    ASSERT_EQ(S_OK, scroll->SetRect(RECT{0, 0, 640, 480}));
    // The model has to exist here, as the manager and the logic are built on its raw pointer.
    MakeModel();
    mgr = std::make_unique<CMRItemMgr>(model.get());
    logic = std::make_unique<CMRItemListCtrlLogic>(model.get());
    list = NewMirrorList(scroll);
    // List and logic point at each other, and the logic takes its cells from the manager. All
    // three links must stand before the first InsertItemIds.
    list->SetLogic(logic.get());
    logic->SetItemList(list);
    logic->SetItemMgr(mgr.get());
    list->SetScrollContainer(scroll);
    list->SetStyle(7);
    sim::shellexec::Reset();
    // Takes the length of the report log as the starting mark, so that NewReports leaves out
    // whatever was logged before the test body.
    m_reports = sim::infohub::ButtonReports().size();
  }
  // Takes things down from the user to the used: the logic, then the list while the manager still
  // holds the cells, then the manager, and the model last in the base class.
  void TearDown() override {
    logic.reset();
    // The list is null when an ASSERT ended SetUp early; TearDown runs in that case too.
    if (list) (void)list->Destroy();
    list.Release();
    mgr.reset();
    scroll.Release();
    MirrorFixture::TearDown();
  }

  // A record in the model and a cell in the list; the file made for files
  // and folders of the desktop.
  UINT32 Item(const std::u16string& name, const std::u16string& path, UINT32 type, INT32 state = 1) {
    const UINT32 id = Record(name, path, type, state);
    // After this the manager has a cell for the id, which CellOf relies on.
    EXPECT_TRUE(logic->InsertItemIds({id}, static_cast<UINT32>(-1), false));
    return id;
  }
  // The record (and its file) alone.
  UINT32 Record(const std::u16string& name, const std::u16string& path, UINT32 type, INT32 state = 1) {
    if (type == kFolder) MakeFolder(path);
    if (type == kFile || type == kShortcut) MakeFile(path);
    DesktopItemInfo info;
    info.id = model->NewItemId();
    info.name = name;
    info.wsFullPath = path;
    info.type = type;
    // State 2 marks a new item and 1 an ordinary one.
    info.state = state;
    EXPECT_TRUE(model->AddItem(info.id, &info));
    return info.id;
  }
  // A new item inserted with a newer new one after it (the grid lights the
  // newer).
  UINT32 NewItem(const std::u16string& name, const std::u16string& path, UINT32 type) {
    // The returned id is the older item. It keeps state 2 and its mark, so a test can watch what
    // clears them; the newer one loses state 2 as soon as the grid lights it.
    const UINT32 id = Record(name, path, type, 2);
    const UINT32 newer = Record(name + u" 2", path + u" 2", type, 2);
    EXPECT_TRUE(logic->InsertItemIds({id, newer}, static_cast<UINT32>(-1), false));
    return id;
  }
  // The pointer is borrowed: the local CComPtr drops its own reference on return, so the result is
  // good only while the manager keeps the cell.
  IOrvixItem* CellOf(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    // False, because the cell was made at the insert; the tests pass true where a manager has to
    // make one.
    mgr->GetItem(id, &cell, false);
    return cell.p;  // the manager keeps one reference
  }
  FakeOrvixItem* Fake(UINT32 id) { return FakeOrvixItem::Of(CellOf(id)); }
  // The id must have a cell, as the result of CellOf is used unchecked.
  bool Hidden(UINT32 id) {
    BOOL hidden = FALSE;
    EXPECT_EQ(S_OK, CellOf(id)->GetHidden(&hidden));
    return hidden != FALSE;
  }
  void Select(std::initializer_list<UINT32> ids) {
    SelectSet* set = list->GetSelectSet();
    // Cleared first, so that the selection is exactly the given ids, in the given order.
    set->Clear();
    for (UINT32 id : ids) set->Select(CellOf(id));
  }
  void Focus(UINT32 id) { list->GetSelectSet()->SetFocusItem(CellOf(id)); }
  // Returns the log's tail and moves the mark, so each report is handed out once: with the mark at
  // 3 and 5 entries logged, entries 3 and 4 come back and the mark becomes 5.
  std::vector<std::string> NewReports() {
    const auto all = sim::infohub::ButtonReports();
    // The min keeps the start within the log; should the log be shorter than the mark, the result
    // is empty.
    std::vector<std::string> out(all.begin() + static_cast<long>(std::min(m_reports, all.size())), all.end());
    m_reports = all.size();
    return out;
  }
  static std::u16string WindowsDir() {
    WCHAR folder[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    // The call returns the length without the closing null, which is just what the string needs.
    return std::u16string(folder, n);
  }

  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<IItemListCtrl> list;
  std::unique_ptr<CMRItemMgr> mgr;
  std::unique_ptr<CMRItemListCtrlLogic> logic;

 private:
  // How many entries of the report log the test has already seen.
  size_t m_reports = 0;
};

TEST_F(MRLogicTest, TheRecordOfEachKindOfItem) {
  struct Row {
    const char* name;
    UINT32 type;
    INT32 state;
    std::u16string path;
    // True when the icon path is to be the Windows folder instead of the item's own path.
    bool windowsIcon;
  };
  const std::vector<Row> rows = {
      {"a folder shows the Windows folder's icon", kFolder, 1, Desk(u"Work"), true},
      {"a file its own, new by its state", kFile, 2, Desk(u"a.txt"), false},
      {"a shortcut its own", kShortcut, 1, Desk(u"b.lnk"), false},
      {"a special item its class-id path", kSpecial, 1, kComputerPath, false},
  };
  EXPECT_EQ(u"C:\\Windows", mgr->GetWindowsDir());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The bare record, without a cell, so that what the manager reads from the model is checked
    // before the insert further down.
    const UINT32 id = Record(u"name", row.path, row.type, row.state);
    ItemInfo info;
    mgr->GetItemInfo(id, &info);
    EXPECT_EQ(ItemType::LocalProgram, info.type);
    EXPECT_EQ(u"name", std::u16string(info.name.GetString()));
    EXPECT_EQ(row.windowsIcon ? WindowsDir() : row.path, std::u16string(info.iconPath.GetString()));
    EXPECT_EQ(row.path, std::u16string(info.path.GetString()));
    EXPECT_EQ(row.state == 2 ? 1u : 0u, info.isNew);
    EXPECT_EQ(nullptr, info.data);
    // Has to be asked before the insert: a grid that lights an item takes the new state out of its
    // record.
    EXPECT_EQ(row.state == 2, mgr->IsNewItem(id));
    ASSERT_TRUE(logic->InsertItemIds({id}, static_cast<UINT32>(-1), false));
    ASSERT_NE(nullptr, Fake(id));
    EXPECT_EQ(id, Fake(id)->id);
    EXPECT_EQ(2u, Fake(id)->type);
    EXPECT_EQ(u"name", Fake(id)->caption);
    // The cell keeps its highlight even when lighting the item has set the record back to state 1.
    EXPECT_EQ(row.state == 2 ? 1u : 0u, Fake(id)->highlight);
    // An optional holding 0 means the value was set to 0; an empty one, as for framedIcon, means
    // it was not set.
    EXPECT_EQ(std::optional<UINT32>(0), Fake(id)->singleLineCaption);
    EXPECT_EQ(std::optional<UINT32>(0), Fake(id)->maskIcon);
    EXPECT_EQ(std::nullopt, Fake(id)->framedIcon) << "a desktop item's icon is not framed";
    EXPECT_EQ(std::optional<std::u16string>(u"arrow"), Fake(id)->hoverCursor);
  }
  // An unknown id: empty name and path, the other fields untouched, no cell.
  ItemInfo unknown;
  // A value put in beforehand shows whether the call leaves the field alone or empties it.
  unknown.iconPath = CZRStringW(u"kept");
  mgr->GetItemInfo(4242, &unknown);
  EXPECT_TRUE(unknown.name.IsEmpty());
  EXPECT_TRUE(unknown.path.IsEmpty());
  EXPECT_EQ(u"kept", std::u16string(unknown.iconPath.GetString()));
  EXPECT_FALSE(mgr->IsNewItem(4242));
  ATL::CComPtr<IOrvixItem> none;
  // Even when asked to make the cell, the manager has no record to make it from.
  mgr->GetItem(4242, &none, true);
  EXPECT_FALSE(none);
}

TEST_F(MRLogicTest, OpenLaunchesThroughTheShellAndClearsOnlyTheMark) {
  struct Row {
    const char* name;
    UINT32 type;
    std::u16string path;
    std::u16string launched;
  };
  const std::vector<Row> rows = {
      {"a folder with a backslash", kFolder, Desk(u"Work"), Desk(u"Work") + u"\\"},
      {"a file as it is", kFile, Desk(u"a.txt"), Desk(u"a.txt")},
      {"Computer by its class-id path", kSpecial, kComputerPath, kComputerPath},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Forgets the launches of the row before, so that one call is the right count for every row.
    sim::shellexec::Reset();
    // An item that still carries its mark, or the check of the highlight below would prove
    // nothing.
    const UINT32 id = NewItem(u"x", row.path, row.type);
    Focus(id);
    EXPECT_TRUE(logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandOpen, nullptr));
    const auto calls = sim::shellexec::Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(row.launched, calls[0].file);
    EXPECT_EQ(u"", calls[0].parameters);
    // One report per opening. Reading it moves the mark, so the next row starts from none.
    EXPECT_EQ(std::vector<std::string>{"0x8001e6f"}, NewReports());
    EXPECT_EQ(0u, Fake(id)->highlight);
    DesktopItemInfo record;
    ASSERT_TRUE(model->GetItemInfo(id, &record));
    // Opening darkens the cell but leaves state 2 in the record.
    EXPECT_EQ(2, record.state);
  }
  // Nothing focused: nothing opens.
  sim::shellexec::Reset();
  list->GetSelectSet()->SetFocusItem(nullptr);
  EXPECT_TRUE(logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandOpen, nullptr));
  EXPECT_TRUE(sim::shellexec::Calls().empty());
}

TEST_F(MRLogicTest, ASingleClickClearsTheMarkWhichARecreatedCellShowsAgain) {
  const UINT32 id = NewItem(u"new.txt", Desk(u"new.txt"), kFile);
  ASSERT_EQ(1u, Fake(id)->highlight);
  Focus(id);
  EXPECT_TRUE(logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandClearNewMark, nullptr));
  EXPECT_EQ(0u, Fake(id)->highlight);
  // The command touched the cell alone; the record still says new.
  EXPECT_TRUE(mgr->IsNewItem(id));
  // Rename by the menu does nothing here.
  EXPECT_TRUE(logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandRename, nullptr));
  EXPECT_TRUE(sim::shellexec::Calls().empty());
  EXPECT_FALSE(logic->OnContextMenu(POINT{1, 1}));
  // Another grid's manager makes the cell anew: marked again.
  CMRItemMgr other(model.get());
  ATL::CComPtr<IOrvixItem> again;
  other.GetItem(id, &again, true);
  ASSERT_TRUE(again);
  EXPECT_EQ(1u, FakeOrvixItem::Of(again)->highlight);
  // The grid lit the newer item's cell: that item is new no more, in its
  // record too; the older keeps its state until it is lit.
  const ItemIdVector newer = model->FindItemsByPath(Desk(u"new.txt") + u" 2");
  ASSERT_EQ(1u, newer.size());
  EXPECT_FALSE(mgr->IsNewItem(newer[0]));
  // Lit and new are separate: the cell is highlighted although its record has gone back to state
  // 1.
  EXPECT_EQ(1u, Fake(newer[0])->highlight);
  DesktopItemInfo record;
  ASSERT_TRUE(model->GetItemInfo(newer[0], &record));
  EXPECT_EQ(1, record.state);
  // Unlike the menu command above, this writes state 1 into the record.
  mgr->OnItemOpened(id);
  EXPECT_FALSE(mgr->IsNewItem(id));
  ASSERT_TRUE(model->GetItemInfo(id, &record));
  EXPECT_EQ(1, record.state);
  // An unknown id changes nothing.
  mgr->OnItemOpened(4242);
  EXPECT_FALSE(model->GetItemInfo(4242, &record));
}

TEST_F(MRLogicTest, ARecycleDropOfComputerAndTwoFilesRecyclesTheFilesOnly) {
  const UINT32 computer = Item(u"Computer", kComputerPath, kSpecial);
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile);
  const UINT32 b = Item(u"b", Desk(u"b"), kFolder);
  // Computer comes first, so a drop that stopped at the item it cannot recycle would leave both
  // others in place and fail here.
  Select({computer, a, b});
  // The last argument makes this a recycle drop; the target cell is Computer's own.
  EXPECT_TRUE(logic->OnDrop(list->GetSelectSet(), CellOf(computer), CMRItemListCtrlLogic::kDropRecycle));
  EXPECT_FALSE(Exists(Desk(u"a.txt")));
  EXPECT_FALSE(Exists(Desk(u"b")));
  EXPECT_EQ(2u, sim::winapi::RecycledItems().size());
  EXPECT_FALSE(Hidden(computer));
  EXPECT_TRUE(Hidden(a));
  EXPECT_TRUE(Hidden(b));
  // The model waits for the watcher.
  EXPECT_NE(nullptr, model->GetItem(a));
}

TEST_F(MRLogicTest, MovesIntoAFolderNeverReplaceAndSkipWhatCannotGo) {
  const UINT32 folder = Item(u"Box", Desk(u"Box"), kFolder);
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile);
  const UINT32 clash = Item(u"same.txt", Desk(u"same.txt"), kFile);
  const UINT32 computer = Item(u"Computer", kComputerPath, kSpecial);
  MakeFile(Desk(u"Box\\same.txt"), "inside");
  // Different contents on the two sides show a replacement in either direction.
  WriteHost(Desk(u"same.txt"), "outside");
  // The target folder is part of the selection too, and must not be moved into itself.
  Select({a, clash, computer, folder});
  // The drop counts as handled although some of the items stay behind.
  EXPECT_TRUE(logic->OnDrop(list->GetSelectSet(), CellOf(folder), CMRItemListCtrlLogic::kDropIntoFolder));
  EXPECT_TRUE(Exists(Desk(u"Box\\a.txt")));
  EXPECT_TRUE(Hidden(a));
  // The clash: both stay as they were, the cell too.
  EXPECT_EQ("inside", ReadHost(Desk(u"Box\\same.txt")));
  EXPECT_EQ("outside", ReadHost(Desk(u"same.txt")));
  EXPECT_FALSE(Hidden(clash));
  // Neither Computer nor the folder itself moved.
  EXPECT_FALSE(Hidden(computer));
  EXPECT_FALSE(Hidden(folder));
  EXPECT_TRUE(Exists(Desk(u"Box")));
  EXPECT_FALSE(Exists(Desk(u"Box\\Box")));
}

TEST_F(MRLogicTest, AFailedMoveOfTheSecondOfThreeLeavesItWhole) {
  const UINT32 folder = Item(u"Box", Desk(u"Box"), kFolder);
  const UINT32 one = Item(u"1.txt", Desk(u"1.txt"), kFile);
  const UINT32 two = Item(u"2", Desk(u"2"), kFolder);
  // A file inside the folder shows whether a failed move has taken part of the content away.
  MakeFile(Desk(u"2\\inner.txt"), "kept");
  const UINT32 three = Item(u"3.txt", Desk(u"3.txt"), kFile);
  // Makes the move of this one folder fail.
  sim::winapi::DenyAccess(Desk(u"2"));
  // The failing item stands in the middle, so the third proves that the drop goes on after a
  // failure.
  Select({one, two, three});
  EXPECT_TRUE(logic->OnDrop(list->GetSelectSet(), CellOf(folder), CMRItemListCtrlLogic::kDropIntoFolder));
  EXPECT_TRUE(Hidden(one));
  EXPECT_TRUE(Hidden(three));
  EXPECT_TRUE(Exists(Desk(u"Box\\1.txt")));
  EXPECT_TRUE(Exists(Desk(u"Box\\3.txt")));
  EXPECT_FALSE(Hidden(two));
  EXPECT_TRUE(Exists(Desk(u"2\\inner.txt")));
}

TEST_F(MRLogicTest, AFolderRecordWithoutPathTakesNoMove) {
  // Filled by hand, because Record() would try to make a folder at the empty path.
  DesktopItemInfo info;
  info.id = model->NewItemId();
  info.name = u"Nowhere";
  info.type = kFolder;
  ASSERT_TRUE(model->AddItem(info.id, &info));
  ASSERT_TRUE(logic->InsertItemIds({info.id}, static_cast<UINT32>(-1), false));
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile);
  Select({a});
  // There is no destination to move to; the drop is still reported as handled, and file and cell
  // stay.
  EXPECT_TRUE(logic->OnDrop(list->GetSelectSet(), CellOf(info.id), CMRItemListCtrlLogic::kDropIntoFolder));
  EXPECT_TRUE(Exists(Desk(u"a.txt")));
  EXPECT_FALSE(Hidden(a));
}

TEST_F(MRLogicTest, TheEndOfADragClearsMarksAndSelection) {
  // State 2 gives each cell its highlight at the insert, so the zeros below come from the end of
  // the drag.
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile, 2);
  const UINT32 b = Item(u"b.txt", Desk(u"b.txt"), kFile, 2);
  Select({a, b});
  EXPECT_TRUE(logic->OnDragEnd(list->GetSelectSet(), 0, 0));
  EXPECT_EQ(0u, Fake(a)->highlight);
  EXPECT_EQ(0u, Fake(b)->highlight);
  EXPECT_EQ(0, list->GetSelectSet()->GetCount());
}

// Races the manager's reads on this thread against a worker that rewrites the same records; the
// main thread takes no lock itself.
TEST_F(MRLogicTest, RecordsAreReadWhileAnotherThreadChangesThem) {
  std::vector<UINT32> ids;
  for (int i = 0; i < 20; ++i) ids.push_back(Item(u"f" + U16(i), Desk(u"f" + U16(i) + u".txt"), kFile));
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    int round = 0;
    while (!stop.load()) {
      for (UINT32 id : ids) {
        // Held over the read and the write back, so that one update is a single step. The mutex is
        // recursive, so a model call that locks it again on this thread does not block.
        std::lock_guard<std::recursive_mutex> hold(model->m_lock);
        DesktopItemInfo info;
        if (!model->GetItemInfo(id, &info)) continue;
        // Too long for the string's inner buffer, so the text lies on the heap and a reader that
        // did not copy it under the lock could meet freed memory.
        info.name = u"renamed name that is long enough to leave the small buffer " + U16(round);
        // Swings between new and ordinary, so the new mark is read while it changes too.
        info.state = round % 2 == 0 ? 2 : 1;
        (void)model->UpdateItem(id, &info);
      }
      ++round;
    }
  });
  for (int pass = 0; pass < 50; ++pass) {
    for (UINT32 id : ids) {
      ItemInfo info;
      mgr->GetItemInfo(id, &info);
      // EXPECT and not ASSERT in this loop: an early return would destroy a thread that can still
      // be joined, which ends the process.
      EXPECT_FALSE(info.name.IsEmpty());
      // A new manager has no cells, so each pass builds the cell from the record again and does
      // not find an old one.
      CMRItemMgr fresh(model.get());
      ATL::CComPtr<IOrvixItem> cell;
      fresh.GetItem(id, &cell, true);
      EXPECT_TRUE(cell);
    }
    // Goes round the 20 items: pass 23 focuses index 3.
    Focus(ids[static_cast<size_t>(pass) % ids.size()]);
    EXPECT_TRUE(logic->OnMenuCommand(CMRItemListCtrlLogic::kCommandOpen, nullptr));
  }
  // The worker uses stop and ids by reference, so it must have ended before they go out of scope.
  stop = true;
  worker.join();
}

}  // namespace
}  // namespace pandrel::test
