// The mirror grid over real files of the mapped desktop: the rename in place
// and its refusals, the click that starts it, the keys that copy, cut, delete
// and open, and the rubber band.
#include <atomic>
#include <thread>

#include "MirrorTestSupport.h"
#include "core/ConfigString.h"
#include "itemgrid/SelectSet.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MRItemListCtrlLogic.h"
#include "mirrorscreen/MRItemMgr.h"
#include "infohub/infohub_sim.h"
#include "shellaid/shellaid_sim.h"
#include "winapi/clipboard_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/fileop_sim.h"
#include "winapi/input.h"
#include "winapi/ole.h"
#include "winapi/shellexec_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// The kind written into a record's type. Item() makes a folder for 3, a file for 4 and nothing on
// disk for kSpecial.
constexpr UINT32 kSpecial = 1;
constexpr UINT32 kFolder = 3;
constexpr UINT32 kFile = 4;
// A shell class-id name with no file behind it, which a rename, a cut or a delete has to pass
// over.
constexpr char16_t kComputerPath[] = u"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}";

std::u16string Desk(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }
// Takes a null pointer as empty text.
std::string Utf8(LPCWSTR text) { return WideToUtf8(text != nullptr ? text : u""); }
// The configured text behind a key. Boxes are compared with this, so the tests hold whatever the
// wording is.
std::string Key(LPCWSTR key) { return Utf8(LoadConfigString(key)); }

// Puts the real mirror list into a shown window and drives it with simulated keys and clicks.
// Input reaches the control, which works through the logic and the manager on cells, records and
// files; the tests then compare all of these with the boxes shown. Work the control puts off, such
// as reopening an edit, happens when a test runs the simulated message loop.
class MRListTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
    ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&scroll)));
    ASSERT_EQ(S_OK, scroll->Create(window, 0));
    ASSERT_EQ(S_OK, scroll->SetRect(RECT{0, 0, 640, 480}));
    MakeModel();
    mgr = std::make_unique<CMRItemMgr>(model.get());
    logic = std::make_unique<CMRItemListCtrlLogic>(model.get());
    // Gives the same list twice: as a counted interface, and as a plain pointer for the rename
    // calls which the interface is not used for here.
    list = CreateMRItemListCtrl(model.get(), &ctrl);
    ASSERT_TRUE(list);
    // The list becomes a child of the scroll view, so the view has to be created first.
    ASSERT_EQ(S_OK, list->Create(scroll, 0));
    list->SetLogic(logic.get());
    logic->SetItemList(list);
    // With this link in place, cells made by InsertItemIds are found again through mgr.
    logic->SetItemMgr(mgr.get());
    list->SetScrollContainer(scroll);
    list->SetStyle(7);
  }
  // The logic goes first, then the list while the manager still holds its cells, then the manager;
  // the base class comes last.
  void TearDown() override {
    logic.reset();
    if (list) (void)list->Destroy();
    list.Release();
    // The plain pointer held no reference, so it is dead once the list is released.
    ctrl = nullptr;
    mgr.reset();
    scroll.Release();
    MirrorFixture::TearDown();
  }

  // Makes the file, the record and the cell in one go. The state keeps its default, so a test that
  // needs a new item fills its own record.
  UINT32 Item(const std::u16string& name, const std::u16string& path, UINT32 type) {
    if (type == kFolder) MakeFolder(path);
    if (type == kFile) MakeFile(path, "content");
    DesktopItemInfo info;
    info.id = model->NewItemId();
    info.name = name;
    info.wsFullPath = path;
    info.type = type;
    EXPECT_TRUE(model->AddItem(info.id, &info));
    EXPECT_TRUE(logic->InsertItemIds({info.id}, static_cast<UINT32>(-1), false));
    return info.id;
  }
  // A borrowed pointer: it is good only while the manager keeps the cell, so fetch it anew after a
  // removal.
  IOrvixItem* CellOf(UINT32 id) {
    ATL::CComPtr<IOrvixItem> cell;
    mgr->GetItem(id, &cell, false);
    return cell.p;
  }
  // Returns a copy, so a value taken before a rename does not follow the change; call it again to
  // see the new record.
  DesktopItemInfo Record(UINT32 id) {
    DesktopItemInfo info;
    EXPECT_TRUE(model->GetItemInfo(id, &info));
    return info;
  }
  // The edit opened for a rename of an existing item (as F2 does).
  void StartRename(UINT32 id, const std::u16string& extension) {
    // The flag tells the two uses of the edit apart: 1 renames an item that exists, 0 names one
    // that is made on confirming and dropped on Escape.
    ctrl->SetRenamePending(1);
    // The extension is handed over separately, because the name shown may lack it.
    ASSERT_TRUE(ctrl->CreateRenameEdit(CellOf(id), extension));
    ASSERT_TRUE(ctrl->IsRenameEditShown());
  }
  // Replaces the whole text at once. No key presses are sent, so a test of single characters uses
  // sim::uikit::Char instead.
  void Type(const std::u16string& text) { ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->SetText(text.c_str())); }
  // The boxes shown since the last call.
  std::vector<std::string> Boxes() {
    // Reading moves the mark, so a call whose result is dropped serves to forget earlier boxes.
    std::vector<std::string> out;
    const auto all = sim::shellaid::MessageBoxes();
    // The min makes the result empty, should the list of boxes be shorter than the mark.
    for (size_t i = std::min(m_seenBoxes, all.size()); i < all.size(); ++i) out.push_back(all[i].text);
    m_seenBoxes = all.size();
    return out;
  }
  size_t m_seenBoxes = 0;
  std::u16string EditText() {
    ATL::CComBSTR text;
    (void)ctrl->GetRenameEdit()->GetText(&text);
    // An empty BSTR may be a null pointer, which must not reach the string's constructor.
    return text.m_str != nullptr ? std::u16string(text.m_str) : std::u16string();
  }
  // A point on the middle line of the cell. For a cell from x 100 to 180 with its top at 10, the
  // caption gives (140, 80) and the icon (140, 30).
  POINT ScreenOf(UINT32 id, bool onText) {
    RECT r{};
    (void)CellOf(id)->GetScreenRect(&r);
    // The fake cell's caption lies 61 to 83 pixels down.
    return onText ? POINT{(r.left + r.right) / 2, r.top + 70} : POINT{(r.left + r.right) / 2, r.top + 20};
  }
  void Select(std::initializer_list<UINT32> ids) {
    SelectSet* set = list->GetSelectSet();
    // Cleared first, so an empty list of ids leaves nothing selected.
    set->Clear();
    for (UINT32 id : ids) set->Select(CellOf(id));
  }
  void Ctrl(UINT key) {
    // Control must be down before the key and is let go after it, or the next plain key of the
    // test would count as a Ctrl combination.
    ASSERT_TRUE(sim::uikit::KeyDown(VK_CONTROL));
    ASSERT_TRUE(sim::uikit::KeyDown(key));
    (void)sim::uikit::KeyUp(key);
    (void)sim::uikit::KeyUp(VK_CONTROL);
  }

  ATL::CComPtr<ILXScrollView> scroll;
  ATL::CComPtr<IItemListCtrl> list;
  // Points into the object that list keeps alive; it owns nothing.
  MRItemListCtrl* ctrl = nullptr;
  std::unique_ptr<CMRItemMgr> mgr;
  std::unique_ptr<CMRItemListCtrlLogic> logic;
};

// Runs each row on a fresh desktop: confirm the typed name, check box, file, record and icon, then
// let the message loop run to see whether the edit comes back.
TEST_F(MRListTest, ARenameActsOnTheFileOrIsRefusedAndReopens) {
  struct Row {
    const char* name;
    // The name in the record, which may leave out the extension that the file has.
    std::u16string display;
    std::u16string file;
    UINT32 type;
    std::u16string typed;
    // The button given to the question: 6 is Yes and 7 is No.
    int answer;  // the format question's, 0 when none is asked
    // Also empty for the row with blank text, where nothing changes but no box is shown either.
    std::u16string expectedFile;  // "" when refused
    std::u16string expectedName;
    const char16_t* box;  // the box shown, null for none
  };
  // In the row with the hidden extension the record is named a and the file a.txt; typing b gives
  // the file b.txt while the record's name becomes plain b.
  const std::vector<Row> rows = {
      {"plain", u"a.txt", u"a.txt", kFile, u"b.txt", 0, u"b.txt", u"b.txt", nullptr},
      {"a hidden extension is kept", u"a", u"a.txt", kFile, u"b", 0, u"b.txt", u"b", nullptr},
      {"another extension asked, Yes", u"a.txt", u"a.txt", kFile, u"b.doc", 6, u"b.doc", u"b.doc",
       u"OD_MIRROR_SCREEN_FORMAT_CHANGE"},
      {"another extension asked, No", u"a.txt", u"a.txt", kFile, u"b.doc", 7, u"", u"a.txt",
       u"OD_MIRROR_SCREEN_FORMAT_CHANGE"},
      {"a name a file holds", u"a.txt", u"a.txt", kFile, u"taken.txt", 0, u"", u"a.txt", u"OD_MYAPP_FILE_NAME_EXIST"},
      {"a name a folder holds", u"a.txt", u"a.txt", kFile, u"Box.txt", 0, u"", u"a.txt", u"OD_MYAPP_FILE_NAME_EXIST"},
      {"a folder's name a folder holds", u"Work", u"Work", kFolder, u"Box", 0, u"", u"Work",
       u"OD_MYAPP_FOLDR_NAME_EXIST"},
      {"a change of case is no clash", u"Work", u"Work", kFolder, u"WORK", 0, u"WORK", u"WORK", nullptr},
      {"dots only", u"Work", u"Work", kFolder, u"..", 0, u"", u"Work", u"OD_MYAPP_FOLDR_NAME_EXIST"},
      {"illegal characters go", u"a.txt", u"a.txt", kFile, u"x?y:z.txt", 0, u"xyz.txt", u"xyz.txt", nullptr},
      {"empty falls back to the name", u"a.txt", u"a.txt", kFile, u"  ", 0, u"", u"a.txt", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Made again for every row, because the end of the loop deletes the whole desktop.
    MakeFile(Desk(u"taken.txt"), "other");
    MakeFolder(Desk(u"Box"));
    // A folder whose name looks like a file's, for the row where a file meets a folder's name.
    MakeFolder(Desk(u"Box.txt"));
    (void)Boxes();
    const UINT32 id = Item(row.display, Desk(row.file), row.type);
    StartRename(id, row.type == kFile ? u"txt" : u"");
    // Scripted only where a question is due, so that no unused answer is left for a later row.
    if (row.answer != 0) sim::shellaid::ScriptMessageBox(row.answer);
    Type(row.typed);
    ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
    // The edit closes even when the name is refused; it comes back later, not within this key
    // press.
    EXPECT_FALSE(ctrl->IsRenameEditShown());
    EXPECT_EQ(row.box != nullptr ? std::vector<std::string>{Key(row.box)} : std::vector<std::string>{}, Boxes());
    // A renamed cell shows the icon of its new path.
    if (!row.expectedFile.empty() && row.expectedFile != row.file) {
      // The cell takes the new path directly on the rename, without waiting for a timer.
      EXPECT_EQ(Desk(row.expectedFile), FakeOrvixItem::Of(CellOf(id))->iconPath);
    } else {
      // When nothing was renamed, the typed name must not have reached the cell.
      EXPECT_NE(Desk(row.typed), FakeOrvixItem::Of(CellOf(id))->iconPath);
    }
    // A box alone is no refusal: with the answer Yes the question was shown and the rename still
    // went through. Blank text changes nothing but shows no box, so it is not a refusal either.
    const bool refused = row.box != nullptr && row.expectedFile.empty();
    if (!row.expectedFile.empty()) {
      EXPECT_TRUE(std::filesystem::exists(HostPath(Desk(row.expectedFile))));
      if (row.expectedFile != row.file) {
        // Only the folder goes through HostPath and the old name is joined as spelled. This
        // matters for Work and WORK, which differ in case alone.
        EXPECT_FALSE(std::filesystem::exists(HostPath(std::u16string(kUserDesktop)) / std::filesystem::path(std::u16string(row.file))));
      }
      EXPECT_EQ(Desk(row.expectedFile), Record(id).wsFullPath);
    } else {
      EXPECT_TRUE(Exists(Desk(row.file)));
      EXPECT_EQ(Desk(row.file), Record(id).wsFullPath);
    }
    EXPECT_EQ(row.expectedName, Record(id).name);
    // The file that already held a name must come through every row with its own content.
    EXPECT_EQ("other", ReadHost(Desk(u"taken.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(HostPath(Desk(u"Box"))));
    // A refusal reopens the edit on a later turn.
    (void)sim::winapi::RunUntilIdle();
    // Only a refusal brings the edit back; the row with blank text leaves it closed.
    EXPECT_EQ(refused, ctrl->IsRenameEditShown());
    if (refused) {
      // The reopened edit still renames an existing item, so the Escape that follows leaves the
      // item in place.
      EXPECT_EQ(1, ctrl->GetRenamePending());
      ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
    }
    (void)logic->RemoveItemIds({id}, true);
    // The cell has been taken out just before, so no cell is left without its record.
    model->RemoveItem(id);
    // Removes the desktop folder itself; the next row's MakeFile and MakeFolder build up what they
    // need.
    std::filesystem::remove_all(HostPath(std::u16string(kUserDesktop)));
  }
}

// Follows the pending flag through its two meanings: Escape on an existing item leaves it alone,
// while Escape on a new one removes cell and record, and Return creates it on disk.
TEST_F(MRListTest, EscapeCancelsAndANewItemExistsOnlyOnceConfirmed) {
  // An existing item keeps its name.
  const UINT32 old = Item(u"keep.txt", Desk(u"keep.txt"), kFile);
  StartRename(old, u"txt");
  Type(u"typed.txt");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  EXPECT_TRUE(Exists(Desk(u"keep.txt")));
  EXPECT_FALSE(Exists(Desk(u"typed.txt")));
  EXPECT_EQ(u"keep.txt", Record(old).name);

  // A new folder: cancelled, its cell and record go and nothing is made.
  DesktopItemInfo made;
  // Filled by hand and not by Item(), which would already make the folder on disk.
  made.id = model->NewItemId();
  made.name = u"新建文件夹";
  made.wsFullPath = Desk(u"新建文件夹");
  made.type = kFolder;
  ASSERT_TRUE(model->AddItem(made.id, &made));
  ASSERT_TRUE(logic->InsertItemIds({made.id}, static_cast<UINT32>(-1), false));
  // With 0 the edit names an item that does not exist on disk yet.
  ctrl->SetRenamePending(0);
  ASSERT_TRUE(ctrl->CreateRenameEdit(CellOf(made.id), u""));
  Type(u"Named");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  // Neither the typed name nor the proposed one may have been created.
  EXPECT_FALSE(Exists(Desk(u"Named")));
  EXPECT_FALSE(Exists(Desk(u"新建文件夹")));
  EXPECT_EQ(nullptr, model->GetItem(made.id));
  EXPECT_FALSE(logic->FindId(made.id));

  // Confirmed: made under the typed name; a taken name reopens, flag clear.
  made.id = model->NewItemId();
  ASSERT_TRUE(model->AddItem(made.id, &made));
  ASSERT_TRUE(logic->InsertItemIds({made.id}, static_cast<UINT32>(-1), false));
  // A file is enough to block the new folder's name.
  MakeFile(Desk(u"Taken"), "x");
  ctrl->SetRenamePending(0);
  ASSERT_TRUE(ctrl->CreateRenameEdit(CellOf(made.id), u""));
  Type(u"Taken");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_EQ(std::vector<std::string>{Key(u"OD_MYAPP_FOLDR_NAME_EXIST")}, Boxes());
  (void)sim::winapi::RunUntilIdle();
  ASSERT_TRUE(ctrl->IsRenameEditShown());
  // Were the flag 1 after the refusal, the next Return would try to rename a folder that was never
  // made.
  EXPECT_EQ(0, ctrl->GetRenamePending());
  Type(u"Made");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(Desk(u"Made"))));
  // The record was added with the proposed path and has to follow the name that was confirmed.
  EXPECT_EQ(Desk(u"Made"), Record(made.id).wsFullPath);
  EXPECT_EQ(u"Made", Record(made.id).name);
}

TEST_F(MRListTest, APendingTipShowsInPlaceOfTheFirstRename) {
  model->LoadTipsState();
  // Without a pending tip the first F2 would open the edit and the rest would prove nothing.
  ASSERT_TRUE(model->GetTipsState());
  const UINT32 id = Item(u"a.txt", Desk(u"a.txt"), kFile);
  // F2 needs both: the focus item says what is renamed, and the keyboard focus set next brings the
  // key to the list.
  list->GetSelectSet()->SetFocusItem(CellOf(id));
  ASSERT_EQ(S_OK, ctrl->SetFocus());
  ASSERT_TRUE(sim::uikit::KeyDown(VK_F2));
  EXPECT_EQ(std::vector<std::string>{Key(u"MIRROR_SCREEN_TIPS_MESSAGE")}, Boxes());
  EXPECT_FALSE(ctrl->IsRenameEditShown());
  EXPECT_FALSE(model->GetTipsState());
  // The tip is marked as shown in the ini file as well. The default is 0, so a 1 must have been
  // written.
  EXPECT_EQ(1, MRIni::GetInt(MRIni::kTipsState, 0));
  // The tip is used up, so the same key now opens the edit.
  ASSERT_TRUE(sim::uikit::KeyDown(VK_F2));
  EXPECT_TRUE(ctrl->IsRenameEditShown());
}

TEST_F(MRListTest, TheEditLiesUnderTheIconAndSelectsUpToTheLastDot) {
  const UINT32 a = Item(u"report.final.txt", Desk(u"report.final.txt"), kFile);
  const UINT32 b = Item(u"v1.2", Desk(u"v1.2"), kFolder);
  StartRename(a, u"txt");
  RECT slot{};
  logic->GetItemRect(a, &slot);
  RECT box{};
  ASSERT_EQ(S_OK, ctrl->GetRenameFrame()->GetRect(&box));
  // The frame starts 58 pixels below the top of the item's slot.
  EXPECT_EQ(slot.top + 58, box.top);
  // Centred in the slot, then moved 3 pixels right: a slot of 100 at left 10 with a box of 96
  // gives 10 + 2 + 3 = 15.
  EXPECT_EQ(slot.left + ((slot.right - slot.left) - (box.right - box.left)) / 2 + 3, box.left);
  LONG start = -1, end = -1;
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetSel(&start, &end));
  EXPECT_EQ(0, start);
  // The last dot of report.final.txt is at index 12, so report.final is selected and typing keeps
  // the extension.
  EXPECT_EQ(12, end);
  LONG limit = 0;
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetLimitText(&limit));
  EXPECT_EQ(260, limit);
  // An illegal character is swallowed and a balloon tells so, under the
  // edit, until the next key.
  ASSERT_TRUE(sim::uikit::KeyDown(VK_END));
  ASSERT_TRUE(sim::uikit::Char(u'?'));
  EXPECT_EQ(u"report.final.txt", EditText());
  RECT edit{};
  // The balloon's point is in screen pixels, so the edit's screen rectangle is needed and not the
  // one within its parent.
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetScreenRect(&edit));
  auto tips = sim::uikit::ShownBalloonTips();
  ASSERT_EQ(1u, tips.size());
  EXPECT_EQ(u"输入字符为非法字符", tips[0].text);
  EXPECT_EQ(edit.left + 25, tips[0].point.x);
  EXPECT_EQ(edit.top + 20, tips[0].point.y);
  EXPECT_EQ(5, tips[0].mode);
  // A legal character closes the balloon and is also entered.
  ASSERT_TRUE(sim::uikit::Char(u'x'));
  EXPECT_TRUE(sim::uikit::ShownBalloonTips().empty());
  EXPECT_EQ(u"report.final.txtx", EditText());
  ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
  StartRename(b, u"");
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->GetSel(&start, &end));
  EXPECT_EQ(0, start);
  // A folder has no extension, so all 4 characters of v1.2 are selected in spite of the dot.
  EXPECT_EQ(4, end);
}

// The cell of a renamed file takes the new full path, and with it the new
// file's icon, before the record changes; it keeps it after the icon timer.
TEST_F(MRListTest, ARenamedCellTakesTheIconOfItsNewPath) {
  const UINT32 id = Item(u"a.txt", Desk(u"a.txt"), kFile);
  // Lets the timers due after the insert run first, so that they cannot be what sets the icon path
  // after the rename.
  sim::winapi::AdvanceAndRun(100);
  EXPECT_NE(Desk(u"renamed.txt"), FakeOrvixItem::Of(CellOf(id))->iconPath);
  StartRename(id, u"txt");
  Type(u"renamed.txt");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  // Runs the timers once more: a late icon update must not bring back the old path.
  sim::winapi::AdvanceAndRun(100);
  EXPECT_TRUE(Exists(Desk(u"renamed.txt")));
  EXPECT_EQ(Desk(u"renamed.txt"), FakeOrvixItem::Of(CellOf(id))->iconPath);
  EXPECT_EQ(u"renamed.txt", FakeOrvixItem::Of(CellOf(id))->caption);
  EXPECT_EQ(Desk(u"renamed.txt"), Record(id).wsFullPath);
}

// The edit box is as wide as the cell less 6 pixels a side (and its margin)
// and as high as the lines the name takes there.
TEST_F(MRListTest, TheEditBoxTakesTheLinesOfTheName) {
  const UINT32 brief = Item(u"a.txt", Desk(u"a.txt"), kFile);
  const UINT32 wordy = Item(u"the quarterly report of the northern region.txt",
                            Desk(u"the quarterly report of the northern region.txt"), kFile);
  // Opens the edit, copies the frame's rectangle and cancels, since the rectangle must be read
  // while the edit is shown and the next call needs it closed.
  const auto boxOf = [&](UINT32 id) {
    StartRename(id, u"txt");
    RECT box{};
    EXPECT_EQ(S_OK, ctrl->GetRenameFrame()->GetRect(&box));
    EXPECT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
    return box;
  };
  RECT cell{};
  ASSERT_EQ(S_OK, CellOf(brief)->GetRect(&cell));
  // The 12 is the 6 pixels on each side and the 8 the margin added back: a cell 100 wide gives a
  // box of 96.
  const LONG width = cell.right - cell.left - 12 + 8;
  const RECT one = boxOf(brief);
  const RECT many = boxOf(wordy);
  EXPECT_EQ(width, one.right - one.left);
  EXPECT_EQ(width, many.right - many.left);
  // 4 pixels of the height are not text, so a box 20 high holds one line of 16.
  const LONG line = one.bottom - one.top - 4;
  ASSERT_GT(line, 0);
  const LONG lines = many.bottom - many.top - 4;
  // The long name must wrap: with lines of 16, two of them make a box of 36, and 36 - 4 = 32.
  EXPECT_GE(lines, 2 * line);
  EXPECT_EQ(0, lines % line) << lines << " is no whole number of " << line << "-pixel lines";
}

// A user's double click on a file opens it; a click on an item still marked
// new reports it, and the item the grid lit is new no more.
TEST_F(MRListTest, ADoubleClickOpensAndOnlyAnUnlitNewItemReportsItsClick) {
  // Two new items come in together: the grid lights the later one.
  ItemIdVector ids;
  for (const char16_t* name : {u"older.txt", u"newer.txt"}) {
    MakeFile(Desk(name));
    DesktopItemInfo info;
    info.id = model->NewItemId();
    info.name = name;
    info.wsFullPath = Desk(name);
    info.type = kFile;
    // Set here because Item() has no state to give and inserts one item at a time.
    info.state = 2;
    ASSERT_TRUE(model->AddItem(info.id, &info));
    ids.push_back(info.id);
  }
  // Both go in with one call, so the grid can choose the later of the two.
  ASSERT_TRUE(logic->InsertItemIds(ids, static_cast<UINT32>(-1), false));
  EXPECT_EQ(2, Record(ids[0]).state);
  // Lighting the item has already put its record back to 1, which is why a click on it has nothing
  // to report.
  EXPECT_EQ(1, Record(ids[1]).state);
  const auto reports = [] { return sim::infohub::ButtonReports(); };
  struct Row {
    const char* name;
    UINT32 id;
    std::vector<std::string> reports;
  };
  const Row rows[] = {
      {"the item still new", ids[0], {"0x8001e6c"}},
      {"the item the grid lit", ids[1], {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const size_t before = reports().size();
    // Clicks the icon and not the caption, so no rename can start.
    ASSERT_TRUE(sim::uikit::Click(ScreenOf(row.id, false)));
    const auto all = reports();
    // Compares only what this click added to the log.
    EXPECT_EQ(row.reports, std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()));
    // Goes past the double-click time, so the next row's click is not taken as the second half of
    // a double click.
    sim::winapi::AdvanceAndRun(800);
    // Forgets the pressed cell, so each row begins with a first click.
    model->m_pPressedCell.Release();
  }
  // The double click opens the file through the shell.
  sim::shellexec::Reset();
  const size_t before = reports().size();
  ASSERT_TRUE(sim::uikit::DoubleClick(ScreenOf(ids[1], false)));
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(Desk(u"newer.txt"), calls[0].file);
  const auto all = reports();
  // The opening is the one report: the item is no longer new, so its click adds none.
  EXPECT_EQ(std::vector<std::string>{"0x8001e6f"}, std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()));
}

// A rename by mouse takes two slow clicks on the caption of an ordinary item in a desktop folder,
// with no contacts fence in the way. The first row meets all of this, and each later one breaks a
// condition and must leave the edit closed.
TEST_F(MRListTest, ASecondClickOnTheNameStartsARenameOnlyWhereItMay) {
  struct Row {
    const char* name;
    std::u16string path;
    UINT32 type;
    bool onText;
    bool wait;  // past the double-click time
    // The fence under the pointer at the second click; -1 stands for none.
    INT32 fence;
    bool renames;
  };
  const std::vector<Row> rows = {
      {"a second click on the name", Desk(u"a.txt"), kFile, true, true, -1, true},
      {"the second click of a double click", Desk(u"a.txt"), kFile, true, false, -1, false},
      {"on the icon", Desk(u"a.txt"), kFile, false, true, -1, false},
      {"a special item", kComputerPath, kSpecial, true, true, -1, false},
      {"outside the desktop folders", u"C:\\Elsewhere\\a.txt", kFile, true, true, -1, false},
      {"over the contacts fence", Desk(u"a.txt"), kFile, true, true, 200, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const UINT32 id = Item(u"a.txt", row.path, row.type);
    const POINT at = ScreenOf(id, row.onText);
    ASSERT_TRUE(sim::uikit::Click(at));
    // The first click leaves the cell behind in the model, which is how the second is known to hit
    // the same item.
    EXPECT_EQ(CellOf(id), model->m_pPressedCell.p);
    // 800 ms is past the double-click time and 100 ms within it.
    sim::winapi::AdvanceAndRun(row.wait ? 800 : 100);
    // Set between the clicks, so the first one is the same in every row.
    model->m_nCurrentFencesId = row.fence;
    ASSERT_TRUE(sim::uikit::Click(at));
    EXPECT_EQ(row.renames, ctrl->IsRenameEditShown());
    if (ctrl->IsRenameEditShown()) ASSERT_TRUE(sim::uikit::KeyDown(VK_ESCAPE));
    model->m_nCurrentFencesId = -1;
    model->m_pPressedCell.Release();
    // Together with the two resets above, this keeps the row's last click from pairing with the
    // first one of the next.
    sim::winapi::AdvanceAndRun(800);
    (void)logic->RemoveItemIds({id}, true);
    model->RemoveItem(id);
  }
}

TEST_F(MRListTest, CopyCutDeleteAndEnterActOnTheSelectedFiles) {
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile);
  const UINT32 b = Item(u"b", Desk(u"b"), kFolder);
  const UINT32 computer = Item(u"Computer", kComputerPath, kSpecial);
  ASSERT_EQ(S_OK, ctrl->SetFocus());
  // Nothing selected: the clipboard stays.
  sim::winapi::PutFilesOnClipboard({u"C:\\kept"}, DROPEFFECT_COPY);
  Select({});
  Ctrl('C');
  EXPECT_EQ((std::vector<std::u16string>{u"C:\\kept"}), sim::winapi::ReadClipboardFiles()->paths);
  Select({a, computer, b});
  Ctrl('C');
  auto files = sim::winapi::ReadClipboardFiles();
  ASSERT_TRUE(files.has_value());
  // The paths come in the order of selection, and a copy takes Computer along by its class-id
  // path.
  EXPECT_EQ((std::vector<std::u16string>{Desk(u"a.txt"), kComputerPath, Desk(u"b")}), files->paths);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), files->effect.value_or(0));
  // A cut leaves out the special item, which is never moved.
  Ctrl('X');
  files = sim::winapi::ReadClipboardFiles();
  ASSERT_TRUE(files.has_value());
  // The selection is the same as for the copy, so Computer is missing here because of the cut
  // alone.
  EXPECT_EQ((std::vector<std::u16string>{Desk(u"a.txt"), Desk(u"b")}), files->paths);
  EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), files->effect.value_or(0));

  // Delete of the special item alone deletes nothing and asks nothing.
  Select({computer});
  ASSERT_TRUE(sim::uikit::KeyDown(VK_DELETE));
  EXPECT_TRUE(sim::winapi::FileOpBoxes().empty());
  // Delete asks once and hides the deleted cells.
  Select({a, b, computer});
  sim::winapi::ScriptFileOpAnswers({sim::winapi::FileOpAnswer::Yes, sim::winapi::FileOpAnswer::Yes});
  ASSERT_TRUE(sim::uikit::KeyDown(VK_DELETE));
  EXPECT_FALSE(Exists(Desk(u"a.txt")));
  EXPECT_FALSE(Exists(Desk(u"b")));
  BOOL hidden = FALSE;
  // The cell is hidden and not removed, so the manager can still be asked for it.
  ASSERT_EQ(S_OK, CellOf(a)->GetHidden(&hidden));
  EXPECT_TRUE(hidden);
  ASSERT_EQ(S_OK, CellOf(computer)->GetHidden(&hidden));
  EXPECT_FALSE(hidden);

  // Enter opens the focus item.
  sim::shellexec::Reset();
  // The selection still holds three items, so the single launch shows that Enter goes by the focus
  // item.
  list->GetSelectSet()->SetFocusItem(CellOf(computer));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  ASSERT_EQ(1u, sim::shellexec::Calls().size());
  EXPECT_EQ(kComputerPath, sim::shellexec::Calls()[0].file);
}

TEST_F(MRListTest, AFailedDeleteKeepsTheCells) {
  const UINT32 a = Item(u"a.txt", Desk(u"a.txt"), kFile);
  ASSERT_EQ(S_OK, ctrl->SetFocus());
  Select({a});
  // Answers the delete question with Cancel, so the operation does not go through.
  sim::winapi::ScriptFileOpAnswers({sim::winapi::FileOpAnswer::Cancel});
  ASSERT_TRUE(sim::uikit::KeyDown(VK_DELETE));
  EXPECT_TRUE(Exists(Desk(u"a.txt")));
  // Starts as TRUE, so a call that wrote nothing would fail the check.
  BOOL hidden = TRUE;
  ASSERT_EQ(S_OK, CellOf(a)->GetHidden(&hidden));
  EXPECT_FALSE(hidden);
}

TEST_F(MRListTest, TheBandIsClippedToTheScrollContainer) {
  std::vector<UINT32> ids;
  // One character per index, which gives the digits f0 to f2; it would not do beyond 9.
  for (int i = 0; i < 3; ++i) ids.push_back(Item(u"f", Desk(u"f" + std::u16string(1, u'0' + i)), kFile));
  RECT visible{};
  ASSERT_EQ(S_OK, scroll->GetScreenRect(&visible));
  // Lies wholly above the container, so clipping leaves nothing of it.
  RECT above{visible.left, visible.top - 300, visible.right, visible.top - 10};
  ctrl->SelectItemsInRect(&above);
  EXPECT_EQ(0, list->GetSelectSet()->GetCount());
  // Reaches 50 pixels past the container on three sides and 120 into it, enough to touch all three
  // cells.
  RECT across{visible.left - 50, visible.top - 50, visible.right + 50, visible.top + 120};
  ctrl->SelectItemsInRect(&across);
  EXPECT_EQ(3, list->GetSelectSet()->GetCount());
  // Each band sets the selection anew: one that covers nothing clears what the last one selected.
  ctrl->SelectItemsInRect(&above);
  EXPECT_EQ(0, list->GetSelectSet()->GetCount());
}

TEST_F(MRListTest, AListDestroyedWithAReopenPendingOpensNothing) {
  const UINT32 id = Item(u"a.txt", Desk(u"a.txt"), kFile);
  // Holds the name that is typed below, so that Return is refused and a reopening is waiting.
  MakeFile(Desk(u"b.txt"), "b");
  StartRename(id, u"txt");
  Type(u"b.txt");
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  // The list goes while the reopening still waits. Running the loop afterwards must neither touch
  // the destroyed list nor rename the file.
  logic.reset();
  (void)list->Destroy();
  (void)sim::winapi::RunUntilIdle();
  EXPECT_TRUE(Exists(Desk(u"a.txt")));
}

// Renames eight files by the edit while a worker keeps writing the same records back, and checks
// at the end that every rename reached the disk.
TEST_F(MRListTest, RenamesAndClicksWhileAnotherThreadChangesRecords) {
  std::vector<UINT32> ids;
  for (int i = 0; i < 8; ++i) ids.push_back(Item(u"n" + std::u16string(1, u'0' + i) + u".txt",
                                               Desk(u"n" + std::u16string(1, u'0' + i) + u".txt"), kFile));
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) {
      for (UINT32 id : ids) {
        // The worker writes back the whole record, old name and path included. Without the lock
        // over both calls, it could put a record read before a rename over the renamed one.
        std::lock_guard<std::recursive_mutex> hold(model->m_lock);
        DesktopItemInfo info;
        if (!model->GetItemInfo(id, &info)) continue;
        info.extra1 += 1;
        // The counter's parity switches the item between new and ordinary, so clicks meet both
        // states.
        info.state = (info.extra1 % 2) == 0 ? 2 : 1;
        (void)model->UpdateItem(id, &info);
      }
    }
  });
  for (int pass = 0; pass < 8; ++pass) {
    const UINT32 id = ids[static_cast<size_t>(pass)];
    ASSERT_TRUE(sim::uikit::Click(ScreenOf(id, true)));
    StartRename(id, u"txt");
    Type(u"r" + std::u16string(1, u'0' + pass) + u".txt");
    ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
    // Runs what the rename put off and passes the double-click time before the next item is
    // clicked.
    sim::winapi::AdvanceAndRun(800);
  }
  stop = true;
  // Joined before the files are checked and before ids and stop go out of scope.
  worker.join();
  for (int pass = 0; pass < 8; ++pass) {
    EXPECT_TRUE(Exists(Desk(u"r" + std::u16string(1, u'0' + pass) + u".txt")));
  }
}

}  // namespace
}  // namespace pandrel::test

namespace pandrel::test {
namespace {

// The big grid of a model that has loaded: a rename is in MR.cache once
// saved, and a fresh model reads it back.
TEST_F(MirrorFixture, ARenameIsSavedToTheCacheAndReadBack) {
  MakeModel();
  model->Init();
  BuildViews();
  // Owned by the model, so this pointer must not be used after model.reset().
  IItemListCtrlLogic* desktop = model->GetDesktopLogic();
  ASSERT_NE(nullptr, desktop);
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
  MRItemListCtrl* ctrl = nullptr;
  ATL::CComPtr<IItemListCtrl> list = CreateMRItemListCtrl(model.get(), &ctrl);
  ASSERT_EQ(S_OK, list->Create(window, 0));
  ASSERT_EQ(S_OK, list->SetRect(RECT{0, 0, 640, 480}));
  list->SetLogic(desktop);
  desktop->SetItemList(list);
  list->SetStyle(7);
  // The file has to exist before the record, since the rename moves a real file.
  MakeFile(Desk(u"a.txt"));
  const UINT32 id = AddTo(desktop, u"a.txt", Desk(u"a.txt"), kFile);
  ATL::CComPtr<IOrvixItem> cell;
  // The model's own manager is asked, as the cells of its desktop logic are kept there.
  model->GetItemMgr()->GetItem(id, &cell, false);
  ASSERT_TRUE(cell);
  ctrl->SetRenamePending(1);
  ASSERT_TRUE(ctrl->CreateRenameEdit(cell, u"txt"));
  ASSERT_EQ(S_OK, ctrl->GetRenameEdit()->SetText(u"b.txt"));
  ASSERT_TRUE(sim::uikit::KeyDown(VK_RETURN));
  EXPECT_TRUE(Exists(Desk(u"b.txt")));
  // The test calls no save itself: confirming the rename must already have written the cache file.
  EXPECT_NE(std::string::npos, ReadHost(CacheFile()).find("b.txt"));
  // The logic lives on in the model after the list is gone, so its pointer to the list is cleared
  // first.
  desktop->SetItemList(nullptr);
  (void)list->Destroy();
  // Lets go of the cell before the model and its manager are destroyed.
  cell.Release();
  // The old model is gone before the new one is made, so the name can come only from disk.
  model.reset();
  MakeModel();
  model->Init();
  // Exactly one item: the old name must not come back beside the new one.
  EXPECT_EQ((std::vector<std::u16string>{u"b.txt"}), Names(model->GetDesktopIds()));
}

}  // namespace
}  // namespace pandrel::test
