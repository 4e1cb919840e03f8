// The mirror screen control over real threads and inotify: the first read
// handed over, a new file shown with its mark, the big grid's cells, the
// screen built twice on one model, the show-desk switch, and switching away.
#include <atomic>
#include <thread>

#include "MirrorTestSupport.h"
#include "infohub/infohub_sim.h"
#include "uikit/LXEdit.h"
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
  DesktopItemInfo info;
  ASSERT_TRUE(model->GetItemInfo(id, &info));
  EXPECT_EQ(kDesktopItemNew, info.state);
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
