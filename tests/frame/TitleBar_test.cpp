// The title bar window: made over the work area, kept at the bottom of the
// z-order, never closed but by its owner, laid out again when the work area
// changes and around switches to and from the Windows desktop, disabled
// while the server has put the account out; its toolbar keeps the addins'
// elements in key order, and the facade reads the navigation buttons and
// the toolbar elements through it.
#include "frame/TitleBar.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "TitleBarTestSupport.h"
#include "core/ComModule.h"
#include "core/DesktopWindows.h"
#include "core/EventId.h"
#include "core/EventSenders.h"
#include "frame/DesktopFacade.h"
#include "frame/ScreenMgr.h"
#include "frame/TrayQuitRequest.h"
#include "infohub/infohub_sim.h"
#include "pixmill/pixmill.h"
#include "pixmill/pixmill_sim.h"
#include "uikit/LXObjects.h"
#include "uikit/uikit_render_sim.h"
#include "winapi/module.h"

namespace pandrel::test {
namespace {

using ::testing::ElementsAre;

std::string ClassOf(HWND hwnd) {
  WCHAR name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return Utf8(std::u16string(name));
}

HWND MakeSibling(HWND parent) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"titlebar_test_sibling";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, u"titlebar_test_sibling", u"", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr,
                              wc.hInstance, nullptr);
  SetParent(hwnd, parent);
  return hwnd;
}

class TitleBarTest : public TitleBarFixture {
 protected:
  void SetUp() override {
    TitleBarFixture::SetUp();
    SettleMetrics();
  }

  // The empty navigation container is 16 wide (its panel's margins): the
  // bar begins at (1920 - 16) / 2.
  // Moves the window away, so that a relayout shows by putting it back.
  void Disturb() { SetWindowPos(Hwnd(), nullptr, 3, 4, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE); }
  bool InPlace() const { return RectText(WindowRect()) == RectText(RECT{952, 12, 1920, 52}); }
};

TEST_F(TitleBarTest, TheWindowIsMadeOverTheWorkAreaAndShownAtTheBottomOfTheZOrder) {
  MakeBar();
  ASSERT_TRUE(Win());
  HWND hwnd = Hwnd();
  ASSERT_TRUE(IsWindow(hwnd));
  EXPECT_EQ(ClassOf(hwnd), "orvix_toolbar");
  // The bar lives among the desktop's own windows.
  EXPECT_EQ(GetAncestor(hwnd, GA_PARENT), FindDesktopListView());
  EXPECT_FALSE(IsWindowVisible(hwnd));
  // The framework draws the bar's tree into that window, through the
  // window host that holds the bar's element.
  ATL::CComQIPtr<ILXFrame> host(sim::uikit::WindowElement(hwnd));
  ASSERT_TRUE(host);
  ATL::CComPtr<ILXElement> first;
  ASSERT_EQ(S_OK, host->GetChildAt(0, &first));
  EXPECT_EQ(first.p, Win()->ThisElement());

  HWND sibling = MakeSibling(GetAncestor(hwnd, GA_PARENT));
  SetWindowPos(sibling, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  ASSERT_EQ(GetWindow(hwnd, GW_HWNDNEXT), sibling);
  m_bar->Show();
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{952, 12, 1920, 52}));
  EXPECT_EQ(GetWindow(hwnd, GW_HWNDNEXT), nullptr);
  // Shown without taking the activation.
  EXPECT_NE(GetActiveWindow(), hwnd);

  // Raising the bar leaves it at the bottom; the move of the same request
  // still happens.
  SetWindowPos(hwnd, HWND_TOP, 100, 12, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(hwnd, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(WindowRect().left, 100);
  // Something else put below it: a move to the bottom goes through.
  SetWindowPos(sibling, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(sibling, GW_HWNDNEXT), nullptr);
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  EXPECT_EQ(GetWindow(hwnd, GW_HWNDNEXT), nullptr);
  DestroyWindow(sibling);
}

TEST_F(TitleBarTest, NobodyButItsOwnerClosesTheBar) {
  MakeBar();
  ASSERT_TRUE(Win());
  m_bar->Show();
  HWND hwnd = Hwnd();
  // The framework's close request and a Windows close message alike.
  EXPECT_EQ(S_FALSE, Win()->Close());
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(sim::uikit::WindowElement(hwnd));
  EXPECT_TRUE(Part(u"RightPanel"));

  // The owner's deletion takes the window and every binding with it.
  m_bar.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  FireEventTwoInts(EventId::kWorkAreaChanged, 1, 1);
  FireEventTwoInts(EventId::kScreenSwitchBegin, 2, 0);
  sim::infohub::SetLoginStatus(4, 12345, 1);
  RunUntilIdle();
}

TEST_F(TitleBarTest, AWorkAreaChangeLaysTheBarOutAgain) {
  MakeBar();
  m_bar->Show();
  Disturb();
  FireEventTwoInts(EventId::kWorkAreaChanged, 1920, 1028);
  EXPECT_TRUE(InPlace());

  // The real change: a taskbar moved to the top pushes the bar down.
  sim::desktop::Taskbar top;
  top.edge = sim::desktop::Edge::Top;
  sim::desktop::SetTaskbar(top);
  DesktopMetrics::Current()->Recalc();
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{952, 53, 1920, 93}));
}

TEST_F(TitleBarTest, OnlyTheNavigationPanelsSizeChangeLaysTheBarOut) {
  MakeBar();
  m_bar->Show();
  // The toolbar growing changes the right panel's size: no relayout.
  Disturb();
  ATL::CComPtr<ILXFrame> element = MakeFrame(u"search", 120, 26);
  ASSERT_EQ(S_OK, m_bar->AddElement(element, 1, 6));
  SIZE right{};
  (void)Part(u"RightPanel")->GetSize(&right);
  EXPECT_EQ(right.cx, 120);
  EXPECT_FALSE(InPlace());
  // The navigation panel growing does.
  SetNavigateWidth(416);
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{752, 12, 1920, 52}));
  // Null outputs are ignored.
  EXPECT_EQ(S_OK, m_bar->GetOwnerElement(nullptr));
  EXPECT_EQ(S_OK, m_bar->GetNavButtonRect(0, nullptr));
  EXPECT_EQ(S_OK, m_bar->GetToolbarElementState(0x10006, nullptr, nullptr));
  EXPECT_EQ(S_OK, m_bar->AddElement(nullptr, 1, 7));
}

TEST_F(TitleBarTest, SwitchesToAndFromTheWindowsDesktopLayTheBarOut) {
  MakeBar();
  m_bar->Show();
  struct Row {
    const char* name;
    uint32_t event;
    int from;
    int to;
    bool relayout;
  };
  const Row rows[] = {
      {"begin 2 -> 0", EventId::kScreenSwitchBegin, 2, 0, true},
      {"end 2 -> 0", EventId::kScreenSwitchEnd, 2, 0, false},
      {"begin 0 -> 2", EventId::kScreenSwitchBegin, 0, 2, false},
      {"end 0 -> 2", EventId::kScreenSwitchEnd, 0, 2, true},
      {"begin 1 -> 2", EventId::kScreenSwitchBegin, 1, 2, false},
      {"end 1 -> 2", EventId::kScreenSwitchEnd, 1, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Disturb();
    FireEventTwoInts(row.event, row.from, row.to);
    EXPECT_EQ(InPlace(), row.relayout);
  }
}

TEST_F(TitleBarTest, TheServerPuttingTheAccountOutDisablesTheBarUntilTheNextOtherStatus) {
  MakeBar();
  m_bar->Show();
  HWND hwnd = Hwnd();
  struct Row {
    const char* name;
    DWORD status;
    DWORD reason;
    bool enabled;
  };
  const Row rows[] = {
      {"offline, network lost: nothing", 4, 2, true},
      {"offline, kicked out: disabled", 4, 1, false},
      {"offline, network lost: still disabled", 4, 2, false},
      {"logged in: enabled again", 2, 3, true},
      {"kicked out again", 4, 1, false},
      {"logging in: enabled", 1, 0, true},
      {"an enabled bar stays so", 3, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sim::infohub::SetLoginStatus(row.status, 12345, row.reason);
    RunUntilIdle();
    EXPECT_EQ(IsWindowEnabled(hwnd) != FALSE, row.enabled);
    EXPECT_EQ(Win()->IsDisabledByKickOut(), !row.enabled);
  }
}

TEST_F(TitleBarTest, TheWindowIsARegisteredClassAndIsBuiltOnce) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  CLSID clsid{};
  ASSERT_EQ(S_OK, CLSIDFromProgID(u"CTitleBarWin.CTitleBarWin.1", &clsid));
  EXPECT_TRUE(IsEqualGUID(clsid, CLSID_TitleBarWin));

  // A second creation of a built bar changes nothing: same window, one
  // set of containers.
  MakeBar();
  ASSERT_TRUE(Win());
  HWND hwnd = Hwnd();
  EXPECT_EQ(S_OK, Win()->Create(nullptr, 0));
  EXPECT_EQ(Hwnd(), hwnd);
  ATL::CComPtr<ILXFrame> host;
  ASSERT_EQ(S_OK, Win()->GetParentFrame(&host));
  LONG count = 0;
  (void)host->GetChildCount(&count);
  EXPECT_EQ(count, 1);
  (void)Win()->GetChildCount(&count);
  EXPECT_EQ(count, 4);
  m_bar->Show();
  EXPECT_TRUE(InPlace());
}

// A resource folder of its own whose bar layout lacks the right panel (the
// shipped resources are linked, never written).
class TitleBarWithoutContainersTest : public TitleBarTest {
 protected:
  TitleBarWithoutContainersTest() {
    m_res = std::filesystem::temp_directory_path() /
            ("titlebar_res_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++s_count));
    std::filesystem::create_directories(m_res / "xtml");
    std::filesystem::create_directory_symlink(SourceDir() / "res" / "skin", m_res / "skin");
    std::filesystem::create_directory_symlink(SourceDir() / "res" / "strings", m_res / "strings");
    std::ofstream(m_res / "xtml" / "desktopframe.xml")
        << "<xtml><standardwin name=\"TitleBarWnd\" rect=\"0,12,1920,52\">"
           "<frame name=\"OrvixContainer\"/><frame name=\"OrvixContainerBK\"/>"
           "<frame name=\"WinContainer\"/><frame name=\"WinContainerBK\"/>"
           "<frame name=\"NavigatePanelContainer\"><panel name=\"NavigatePanel\"/></frame>"
           "<frame name=\"RightPanelContainer\"/></standardwin></xtml>";
    m_options.resSource = m_res;
  }
  ~TitleBarWithoutContainersTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_res, ignored);
  }
  std::filesystem::path m_res;
  static inline int s_count = 0;
};

TEST_F(TitleBarWithoutContainersTest, TheBarStaysQuietAndLeavesEveryOutputAlone) {
  MakeBar();
  ASSERT_TRUE(Win());
  ASSERT_TRUE(IsWindow(Hwnd()));
  ATL::CComPtr<ILXFrame> element = MakeFrame(u"head", 26, 26);
  EXPECT_EQ(S_OK, m_bar->AddElement(element, 0, 0));
  ATL::CComPtr<ILXFrame> parent;
  (void)element->GetParentFrame(&parent);
  EXPECT_FALSE(parent);

  ILXElement* owner = reinterpret_cast<ILXElement*>(0x1);
  EXPECT_EQ(S_OK, m_bar->GetOwnerElement(&owner));
  EXPECT_EQ(owner, nullptr);
  RECT rect{1, 2, 3, 4};
  int hidden = 7;
  EXPECT_EQ(S_OK, m_bar->GetToolbarElementState(0, &rect, &hidden));
  EXPECT_EQ(S_OK, m_bar->GetNavButtonRect(0, &rect));
  EXPECT_EQ(RectText(rect), "(1,2,3,4)");
  EXPECT_EQ(hidden, 7);

  // No relayout, no switch handler, no login hook.
  m_bar->Show();
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{0, 12, 1920, 52}));
  FireEventTwoInts(EventId::kScreenSwitchBegin, 2, 0);
  EXPECT_EQ(RectText(WindowRect()), RectText(RECT{0, 12, 1920, 52}));
  sim::infohub::SetLoginStatus(4, 12345, 1);
  RunUntilIdle();
  EXPECT_TRUE(IsWindowEnabled(Hwnd()));
}

// The bar inside the running frame: the fake addins register the five
// screens, the test adds the toolbar's elements through the facade.
class TitleBarInFrameTest : public TitleBarFixture {
 protected:
  void SetUp() override {
    TitleBarFixture::SetUp();
    m_fakes = std::make_unique<FakeAddinScope>();
    m_savedTray = DesktopPartFactories::SetTray(nullptr);
    FillSlots();
    SettleMetrics();
    Desk_Init();
    RunUntilIdle();
  }
  virtual void FillSlots() {}
  void TearDown() override {
    m_elements.clear();
    TitleBarFixture::TearDown();
    DesktopPartFactories::SetTray(m_savedTray);
    m_fakes.reset();
  }
  static CTitleBar* Bar() {
    CDesktopFrame* frame = Singlton<CDesktopFrame>::InstanceIfCreated();
    return frame ? static_cast<CTitleBar*>(frame->GetTitleBar()) : nullptr;
  }
  CTitleBar* Current() const override { return Bar(); }
  ATL::CComPtr<ILXFrame> BarPart(LPCWSTR name) const { return Part(name); }
  ILXFrame* Add(LPCWSTR name, int group, int order) {
    m_elements.push_back(MakeFrame(name, 26, 26));
    EXPECT_EQ(0, Desk_AddToolbarElement(m_elements.back(), group, order));
    return m_elements.back();
  }

  std::unique_ptr<FakeAddinScope> m_fakes;
  TrayFactory m_savedTray = nullptr;
  std::vector<ATL::CComPtr<ILXFrame>> m_elements;
};

TEST_F(TitleBarInFrameTest, ToolbarElementsStandInTheRightPanelInKeyOrder) {
  ASSERT_TRUE(Bar() && Bar()->Window());
  Add(u"head", 0, 0);
  Add(u"mode", 1, 2);
  Add(u"wallpaper", 1, 4);
  Add(u"search", 1, 6);
  ILXFrame* store = Add(u"store", 1, 3);
  // A key already taken: the second element is not shown.
  ILXFrame* second = Add(u"store2", 1, 3);
  ATL::CComPtr<ILXFrame> rightPanel = BarPart(u"RightPanel");
  EXPECT_THAT(ChildNames(rightPanel), ElementsAre("head", "|", "mode", "store", "wallpaper", "search"));
  ATL::CComPtr<ILXFrame> parent;
  (void)second->GetParentFrame(&parent);
  EXPECT_FALSE(parent);

  // Each element sizes itself by its content.
  LXLayoutRecord record{};
  (void)store->GetLayoutRecord(&record);
  EXPECT_EQ(record.widthMode, LXLAYOUT_CONTENT);
  EXPECT_EQ(record.heightMode, LXLAYOUT_CONTENT);

  // The owner of the toolbar's popups is the right panel.
  ILXElement* owner = nullptr;
  EXPECT_EQ(0, Desk_GetTitleBarOwner(&owner));
  ATL::CComPtr<ILXElement> ownerRef;
  ownerRef.Attach(owner);
  EXPECT_EQ(NameOf(ownerRef), "RightPanel");

  // Every element lies inside the bar, right of the navigation buttons.
  RECT bar = WindowRect();
  RECT rect{};
  int hidden = 1;
  EXPECT_EQ(0, Desk_GetToolbarElementState(0x10003, &rect, &hidden));
  RECT expected{};
  (void)store->GetScreenRect(&expected);
  EXPECT_EQ(RectText(rect), RectText(expected));
  EXPECT_EQ(hidden, 0);
  EXPECT_GE(rect.left, bar.left);
  EXPECT_LE(rect.right, bar.right);
  EXPECT_GE(rect.top, bar.top);
  EXPECT_LE(rect.bottom, bar.bottom);
  (void)store->SetHidden(TRUE);
  EXPECT_EQ(0, Desk_GetToolbarElementState(0x10003, nullptr, &hidden));
  EXPECT_EQ(hidden, 1);

  // Key 4 (group 0, order 4) has no element: the caller's values stay.
  RECT untouched{1, 2, 3, 4};
  hidden = 1;
  EXPECT_EQ(0, Desk_GetToolbarElementState(4, &untouched, &hidden));
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(RectText(untouched), "(1,2,3,4)");
}

TEST_F(TitleBarInFrameTest, NavigationButtonRectanglesAreTheButtonsOnTheScreen) {
  ASSERT_TRUE(Bar() && Bar()->Window());
  // The five screens' buttons, centred in the bar.
  ATL::CComPtr<ILXFrame> navigate = BarPart(u"NavigatePanel");
  EXPECT_EQ(ChildNames(navigate).size(), 6u);  // five buttons and one separator
  SIZE navigateSize{};
  (void)BarPart(u"NavigatePanelContainer")->GetSize(&navigateSize);
  EXPECT_EQ(WindowRect().left, (1920 - navigateSize.cx) / 2);

  RECT rect{};
  EXPECT_EQ(0, Desk_GetNavButtonRect(0x10001, &rect));
  // The second child is the separator after the desktop's button.
  ATL::CComPtr<ILXElement> mirror;
  ASSERT_EQ(S_OK, navigate->GetChildAt(2, &mirror));
  RECT expected{};
  ASSERT_EQ(S_OK, ATL::CComQIPtr<ILXFrame>(mirror)->GetScreenRect(&expected));
  EXPECT_EQ(RectText(rect), RectText(expected));
  EXPECT_GT(rect.left, WindowRect().left);
  EXPECT_EQ(rect.top, WindowRect().top);

  // By screen id, as the shell helper asks: the app screen is id 2.
  RECT byId{};
  EXPECT_EQ(0, Desk_GetNavButtonRectById(2, &byId));
  RECT byKey{};
  EXPECT_EQ(0, Desk_GetNavButtonRect(0x10002, &byKey));
  EXPECT_EQ(RectText(byId), RectText(byKey));
  EXPECT_GE(byKey.left, rect.left);

  RECT untouched{1, 2, 3, 4};
  EXPECT_EQ(0, Desk_GetNavButtonRect(0x10009, &untouched));
  EXPECT_EQ(0, Desk_GetNavButtonRectById(77, &untouched));
  EXPECT_EQ(RectText(untouched), "(1,2,3,4)");
}

TEST_F(TitleBarInFrameTest, TheBarIsPainted) {
  ASSERT_TRUE(Bar() && Bar()->Window());
  Add(u"head", 0, 0);
  const RECT bar = WindowRect();
  const int width = bar.right - bar.left;
  ASSERT_GT(width, 0);
  // The bar's tree through the framework's renderer, its top-left at the
  // canvas's origin.
  HCANVAS canvas = CreateCanvas(width, 40, nullptr);
  ASSERT_NE(canvas, nullptr);
  ATL::CComPtr<ILXRender> renderer;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Render, __uuidof(ILXRender),
                                         reinterpret_cast<void**>(&renderer)));
  ASSERT_EQ(S_OK, renderer->Attach(Bar()->Window()->ThisElement()));
  SetViewportOrg(canvas, -bar.left, -bar.top, nullptr);
  (void)renderer->Render(canvas, 0);
  (void)renderer->Attach(nullptr);
  SetViewportOrg(canvas, 0, 0, nullptr);
  // Dark and nearly opaque across the whole band, lighter on its top edge.
  int painted = 0;
  for (int x = 0; x < width; x += 7) {
    if ((sim::pixmill::CanvasPixel(canvas, x, 20) >> 24) >= 0xC0) ++painted;
  }
  EXPECT_EQ(painted, (width + 6) / 7);
  const uint32_t body = sim::pixmill::CanvasPixel(canvas, width / 2, 20);
  const uint32_t edge = sim::pixmill::CanvasPixel(canvas, width / 2, 0);
  EXPECT_LT(body & 0xFF, 0x60u);
  EXPECT_GT(edge & 0xFF, body & 0xFF);
  EXPECT_TRUE(sim::pixmill::WriteCanvasPng(canvas, Root() / "titlebar_tree.png"));
  (void)DeleteCanvas(canvas);

  // The window as the screen takes it: the window's size.
  HWND hwnd = Bar()->GetWindowHandle();
  HCANVAS window = sim::uikit::RenderWindow(hwnd);
  ASSERT_NE(window, nullptr);
  SIZE size{};
  ASSERT_TRUE(GetCanvasSize(window, &size));
  EXPECT_EQ(size.cx, width);
  EXPECT_EQ(size.cy, 40);
  (void)DeleteCanvas(window);
  const std::filesystem::path png = Root() / "titlebar.png";
  ASSERT_TRUE(sim::uikit::WriteWindowPng(hwnd, png));
  EXPECT_GT(std::filesystem::file_size(png), 0u);
}

// Over the platform's screens the screen shows the bar: the background
// window stands below the bar's window, and the composed screen has the
// bar's pixels where the bar is, the background's elsewhere.
TEST_F(TitleBarInFrameTest, TheBarStandsOverTheBackgroundOnTheScreen) {
  ASSERT_TRUE(Bar());
  HWND host = Singlton<CDesktopFrame>::Instance()->GetScreenMgr()->Background().HostWindow();
  ASSERT_TRUE(host);
  ShowWindow(host, SW_SHOW);
  const RECT bar = WindowRect();
  const POINT onBar{(bar.left + bar.right) / 2, bar.top + 20};
  const POINT below{onBar.x, bar.bottom + 200};
  auto pixels = [&] {
    HCANVAS screen = sim::uikit::ComposeScreen();
    EXPECT_NE(screen, nullptr);
    const std::pair<uint32_t, uint32_t> at{sim::pixmill::CanvasPixel(screen, onBar.x, onBar.y),
                                           sim::pixmill::CanvasPixel(screen, below.x, below.y)};
    (void)DeleteCanvas(screen);
    return at;
  };
  const auto withBar = pixels();
  ShowWindow(Bar()->GetWindowHandle(), SW_HIDE);
  const auto withoutBar = pixels();
  EXPECT_NE(withBar.first, withoutBar.first) << "the bar is not hidden under the background";
  EXPECT_EQ(withBar.second, withoutBar.second);
}

// A toolbar addin that puts one element into the toolbar when it is made
// and takes it away (destroys it) when it goes, as the real ones do.
class ToolbarFakeAddin : public FakeAddin {
 public:
  ToolbarFakeAddin(AddinSlot slot, LPCWSTR name, int group, int order)
      : FakeAddin(slot), m_name(name), m_group(group), m_order(order) {}
  ~ToolbarFakeAddin() override {
    if (m_element) (void)m_element->Destroy();
  }
  bool Create() override {
    FakeAddin::Create();
    (void)Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&m_element));
    if (!m_element) return false;
    (void)m_element->SetName(m_name);
    (void)m_element->SetRect(RECT{0, 0, 26, 26});
    (void)Desk_AddToolbarElement(m_element, m_group, m_order);
    return true;
  }

 private:
  LPCWSTR m_name;
  int m_group;
  int m_order;
  ATL::CComPtr<ILXFrame> m_element;
};

class TitleBarRebuildTest : public TitleBarInFrameTest {
 protected:
  // The toolbar slots get addins with elements; the fake scope puts the
  // real factories back at the end.
  void FillSlots() override {
    AddinFactories::Set(AddinSlot::Head, []() -> IOrvixAddin* {
      return new ToolbarFakeAddin(AddinSlot::Head, u"head", 0, 0);
    });
    AddinFactories::Set(AddinSlot::Bgk, []() -> IOrvixAddin* {
      return new ToolbarFakeAddin(AddinSlot::Bgk, u"wallpaper", 1, 4);
    });
    AddinFactories::Set(AddinSlot::Search, []() -> IOrvixAddin* {
      return new ToolbarFakeAddin(AddinSlot::Search, u"search", 1, 6);
    });
    AddinFactories::Set(AddinSlot::AppStore, []() -> IOrvixAddin* {
      return new ToolbarFakeAddin(AddinSlot::AppStore, u"store", 1, 3);
    });
  }
};

TEST_F(TitleBarRebuildTest, ARebuildGivesANewWindowWithTheSameToolbarInTheSameOrder) {
  ASSERT_TRUE(Bar() && Bar()->Window());
  EXPECT_THAT(ChildNames(BarPart(u"RightPanel")), ElementsAre("head", "|", "store", "wallpaper", "search"));
  HWND before = Bar()->GetWindowHandle();

  Bar()->Rebuild();
  HWND after = Bar()->GetWindowHandle();
  ASSERT_TRUE(Bar()->Window());
  EXPECT_NE(before, after);
  // The old window does not stay behind as an empty band.
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(ClassOf(after), "orvix_toolbar");
  EXPECT_TRUE(IsWindowVisible(after));
  EXPECT_EQ(GetWindow(after, GW_HWNDNEXT), nullptr);
  EXPECT_THAT(ChildNames(BarPart(u"RightPanel")), ElementsAre("head", "|", "store", "wallpaper", "search"));
  // The new bar is the one that answers the work area.
  SetWindowPos(after, nullptr, 0, 0, 10, 10, SWP_NOZORDER | SWP_NOACTIVATE);
  FireEventTwoInts(EventId::kWorkAreaChanged, 1920, 1028);
  EXPECT_EQ(WindowRect().bottom, 52);
}

class QuitRequestTest : public PlatformFixture {};

TEST_F(QuitRequestTest, TheHostsQuitWindowGetsTheRestartAndQuitRequests) {
  EXPECT_EQ(PostRestartToHost(2), FALSE);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"TitleBarQuitTest";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND quit = CreateWindowExW(0, u"TitleBarQuitTest", MakeQuitProcessWindowName().c_str(), 0, 0, 0, 0, 0, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_TRUE(quit);
  EXPECT_EQ(Utf8(MakeQuitProcessWindowName()), "Orvix_QuitProcess_Window_" + std::to_string(GetCurrentProcessId()));
  EXPECT_NE(PostRestartToHost(2), FALSE);
  EXPECT_NE(PostQuitToHost(), FALSE);
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, quit, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, 1124u);
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_EQ(msg.lParam, 2);
  ASSERT_TRUE(PeekMessageW(&msg, quit, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, 0);
  DestroyWindow(quit);
}

}  // namespace
}  // namespace pandrel::test
