// The navigation bar: one button per screen in key order, made and taken by
// the screen manager's events; a click switches and reports, and the looks
// follow the start of each switch.
#include "frame/NavigateBar.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/EventBus.h"
#include "core/EventId.h"
#include "core/EventPacket.h"
#include "infohub/infohub_sim.h"
#include "sharedkit/ZRData.h"
#include "sharedkit/sharedkit_sim.h"
#include "uikit/LXUtil.h"
#include "uikit/uikit_sim.h"

namespace pandrel::test {
namespace {

// Drives a CNavigateBar over a panel of a real test window and checks what it shows and what a
// click does. Screens come and go through the Desk_ functions, or a test fires the event on the
// shared bus itself; the bar answers by changing the panel. The results are read back from the
// panel's children, the buttons' images, the log and the recorded button reports. The set-up order
// matters: part factories first, then the desktop, the window with its panel, and the bar last,
// with the bar taken down first.
constexpr int kDesktop = 0;
// A key holds the group in its high word: group 1 with order 2 gives 0x10002, group 0 with order 0
// gives 0. The tests pass the same number as screen id and order, so the low word matches both.
constexpr int kMirror = 0x10001;
constexpr int kApp = 0x10002;
constexpr int kGuide = 0x10003;
constexpr int kNavigate = 0x10004;

// A 24 x 24 opaque PNG: every button picture, so that each button has a size.
constexpr unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x18, 0x00, 0x00, 0x00, 0x18, 0x08, 0x02, 0x00, 0x00, 0x00, 0x6f, 0x15, 0xaa, 0xaf, 0x00, 0x00, 0x00,
    0x1f, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x30, 0x48, 0x38, 0x40, 0x15, 0xc4, 0x30, 0x6a, 0xd0, 0xa8,
    0x41, 0xa3, 0x06, 0x8d, 0x1a, 0x34, 0x6a, 0xd0, 0xa8, 0x41, 0x03, 0x6f, 0x10, 0x00, 0x4a, 0x5e, 0xf4, 0x1f,
    0x29, 0x6e, 0xb9, 0xe7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The suffixes of a screen's six pictures, the second set marked by a 2. SetUp writes one file for
// each, and AddScreen, Set and Pressed build the same names by hand, so a change here must be made
// there too.
constexpr const char* kStates[] = {"n", "h", "d", "n2", "h2", "d2"};

// Widens char by char without decoding, which is right for ASCII only; the names and paths used
// here are ASCII.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }
// Null gives an empty string. LooksOf and Children rely on that when a getter fails and leaves its
// CComBSTR empty.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) out += static_cast<char>(*p);
  return out;
}

// The picture of a screen's state ("app", "d2").
std::u16string Picture(const std::string& screen, const std::string& state) {
  return Widen("C:\\navskin\\" + screen + "_" + state + ".png");
}

using Looks = std::array<std::string, 3>;  // normal, hover, pressed, as "app_d2"

class NavigateBarTest : public FrameFixture {
 public:
  // Set in the constructor because the test framework runs it before SetUp, so the resource folder
  // is in place before any set-up code needs it.
  NavigateBarTest() { m_options.resSource = SourceDir() / "tests/frame/fixtures/panel"; }

 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    // The bar under test is the only one: no title bar (which would make its
    // own) and no addins (the test adds the screens).
    m_savedTitleBar = DesktopPartFactories::SetTitleBar(nullptr);
    // The scope gets every slot from 0 to kAddinSlotCount - 1. A slot left out could bring in a
    // screen of its own and upset the exact child lists the tests compare.
    std::vector<AddinSlot> all;
    for (size_t i = 0; i < kAddinSlotCount; ++i) all.push_back(static_cast<AddinSlot>(i));
    m_fakes = std::make_unique<FakeAddinScope>(all);
    // Six names by six states make 36 files, written before any screen is added, so that a button
    // finds its pictures when it is made. The sixth name, "extra", is for tests that need a screen
    // beyond the usual five.
    for (const char* screen : {"desk", "mirror", "app", "guide", "nav", "extra"}) {
      for (const char* state : kStates) WritePicture(Picture(screen, state));
    }
    Desk_Init();
    RunUntilIdle();

    ATL::CComPtr<ILXElement> window;
    ASSERT_EQ(S_OK, Util::LX::RawCreateLXElementByXtml(u"platformxtml:desktopframe.xml|PanelTestWnd", &window,
                                                        nullptr, nullptr, 0));
    m_window = window;
    ASSERT_TRUE(m_window);
    ASSERT_EQ(S_OK, window->GetChildElementByName(u"NavigatePanel", &m_panel));
    m_bar = std::make_unique<CNavigateBar>(m_panel);
    // Cleared last, so that the log holds only what the test itself causes and nothing from
    // building the window and the bar.
    sim::sharedkit::ClearLog();
  }
  // The bar goes first, while its panel, the window and the event bus still stand. The addin scope
  // and the title bar factory are put back after the base fixture has taken the desktop down. This
  // also runs when an assertion stopped SetUp halfway, hence the check of the window before it is
  // destroyed.
  void TearDown() override {
    m_bar.reset();
    m_panel.Release();
    if (m_window) (void)m_window->Destroy();
    m_window.Release();
    FrameFixture::TearDown();
    m_fakes.reset();
    DesktopPartFactories::SetTitleBar(m_savedTitleBar);
  }

  void WritePicture(const std::u16string& windowsPath) {
    const std::filesystem::path path = HostPath(windowsPath);
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the 0x0a bytes of the picture from being turned into line ends on a
    // platform that translates them.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPicture), sizeof kPicture);
  }

  // Registers a screen whose pictures are named after it; its button is
  // named after it too. The new key.
  static int AddScreen(const std::string& name, int screenId, int group, int order) {
    ScreenInfo info;
    info.normalImage = Picture(name, "n").c_str();
    info.hoverImage = Picture(name, "h").c_str();
    info.downImage = Picture(name, "d").c_str();
    info.normalImage2 = Picture(name, "n2").c_str();
    info.hoverImage2 = Picture(name, "h2").c_str();
    info.downImage2 = Picture(name, "d2").c_str();
    info.title = Widen("Title of " + name).c_str();
    info.buttonName = Widen(name).c_str();
    // The tests look at the panel right after this call without running the message loop, so the
    // bar must have made its button by the time the call returns.
    return Desk_AddScreen(&info, screenId, group, order);
  }
  // The five screens in the order the addins register them at start-up.
  static void AddStartScreens() {
    ASSERT_EQ(kDesktop, AddScreen("desk", 0, 0, 0));
    ASSERT_EQ(kMirror, AddScreen("mirror", 1, 1, 1));
    // The guide comes before the app although its key is higher. A bar that simply appended new
    // buttons would show them in the wrong order, and the child lists would tell.
    ASSERT_EQ(kGuide, AddScreen("guide", 3, 1, 3));
    ASSERT_EQ(kApp, AddScreen("app", 2, 1, 2));
    ASSERT_EQ(kNavigate, AddScreen("nav", 4, 1, 4));
  }

  // FindButton leaves its output alone when the key has no button, so the empty pointer made here
  // comes back as null.
  ATL::CComPtr<ILXButton> Button(int key) const {
    ATL::CComPtr<ILXButton> button;
    m_bar->FindButton(key, &button);
    return button;
  }

  // The button's three pictures by file stem ("app_d2"); "-" for none.
  Looks LooksOf(int key) const {
    // A state whose image cannot be read keeps its "-", so a missing picture shows up in a
    // comparison instead of being skipped.
    Looks looks{"-", "-", "-"};
    ATL::CComPtr<ILXButton> button = Button(key);
    if (!button) return looks;
    for (LONG state = 0; state < 3; ++state) {
      ATL::CComPtr<ILXImage> image;
      if (FAILED(button->GetStateImage(state, &image)) || !image) continue;
      ATL::CComBSTR path;
      (void)image->GetPath(&path);
      std::string text = Narrow(path.m_str);
      // Cuts the path down to its stem: "C:\navskin\app_d2.png" becomes "app_d2.png" and then
      // "app_d2". The length check keeps the subtraction from wrapping round on a very short name.
      const size_t slash = text.rfind('\\');
      if (slash != std::string::npos) text = text.substr(slash + 1);
      if (text.size() > 4) text.resize(text.size() - 4);  // ".png"
      looks[static_cast<size_t>(state)] = text;
    }
    return looks;
  }
  // The look of a button that is not pressed. For "app" and the second set it is app_n2, app_h2,
  // app_d2.
  static Looks Set(const std::string& screen, bool second) {
    const std::string suffix = second ? "2" : "";
    return {screen + "_n" + suffix, screen + "_h" + suffix, screen + "_d" + suffix};
  }
  // A pressed button carries the down picture in all three states, so hovering over it changes
  // nothing. For "app" and the second set that is app_d2 three times.
  static Looks Pressed(const std::string& screen, bool second) {
    const std::string down = screen + (second ? "_d2" : "_d");
    return {down, down, down};
  }

  // The panel's children by name; a separator is "|".
  std::vector<std::string> Children() const {
    std::vector<std::string> names;
    ATL::CComQIPtr<ILXFrame> panel(m_panel);
    LONG count = 0;
    (void)panel->GetChildCount(&count);
    for (LONG i = 0; i < count; ++i) {
      ATL::CComPtr<ILXElement> child;
      (void)panel->GetChildAt(i, &child);
      ATL::CComBSTR name;
      if (child) (void)child->GetName(&name);
      // Separators have no name, which is how they are told from buttons. A child that could not
      // be read also ends up as "|".
      const std::string text = Narrow(name.m_str);
      names.push_back(text.empty() ? "|" : text);
    }
    return names;
  }

  // Gives screen coordinates, which the simulated mouse takes. An element that is no frame leaves
  // the rectangle at zero and gives the point (0, 0).
  static POINT Center(ILXElement* element) {
    RECT r{};
    ATL::CComQIPtr<ILXFrame> frame(element);
    if (frame) (void)frame->GetScreenRect(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A user's click on the button of the key, with a message time newer than
  // the last switch.
  void ClickButton(int key) {
    ATL::CComPtr<ILXButton> button = Button(key);
    // A failed ASSERT leaves only this helper, not the calling test, so the key is put into the
    // message.
    ASSERT_TRUE(button) << "no button for " << key;
    FreshMessageTime();
    ASSERT_TRUE(sim::uikit::Click(Center(button)));
    // Lets queued work finish, so that callers can check the current screen and the looks straight
    // away.
    RunUntilIdle();
  }

  // Picks the bar's click records by tag and by the line number they carry. A record with another
  // line is left out, so if that log call moves in its source, the number here must follow or the
  // click tests see an empty list.
  static std::vector<std::u16string> SwitchLogTexts() {
    std::vector<std::u16string> texts;
    for (const auto& record : sim::sharedkit::LoggedRecords()) {
      if (record.tag == u"PerfStand.SwitchScreen" && record.line == 157) {
        EXPECT_EQ(2, record.level);
        texts.push_back(record.text);
      }
    }
    return texts;
  }

  // Fires only the event and asks the screen manager for no switch, so the looks can be tested
  // apart from a real switch. The order of the two numbers is fixed: the old screen, then the
  // target.
  static void FireSwitchBegin(int from, int to) {
    EventPacket packet;
    ASSERT_TRUE(packet.PackTwo(from, to));
    EventBus::Instance()->Fire(EventId::kScreenSwitchBegin, packet.Data(), packet.Size());
  }

  TitleBarFactory m_savedTitleBar = nullptr;
  std::unique_ptr<FakeAddinScope> m_fakes;
  ATL::CComPtr<ILXElement> m_window;
  ATL::CComPtr<ILXElement> m_panel;
  // Declared after the window and the panel, so it is destroyed before them should TearDown not
  // have reset it.
  std::unique_ptr<CNavigateBar> m_bar;
};

TEST_F(NavigateBarTest, StartScreensGetButtonsInKeyOrderWithTheirTexts) {
  AddStartScreens();
  // The only separator stands where the group changes: desk is alone in group 0, the other four
  // share group 1.
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "mirror", "app", "guide", "nav"}), Children());

  const struct {
    int key;
    const char* name;
  } rows[] = {{kDesktop, "desk"}, {kMirror, "mirror"}, {kApp, "app"}, {kGuide, "guide"}, {kNavigate, "nav"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ATL::CComPtr<ILXButton> button = Button(row.key);
    ASSERT_TRUE(button);
    ATL::CComBSTR tooltip;
    ASSERT_EQ(S_OK, button->GetTooltip(&tooltip));
    EXPECT_EQ("Title of " + std::string(row.name), Narrow(tooltip.m_str));
    ATL::CComPtr<IZRData> data;
    ASSERT_EQ(S_OK, button->GetData(&data));
    ASSERT_TRUE(data);
    // Starts at -1 because 0 is the desktop's key; a read that wrote nothing would otherwise pass
    // for that row. Despite its name the value is the whole key, 0x10002 for the app and not 2.
    LONG screenKey = -1;
    EXPECT_EQ(S_OK, data->GetInt(u"nScreenId", &screenKey));
    EXPECT_EQ(row.key, screenKey);
    LXLayoutRecord layout{};
    ASSERT_EQ(S_OK, button->GetLayoutRecord(&layout));
    EXPECT_EQ(LXLAYOUT_CONTENT, layout.widthMode);
    EXPECT_EQ(0, layout.widthValue);
    EXPECT_EQ(LXLAYOUT_CONTENT, layout.heightMode);
    EXPECT_EQ(0, layout.heightValue);
    // Both options must read 1. The value starts at 0, so a failed read fails the check as well.
    for (DWORD option : {67u, 69u}) {
      LONG value = 0;
      (void)button->GetOption(option, &value);
      EXPECT_EQ(1, value) << "switch " << option;
    }
    ATL::CComPtr<ILXImage> image;
    ASSERT_EQ(S_OK, button->GetStateImage(0, &image));
    LONG drawMode = -1;
    (void)image->GetDrawMode(&drawMode);
    EXPECT_EQ(1, drawMode);
    // A new button shows the first set; the current screen's is pressed.
    EXPECT_EQ(row.key == kDesktop ? Pressed(row.name, false) : Set(row.name, false), LooksOf(row.key));
  }
}

// Each row goes to a screen other than the current one, starting from the desktop, so each click
// is a real switch. The log shows the low word of the key, ScreenId[2] for 0x10002. The extra
// screen is logged and switched to like the others but has no report code.
TEST_F(NavigateBarTest, AClickLogsReportsAndSwitchesToTheButtonsScreen) {
  AddStartScreens();
  ASSERT_EQ(0x10005, AddScreen("extra", 5, 1, 5));
  const struct {
    int key;
    const char16_t* log;
    const char* report;  // null: none
  } rows[] = {
      {kApp, u"ScreenId[2]", "0x8001e86"},      {kMirror, u"ScreenId[1]", "0x8001e83"},
      {kGuide, u"ScreenId[3]", "0x8001e89"},    {kNavigate, u"ScreenId[4]", "0x8001e8c"},
      {kDesktop, u"ScreenId[0]", "0x8001e80"},  {0x10005, u"ScreenId[5]", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Narrow(row.log));
    sim::sharedkit::ClearLog();
    // The list of reports only grows during the test, so its size before the click is the index of
    // the first report the click causes.
    const size_t reportsBefore = sim::infohub::ButtonReports().size();
    ClickButton(row.key);
    EXPECT_EQ(std::vector<std::u16string>{row.log}, SwitchLogTexts());
    const std::vector<std::string> reports = sim::infohub::ButtonReports();
    if (row.report != nullptr) {
      // The bar's report comes first; the screen manager's own follow.
      ASSERT_GT(reports.size(), reportsBefore);
      EXPECT_EQ(row.report, reports[reportsBefore]);
    } else {
      // The screen manager may still report the switch, so the list need not stay the same length;
      // only the bar's own five codes must be absent.
      for (size_t i = reportsBefore; i < reports.size(); ++i) {
        for (const char* barReport : {"0x8001e80", "0x8001e83", "0x8001e86", "0x8001e89", "0x8001e8c"}) {
          EXPECT_NE(barReport, reports[i]);
        }
      }
    }
    EXPECT_EQ(row.key, Desk_GetCurrentScreen());
  }
}

// The bar does not compare the clicked key with the current screen. It logs and reports as for a
// real switch and leaves it to the screen manager to drop the request.
TEST_F(NavigateBarTest, AClickOnTheCurrentScreenStillLogsReportsAndAsks) {
  AddStartScreens();
  ClickButton(kApp);
  ASSERT_EQ(kApp, Desk_GetCurrentScreen());
  sim::sharedkit::ClearLog();
  const size_t reportsBefore = sim::infohub::ButtonReports().size();
  ClickButton(kApp);
  EXPECT_EQ(std::vector<std::u16string>{u"ScreenId[2]"}, SwitchLogTexts());
  const std::vector<std::string> reports = sim::infohub::ButtonReports();
  ASSERT_EQ(reportsBefore + 1, reports.size());  // the manager ignores the request
  EXPECT_EQ("0x8001e86", reports.back());
  EXPECT_EQ(kApp, Desk_GetCurrentScreen());
}

// The target decides two things for the whole bar: which set is shown (the first for the desktop,
// the second for any other target) and which single button is pressed. Buttons that are not the
// target must change their set too.
TEST_F(NavigateBarTest, TheStartOfASwitchSetsThePressedLookOnTheTargetOnly) {
  AddStartScreens();
  const std::vector<std::pair<int, std::string>> screens = {
      {kDesktop, "desk"}, {kMirror, "mirror"}, {kApp, "app"}, {kGuide, "guide"}, {kNavigate, "nav"}};
  auto expectLooks = [&](int target) {
    const bool second = target != kDesktop;
    for (const auto& [key, name] : screens) {
      SCOPED_TRACE(name);
      EXPECT_EQ(key == target ? Pressed(name, second) : Set(name, second), LooksOf(key));
    }
  };
  {
    SCOPED_TRACE("real switch to the app screen");
    ClickButton(kApp);
    expectLooks(kApp);
  }
  {
    SCOPED_TRACE("real switch to the Windows desktop");
    ClickButton(kDesktop);
    expectLooks(kDesktop);
  }
  // The desktop stands in the middle of the list so that the bar has to go back from the second
  // set to the first and then forward again.
  for (int target : {kGuide, kMirror, kDesktop, kNavigate}) {
    SCOPED_TRACE("event to " + std::to_string(target));
    FireSwitchBegin(Desk_GetCurrentScreen(), target);
    expectLooks(target);
  }
  // A screen with no button as target: everyone shows the second set, none pressed.
  FireSwitchBegin(kNavigate, 0x70007);
  for (const auto& [key, name] : screens) EXPECT_EQ(Set(name, true), LooksOf(key)) << name;
}

// The set is chosen at the start of a switch, not when a button is made. The guide, added while
// the app is current, shows the first set beside an app button that already shows the second, and
// catches up when it is clicked itself.
TEST_F(NavigateBarTest, AScreenAddedLaterShowsTheFirstSetUntilTheNextSwitch) {
  ASSERT_EQ(kDesktop, AddScreen("desk", 0, 0, 0));
  ASSERT_EQ(kApp, AddScreen("app", 2, 1, 2));
  ClickButton(kApp);
  ASSERT_EQ(kApp, Desk_GetCurrentScreen());
  ASSERT_EQ(kGuide, AddScreen("guide", 3, 1, 3));
  EXPECT_EQ(Set("guide", false), LooksOf(kGuide));
  EXPECT_EQ(Pressed("app", true), LooksOf(kApp));
  ClickButton(kDesktop);
  EXPECT_EQ(Set("guide", false), LooksOf(kGuide));
  ClickButton(kGuide);
  EXPECT_EQ(Pressed("guide", true), LooksOf(kGuide));
  EXPECT_EQ(Set("app", true), LooksOf(kApp));
}

TEST_F(NavigateBarTest, ScreensRemovedTakeTheirButtonAndALoneGroupsSeparator) {
  AddStartScreens();
  // This reference keeps the button object alive after the bar lets go of it, so that its parent
  // can still be asked for below.
  ATL::CComPtr<ILXButton> app = Button(kApp);
  Desk_RemoveScreen(kApp);
  // The separator stays, since group 1 still has three buttons.
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "mirror", "guide", "nav"}), Children());
  // A marker address that is never followed: it shows that FindButton does not even write null for
  // an unknown key. A smart pointer would try to release it.
  ILXButton* untouched = reinterpret_cast<ILXButton*>(0x1);
  m_bar->FindButton(kApp, &untouched);
  EXPECT_EQ(reinterpret_cast<ILXButton*>(0x1), untouched);
  // The button was asked to destroy itself: it stands in no panel.
  ATL::CComPtr<ILXFrame> parent;
  (void)app->GetParentFrame(&parent);
  EXPECT_FALSE(parent);

  for (int key : {kMirror, kGuide, kNavigate}) Desk_RemoveScreen(key);
  EXPECT_EQ((std::vector<std::string>{"desk"}), Children());
  // The same screen back again gets a button and its separator again.
  ASSERT_EQ(kApp, AddScreen("app", 2, 1, 2));
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "app"}), Children());
  // Now the first group empties instead of the second. The separator goes as well, because one
  // group alone needs none.
  Desk_RemoveScreen(kDesktop);
  EXPECT_EQ((std::vector<std::string>{"app"}), Children());
  ClickButton(kApp);
  EXPECT_EQ(kApp, Desk_GetCurrentScreen());
}

TEST_F(NavigateBarTest, EventsTheBarCannotActOnChangeNothing) {
  AddStartScreens();
  const std::vector<std::string> before = Children();
  // A key no screen has: no button.
  EventPacket added;
  ASSERT_TRUE(added.PackOne(0x10009));
  EventBus::Instance()->Fire(EventId::kScreenAdded, added.Data(), added.Size());
  EXPECT_FALSE(Button(0x10009));
  // The two handlers answer differently for a key they cannot use: adding gives false because
  // there is no screen to make a button for, removing gives true because there is nothing left to
  // do.
  EXPECT_FALSE(m_bar->OnScreenAdded(0x10009));
  // A removal of a key without a button.
  EXPECT_TRUE(m_bar->OnScreenRemoved(0x10009));
  // A malformed packet: the handler is not called.
  const int wrong[2] = {0x10001, 0};
  EventBus::Instance()->Fire(EventId::kScreenRemoved, wrong, sizeof wrong);
  EXPECT_TRUE(Button(kMirror));
  EXPECT_EQ(before, Children());
}

// A repeated event 4 for a key with a button: the new button takes the old
// one's place, so the button shown is the one the bar updates and finds.
TEST_F(NavigateBarTest, AScreenAddedTwiceShowsOnlyItsNewButton) {
  AddStartScreens();
  // Holding the old button keeps its address in use, so the comparison with the new one cannot be
  // fooled by reused memory.
  ATL::CComPtr<ILXButton> first = Button(kApp);
  EventPacket added;
  ASSERT_TRUE(added.PackOne(kApp));
  EventBus::Instance()->Fire(EventId::kScreenAdded, added.Data(), added.Size());
  ATL::CComPtr<ILXButton> second = Button(kApp);
  ASSERT_TRUE(second);
  EXPECT_NE(first.p, second.p);
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "mirror", "app", "guide", "nav"}), Children());
  ATL::CComPtr<ILXFrame> parent;
  (void)first->GetParentFrame(&parent);
  EXPECT_FALSE(parent);
  ClickButton(kApp);
  EXPECT_EQ(kApp, Desk_GetCurrentScreen());
  EXPECT_EQ(Pressed("app", true), LooksOf(kApp));
}

TEST_F(NavigateBarTest, AClickOnAButtonWithoutItsScreenIdDoesNothing) {
  AddStartScreens();
  ATL::CComPtr<ILXButton> app = Button(kApp);
  // An empty data object takes the place of the one holding nScreenId, so the click finds data but
  // no key in it.
  ATL::CComPtr<IZRData> empty;
  ASSERT_TRUE(Util::Data::CreateZRData(&empty));
  ASSERT_EQ(S_OK, app->SetData(empty));
  const size_t reportsBefore = sim::infohub::ButtonReports().size();
  ClickButton(kApp);
  EXPECT_TRUE(SwitchLogTexts().empty());
  EXPECT_EQ(reportsBefore, sim::infohub::ButtonReports().size());
  EXPECT_EQ(kDesktop, Desk_GetCurrentScreen());
  // Not a button at all.
  EXPECT_EQ(S_OK, m_bar->OnSwitchScreen(LXE_CLICK, m_panel, nullptr));
  EXPECT_EQ(S_OK, m_bar->OnSwitchScreen(LXE_CLICK, nullptr, nullptr));
  EXPECT_TRUE(SwitchLogTexts().empty());
}

TEST_F(NavigateBarTest, TheButtonsShowTheHandCursor) {
  AddStartScreens();
  ASSERT_TRUE(sim::uikit::MouseMove(Center(Button(kMirror))));
  EXPECT_EQ(u"hand", sim::uikit::CurrentCursor());
  // Other messages pass through unchanged.
  LXMessage message{};
  // The handler sees each message a button gets, so it must let through kinds it has no interest
  // in, and a null message too.
  message.words[0] = LXM_CLICK;
  EXPECT_EQ(S_OK, m_bar->OnButtonMessage(Button(kApp), &message, nullptr, nullptr, 0, 0));
  EXPECT_EQ(S_OK, m_bar->OnButtonMessage(Button(kApp), nullptr, nullptr, nullptr, 0, 0));
}

TEST_F(NavigateBarTest, ABarThatWentLeavesNoHandlerAndDeadButtons) {
  // Counted while the bar is alive, as other parts may listen to the same events; its end must
  // lower each count by exactly one.
  const size_t added = EventBus::Instance()->HandlerCount(EventId::kScreenAdded);
  const size_t removed = EventBus::Instance()->HandlerCount(EventId::kScreenRemoved);
  const size_t begin = EventBus::Instance()->HandlerCount(EventId::kScreenSwitchBegin);
  AddStartScreens();
  ATL::CComPtr<ILXButton> app = Button(kApp);
  m_bar.reset();
  EXPECT_EQ(added - 1, EventBus::Instance()->HandlerCount(EventId::kScreenAdded));
  EXPECT_EQ(removed - 1, EventBus::Instance()->HandlerCount(EventId::kScreenRemoved));
  EXPECT_EQ(begin - 1, EventBus::Instance()->HandlerCount(EventId::kScreenSwitchBegin));

  // The buttons stay in the panel (it goes with its window), and a click on
  // one reaches no bar.
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "mirror", "app", "guide", "nav"}), Children());
  FreshMessageTime();
  ASSERT_TRUE(sim::uikit::Click(Center(app)));
  RunUntilIdle();
  EXPECT_TRUE(SwitchLogTexts().empty());
  EXPECT_EQ(kDesktop, Desk_GetCurrentScreen());
  // Later screen events reach no bar either.
  AddScreen("extra", 5, 1, 5);
  // The mirror screen is gone, yet its button stays, because with no bar listening nothing changes
  // the panel any more.
  Desk_RemoveScreen(kMirror);
  EXPECT_EQ((std::vector<std::string>{"desk", "|", "mirror", "app", "guide", "nav"}), Children());
}

}  // namespace
}  // namespace pandrel::test
