#include "frame/DesktopFrame.h"

#include <gmock/gmock.h>

#include "FrameTestSupport.h"
#include "core/DesktopLifecycle.h"
#include "core/ExportedApi.h"
#include "core/ShellAidBinding.h"
#include "frame/AddinManager.h"
#include "frame/ScreenMgr.h"
#include "infohub/infohub_sim.h"
#include "uikit/LXElement.h"
#include "winapi/desktop_sim.h"
#include "winapi/region.h"
#include "winapi/region_sim.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kMirror = 0x10001;

class FakeTitleBar : public ITitleBar {
 public:
  FakeTitleBar() { Journal().push_back("TitleBar made"); }
  ~FakeTitleBar() override { Journal().push_back("TitleBar deleted"); }
  void Init() override { Journal().push_back("TitleBar Init"); }
  void Show() override { Journal().push_back("TitleBar Show"); }
  void Rebuild() override {}
  HWND GetWindowHandle() override { return nullptr; }
  int GetNavButtonRect(int key, RECT* rect) override {
    Journal().push_back("NavButtonRect " + std::to_string(key));
    if (key != kMirror || !rect) return 1;
    *rect = RECT{100, 10, 140, 50};
    return 1;
  }
  int GetOwnerElement(ILXElement**) override { return 1; }
  int AddElement(ILXElement*, int group, int order) override {
    Journal().push_back("AddElement " + std::to_string(group) + " " + std::to_string(order));
    return 1;
  }
  int GetToolbarElementState(int key, RECT* rect, int* hidden) override {
    if (key != 0x10004) return 1;  // unknown keys leave the caller's values
    if (rect) *rect = RECT{1, 1, 2, 2};
    if (hidden) *hidden = 0;
    return 1;
  }
};

class FakeTray : public ITray {
 public:
  FakeTray() { Journal().push_back("Tray made"); }
  ~FakeTray() override { Journal().push_back("Tray deleted"); }
  void Start() override { Journal().push_back("Tray Start"); }
  int AddMenuItem(LPCWSTR, LPCWSTR, int group, int order) override { return group << 16 | order; }
  void RemoveMenuItem(int id) override { Journal().push_back("RemoveMenuItem " + std::to_string(id)); }
  bool SetMenuItemFlag(int id, bool) override { return id == 3; }
  int PushState(LPCWSTR, int) override { return 7; }
  int GetTopState() override { return 7; }
  void RemoveState(int) override {}
  void SetStateText(int, LPCWSTR) override {}
  void ShowBalloon(LPCWSTR, LPCWSTR, LPCWSTR, int timeoutMs) override {
    Journal().push_back("Balloon " + std::to_string(timeoutMs));
  }
};

void RecordStep(const char* step, void*) { Journal().push_back(std::string("step ") + step); }

class DesktopFrameTest : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    m_titleBar = DesktopPartFactories::SetTitleBar([]() -> ITitleBar* { return new FakeTitleBar(); });
    m_tray = DesktopPartFactories::SetTray([]() -> ITray* { return new FakeTray(); });
  }
  void TearDown() override {
    DesktopLifecycle::SetStepObserver(nullptr, nullptr);
    FrameFixture::TearDown();
    ShellAidBinding::Unload();
    DesktopPartFactories::SetTitleBar(m_titleBar);
    DesktopPartFactories::SetTray(m_tray);
    m_fakes.reset();
  }

  static CDesktopFrame* Frame() { return Singlton<CDesktopFrame>::Instance(); }

  std::unique_ptr<FakeAddinScope> m_fakes;
  TitleBarFactory m_titleBar = nullptr;
  TrayFactory m_tray = nullptr;
};

TEST_F(DesktopFrameTest, InitBringsThePartsUpInOrderAndDefersTheAddinsInit) {
  CDesktopFrame::SetStepObserver(&RecordStep, nullptr);
  Desk_Init();
  EXPECT_THAT(JournalOf("step"), ElementsAre("step CScreenMgr::Init", "step CTitleBar::Init", "step CTray::Start",
                                             "step AddinManager::Start", "step CTitleBar::Show",
                                             "step AddinManager::StartAsync"));
  EXPECT_THAT(JournalOf("Init"), ElementsAre("Init Bgk")) << "no other Init before Desk_Init returns";
  EXPECT_THAT(JournalOf("TitleBar"), ElementsAre("TitleBar made", "TitleBar Init", "TitleBar Show"));
  EXPECT_NE(Frame()->GetScreenMgr(), nullptr);
  EXPECT_NE(Frame()->GetTitleBar(), nullptr);
  EXPECT_NE(Frame()->GetTray(), nullptr);
  EXPECT_NE(Frame()->GetAddinManager(), nullptr);

  // A second Desk_Init replaces no living part.
  CScreenMgr* screens = Frame()->GetScreenMgr();
  Journal().clear();
  Desk_Init();
  EXPECT_EQ(Frame()->GetScreenMgr(), screens);
  EXPECT_THAT(JournalOf("step"), ElementsAre("step CTitleBar::Show", "step AddinManager::StartAsync"));
  EXPECT_THAT(JournalOf("Create"), IsEmpty());
}

TEST_F(DesktopFrameTest, WithoutTitleBarOrTrayTheFrameRunsAndTheFacadeAnswersTheirFixedValues) {
  DesktopPartFactories::SetTitleBar(nullptr);
  DesktopPartFactories::SetTray(nullptr);
  Desk_Init();
  EXPECT_EQ(Frame()->GetTitleBar(), nullptr);
  EXPECT_EQ(Frame()->GetTray(), nullptr);
  RECT rect{5, 5, 5, 5};
  EXPECT_EQ(Desk_GetNavButtonRectById(1, &rect), 0);
  EXPECT_EQ(rect.left, 5);
  EXPECT_EQ(Desk_TrayPushState(u"i", 0), -1);
  EXPECT_EQ(Desk_GetCurrentScreen(), 0);
}

TEST_F(DesktopFrameTest, TheFacadeForwardsToTheTitleBarAndTheTray) {
  Desk_Init();
  RECT rect{-1, -1, -1, -1};
  EXPECT_EQ(Desk_GetNavButtonRectById(1, &rect), 1);
  EXPECT_EQ(rect.left, 100);
  RECT untouched{-1, -1, -1, -1};
  Journal().clear();
  Desk_GetNavButtonRectById(42, &untouched);
  EXPECT_EQ(untouched.left, -1) << "a screen id nobody registered";
  EXPECT_THAT(Journal(), ElementsAre("NavButtonRect -1"));

  int hidden = 1;
  RECT toolbar{9, 9, 9, 9};
  Desk_GetToolbarElementState(4, &toolbar, &hidden);
  EXPECT_EQ(hidden, 1) << "key 4 (group 0, order 4) has no element: the preset flag stays";
  EXPECT_EQ(toolbar.left, 9);

  EXPECT_EQ(Desk_AddToolbarElement(nullptr, 1, 6), 1);
  EXPECT_EQ(Desk_TrayAddMenuItem(u"Exit", nullptr, 3, 12), (3 << 16) | 12);
  EXPECT_TRUE(Desk_TrayCheckMenuItem(3, true));
  EXPECT_FALSE(Desk_TrayCheckMenuItem(4, true));
  EXPECT_EQ(Desk_TrayPushState(u"i", 0), 7);
  EXPECT_EQ(Desk_TrayGetTopState(), 7);
  Desk_TrayShowBalloon(u"t", u"x", nullptr, 3000);
  Desk_TrayRemoveMenuItem(5);
  EXPECT_THAT(JournalOf("Balloon"), ElementsAre("Balloon 3000"));
  EXPECT_THAT(JournalOf("RemoveMenuItem"), ElementsAre("RemoveMenuItem 5"));
}

TEST_F(DesktopFrameTest, WallpaperRequestsReachTheWallpaperAddinWhenItIsLoaded) {
  Desk_Init();
  BSTR paths[1] = {SysAllocString(u"C:\\w\\a.jpg")};
  EXPECT_EQ(Desk_SetWallPaperByAddin(1, paths, 900, 1, true), 7);
  EXPECT_EQ(Desk_RevertWallPaper(), 1);
  EXPECT_THAT(JournalOf("SetWallPaper"), ElementsAre("SetWallPaper 1 900 1 1 0"));
  Desk_Exit();

  sim::env::SetCommandLine(u"host.exe sys/addin=0x1f");
  Desk_Init();
  EXPECT_EQ(Desk_SetWallPaperByAddin(1, paths, 900, 1, true), 0) << "bit 0x20 clear";
  EXPECT_EQ(Desk_RevertWallPaper(), 0);
  SysFreeString(paths[0]);
}

TEST_F(DesktopFrameTest, ScreenElementsLiveUnderTheBackgroundAndShowWhenCurrent) {
  FakeScreensHaveElements() = true;
  Desk_Init();
  RunUntilIdle();
  ILXFrame* background = nullptr;
  Desk_GetBackgroundElement(&background);
  ASSERT_NE(background, nullptr) << "built from desktopframe.xml|Background";
  RECT rect{};
  background->GetRect(&rect);
  EXPECT_EQ(rect.right - rect.left, 1920);
  EXPECT_EQ(rect.bottom - rect.top, 1080);

  CScreenMgr* screens = Frame()->GetScreenMgr();
  screens->SwitchToScreen(kMirror, 0);
  ILXFrame* mirror = nullptr;
  ASSERT_TRUE(screens->Screens().GetElement(kMirror, false, &mirror, nullptr));
  ILXFrame* parent = nullptr;
  ASSERT_TRUE(SUCCEEDED(mirror->GetParentFrame(&parent)));
  EXPECT_EQ(parent, background);
  parent->Release();
  BOOL hidden = TRUE;
  mirror->GetHidden(&hidden);
  EXPECT_FALSE(hidden);
  mirror->GetRect(&rect);
  EXPECT_EQ(rect.right, 1920);

  // Another screen's element is made hidden and shown by the switch; the old
  // one is hidden; no snapshot is left behind.
  screens->SwitchToScreen(0x10002, 0);
  mirror->GetHidden(&hidden);
  EXPECT_TRUE(hidden);
  LONG children = 0;
  background->GetChildCount(&children);
  EXPECT_EQ(children, 2);
  EXPECT_EQ(screens->Animation().SingleSnapshot(), nullptr);

  // Back to the Windows desktop: the host window hides, without a region.
  screens->SwitchToScreen(0, 0);
  HWND host = screens->Background().HostWindow();
  EXPECT_FALSE(IsWindowVisible(host));
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(host, &box), ERROR);
  mirror->Release();
  background->Release();
}

TEST_F(DesktopFrameTest, LeavingTheWindowsDesktopShowsTheHostWithoutARegion) {
  Desk_Init();
  CScreenMgr* screens = Frame()->GetScreenMgr();
  HWND host = screens->Background().HostWindow();
  ASSERT_FALSE(IsWindowVisible(host));
  screens->SwitchToScreen(kMirror, 0);
  EXPECT_TRUE(IsWindowVisible(host));
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(host, &box), ERROR);
  EXPECT_GT(sim::winapi::UpdateWindowCount(host), 1u) << "each step repaints";
  EXPECT_EQ(sim::winapi::LooseRegionCount(), 0u);
}

TEST_F(DesktopFrameTest, SetWallPaperReachesTheBackground) {
  Desk_Init();
  LPCWSTR none[] = {u"C:\\nothing.jpg"};
  EXPECT_EQ(Desk_SetWallPaper(1, none, 0, 1, 0), 1);
  EXPECT_EQ(Desk_SetWallPaper(1, nullptr, 0, 1, 0), 0);
  EXPECT_TRUE(Frame()->GetScreenMgr()->Background().GetWallPaper().CurrentPath() == u"C:\\nothing.jpg");
}

TEST_F(DesktopFrameTest, ExitTakesEverythingDownInOrderAndLeavesNothingBehind) {
  ODInitDesktopMgr();
  RunUntilIdle();
  CScreenMgr* screens = Frame()->GetScreenMgr();
  HWND host = screens->Background().HostWindow();
  HWND async = screens->AsyncWindow();
  ASSERT_TRUE(IsWindow(host));
  ASSERT_TRUE(IsWindow(async));

  Journal().clear();
  DesktopLifecycle::SetStepObserver(&RecordStep, nullptr);
  CDesktopFrame::SetStepObserver(&RecordStep, nullptr);
  ODExitDesktopMgr();

  std::vector<std::string> order;
  for (const std::string& line : Journal()) {
    if (line.rfind("Delete", 0) == 0) continue;
    order.push_back(line);
  }
  EXPECT_THAT(order, ElementsAre("step ConfigInfoRegister::CloseStorages", "step WidgetRectMgr::Exit",
                                 "step DesktopNotifyMgr::Uninit", "step COrvixItemUpdateMgr::Uninit",
                                 "step Desk_Exit", "step AddinManager::Stop", "Uninit Windows", "Uninit Mirror",
                                 "Uninit Guide", "Uninit Head", "Uninit App", "Uninit Navigate", "Uninit Bgk",
                                 "Uninit Search", "Uninit TrayMenu", "Uninit AppStore", "Uninit ConfigCenter",
                                 "Uninit Instructor", "step CTray::~CTray", "Tray deleted",
                                 "step CTitleBar::~CTitleBar", "TitleBar deleted", "step CScreenMgr::~CScreenMgr",
                                 "step DesktopMetrics::Release", "step OXUnInitAppPos",
                                 "step ClearShellAidHandlers"));

  EXPECT_FALSE(IsWindow(host));
  EXPECT_FALSE(IsWindow(async));
  EXPECT_EQ(sim::infohub::LoginCallbackCount(), 0u) << "no login hook of the frame is left";
  EXPECT_EQ(EventBus::Instance()->HandlerCount(EventId::kWorkAreaChanged), 0u);
  EXPECT_EQ(Desk_GetCurrentScreen(), -1);
  EXPECT_EQ(ODGetDesktopPage(), -1);

  // A second exit takes nothing down twice; nothing runs later.
  Journal().clear();
  Desk_Exit();
  AdvanceAndRun(5000);
  EXPECT_THAT(JournalOf("Uninit"), IsEmpty());
  // The unload's teardown (the fixture) then frees the frame object; the
  // leak check of this program covers what would be left.
}

}  // namespace
}  // namespace pandrel::test
