// The mirror screen's own menu and its commands over a real desktop folder:
// the rows and their states, the tip of the first right click, new folders
// and documents from the shell's "New" registrations, paste and paste as
// shortcut, the new-shortcut wizard, and restoring the first layout.
#include <filesystem>

#include "MirrorTestSupport.h"
#include "core/ConfigString.h"
#include "infohub/infohub_sim.h"
#include "mirrorscreen/MirrorContacts.h"
#include "mirrorscreen/MirrorScreen.h"
#include "mirrorscreen/MirrorUtil.h"
#include "mirrorscreen/NewMenu.h"
#include "orvixcore/orvixcore_sim.h"
#include "shellaid/shellaid_sim.h"
#include "itemgrid/SelectSet.h"
#include "winapi/clipboard_sim.h"
#include "winapi/menu_sim.h"
#include "winapi/fileop_sim.h"
#include "winapi/input.h"
#include "winapi/input_state.h"
#include "winapi/ole.h"
#include "winapi/registry_sim.h"
#include "winapi/shell_sim.h"
#include "winapi/shellexec_sim.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

// These are the type values the tests pass to AddTo and CreateNewItem. kFolder is also compared
// with the type field of the record that a new folder leaves in the model.
constexpr UINT32 kFolder = 3;
constexpr UINT32 kFile = 4;

std::u16string Desk(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }
std::string Key(LPCWSTR key) { return WideToUtf8(LoadConfigString(key)); }

// Builds the raw data of a REG_MULTI_SZ registry value: each string as UTF-16 with its own
// terminator, then one more terminator that ends the list. The single string ".doc" gives 4
// characters of 2 bytes, 2 bytes for its end and 2 for the list's end, 12 bytes in all. An empty
// list gives just the closing 2 bytes.
std::vector<uint8_t> MultiString(const std::vector<std::u16string>& strings) {
  std::vector<uint8_t> bytes;
  for (const std::u16string& text : strings) {
    // The low byte goes first because registry strings are little-endian, so '.' becomes 2E 00.
    for (char16_t c : text) bytes.insert(bytes.end(), {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
    bytes.insert(bytes.end(), {0, 0});
  }
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

// One row of a shown menu: its name and states.
struct Row {
  std::u16string name;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
  // Compares the states as well as the name, so a row that is present but wrongly greyed or
  // checked fails the comparison of whole menus.
  bool operator==(const Row& other) const {
    return name == other.name && enabled == other.enabled && checked == other.checked && separator == other.separator;
  }
};
// Used when a comparison of rows fails. Only departures from a plain enabled, unchecked row are
// written, so a greyed paste row prints as "paste off" and a separator as "----".
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << (row.separator ? std::string("----") : WideToUtf8(row.name.c_str())) << (row.enabled ? "" : " off")
             << (row.checked ? " checked" : "");
}
Row Entry(const char16_t* name, bool enabled = true, bool checked = false) { return Row{name, enabled, checked, false}; }
Row Separator() { return Row{u"", true, false, true}; }

// The contacts fence as the screen menu sees it.
class FakeContacts : public MirrorContacts {
 public:
  int Init(ILXElement*, FencesData*) override { return 1; }
  void ReleaseFrame() override {}
  bool IsShowWindow() override { return shown; }
  void SetShowWindow(bool show) override { shown = show; }
  void SetHideTitle(bool hide) override { titleHidden = hide; }
  // A hidden fence returns false and leaves the output untouched, so it claims no point of the
  // screen. While shown it covers 0 to 100 both ways, which puts the test point (50,50) inside it
  // and (150,150) outside.
  bool GetShownRect(RECT* out) override {
    if (!shown) return false;
    *out = rect;
    return true;
  }
  void RestoreDefault() override { ++restores; }

  bool shown = true;
  bool titleHidden = false;
  RECT rect{0, 0, 100, 100};
  int restores = 0;
};

class CommandsTest : public MirrorFixture {
 protected:
  // The order matters. The desktop folders and the "New" registrations must exist before the
  // screen reads them, and the model override must be in place before the screen is created and
  // initialized. Any failed assertion ends the setup early, which is why TearDown checks the
  // screen pointer before it uses it.
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeFolder(kUserDesktop);
    MakeFolder(kCommonDesktop);
    ASSERT_TRUE(sim::winapi::SeedShellNew());
    MakeModel();
    // Drops the list held so far. The tests later use this same pointer as the big grid, so it has
    // to be filled again while the screen starts.
    model->m_pDesktopList.Release();
    CMirrorScreen::ModelOverride() = model.get();
    ATL::CComObject<CMirrorScreen>* object = nullptr;
    ASSERT_EQ(S_OK, ATL::CComObject<CMirrorScreen>::CreateInstance(&object));
    // CreateInstance hands out an object with a reference count of zero. This assignment takes the
    // first reference, so it has to come before calls that might add and release references of
    // their own.
    screen = object;
    built = object;
    ASSERT_EQ(S_OK, object->Initialize(window, 0));
    // Waits until the first read of the desktop has been applied, so that items from it don't
    // arrive in the middle of a test and upset its id lists.
    ASSERT_TRUE(RunUntil([&] { return model->m_bFirstReadApplied.load(); }));
    // The tip was seen on an earlier day unless a test says otherwise.
    (void)MRIni::SetInt(MRIni::kTipsState, 1);
    model->LoadTipsState();
  }
  // Undoes the setup from the outside in. A fake contacts fence is a local of the test body and no
  // longer exists here, so its override is cleared before the screen is destroyed. The model
  // override stays until the last reference held here is released.
  void TearDown() override {
    sim::uikit::DismissMenus();
    CMirrorScreen::ContactsOverride() = nullptr;
    if (screen) (void)screen->Destroy();
    screen.Release();
    built = nullptr;
    CMirrorScreen::ModelOverride() = nullptr;
    MirrorFixture::TearDown();
  }

  // A right click on the background, through the screen's message handler.
  LXWORD RightClick(POINT point = POINT{5, 5}) {
    LXMessage message{};
    message.words[0] = LXM_RCLICK;
    message.words[4] = point.x;
    message.words[5] = point.y;
    BOOL handled = FALSE;
    LXWORD result = 0;
    return built->HandleMessage(built, &message, &handled, &result, 0);
  }
  // One Win32 menu tracked for the big grid's window, nothing chosen, and no
  // menu of the framework: the shell's menu of the files.
  void ExpectOneShellMenuOfTheBigGrid() {
    EXPECT_FALSE(sim::uikit::IsMenuOpen());
    const auto tracked = sim::menus::TrackedMenus();
    ASSERT_EQ(1u, tracked.size());
    HWND owner = nullptr;
    (void)model->m_pDesktopList->GetWindowHandle(&owner);
    EXPECT_EQ(owner, tracked[0].owner);
    EXPECT_EQ(0u, tracked[0].chosen);
  }
  static std::vector<Row> Shown() {
    std::vector<Row> rows;
    for (const auto& item : sim::uikit::OpenMenuItems()) {
      // The name of a separator is blanked so that it equals Separator(), whatever name the menu
      // item itself has.
      rows.push_back(Row{item.separator ? u"" : item.name, item.enabled, item.checked, item.separator});
    }
    return rows;
  }
  // The rows of the submenu under the main menu's row at index.
  static std::vector<Row> Submenu(size_t index) {
    // Choosing a row that has a submenu makes that submenu the open menu, so Shown then reads its
    // rows. All menus are dismissed afterwards, so a caller that wants to choose something must
    // right-click again first.
    EXPECT_TRUE(sim::uikit::ChooseMenuItemAt(index));
    std::vector<Row> rows = Shown();
    sim::uikit::DismissMenus();
    return rows;
  }
  // Returns only the message boxes shown since the previous call and moves the mark forward. After
  // one tip, the first call gives one text and the next gives an empty list. The minimum keeps the
  // start within the list if it has become shorter than the mark.
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    const auto all = sim::shellaid::MessageBoxes();
    for (size_t i = std::min(m_seenBoxes, all.size()); i < all.size(); ++i) out.push_back(all[i].text);
    m_seenBoxes = all.size();
    return out;
  }
  // The names of the records added to the model since the given id list.
  std::vector<std::u16string> Added(const ItemIdVector& before, IItemListCtrlLogic* logic) {
    ItemIdVector now;
    logic->GetItemIds(&now);
    ItemIdVector added;
    // Keeps the order of the current list: with 1, 2 before and 1, 2, 5, 6 now, the names of 5 and
    // 6 come back in that order. Removed ids are ignored.
    for (UINT32 id : now) {
      if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
    }
    return Names(added);
  }

  ATL::CComPtr<IMirrorScreen> screen;
  // The same object as screen, without a reference of its own. It reaches the methods of the
  // concrete class that the tests call, and is valid only as long as screen holds the object.
  CMirrorScreen* built = nullptr;
  size_t m_seenBoxes = 0;
};

// A stored state of 0 means that the tip is still due. The first click is used up by the message
// box, which also stores 1, so the second click gets through to the menu.
TEST_F(CommandsTest, TheFirstRightClickShowsTheTipAndTheSecondTheMenu) {
  (void)MRIni::SetInt(MRIni::kTipsState, 0);
  model->LoadTipsState();
  ASSERT_TRUE(model->GetTipsState());
  EXPECT_EQ(0, RightClick());
  EXPECT_EQ(std::vector<std::string>{Key(u"MIRROR_SCREEN_TIPS_MESSAGE")}, Boxes());
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(1, MRIni::GetInt(MRIni::kTipsState, 0));

  EXPECT_EQ(0, RightClick());
  EXPECT_TRUE(Boxes().empty());
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  EXPECT_EQ(-1, built->GetCurrentFenceId());
  // The rows with a blank name, at 0, 1 and 6, are the ones that open submenus, so the tests reach
  // them by index. Both paste rows are off because no files have been put on the clipboard.
  EXPECT_EQ((std::vector<Row>{Entry(u""), Entry(u""), Entry(u"refresh"), Entry(u"paste", false),
                              Entry(u"paste_shortcut", false), Separator(), Entry(u""), Entry(u"change_bkg")}),
            Shown());
  const auto items = sim::uikit::OpenMenuItems();
  EXPECT_TRUE(items[0].hasSubMenu && items[1].hasSubMenu && items[6].hasSubMenu);
  // Only the tail of the icon path is compared, so the folder in front of it does not matter.
  EXPECT_EQ(u"pandrel\\mirrorscreen\\changebkg.png",
            items[7].icon.substr(items[7].icon.size() - std::u16string(u"pandrel\\mirrorscreen\\changebkg.png").size()));
  EXPECT_EQ(std::u16string(LoadConfigString(u"MIRROR_SCREEN_REFRESH")), items[2].text);
  EXPECT_EQ((std::vector<Row>{Entry(u"sort_name"), Entry(u"sort_size"), Entry(u"sort_type"),
                              Entry(u"sort_modifytime")}),
            Submenu(1));
}

// The fences submenu follows the switches; with the icons hidden only the
// switch that brings them back stays usable. The process's contacts fence is
// shown, so its row is not checked.
TEST_F(CommandsTest, TheFencesRowsFollowTheSwitches) {
  struct Case {
    const char* label;
    bool hideIcons;
    bool lock;
    bool hideTitles;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"as installed", false, false, false,
       {Entry(u"new_fences"), Separator(), Entry(u"autohide_title"), Entry(u"hide_pelopanel"),
        Entry(u"hide_icon"), Separator(), Entry(u"fences_lock"), Separator(), Entry(u"restore_fences")}},
      {"locked, titles hidden", false, true, true,
       {Entry(u"new_fences"), Separator(), Entry(u"autohide_title", true, true), Entry(u"hide_pelopanel"),
        Entry(u"hide_icon"), Separator(), Entry(u"fences_lock", true, true), Separator(),
        Entry(u"restore_fences")}},
      {"icons hidden", true, false, false,
       {Entry(u"new_fences", false), Separator(), Entry(u"autohide_title", false),
        Entry(u"hide_pelopanel", false), Entry(u"hide_icon", true, true), Separator(),
        Entry(u"fences_lock", false), Separator(), Entry(u"restore_fences", false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // OnMenuShowDesk is a toggle, so it is called only when the present state is the opposite of
    // the wanted one. In the first two cases the icons are shown and should be, so nothing
    // happens; in the last, shown equals "hide" and the call hides them.
    if (built->IsShowDesk() == c.hideIcons) built->OnMenuShowDesk(0);
    (void)model->SetLockRegion(c.lock);
    model->SetHideTitle(c.hideTitles);
    ASSERT_EQ(0, RightClick());
    EXPECT_EQ(c.rows, Submenu(0));
  }
  // The switch itself is stored and hides the frame.
  EXPECT_EQ(0, MRIni::GetInt(MRIni::kIsShowDesk, 1));
  // Starts as TRUE so that a failed IsVisible call can't pass for a hidden frame. The last case
  // left the icons hidden, and that is the state examined here.
  BOOL visible = TRUE;
  (void)built->GetDesktopFrame()->IsVisible(&visible);
  EXPECT_FALSE(visible);
}

TEST_F(CommandsTest, TheShownContactsFenceKeepsItsOwnRightClick) {
  FakeContacts contacts;
  CMirrorScreen::ContactsOverride() = &contacts;
  // The point lies in the shown contacts fence. The screen still answers 0 and records the fence's
  // id, but opens no menu of its own.
  EXPECT_EQ(0, RightClick(POINT{50, 50}));
  EXPECT_EQ(200, built->GetCurrentFenceId());
  EXPECT_FALSE(sim::uikit::IsMenuOpen());

  ASSERT_EQ(0, RightClick(POINT{150, 150}));
  EXPECT_EQ(-1, built->GetCurrentFenceId());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(0));
  // Row 3 follows new_fences, a separator and autohide_title. It is unchecked while the contacts
  // fence is shown and checked once it is hidden, so the check mark stands for "hidden".
  EXPECT_EQ(Entry(u"hide_pelopanel"), Shown()[3]);
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"hide_pelopanel"));
  EXPECT_FALSE(contacts.shown);

  // Hidden, the same point is the big grid's, and the switch shows it again.
  ASSERT_EQ(0, RightClick(POINT{50, 50}));
  EXPECT_EQ(-1, built->GetCurrentFenceId());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(0));
  EXPECT_EQ(Entry(u"hide_pelopanel", true, true), Shown()[3]);
  // One choice has to reach both sides: the contacts fence through SetHideTitle and the model's
  // own setting.
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"autohide_title"));
  EXPECT_TRUE(contacts.titleHidden);
  EXPECT_TRUE(model->IsHideTitle());
}

// A right click on a selected cell opens the shell's menu of the selection
// instead of the screen menu; elsewhere the screen menu opens.
TEST_F(CommandsTest, ARightClickOnTheSelectionOpensTheShellMenuOfItsFiles) {
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
  MakeFile(Desk(u"one.txt"));
  MakeFile(Desk(u"two.txt"));
  UINT32 ids[2] = {};
  // The files arrive through the folder watcher, so the test waits until both have records, the
  // model is no longer busy and both ids are in the big grid. Before that, the cells may not be
  // there to ask for.
  ASSERT_TRUE(RunUntil([&] {
    const auto one = model->FindItemsByPath(Desk(u"one.txt"));
    const auto two = model->FindItemsByPath(Desk(u"two.txt"));
    if (one.empty() || two.empty() || model->m_bBusy) return false;
    ids[0] = one[0];
    ids[1] = two[0];
    // The watcher's new items land in the big grid.
    const ItemIdVector grid = DesktopIds();
    return std::find(grid.begin(), grid.end(), ids[0]) != grid.end() &&
           std::find(grid.begin(), grid.end(), ids[1]) != grid.end();
  }));
  (void)RunUntilIdle();
  ATL::CComPtr<IOrvixItem> cells[2];
  for (int i = 0; i < 2; ++i) model->GetItemMgr()->GetItem(ids[i], &cells[i], true);
  ASSERT_TRUE(cells[0] && cells[1]);
  SelectSet* selection = model->m_pDesktopList->GetSelectSet();
  selection->Clear();
  selection->Select(cells[1]);
  selection->Select(cells[0]);
  // Both cells are selected but the focus is on the first, and the click below is aimed at the
  // centre of that focus cell.
  selection->SetFocusItem(cells[0]);
  RECT focus{};
  ASSERT_EQ(S_OK, cells[0]->GetScreenRect(&focus));
  ASSERT_LT(focus.left, focus.right);

  EXPECT_EQ(0, RightClick(POINT{(focus.left + focus.right) / 2, (focus.top + focus.bottom) / 2}));
  ExpectOneShellMenuOfTheBigGrid();

  // Outside the focus cell: the screen menu.
  EXPECT_EQ(0, RightClick(POINT{focus.right + 1, focus.bottom + 1}));
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  // The tracked menus add up over the test, so a count that is still one shows that the second
  // click opened no further shell menu.
  EXPECT_EQ(1u, sim::menus::TrackedMenus().size());
}

// Through the pointer: the list's right click on a cell it has no menu for
// goes on to the screen, which opens the shell menu of the file; the file
// under the pointer is the one meant, selected or not.
TEST_F(CommandsTest, ARightClickOnAFileOfTheBigGridOpensItsShellMenu) {
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
  MakeFile(Desk(u"one.txt"));
  UINT32 id = 0;
  ASSERT_TRUE(RunUntil([&] {
    const auto one = model->FindItemsByPath(Desk(u"one.txt"));
    if (one.empty() || model->m_bBusy) return false;
    id = one[0];
    const ItemIdVector grid = DesktopIds();
    return std::find(grid.begin(), grid.end(), id) != grid.end();
  }));
  (void)RunUntilIdle();
  ATL::CComPtr<IOrvixItem> cell;
  model->GetItemMgr()->GetItem(id, &cell, true);
  ASSERT_TRUE(cell);
  // With the selection empty, the shell menu can come only from the file under the pointer.
  model->m_pDesktopList->GetSelectSet()->Clear();
  RECT rect{};
  ASSERT_EQ(S_OK, cell->GetScreenRect(&rect));
  ASSERT_LT(rect.left, rect.right);
  ASSERT_TRUE(sim::uikit::RightClick(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}));
  (void)RunUntilIdle();
  ExpectOneShellMenuOfTheBigGrid();
}

// Through the pointer and the keys: Ctrl+X on a file of the big grid, then
// paste in the shell menu of a folder beside it moves the file into the
// folder, and the file leaves the screen.
TEST_F(CommandsTest, AFileCutWithCtrlXIsPastedIntoAFolderThroughItsShellMenu) {
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
  MakeFile(Desk(u"one.txt"), "one");
  MakeFolder(Desk(u"box"));
  // Gives an empty pointer until the path has a record, the model is idle and the item is in the
  // big grid. That lets the same helper serve as a wait condition and, later, as the way to find
  // the cell.
  const auto cellOf = [&](const std::u16string& path) {
    ATL::CComPtr<IOrvixItem> cell;
    const auto ids = model->FindItemsByPath(path);
    const ItemIdVector grid = DesktopIds();
    if (ids.empty() || model->m_bBusy || std::find(grid.begin(), grid.end(), ids[0]) == grid.end()) return cell;
    model->GetItemMgr()->GetItem(ids[0], &cell, true);
    return cell;
  };
  const auto centreOf = [](IOrvixItem* cell) {
    RECT rect{};
    EXPECT_EQ(S_OK, cell->GetScreenRect(&rect));
    return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  };
  ASSERT_TRUE(RunUntil([&] { return cellOf(Desk(u"one.txt")) && cellOf(Desk(u"box")); }));
  (void)RunUntilIdle();
  ASSERT_TRUE(sim::uikit::Click(centreOf(cellOf(Desk(u"one.txt")))));
  // Lets the double-click time run out, with a little to spare, so the click counts as a single
  // one before the keys follow.
  AdvanceAndRun(GetDoubleClickTime() + 100);
  ASSERT_TRUE(sim::uikit::KeyDown(VK_CONTROL));
  ASSERT_TRUE(sim::uikit::KeyDown('X'));
  (void)sim::uikit::KeyUp('X');
  (void)sim::uikit::KeyUp(VK_CONTROL);
  // This must be checked before the paste, because pasting a cut takes the files off the
  // clipboard.
  ASSERT_TRUE(sim::winapi::ReadClipboardFiles().has_value());
  // The choice is scripted before the right click, since the shell's menu is tracked and answered
  // while that click is being handled.
  sim::menus::ChooseText(u"粘贴");
  ASSERT_TRUE(sim::uikit::RightClick(centreOf(cellOf(Desk(u"box")))));
  (void)RunUntilIdle();
  ASSERT_EQ(1u, sim::menus::TrackedMenus().size());
  EXPECT_NE(0u, sim::menus::TrackedMenus()[0].chosen);
  EXPECT_EQ("one", ReadHost(Desk(u"box\\one.txt")));
  EXPECT_FALSE(Exists(Desk(u"one.txt")));
  EXPECT_TRUE(RunUntil([&] { return model->FindItemsByPath(Desk(u"one.txt")).empty() && !model->m_bBusy; }));
}

TEST_F(CommandsTest, TheSortRowsSortTheBigGridAndReport) {
  // b.txt is added before a.txt, so sorting by name has to change their order for the check below
  // to pass.
  const UINT32 b = AddTo(nullptr, u"b.txt", Desk(u"b.txt"), kFile);
  const UINT32 a = AddTo(nullptr, u"a.txt", Desk(u"a.txt"), kFile);
  struct Case {
    const char16_t* row;
    const char* report;
  };
  const Case cases[] = {{u"sort_name", "0x8001e79"},
                        {u"sort_size", "0x8001e7a"},
                        {u"sort_type", "0x8001e78"},
                        {u"sort_modifytime", "0x8001e7b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.row));
    ASSERT_EQ(0, RightClick());
    ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(1));
    ASSERT_TRUE(sim::uikit::ChooseMenuItem(c.row));
    EXPECT_EQ(c.report, sim::infohub::ButtonReports().back());
    // Only the sort by name is checked for its order; the other rows are checked by their report.
    // The conversion to a string makes this compare the text and not the two pointers.
    if (c.row == std::u16string(u"sort_name")) {
      const ItemIdVector ids = DesktopIds();
      EXPECT_LT(std::find(ids.begin(), ids.end(), a), std::find(ids.begin(), ids.end(), b));
    }
  }
}

// Refresh gives every cell its record's name again.
TEST_F(CommandsTest, RefreshSetsTheCaptionsFromTheRecords) {
  const UINT32 id = AddTo(nullptr, u"old.txt", Desk(u"old.txt"), kFile);
  ATL::CComPtr<IOrvixItem> cell;
  model->GetItemMgr()->GetItem(id, &cell, true);
  ASSERT_TRUE(cell);
  // Changes the record alone, so the cell keeps "old.txt" until refresh copies the name over.
  model->GetItem(id)->name = u"new.txt";
  ASSERT_EQ(0, RightClick());
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"refresh"));
  ATL::CComBSTR caption;
  ASSERT_EQ(S_OK, cell->get_Caption(&caption));
  EXPECT_EQ(u"new.txt", std::u16string(caption.m_str));
}

TEST_F(CommandsTest, TheWallpaperRowStartsTheToolWhenAllowed) {
  struct Case {
    const char* label;
    int answer;
    size_t starts;
  };
  const Case cases[] = {{"allowed", 1, 1}, {"held back", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    sim::shellaid::SetOfflineLogicAnswer(c.answer);
    // The starts add up over the cases, so each case compares with the count before its own click.
    // The "held back" case expects no growth and stops there, since the last entry would belong to
    // the case before it.
    const size_t before = sim::orvixcore::Starts().size();
    ASSERT_EQ(0, RightClick());
    ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"change_bkg"));
    const auto starts = sim::orvixcore::Starts();
    ASSERT_EQ(before + c.starts, starts.size());
    if (c.starts == 0) continue;
    EXPECT_EQ(200000103u, starts.back().appId);
    EXPECT_EQ(u"", starts.back().text);
    EXPECT_EQ("0x8001ece", sim::infohub::ButtonReports().back());
  }
}

TEST_F(CommandsTest, PasteRowsNeedFilesOnTheClipboard) {
  ASSERT_EQ(0, RightClick());
  EXPECT_FALSE(Shown()[3].enabled);
  EXPECT_FALSE(Shown()[4].enabled);
  MakeFile(u"C:\\Temp\\a.txt");
  sim::winapi::PutFilesOnClipboard({u"C:\\Temp\\a.txt"}, DROPEFFECT_COPY);
  // The row states are worked out when a menu is opened, so a new right click is needed to see the
  // effect of the clipboard.
  ASSERT_EQ(0, RightClick());
  EXPECT_EQ(Entry(u"paste"), Shown()[3]);
  EXPECT_EQ(Entry(u"paste_shortcut"), Shown()[4]);
}

// The New submenu over the shell's registrations: the seeded desktop, an
// older Word without ".docx", and no ".txt" template.
TEST_F(CommandsTest, TheNewRowsFollowTheRegisteredTemplates) {
  ASSERT_EQ(0, RightClick());
  ASSERT_NE(nullptr, built->GetNewMenu());
  EXPECT_EQ((std::vector<Row>{Entry(u"new_folder"), Entry(u"new_shortcut"), Separator(), Entry(u"new_doc"),
                              Entry(u"new_excel"), Entry(u"new_ppt"), Entry(u"new_txt")}),
            Submenu(6));
  // Submenu has dismissed the menu, so it is opened again to read the texts, which Row does not
  // carry.
  ASSERT_EQ(0, RightClick());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(6));
  const auto items = sim::uikit::OpenMenuItems();
  EXPECT_EQ(*built->GetNewMenu()->GetEntryName(u".docx"), items[3].text);
  EXPECT_EQ(std::u16string(LoadConfigString(u"MIRROR_SCREEN_NEW_TXT")), items[6].text);
  sim::uikit::DismissMenus();
}

TEST_F(CommandsTest, WithoutDocxTheWordRowMakesADocAndWithoutTxtThereIsNoTextRow) {
  // The registrations are read on the screen's first menu.
  ASSERT_EQ(nullptr, built->GetNewMenu());
  // This list leaves out ".docx" and ".txt". It has to be written before the first right click,
  // because the menu that click builds reads it.
  ASSERT_TRUE(sim::winapi::registry::SeedValue(std::u16string(u"HKCU\\") + NewMenu::kListKey, u"Classes",
                                                REG_MULTI_SZ, MultiString({u".doc", u".xlsx", u".pptx"})));
  ASSERT_EQ(0, RightClick());
  EXPECT_EQ((std::vector<Row>{Entry(u"new_folder"), Entry(u"new_shortcut"), Separator(), Entry(u"new_doc"),
                              Entry(u"new_excel"), Entry(u"new_ppt")}),
            Submenu(6));
  ASSERT_EQ(0, RightClick());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(6));
  EXPECT_EQ(*built->GetNewMenu()->GetEntryName(u".doc"), sim::uikit::OpenMenuItems()[3].text);
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"new_doc"));
  EXPECT_EQ("0x8001e72", sim::infohub::ButtonReports().back());
  EXPECT_TRUE(Exists(Desk(u"新建 Microsoft Word 文档.doc")));
  EXPECT_FALSE(Exists(Desk(u"新建 Microsoft Word 文档.docx")));
}

// New folders take the next free number; a document comes from its template
// at once and never touches a file of the same name.
TEST_F(CommandsTest, NewItemsTakeTheNextFreeName) {
  IItemListCtrlLogic* grid = model->GetDesktopLogic();
  ItemIdVector before;
  grid->GetItemIds(&before);
  // The rounds give the plain name, then (2), then (3). Each round makes the folder on disk at its
  // end, so the next one meets the name both as a record and as a real folder.
  for (int i = 0; i < 3; ++i) {
    built->OnMenuNewFolder(0);
    ItemIdVector ids;
    grid->GetItemIds(&ids);
    DesktopItemInfo info;
    // The item just created is expected to be the last in the grid's id list.
    ASSERT_TRUE(model->GetItemInfo(ids.back(), &info));
    EXPECT_EQ(kFolder, info.type);
    // The folder is made when its name is confirmed; do that here.
    EXPECT_FALSE(Exists(info.wsFullPath));
    MakeFolder(info.wsFullPath);
  }
  EXPECT_EQ((std::vector<std::u16string>{u"新建文件夹", u"新建文件夹 (2)", u"新建文件夹 (3)"}), Added(before, grid));

  MakeFile(Desk(u"新建文本文档.txt"), "mine");
  // The watcher brings the user's own file in first.
  ASSERT_TRUE(RunUntil([&] { return !model->FindItemsByPath(Desk(u"新建文本文档.txt")).empty() && !model->m_bBusy; }));
  // The list is taken again after the user's own file has come in; otherwise Added would report
  // that file as well.
  grid->GetItemIds(&before);
  built->OnMenuNewText(0);
  EXPECT_EQ((std::vector<std::u16string>{u"新建文本文档 (2).txt"}), Added(before, grid));
  EXPECT_EQ("mine", ReadHost(Desk(u"新建文本文档.txt")));
  EXPECT_TRUE(Exists(Desk(u"新建文本文档 (2).txt")));
  EXPECT_EQ("0x8001e76", sim::infohub::ButtonReports().back());
}

TEST_F(CommandsTest, NewNamesGiveUpAfterTheirLimit) {
  MakeFolder(Desk(u"新建文件夹"));
  // Numbering starts at 2 because the first candidate has no number. Together with the plain name
  // this fills exactly kMaxNameTries names, so every candidate is taken and CreateNewItem has to
  // return false.
  for (int n = 2; n <= CMirrorScreen::kMaxNameTries; ++n) {
    MakeFolder(Desk(u"新建文件夹 (" + Utf8ToWide(std::to_string(n)) + u")"));
  }
  EXPECT_FALSE(built->CreateNewItem(nullptr, model->m_pDesktopList, model->GetDesktopLogic(), u"新建文件夹", kFolder,
                                    u""));
  // The next number would have been free: nothing took it.
  const std::u16string next = Desk(u"新建文件夹 (" + Utf8ToWide(std::to_string(CMirrorScreen::kMaxNameTries + 1)) + u")");
  EXPECT_TRUE(model->FindItemsByPath(next).empty());
  EXPECT_FALSE(Exists(next));
  EXPECT_EQ(1u, LogCount(u"no free name for 新建文件夹"));
}

TEST_F(CommandsTest, ANewItemInAFoldedFenceUnfoldsIt) {
  FakeFencesFrame* fake = nullptr;
  ATL::CComPtr<IFencesFrame> frame = FakeFencesFrame::Make(window, &fake);
  // The fake frame's logic gets the model's item manager, so that an item created through the
  // model can be found from the fence too.
  fake->m_logic->SetItemMgr(model->GetItemMgr());
  frame->Fold(TRUE);
  // The fence decides only where the item is shown. The document itself is still made in the
  // desktop folder, at once and without waiting for a name to be confirmed.
  ASSERT_TRUE(built->CreateNewItem(frame, frame->GetItemList(), frame->GetItemListLogic(), u"新建 Microsoft Excel 文档",
                                   kFile, u".xlsx"));
  EXPECT_FALSE(frame->IsFolded());
  EXPECT_EQ((std::vector<std::u16string>{u"新建 Microsoft Excel 文档.xlsx"}), Names(fake->Ids()));
  EXPECT_TRUE(Exists(Desk(u"新建 Microsoft Excel 文档.xlsx")));
}

TEST_F(CommandsTest, RestoringKeepsTheLockAndHiddenIconsAndShowsEveryTitle) {
  FakeContacts contacts;
  contacts.titleHidden = true;
  CMirrorScreen::ContactsOverride() = &contacts;
  (void)model->SetLockRegion(true);
  model->SetHideTitle(true);
  built->OnMenuShowDesk(0);
  ASSERT_FALSE(built->IsShowDesk());

  // The answer is queued before the command asks its question. With Cancel the hidden titles stay
  // hidden, which shows that nothing was restored.
  sim::shellaid::ScriptMessageBox(2);  // Cancel
  built->OnMenuRestoreDesktop(0);
  EXPECT_TRUE(model->IsHideTitle());

  sim::shellaid::ScriptMessageBox(1);  // OK
  built->OnMenuRestoreDesktop(0);
  EXPECT_EQ(3u, model->GetFenceMap().size());
  EXPECT_TRUE(model->IsLockRegion());
  EXPECT_FALSE(built->IsShowDesk());
  EXPECT_FALSE(model->IsHideTitle());
  EXPECT_FALSE(contacts.titleHidden);
  EXPECT_EQ(1, contacts.restores);
  for (const auto& [id, fence] : model->GetFenceMap()) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(fence.frame);
    EXPECT_FALSE(Fake(fence)->m_titleHidden);
    // The lock survives the restore, so the frames of the restored fences must not be movable
    // either.
    EXPECT_FALSE(Fake(fence)->m_movable);
  }
  const auto reports = sim::infohub::ButtonReports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ("0x8001e60", reports.back());
}

// Copies stay where they were; a cut moves once, and stays on the clipboard
// when its move did not finish.
TEST_F(CommandsTest, PasteCopiesACopyAndMovesACut) {
  struct Case {
    const char* label;
    DWORD effect;
    // Puts a file that does not exist at the head of the list. The whole move is then refused: the
    // two real files stay at their source, none reaches the desktop, and the cut remains on the
    // clipboard for another try.
    bool firstMissing;
    bool sourcesStay;
    bool clipboardStays;
  };
  const Case cases[] = {
      {"a copy", DROPEFFECT_COPY, false, true, true},
      {"a cut", DROPEFFECT_MOVE, false, false, false},
      {"a cut whose move is refused", DROPEFFECT_MOVE, true, true, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The round number goes into the names, a1.txt and b1.txt, then a2.txt and b2.txt, so files
    // left by one case can't satisfy or disturb the next.
    const std::u16string n = Utf8ToWide(std::to_string(++round));
    const std::u16string folder = u"C:\\Temp\\";
    const std::vector<std::u16string> names = {u"a" + n + u".txt", u"b" + n + u".txt"};
    std::vector<std::u16string> sources;
    if (c.firstMissing) sources.push_back(folder + u"gone.txt");
    for (const auto& name : names) {
      MakeFile(folder + name, "data");
      sources.push_back(folder + name);
    }
    sim::winapi::PutFilesOnClipboard(sources, c.effect);
    built->OnMenuPaste(0);
    for (const auto& name : names) {
      SCOPED_TRACE(WideToUtf8(name.c_str()));
      EXPECT_EQ(c.sourcesStay, Exists(folder + name));
      EXPECT_EQ(!c.firstMissing, Exists(Desk(name)));
      if (c.firstMissing) continue;
      // The watcher brings the pasted file into the big grid.
      EXPECT_TRUE(RunUntil([&] { return !model->FindItemsByPath(Desk(name)).empty(); }));
    }
    EXPECT_EQ(c.clipboardStays, sim::winapi::ReadClipboardFiles().has_value());
  }
}

TEST_F(CommandsTest, CtrlVOnTheBackgroundPastesTheClipboardFiles) {
  MakeFile(u"C:\\Temp\\keyed.txt", "data");
  sim::winapi::PutFilesOnClipboard({u"C:\\Temp\\keyed.txt"}, DROPEFFECT_COPY);
  // The message carries only the letter, so Ctrl is supplied through the simulated key state. It
  // is released right after the call so that it doesn't stay down for whatever runs next.
  winapi::internal::SetKeyState(VK_CONTROL, true);
  LXMessage message{};
  message.words[0] = LXM_KEYDOWN;
  message.words[4] = 'V';
  BOOL handled = FALSE;
  LXWORD result = 0;
  (void)built->HandleMessage(built, &message, &handled, &result, 0);
  winapi::internal::SetKeyState(VK_CONTROL, false);
  EXPECT_EQ("0x8001ebb", sim::infohub::ButtonReports().back());
  EXPECT_TRUE(Exists(Desk(u"keyed.txt")));
  EXPECT_TRUE(Exists(u"C:\\Temp\\keyed.txt"));
}

TEST_F(CommandsTest, PasteAsShortcutMakesOneLinkPerFileAndSkipsAFailure) {
  MakeFile(u"C:\\Temp\\a.txt");
  MakeFile(u"C:\\Temp\\b.txt");
  MakeFile(Desk(u"b.txt - 快捷方式.lnk"), "taken");
  // A drive has no name to give its shortcut.
  sim::winapi::PutFilesOnClipboard({u"C:\\Temp\\a.txt", u"C:\\", u"C:\\Temp\\b.txt"}, DROPEFFECT_MOVE);
  // Three sources give two links: a.txt gets the plain name, the drive is logged and skipped, and
  // b.txt takes (2) because its plain name exists. The failure in the middle does not stop the
  // file after it.
  built->OnMenuPasteShortcut(0);
  EXPECT_TRUE(Exists(Desk(u"a.txt - 快捷方式.lnk")));
  EXPECT_TRUE(Exists(Desk(u"b.txt - 快捷方式 (2).lnk")));
  EXPECT_EQ("taken", ReadHost(Desk(u"b.txt - 快捷方式.lnk")));
  EXPECT_EQ(1u, LogCount(u"no shortcut to "));
  EXPECT_TRUE(Exists(u"C:\\Temp\\a.txt"));
  EXPECT_FALSE(sim::winapi::ReadClipboardFiles().has_value());  // a cut is used once
}

TEST_F(CommandsTest, ANewShortcutStartsTheWizardOnAnEmptyLinkAndRemovesItWhenTheWizardFails) {
  MakeFile(Desk(u"新建快捷方式.lnk"), "mine");
  built->OnMenuNewShortcut(0);
  const auto calls = sim::shellexec::Calls();
  ASSERT_EQ(1u, calls.size());
  EXPECT_TRUE(calls[0].ex);
  EXPECT_EQ(u"open", calls[0].verb);
  EXPECT_EQ(u"rundll32.exe", calls[0].file);
  // The wizard works on a link file that already exists, so a free name is found and the empty
  // file made first. The plain name is taken here, and this numbering starts at (1) with no space
  // before it, unlike other new items.
  EXPECT_EQ(u"appwiz.cpl,NewLinkHere " + Desk(u"新建快捷方式(1).lnk"), calls[0].parameters);
  EXPECT_EQ(SW_SHOW, calls[0].show);
  EXPECT_EQ(static_cast<ULONG>(SEE_MASK_NOCLOSEPROCESS), calls[0].mask);
  EXPECT_TRUE(Exists(Desk(u"新建快捷方式(1).lnk")));
  EXPECT_EQ("mine", ReadHost(Desk(u"新建快捷方式.lnk")));
  // The mask asks the shell to return a process handle, which the caller must then close. A count
  // of zero shows that it was closed.
  EXPECT_EQ(0u, sim::shellexec::OpenProcessHandles());
  EXPECT_TRUE(sim::shellexec::ProcessStarts().empty());

  // The plain name and (1) are both taken by now, so the next link would be (2). When the start
  // fails, the call returns false and that empty link must not be left on the desktop.
  sim::shellexec::SetResult(u"rundll32.exe", SE_ERR_NOASSOC);
  EXPECT_FALSE(CMirrorScreen::CreateNewShortcut(Util::GetDesktopFolderPath()));
  EXPECT_FALSE(Exists(Desk(u"新建快捷方式(2).lnk")));
}

}  // namespace
}  // namespace pandrel::test
