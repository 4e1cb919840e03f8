// The contacts grid's model side: the contacts reach a fence's list through
// its logic, cells are made by the contacts item manager, removals and drops
// show in the list, and a dropped contact is new until opened.
#include <gtest/gtest.h>

#include "MirrorTestSupport.h"
#include "core/SingletonRegistry.h"
#include "mirrorscreen/FriendsData.h"
#include "mirrorscreen/FriendsItemListCtrl.h"
#include "mirrorscreen/FriendsItemMgr.h"
#include "mirrorscreen/FriendsItemListCtrlLogic.h"
#include "itemgrid/SelectSet.h"
#include "uikit/uikit_sim.h"
#include "winapi/input.h"
#include "winapi/window.h"
#include "winapi/ole_sim.h"
#include "mirrorscreen/MRDataObject.h"
#include "presence/presence_sim.h"
#include "winapi/registry.h"

namespace pandrel::test {
namespace {

namespace fs = std::filesystem;

// A contacts model runs over real files here: SetUp registers an install folder, puts two
// shortcuts in the contact folder and builds m_data without loading it. The shortcuts become
// contacts when a test calls Init, so tests wire up the frame, list and logic first. Later checks
// compare three views of the same contacts: the ids in m_data, the ids or cells shown, and the
// .lnk files on disk. Tests that make a list must destroy it while the model is still alive.
class FriendsGridTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    // Run at both ends of a test, so that singletons made in one do not carry over into the next.
    SingletonRegistry::Shutdown();
    sim::presence::SetAccount(777);
    // Status 2 is the signed-in state these tests need; the last test switches to 1 and drops are
    // then ignored.
    sim::presence::SetLoginStatus(2);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Karvest\\PELO2009", 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const std::u16string folder = u"C:\\PELO";
    // The size is in bytes and counts the terminating null: 7 characters give (7 + 1) * 2 = 16.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, u"install", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                            static_cast<DWORD>((folder.size() + 1) * 2)));
    RegCloseKey(key);
    fs::create_directories(HostPath(u"C:\\PELO\\Bin"));
    std::ofstream(HostPath(u"C:\\PELO\\Bin\\PELOScLauncher.exe")) << "launcher";
    m_folder = FriendsData::ContactFolder();
    fs::create_directories(HostPath(m_folder));
    // The name is appended directly, so ContactFolder() has to end in a separator. Each stream is
    // a temporary, closed at the end of its statement, so the files are complete before the model
    // looks at them.
    for (const char16_t* name : {u"Ann.lnk", u"Ben.lnk"}) std::ofstream(HostPath(m_folder + name)) << "[Shortcut]\n";
    m_frame = FakeFencesFrame::Make(desktopList, &m_fake);
    // The counter is raised before it is returned, so the first id is 200001601 and no id repeats
    // within a test.
    m_data = std::make_unique<FriendsData>([this] { return ++m_nextId; });
  }
  void TearDown() override {
    // The data goes before the frame, because SetFrame may have handed it that frame.
    m_data.reset();
    m_frame.Release();
    m_scroll.Release();
    SingletonRegistry::Shutdown();
    MirrorFixture::TearDown();
  }

  // A contacts list in a scroll view of the shown window, over a new model.
  ATL::CComPtr<IItemListCtrl> ContactsList(FriendsItemListCtrl** ctrl = nullptr) {
    // The list is given a bare pointer to this model and writes to it in Destroy, so the model has
    // to exist first and go last.
    MakeModel();
    EXPECT_EQ(S_OK, window->Show(SW_SHOWNA));
    m_scroll.Release();
    EXPECT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::ScrollView, __uuidof(ILXScrollView),
                                           reinterpret_cast<void**>(&m_scroll)));
    // ASSERT_* cannot be used in a function that returns a value, so a failure comes back as an
    // empty pointer, which callers must check with ASSERT_TRUE.
    if (!m_scroll || FAILED(m_scroll->Create(window, 0))) return {};
    EXPECT_EQ(S_OK, m_scroll->SetRect(RECT{0, 0, 640, 480}));
    // Nothing is loaded into the list here: the caller still has to set its logic, item manager,
    // scroll container and style, then call Init and insert the ids.
    ATL::CComPtr<IItemListCtrl> list = CreateFriendsItemListCtrl(m_data.get(), model.get(), ctrl);
    if (!list || FAILED(list->Create(m_scroll, 0))) return {};
    return list;
  }

  std::u16string m_folder;
  ATL::CComPtr<ILXScrollView> m_scroll;
  ATL::CComPtr<IFencesFrame> m_frame;
  FakeFencesFrame* m_fake = nullptr;
  std::unique_ptr<FriendsData> m_data;
  UINT32 m_nextId = 200001600;
};

TEST_F(FriendsGridTest, TheContactsReachTheFencesList) {
  m_data->SetFrame(m_frame);
  // Checked before Init, so the title and the fence id must come from SetFrame alone, without
  // contacts being loaded.
  EXPECT_EQ(u"常用联系人", m_fake->m_title);
  EXPECT_EQ(FriendsData::kFenceId, m_fake->m_fenceId);
  m_data->Init(nullptr);
  // Comparing the vectors checks the order too, not just which ids are present.
  EXPECT_EQ(m_data->Ids(), m_fake->Ids());
  ASSERT_EQ(2u, m_fake->Ids().size());
  // Removing one deletes its shortcut and takes it out of the list.
  const UINT32 ann = m_data->Ids()[0];
  // The id was copied beforehand because removal shifts the list: afterwards Ids()[0] is Ben.
  m_data->RemoveContact(ann);
  EXPECT_EQ((ItemIdVector{m_data->Ids()[0]}), m_fake->Ids());
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"Ann.lnk")));
  // A dropped file shows as new.
  fs::create_directories(HostPath(u"C:\\drop"));
  std::ofstream(HostPath(u"C:\\drop\\Cleo.lnk")) << "[Shortcut]\n";
  ASSERT_EQ(1, m_data->TakeDroppedFile(u"C:\\drop\\Cleo.lnk"));
  EXPECT_EQ(m_data->Ids(), m_fake->Ids());
}

// Cells are asked for straight from the item manager, with no list or fence frame around it.
TEST_F(FriendsGridTest, CellsOfContacts) {
  m_data->Init(nullptr);
  CFriendsItemMgr* mgr = m_data->ItemMgr();
  // Relies on Init listing Ann before Ben.
  const UINT32 ben = m_data->Ids()[1];
  ATL::CComPtr<IOrvixItem> cell;
  mgr->GetItem(ben, &cell, true);
  ASSERT_TRUE(cell);
  EXPECT_EQ(ben, FakeOrvixItem::Of(cell)->id);
  EXPECT_EQ(2u, FakeOrvixItem::Of(cell)->type);
  // The caption is the shortcut's file name without ".lnk".
  EXPECT_EQ(u"Ben", FakeOrvixItem::Of(cell)->caption);
  EXPECT_EQ(0u, FakeOrvixItem::Of(cell)->highlight);
  // Comparing with an optional also fails when the value was never set, so a 0 here proves that
  // the manager set it explicitly.
  EXPECT_EQ(std::optional<UINT32>(0), FakeOrvixItem::Of(cell)->singleLineCaption);
  EXPECT_EQ(std::optional<UINT32>(0), FakeOrvixItem::Of(cell)->maskIcon);
  EXPECT_EQ(std::optional<UINT32>(1), FakeOrvixItem::Of(cell)->framedIcon) << "a contact's head is framed";
  EXPECT_EQ(std::optional<std::u16string>(u"arrow"), FakeOrvixItem::Of(cell)->hoverCursor);
  EXPECT_FALSE(mgr->IsNewItem(ben));
  // An unknown id still gets a cell, without a caption.
  ATL::CComPtr<IOrvixItem> unknown;
  mgr->GetItem(999, &unknown, true);
  ASSERT_TRUE(unknown);
  EXPECT_EQ(u"default", FakeOrvixItem::Of(unknown)->caption);
  EXPECT_FALSE(mgr->IsNewItem(999));
  EXPECT_EQ(std::optional<UINT32>(1), FakeOrvixItem::Of(unknown)->framedIcon);
  // A dropped contact is new until it is opened.
  fs::create_directories(HostPath(u"C:\\drop"));
  std::ofstream(HostPath(u"C:\\drop\\Dan.lnk")) << "[Shortcut]\n";
  ASSERT_EQ(1, m_data->TakeDroppedFile(u"C:\\drop\\Dan.lnk"));
  const UINT32 dan = m_data->Ids().back();
  // Opening an unknown id opens no contact and makes none.
  const ItemIdVector before = m_data->Ids();
  // The copy of the ids lets the check below notice a contact added or lost by this call, and Dan
  // must still be new after it.
  mgr->OnItemOpened(999);
  EXPECT_TRUE(mgr->IsNewItem(dan));
  EXPECT_EQ(nullptr, m_data->GetItem(999));
  EXPECT_EQ(before, m_data->Ids());
  ATL::CComPtr<IOrvixItem> marked;
  mgr->GetItem(dan, &marked, true);
  ASSERT_TRUE(marked);
  EXPECT_EQ(1u, FakeOrvixItem::Of(marked)->highlight);
  // Making the cell reads the new mark but does not clear it; that takes OnItemOpened for this
  // very id.
  EXPECT_TRUE(mgr->IsNewItem(dan));
  mgr->OnItemOpened(dan);
  EXPECT_FALSE(mgr->IsNewItem(dan));
}

TEST_F(FriendsGridTest, OnlyDeleteActsAndRemovesEverySelectedContact) {
  for (const char16_t* name : {u"Cleo.lnk", u"Dan.lnk"}) std::ofstream(HostPath(m_folder + name)) << "[Shortcut]\n";
  // An icon lies among the shortcuts to show that it is not counted as a contact (four ids, not
  // five) and that deleting contacts leaves it alone.
  const std::u16string icon = m_folder + u"icon.ico";
  std::ofstream(HostPath(icon)) << "icon";
  FriendsItemListCtrl* ctrl = nullptr;
  ATL::CComPtr<IItemListCtrl> list = ContactsList(&ctrl);
  ASSERT_TRUE(list);
  ILXScrollView* scroll = m_scroll;
  MirrorTestLogic logic;
  list->SetLogic(&logic);
  logic.SetItemList(list);
  logic.SetItemMgr(m_data->ItemMgr());
  list->SetScrollContainer(scroll);
  list->SetStyle(7);
  m_data->Init(nullptr);
  ASSERT_EQ(4u, m_data->Ids().size());
  ASSERT_TRUE(logic.InsertItemIds(m_data->Ids(), static_cast<UINT32>(-1), false));
  // KeyDown names no target, so the list must hold the focus for the keys to reach it.
  ASSERT_EQ(S_OK, ctrl->SetFocus());
  // Takes positions in the current Ids(), not ids, so the same index can mean another contact
  // after a removal. A failed ASSERT in here leaves just the lambda, not the test.
  auto select = [&](std::initializer_list<size_t> indexes) {
    SelectSet* set = list->GetSelectSet();
    set->Clear();
    for (size_t i : indexes) {
      ATL::CComPtr<IOrvixItem> cell;
      // Passes false, unlike the cell test, because InsertItemIds has already run for these ids.
      m_data->ItemMgr()->GetItem(m_data->Ids()[i], &cell, false);
      ASSERT_TRUE(cell);
      set->Select(cell);
    }
  };
  select({0, 1});
  // The casts give the list one element type; mixing the int key macros with 67u would not
  // compile.
  for (UINT key : {static_cast<UINT>(VK_F2), static_cast<UINT>(VK_RETURN), static_cast<UINT>(VK_DOWN), 67u}) {
    ASSERT_TRUE(sim::uikit::KeyDown(key));
    (void)sim::uikit::KeyUp(key);
  }
  EXPECT_EQ(4u, m_data->Ids().size()) << "only Delete acts";
  EXPECT_TRUE(fs::exists(HostPath(m_folder + u"Ann.lnk")));
  // With Ann, Ben, Cleo and Dan at 0 to 3, this picks Ben and Cleo, leaving the two ends in their
  // old order.
  select({1, 2});
  ASSERT_TRUE(sim::uikit::KeyDown(VK_DELETE));
  EXPECT_EQ((std::vector<std::u16string>{u"Ann", u"Dan"}),
            (std::vector<std::u16string>{m_data->GetItem(m_data->Ids()[0])->name, m_data->GetItem(m_data->Ids()[1])->name}));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"Ben.lnk")));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"Cleo.lnk")));
  EXPECT_TRUE(fs::exists(HostPath(icon))) << "icons stay";
  // Set by hand so that Destroy has something to clear; the model must still be alive at that
  // point.
  model->m_bContactsDrag = true;
  (void)list->Destroy();
  EXPECT_FALSE(model->m_bContactsDrag) << "the contacts-drag flag goes with the list";
}

TEST_F(FriendsGridTest, TheMenuOnAContactRemovesItWithTheSelection) {
  std::ofstream(HostPath(m_folder + u"Cleo.lnk")) << "[Shortcut]\n";
  ATL::CComPtr<IItemListCtrl> list = ContactsList();
  ASSERT_TRUE(list);
  ILXScrollView* scroll = m_scroll;
  // The list goes before the model whatever the test's outcome.
  struct Destroyer {
    // A bare pointer is enough: this object is declared after the smart pointer, so it is
    // destroyed first, while the list is still referenced.
    IItemListCtrl* list;
    ~Destroyer() { (void)list->Destroy(); }
  } destroyer{list};
  // Uses the real contacts logic, since the menu is what is tested. Being declared after the
  // destroyer, it is gone before the list is destroyed, even when an ASSERT ends the test early.
  auto logic = std::make_unique<CFriendsItemListCtrlLogic>(m_data.get(), model.get());
  list->SetLogic(logic.get());
  logic->SetItemList(list);
  logic->SetItemMgr(m_data->ItemMgr());
  list->SetScrollContainer(scroll);
  list->SetStyle(7);
  m_data->Init(nullptr);
  ASSERT_EQ(3u, m_data->Ids().size());
  ASSERT_TRUE(logic->InsertItemIds(m_data->Ids(), static_cast<UINT32>(-1), false));
  auto cellOf = [&](size_t i) {
    ATL::CComPtr<IOrvixItem> cell;
    m_data->ItemMgr()->GetItem(m_data->Ids()[i], &cell, false);
    return cell;
  };
  auto centre = [&](IOrvixItem* cell) {
    RECT r{};
    (void)cell->GetScreenRect(&r);
    // Screen coordinates, as OnContextMenu expects: a cell from 100 to 180 across gives x = 140.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  RECT whole{};
  (void)scroll->GetScreenRect(&whole);
  // Right and bottom lie just outside a rectangle, so two less is still inside the view, at a
  // corner the three cells do not reach.
  EXPECT_FALSE(logic->OnContextMenu(POINT{whole.right - 2, whole.bottom - 2})) << "empty space";
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  // Ann selected, the menu opened on Ben.
  list->GetSelectSet()->Clear();
  list->GetSelectSet()->Select(cellOf(0));
  // Ben is not part of the selection, yet both he and the selected Ann must go. The temporary cell
  // lives until the end of this statement, so the pointer passed on stays valid.
  ASSERT_TRUE(logic->OnContextMenu(centre(cellOf(1))));
  const auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(u"从分区移除", items[0].text);
  // The item is chosen by a string other than the text it shows.
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"Remove"));
  EXPECT_EQ((std::vector<std::u16string>{u"Cleo"}),
            (std::vector<std::u16string>{m_data->GetItem(m_data->Ids()[0])->name}));
  EXPECT_EQ(1u, m_data->Ids().size());
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"Ann.lnk")));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"Ben.lnk")));
  logic.reset();
}

TEST_F(FriendsGridTest, FilesDroppedFromAnotherProgram) {
  FriendsItemListCtrl* ctrl = nullptr;
  ATL::CComPtr<IItemListCtrl> list = ContactsList(&ctrl);
  ASSERT_TRUE(list);
  ILXScrollView* scroll = m_scroll;
  struct Destroyer {
    IItemListCtrl* list;
    ~Destroyer() { (void)list->Destroy(); }
  } destroyer{list};
  MirrorTestLogic logic;
  list->SetLogic(&logic);
  logic.SetItemList(list);
  logic.SetItemMgr(m_data->ItemMgr());
  list->SetScrollContainer(scroll);
  list->SetStyle(7);
  fs::create_directories(HostPath(u"D:\\in"));
  for (const char* name : {"one.lnk", "two.lnk", "three.lnk"}) std::ofstream(HostPath(u"D:\\in\\" + Utf8ToWide(name))) << name;
  auto drop = [&](const std::vector<std::u16string>& paths, LXWORD kind) {
    // The result is S_OK even for drops that are ignored, so each step below has to look at the
    // folder or the ids to see what happened.
    return DropFromOutside(ctrl, paths, kind);
  };
  const std::vector<std::u16string> three = {u"D:\\in\\one.lnk", u"D:\\in\\two.lnk", u"D:\\in\\three.lnk"};
  // Not loaded yet: nothing.
  EXPECT_EQ(S_OK, drop(three, LXDROP_DATAOBJECT));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"three.lnk")));
  m_data->Init(nullptr);
  // Two contacts, Ann and Ben; the one drop that is accepted makes it three.
  const size_t before = m_data->Ids().size();
  // The framework's own file list is not taken here.
  EXPECT_EQ(S_OK, drop(three, LXDROP_FILELIST));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"three.lnk")));
  EXPECT_EQ(S_OK, drop(three, LXDROP_DATAOBJECT));
  EXPECT_TRUE(fs::exists(HostPath(m_folder + u"three.lnk"))) << "the last is copied";
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"one.lnk")));
  // A rise of one for three paths also shows that two.lnk was not taken, which the signed-out step
  // below depends on.
  ASSERT_EQ(before + 1, m_data->Ids().size());
  EXPECT_TRUE(m_data->ItemMgr()->IsNewItem(m_data->Ids().back()));
  EXPECT_FALSE(fs::exists(HostPath(std::u16string(kUserDesktop) + u"\\three.lnk"))) << "not onto the desktop";
  // A same name: nothing more.
  EXPECT_EQ(S_OK, drop({u"D:\\in\\three.lnk"}, LXDROP_DATAOBJECT));
  // A contact of that name already exists, so the count stays at three and no renamed copy is
  // added.
  EXPECT_EQ(before + 1, m_data->Ids().size());
  // Signed out: nothing.
  sim::presence::SetLoginStatus(1);
  EXPECT_EQ(S_OK, drop({u"D:\\in\\two.lnk"}, LXDROP_DATAOBJECT));
  EXPECT_FALSE(fs::exists(HostPath(m_folder + u"two.lnk")));
}

}  // namespace
}  // namespace pandrel::test
