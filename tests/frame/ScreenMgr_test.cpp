#include "frame/ScreenMgr.h"

#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "core/ConfigInfoRegister.h"
#include "core/EventId.h"
#include "core/ExportedApi.h"
#include "infohub/infohub_sim.h"
#include "winapi/clock.h"
#include "winapi/clock_sim.h"
#include "winapi/desktop_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kWindows = 0;
constexpr int kMirror = 0x10001;
constexpr int kApp = 0x10002;
constexpr int kGuide = 0x10003;
constexpr int kNavigate = 0x10004;

// Writes the screen events into the journal: "begin 0 65537", "wanted
// 65537", "end 0 65537", "added 65537", "removed 65537".
class ScreenEvents {
 public:
  ScreenEvents() {
    m_ids[0] = AddEventHandler(EventId::kScreenSwitchBegin, this, &ScreenEvents::OnBegin);
    m_ids[1] = AddEventHandler(EventId::kScreenSwitchEnd, this, &ScreenEvents::OnEnd);
    m_ids[2] = AddEventHandler(EventId::kScreenFrameWanted, this, &ScreenEvents::OnWanted);
    m_ids[3] = AddEventHandler(EventId::kScreenAdded, this, &ScreenEvents::OnAdded);
    m_ids[4] = AddEventHandler(EventId::kScreenRemoved, this, &ScreenEvents::OnRemoved);
  }
  ~ScreenEvents() {
    for (EventBus::HandlerId id : m_ids) EventBus::RemoveHandlerById(id);
  }

 private:
  static bool Note(const std::string& line) {
    Journal().push_back(line);
    return true;
  }
  bool OnBegin(int from, int to) { return Note("begin " + std::to_string(from) + " " + std::to_string(to)); }
  bool OnEnd(int from, int to) { return Note("end " + std::to_string(from) + " " + std::to_string(to)); }
  bool OnWanted(int key, ILXFrame**) { return Note("wanted " + std::to_string(key)); }
  bool OnAdded(int key) { return Note("added " + std::to_string(key)); }
  bool OnRemoved(int key) { return Note("removed " + std::to_string(key)); }

  EventBus::HandlerId m_ids[5]{};
};

class ScreenMgrTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
  }
  void TearDown() override {
    FrameFixture::TearDown();
    m_fakes.reset();
  }

  // The frame with the five fake screens, the deferred Init done.
  CScreenMgr* Start() {
    Desk_Init();
    RunUntilIdle();
    Journal().clear();
    return Singlton<CDesktopFrame>::Instance()->GetScreenMgr();
  }

  static size_t Hotkeys() { return sim::desktop::TaskbarHotkeys().size(); }

  std::unique_ptr<FakeAddinScope> m_fakes;
};

TEST(ScreenListTest, KeysIdsAndNeighbours) {
  ScreenList list;
  ScreenInfo info;
  info.title = u"first";
  EXPECT_EQ(list.Add(&info, 1, 1, 1), kMirror);
  ScreenInfo other;
  other.title = u"second";
  EXPECT_EQ(list.Add(&other, 9, 1, 1), -1) << "a taken key";
  EXPECT_EQ(list.Add(nullptr, 2, 1, 2), -1) << "a null info";
  EXPECT_EQ(list.GetScreenId(kMirror), 1) << "the first record stays";
  ScreenInfo read;
  ASSERT_EQ(list.GetInfo(kMirror, &read), 1);
  EXPECT_TRUE(read.title == u"first");
  EXPECT_EQ(list.GetInfo(kMirror, nullptr), 0);
  EXPECT_EQ(list.GetInfo(kApp, &read), 0);

  EXPECT_EQ(list.Add(&info, 0, 0, 0), kWindows);
  EXPECT_EQ(list.Add(&info, 7, 1, 9), 0x10009);
  EXPECT_EQ(list.Add(&info, 7, 1, 5), 0x10005);
  EXPECT_EQ(list.KeyOfScreenId(7), 0x10005) << "the smaller key of two with the same id";
  EXPECT_EQ(list.KeyOfScreenId(42), -1);
  EXPECT_EQ(list.GetOrder(0x10009), 9);
  EXPECT_EQ(list.GetOrder(0x10008), -1);
  EXPECT_EQ(list.GetScreenId(0x10008), -1);

  list.SetCurrent(kWindows);
  EXPECT_EQ(list.PrevKey(), -1);
  EXPECT_EQ(list.NextKey(), kMirror);
  list.SetCurrent(0x10005);
  EXPECT_EQ(list.PrevKey(), kMirror);
  EXPECT_EQ(list.NextKey(), 0x10009);
  list.SetCurrent(0x10009);
  EXPECT_EQ(list.NextKey(), -1);
  list.SetCurrent(0x10008);
  EXPECT_EQ(list.NextKey(), -1) << "a current key no screen has";
  EXPECT_EQ(list.PrevKey(), -1);

  EXPECT_EQ(list.Remove(kMirror), 1);
  EXPECT_EQ(list.Remove(kMirror), 0);
  EXPECT_EQ(list.GetCurrent(), 0x10008) << "removing leaves the current key alone";
}

TEST_F(ScreenMgrTest, FacadeAnswersItsFixedValuesWithoutTheFrame) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "before Desk_Init" : "after Desk_Exit");
    ScreenInfo info;
    RECT rect{1, 2, 3, 4};
    int hidden = 1;
    ILXFrame* background = reinterpret_cast<ILXFrame*>(0x1);
    EXPECT_EQ(Desk_GetCurrentScreen(), -1);
    EXPECT_EQ(Desk_GetScreenId(0), -1);
    EXPECT_EQ(Desk_GetScreenOrder(kMirror), -1);
    EXPECT_EQ(Desk_AddScreen(&info, 1, 1, 1), -1);
    EXPECT_EQ(Desk_GetScreenInfo(0, &info), 0);
    EXPECT_EQ(Desk_ShowOrvixScreens(), 0);
    EXPECT_EQ(Desk_SwitchToScreen(kMirror), 0);
    EXPECT_EQ(Desk_SwitchToScreenId(1), 0);
    EXPECT_EQ(Desk_SetWallPaper(1, nullptr, 0, 1, 0), 0);
    EXPECT_EQ(Desk_SetWallPaperByAddin(1, nullptr, 0, 1, false), 0);
    EXPECT_EQ(Desk_RevertWallPaper(), 0);
    EXPECT_EQ(Desk_TrayAddMenuItem(u"x", nullptr, 0, 1), -1);
    EXPECT_EQ(Desk_TrayPushState(u"x", 0), -1);
    EXPECT_EQ(Desk_TrayGetTopState(), -1);
    EXPECT_FALSE(Desk_TrayCheckMenuItem(1, true));
    EXPECT_EQ(Desk_GetNavButtonRectById(1, &rect), 0);
    EXPECT_EQ(Desk_GetNavButtonRect(kMirror, &rect), 0);
    EXPECT_EQ(Desk_GetToolbarElementState(4, &rect, &hidden), 0);
    EXPECT_EQ(Desk_AddToolbarElement(nullptr, 1, 1), 0);
    EXPECT_EQ(Desk_GetTitleBarOwner(nullptr), 0);
    Desk_GetBackgroundElement(&background);
    EXPECT_EQ(background, reinterpret_cast<ILXFrame*>(0x1)) << "out left untouched";
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(hidden, 1);
    // The setters do nothing.
    Desk_RemoveScreen(kMirror);
    Desk_SwitchToNextScreen();
    Desk_SwitchToPrevScreen();
    Desk_SetSwitchOption(nullptr);
    Desk_LoadScreenAddins();
    Desk_UnloadScreenAddins();
    Desk_LoadToolbarAddins();
    Desk_UnloadToolbarAddins();
    Desk_TrayRemoveMenuItem(1);
    Desk_TrayRemoveState(1);
    Desk_TraySetStateText(1, u"x");
    Desk_TrayShowBalloon(u"t", u"x", nullptr, 1000);
    EXPECT_THAT(Journal(), IsEmpty());
    if (round == 0) {
      Desk_Init();
      Desk_Exit();
      Journal().clear();
    }
  }
}

TEST_F(ScreenMgrTest, TheStartUpSwitchDecidesTheFirstScreen) {
  ASSERT_TRUE(Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(true));
  Desk_Init();
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror);
  Desk_Exit();
  ASSERT_TRUE(Singlton<ConfigInfoRegister>::Instance()->SetSwitchScreenOnStart(false));
  Desk_Init();
  EXPECT_EQ(Desk_GetCurrentScreen(), kWindows);
}

TEST_F(ScreenMgrTest, ASwitchFiresBeginAndEndAroundTheAnimationWithTheOldAndNewKeys) {
  CScreenMgr* screens = Start();
  ScreenEvents events;
  EXPECT_EQ(screens->SwitchToScreen(kMirror, 0), kMirror);
  EXPECT_THAT(Journal(), ElementsAre("wanted 65537", "begin 0 65537", "end 0 65537"));
  Journal().clear();
  screens->SwitchToScreen(kGuide, 0);
  EXPECT_THAT(Journal(), ElementsAre("wanted 65539", "begin 65537 65539", "end 65537 65539"));
  Journal().clear();
  // The Windows desktop never gets an element, so it is asked for every time.
  screens->SwitchToScreen(kWindows, 0);
  EXPECT_THAT(Journal(), ElementsAre("wanted 0", "begin 65539 0", "end 65539 0"));
  Journal().clear();

  // Unknown keys, -1 and the current key switch nothing.
  for (int key : {-1, 0x10009, kWindows}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(screens->SwitchToScreen(key, 0), kWindows);
  }
  EXPECT_THAT(Journal(), IsEmpty());
}

TEST_F(ScreenMgrTest, RequestsStampedBeforeTheEndOfTheLastSwitchAreDropped) {
  CScreenMgr* screens = Start();
  screens->SwitchToScreen(kMirror, 0);
  const DWORD end = screens->Animation().GetLastSwitchTick();
  EXPECT_EQ(screens->SwitchToScreen(kApp, end - 100), kMirror) << "a click made during the animation";
  EXPECT_EQ(screens->SwitchToScreen(kApp, end), kMirror);
  EXPECT_EQ(screens->SwitchToScreen(kApp, end + 1), kApp);
  // Time 0 is never too old.
  EXPECT_EQ(screens->SwitchToScreen(kGuide, 0), kGuide);
}

TEST_F(ScreenMgrTest, MessageTimesAreComparedAcrossTheTickWrap) {
  struct Row {
    const char* name;
    uint64_t startTick;   // the tick before the first switch
    int64_t stampOffset;  // the request's time relative to the end of that switch
    int expected;
  } rows[] = {
      {"switch ends before the wrap, request after it", 0xFFFFFC00ull, 0x400, kApp},
      {"switch ends after the wrap, request before it", 0xFFFFFFF0ull, -0x300, kMirror},
      {"far from the wrap, newer request", 0x10000000ull, 5, kApp},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Desk_Exit();
    sim::clock::SetTick(row.startTick);
    CScreenMgr* screens = Start();
    screens->SwitchToScreen(kMirror, 0);
    const DWORD end = screens->Animation().GetLastSwitchTick();
    EXPECT_EQ(screens->SwitchToScreen(kApp, static_cast<DWORD>(end + row.stampOffset)), row.expected);
  }
}

TEST_F(ScreenMgrTest, LeavingTheWindowsDesktopSendsTheMinimiseAllHotkey) {
  CScreenMgr* screens = Start();
  const size_t before = Hotkeys();
  screens->SwitchToScreen(kMirror, 0);
  ASSERT_EQ(Hotkeys(), before + 1);
  EXPECT_EQ(sim::desktop::TaskbarHotkeys().back(), 501u);
  screens->SwitchToScreen(kApp, 0);
  screens->SwitchToScreen(kWindows, 0);
  EXPECT_EQ(Hotkeys(), before + 1) << "only leaving the Windows desktop minimises";
}

TEST_F(ScreenMgrTest, TheScreenLeftForTheWindowsDesktopIsRememberedAndShownAgain) {
  CScreenMgr* screens = Start();
  EXPECT_EQ(screens->RememberedKey(), -1);

  // Nothing remembered: the mirror screen; the hotkey goes twice (once by
  // the request, once by leaving the Windows desktop).
  size_t before = Hotkeys();
  EXPECT_EQ(screens->ShowOrvixScreens(), kMirror);
  EXPECT_EQ(Hotkeys(), before + 2);

  screens->SwitchToScreen(kNavigate, 0);
  screens->SwitchToScreen(kWindows, 0);
  EXPECT_EQ(screens->RememberedKey(), kNavigate);
  FreshMessageTime();
  EXPECT_EQ(screens->ShowOrvixScreens(), kNavigate);

  // On a platform screen the request only minimises.
  before = Hotkeys();
  Journal().clear();
  ScreenEvents events;
  EXPECT_EQ(screens->ShowOrvixScreens(), kNavigate);
  EXPECT_EQ(Hotkeys(), before + 1);
  EXPECT_THAT(Journal(), IsEmpty());
}

TEST_F(ScreenMgrTest, TheExportFollowsTheSameRules) {
  CScreenMgr* screens = Start();
  screens->SwitchToScreen(kApp, 0);
  const size_t before = Hotkeys();
  EXPECT_EQ(ODOpenOrvixScreen(), kApp);
  EXPECT_EQ(Hotkeys(), before + 1);
  EXPECT_EQ(Desk_GetCurrentScreen(), kApp);

  screens->SwitchToScreen(kWindows, 0);
  FreshMessageTime();
  EXPECT_EQ(ODOpenOrvixScreen(), kApp);
  EXPECT_EQ(ODGetDesktopPage(), 2);
}

TEST_F(ScreenMgrTest, ClickReportsAndStayCountersGoByScreenOrder) {
  CScreenMgr* screens = Start();
  auto counter = [](int order) { return sim::infohub::ReportBuf(0x8001E82 + 3 * order, 0x1000000, 1); };
  const size_t reportsBefore = sim::infohub::ButtonReports().size();

  screens->SwitchToScreen(kMirror, 0);
  AdvanceAndRun(200);
  screens->SwitchToScreen(kApp, 0);  // well under a second on the mirror screen
  EXPECT_FALSE(counter(1).has_value());
  AdvanceAndRun(2500);
  screens->SwitchToScreen(kMirror, 0);
  ASSERT_TRUE(counter(2).has_value());
  EXPECT_EQ(*counter(2), (std::vector<uint8_t>{0, 2}));

  std::vector<std::string> reports = sim::infohub::ButtonReports();
  reports.erase(reports.begin(), reports.begin() + static_cast<std::ptrdiff_t>(reportsBefore));
  EXPECT_THAT(reports, ElementsAre("0x8001e84", "0x8001e87", "0x8001e84"));
}

TEST_F(ScreenMgrTest, AStayLongerThanTheCounterHoldsIsCapped) {
  CScreenMgr* screens = Start();
  screens->SwitchToScreen(kApp, 0);
  AdvanceAndRun(1000);
  // 70000 s on the app screen: the counter keeps 65535, not 70000's low 16
  // bits (4464).
  sim::clock::Advance(70000ull * 1000);
  screens->SwitchToScreen(kMirror, 0);
  EXPECT_EQ(sim::infohub::ReportBuf(0x8001E82 + 3 * 2, 0x1000000, 1), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST_F(ScreenMgrTest, ScreensWithAnOrderAboveFourGetNoReports) {
  CScreenMgr* screens = Start();
  ScreenInfo info;
  const int key = screens->AddScreen(&info, 9, 1, 7);
  const size_t reportsBefore = sim::infohub::ButtonReports().size();
  screens->SwitchToScreen(key, 0);
  EXPECT_EQ(sim::infohub::ButtonReports().size(), reportsBefore);
  AdvanceAndRun(3000);
  screens->SwitchToScreen(kMirror, 0);
  EXPECT_FALSE(sim::infohub::ReportBuf(0x8001E82 + 3 * 7, 0x1000000, 1).has_value());
}

TEST_F(ScreenMgrTest, AddAndRemoveFireOnlyForWhatChanged) {
  CScreenMgr* screens = Start();
  ScreenEvents events;
  ScreenInfo info;
  EXPECT_EQ(screens->AddScreen(&info, 5, 2, 1), 0x20001);
  EXPECT_EQ(screens->AddScreen(&info, 5, 2, 1), -1);
  screens->RemoveScreen(0x20001);
  screens->RemoveScreen(0x20001);
  screens->RemoveScreen(0x7777);
  EXPECT_THAT(Journal(), ElementsAre("added 131073", "removed 131073"));
}

TEST_F(ScreenMgrTest, NextAndPreviousFollowTheKeys) {
  CScreenMgr* screens = Start();
  FreshMessageTime();
  Desk_SwitchToNextScreen();
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror);
  FreshMessageTime();
  Desk_SwitchToNextScreen();
  EXPECT_EQ(Desk_GetCurrentScreen(), kApp);
  FreshMessageTime();
  Desk_SwitchToPrevScreen();
  EXPECT_EQ(Desk_GetCurrentScreen(), kMirror);
  screens->SwitchToScreen(kNavigate, 0);
  FreshMessageTime();
  Desk_SwitchToNextScreen();
  EXPECT_EQ(Desk_GetCurrentScreen(), kNavigate) << "the last screen has no next";
}

TEST_F(ScreenMgrTest, TheAsyncWindowSwitchesOnlyOnRequestsThisProcessPosted) {
  CScreenMgr* screens = Start();
  HWND window = screens->AsyncWindow();
  ASSERT_NE(window, nullptr);
  WCHAR className[64]{};
  GetClassNameW(window, className, 64);
  EXPECT_EQ(std::u16string(className), u"screenmgr_asyncwindow");
  EXPECT_EQ(GetParent(window), nullptr);

  ASSERT_TRUE(screens->PostSwitch(kApp, 0));
  EXPECT_EQ(screens->GetCurrent(), kWindows) << "posted, not sent";
  RunUntilIdle();
  EXPECT_EQ(screens->GetCurrent(), kApp);

  // The same message from anyone else is passed by.
  PostMessageW(window, CScreenMgr::kAsyncSwitchMessage, static_cast<WPARAM>(kMirror), 0);
  RunUntilIdle();
  EXPECT_EQ(screens->GetCurrent(), kApp);

  // A posted request keeps its time check.
  const DWORD end = screens->Animation().GetLastSwitchTick();
  ASSERT_TRUE(screens->PostSwitch(kMirror, end - 1));
  RunUntilIdle();
  EXPECT_EQ(screens->GetCurrent(), kApp);
}

}  // namespace
}  // namespace pandrel::test
