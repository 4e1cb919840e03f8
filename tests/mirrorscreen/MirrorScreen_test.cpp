// The mirror screen control over real threads and inotify: the first read
// handed over, a new file shown with its mark, the big grid's cells, the
// screen built twice on one model, the show-desk switch, and switching away.
#include <atomic>
#include <thread>

#include "MirrorTestSupport.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "infohub/infohub_sim.h"
#include "uikit/LXEdit.h"
#include "winapi/debug_sim.h"
#include "winapi/input.h"
#include "winapi/input_state.h"
#include "winapi/window.h"
#include "itemgrid/JointSelector.h"
#include "mirrorscreen/MRItemListCtrl.h"
#include "mirrorscreen/MirrorScreen.h"

namespace pandrel::test {
namespace {

std::u16string OnDesktop(const std::u16string& name) { return std::u16string(kUserDesktop) + u"\\" + name; }

class MirrorScreenTest : public MirrorFixture {
 protected:
  void SetUp() override {
    MirrorFixture::SetUp();
    MakeFolder(kUserDesktop);
    MakeFolder(kCommonDesktop);
    MakeModel();
    // The screen makes its own big grid.
    model->m_pDesktopList.Release();
    CMirrorScreen::ModelOverride() = model.get();
  }
  void TearDown() override {
    Drop();
    CMirrorScreen::ModelOverride() = nullptr;
    MirrorFixture::TearDown();
  }
  CMirrorScreen* Build() {
    ATL::CComObject<CMirrorScreen>* object = nullptr;
    EXPECT_EQ(S_OK, ATL::CComObject<CMirrorScreen>::CreateInstance(&object));
    screen = object;
    EXPECT_EQ(S_OK, object->Initialize(window, 0));
    object->SetOwnerValue(0x10001);
    EXPECT_TRUE(RunUntil([&] { return model->m_bFirstReadApplied.load(); }));
    return object;
  }
  void Drop() {
    if (!screen) return;
    (void)screen->Destroy();
    screen.Release();
  }
  std::vector<std::u16string> BigGrid() { return Names(DesktopIds()); }

  ATL::CComPtr<IMirrorScreen> screen;
};

TEST_F(MirrorScreenTest, TheFirstReadIsShownAndANewFileArrivesWithItsMark) {
  MakeFile(OnDesktop(u"old.txt"));
  Build();
  EXPECT_FALSE(model->m_bBusy);
  ASSERT_NE(nullptr, model->GetFenceMap().at(2).frame);
  EXPECT_EQ((std::vector<std::u16string>{u"old.txt"}), Names(Fake(model->GetFenceMap().at(2))->Ids()));
  MakeFile(OnDesktop(u"fresh.txt"));
  ASSERT_TRUE(RunUntil([&] {
    const auto names = BigGrid();
    return std::find(names.begin(), names.end(), u"fresh.txt") != names.end() && !model->m_bBusy;
  }));
  const UINT32 id = model->FindItemsByPath(OnDesktop(u"fresh.txt")).at(0);
  // The grid lights the new file's cell, and the item is new no more.
  ATL::CComPtr<IOrvixItem> cell;
  model->GetItemMgr()->GetItem(id, &cell, false);
  ASSERT_TRUE(cell);
  EXPECT_EQ(1u, FakeOrvixItem::Of(cell)->highlight);
  DesktopItemInfo info;
  ASSERT_TRUE(model->GetItemInfo(id, &info));
  EXPECT_EQ(kDesktopItemKnown, info.state);
  EXPECT_NE(std::string::npos, ReadHost(CacheFile()).find("fresh.txt"));
}

// The screen's big grid is the mirror's own list, as wide as the screen, and
// holds a cell for every item of the big grid: a list left without a width
// lays out and creates nothing, and the screen shows an empty desktop.
TEST_F(MirrorScreenTest, TheBigGridSpansTheScreenAndHoldsACellPerItem) {
  ASSERT_EQ(S_OK, window->Show(SW_SHOWNA));
  Build();
  for (const char16_t* name : {u"one.txt", u"two.txt", u"three.txt"}) MakeFile(OnDesktop(name));
  ASSERT_TRUE(RunUntil([&] { return BigGrid().size() >= 3 && !model->m_bBusy; }));
  ASSERT_TRUE(model->m_pDesktopList);
  EXPECT_NE(nullptr, dynamic_cast<MRItemListCtrl*>(model->m_pDesktopList.p));
  ATL::CComQIPtr<ILXFrame> frame(model->m_pDesktopList);
  ASSERT_TRUE(frame);
  SIZE size{};
  ASSERT_EQ(S_OK, frame->GetSize(&size));
  EXPECT_EQ(800, size.cx);
  EXPECT_EQ(static_cast<int>(DesktopIds().size()), model->m_pDesktopList->GetItemCount());
}

// A second screen on the same model (after a shell restart) starts from the
// cache once: no item twice, no frame of the first screen left.
TEST_F(MirrorScreenTest, BuildTeardownBuildLoadsTheCachedLayoutOnce) {
  MakeFile(OnDesktop(u"a.txt"));
  MakeFolder(OnDesktop(u"dir"));
  Build();
  const size_t items = model->m_items.size();
  Drop();
  EXPECT_TRUE(model->m_items.empty());
  EXPECT_TRUE(model->GetFenceMap().empty());
  Build();
  EXPECT_EQ(items, model->m_items.size());
  std::set<std::u16string> paths;
  for (const auto& [id, item] : model->m_items) EXPECT_TRUE(paths.insert(item.wsFullPath).second);
  ItemIdVector shown = DesktopIds();
  for (const auto& [id, fence] : model->GetFenceMap()) {
    ASSERT_TRUE(fence.frame);
    const auto ids = Fake(fence)->Ids();
    shown.insert(shown.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(items, std::set<UINT32>(shown.begin(), shown.end()).size());
  EXPECT_EQ(items, shown.size());
}

TEST_F(MirrorScreenTest, IsShowDeskZeroHidesTheDesktopFrame) {
  ASSERT_TRUE(MRIni::SetInt(MRIni::kIsShowDesk, 0));
  CMirrorScreen* built = Build();
  EXPECT_FALSE(built->IsShowDesk());
  ASSERT_NE(nullptr, built->GetDesktopFrame());
  BOOL visible = TRUE;
  (void)built->GetDesktopFrame()->IsVisible(&visible);
  EXPECT_FALSE(visible);
}

TEST_F(MirrorScreenTest, SwitchingAwayDisablesJointSelectionAndBackEnablesIt) {
  CMirrorScreen* built = Build();
  ASSERT_NE(nullptr, model->m_pJointSelector);
  EXPECT_TRUE(built->OnSwitchBegin(0x10001, 0x20002));
  EXPECT_FALSE(model->m_pJointSelector->IsEnabled());
  EXPECT_TRUE(built->OnSwitchBegin(0x20002, 0x10001));
  EXPECT_TRUE(model->m_pJointSelector->IsEnabled());
}

// The UI thread sorts, saves and inserts while the desktop floods with
// changes; the screen is torn down in the middle of it.
TEST_F(MirrorScreenTest, AFloodOfChangesBesideTheUserInterfaceAndATeardownMidway) {
  Build();
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 400 && !stop; ++i) {
      const std::u16string name = u"flood" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                                  std::u16string(1, static_cast<char16_t>(u'a' + i / 26)) + u".txt";
      MakeFile(OnDesktop(name));
      if (i % 3 == 0) std::filesystem::remove(HostPath(OnDesktop(name)));
    }
  });
  for (int round = 0; round < 40; ++round) {
    ItemIdVector ids = DesktopIds();
    std::sort(ids.rbegin(), ids.rend());
    if (!ids.empty()) (void)model->GetDesktopLogic()->ResetItemIds(ids);
    model->Save();
    DesktopItemInfo extra;
    extra.id = model->NewItemId();
    extra.type = 4;
    extra.name = u"ui";
    extra.wsFullPath = OnDesktop(u"ui-made.txt");
    (void)model->AddItem(extra.id, &extra);
    (void)model->GetDesktopLogic()->InsertItemIds({extra.id}, static_cast<UINT32>(-1), false);
    RunUntilIdle();
  }
  Drop();
  stop = true;
  writer.join();
  EXPECT_TRUE(model->m_changeQueue.empty());
  EXPECT_TRUE(model->m_items.empty());
}

// The screen sets its layout statistics as counters when it is built: the
// big grid's cached items, every item, the first five fences' extents,
// columns and screen cells, the fences and their items; a fence showing its
// scroll bar sends a click report.
TEST_F(MirrorScreenTest, TheLayoutStatisticsAreSetAsCountersWhenTheScreenIsBuilt) {
  const auto counter = [](DWORD id) { return sim::infohub::ReportBuf(id, 0x1000000, 1); };
  const auto value = [](size_t n) {
    return std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{static_cast<uint8_t>(n >> 8),
                                                                    static_cast<uint8_t>(n & 0xFF)});
  };
  const auto scrollReports = [] {
    const auto all = sim::infohub::ButtonReports();
    return std::count(all.begin(), all.end(), std::string("0x8001ea1"));
  };
  for (const char16_t* name : {u"a.txt", u"b.txt", u"c.doc"}) MakeFile(OnDesktop(name));
  MakeFolder(OnDesktop(u"dir"));
  // The first start has no cache: nothing of the big grid to count.
  Build();
  EXPECT_FALSE(counter(0x8001ea6).has_value());
  EXPECT_EQ(0, scrollReports());
  // a.txt goes from its fence to the big grid, and the cache keeps it there.
  const ItemIdVector moved = model->FindItemsByPath(OnDesktop(u"a.txt"));
  ASSERT_EQ(1u, moved.size());
  for (auto& [id, fence] : model->GetFenceMap()) (void)fence.frame->GetItemListLogic()->RemoveItemIds(moved, true);
  ASSERT_TRUE(model->GetDesktopLogic()->InsertItemIds(moved, static_cast<UINT32>(-1), false));
  model->Save();
  Drop();

  struct Row {
    const char* name;
    std::map<INT32, FakeFenceStats> stats;
    long scrollReports;
  };
  const Row rows[] = {
      {"no scroll bar", {{0, {FALSE, 120, 3, 0x0102}}, {2, {FALSE, 250, 4, 0x0304}}}, 0},
      {"fence 1 shows its scroll bar", {{1, {TRUE, 90, 2, 7}}}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fenceStats = row.stats;
    const long before = scrollReports();
    Build();
    ASSERT_FALSE(model->GetDesktopIds().empty());
    EXPECT_EQ(value(model->GetDesktopIds().size()), counter(0x8001ea6));
    EXPECT_EQ(value(model->GetAllItemIds().size()), counter(0x8001ea0));
    size_t fenced = 0;
    for (const auto& [id, fence] : model->GetFenceMap()) fenced += fence.itemIds.size();
    ASSERT_GT(fenced, 0u);
    EXPECT_EQ(value(model->GetFenceMap().size()), counter(0x8001ea5));
    EXPECT_EQ(value(fenced), counter(0x8001ea7));
    for (INT32 id = 0; id < 5; ++id) {
      SCOPED_TRACE(id);
      const auto it = row.stats.find(id);
      const FakeFenceStats stats = it != row.stats.end() ? it->second : FakeFenceStats{};
      EXPECT_EQ(value(stats.extent), counter(0x8001ed5 + id));
      EXPECT_EQ(value(stats.columns), counter(0x8001ed0 + id));
      EXPECT_EQ(value(stats.screenCell), counter(0x8001eda + id));
    }
    EXPECT_EQ(before + row.scrollReports, scrollReports());
    Drop();
  }
}

// The end of a switch writes the sizes of the screen, its desktop frame and
// its big grid to the debug output.
TEST_F(MirrorScreenTest, TheEndOfASwitchWritesTheSizesToTheDebugOutput) {
  CMirrorScreen* built = Build();
  const size_t before = sim::winapi::DebugOutput().size();
  FireEventTwoInts(EventId::kScreenSwitchEnd, 0, 0x10001);
  const auto lines = sim::winapi::DebugOutput();
  ASSERT_EQ(before + 1, lines.size());
  SIZE screenSize{}, desktop{}, grid{};
  ASSERT_EQ(S_OK, built->GetSize(&screenSize));
  ASSERT_EQ(S_OK, model->m_pDesktopList->GetSize(&grid));
  ASSERT_EQ(S_OK, built->GetDesktopFrame()->GetSize(&desktop));
  const auto number = [](LONG n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  };
  const auto text = [&](const SIZE& s) { return u"(" + number(s.cx) + u"," + number(s.cy) + u")"; };
  EXPECT_EQ(u"CMirrorScreen:" + text(screenSize) + u", DesktopFrame:" + text(desktop) + u", DesktopItemListCtrl:" +
                text(grid),
            lines.back());
  EXPECT_GT(grid.cx, 0);
}

// Ctrl+V pastes files only from the background; typed into a rename edit
// box it is the box's.
TEST_F(MirrorScreenTest, CtrlVPastesFromTheBackgroundOnlyAndLeftPressesCommitRenames) {
  CMirrorScreen* built = Build();
  ATL::CComPtr<ILXElement> edit;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Edit, __uuidof(ILXElement), reinterpret_cast<void**>(&edit)));
  winapi::internal::SetKeyState(VK_CONTROL, true);
  struct Row {
    const char* what;
    ILXElement* sender;
    UINT key;
    size_t reports;
  };
  const Row rows[] = {
      {"in a rename edit box", edit, 'V', 0},
      {"on the background", built, 'V', 1},
      {"another key", built, 'C', 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const size_t before = sim::infohub::ButtonReports().size();
    LXMessage message{};
    message.words[0] = LXM_KEYDOWN;
    message.words[4] = row.key;
    BOOL handled = FALSE;
    LXWORD result = 0;
    (void)built->HandleMessage(row.sender, &message, &handled, &result, 0);
    const auto reports = sim::infohub::ButtonReports();
    ASSERT_EQ(before + row.reports, reports.size());
    if (row.reports != 0) {
      EXPECT_EQ("0x8001ebb", reports.back());
    }
  }
  winapi::internal::SetKeyState(VK_CONTROL, false);
  LXMessage press{};
  press.words[0] = LXM_LBUTTONDOWN;
  BOOL handled = FALSE;
  LXWORD result = 0;
  EXPECT_EQ(0, built->HandleMessage(built, &press, &handled, &result, 0));
}

}  // namespace
}  // namespace pandrel::test
