// The context menu: entries from the command table, the chosen row and the
// cursor point reported, the menu object given up when shown.
#include "itemgrid/RightButtonMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigString.h"
#include "support/PlatformFixture.h"
#include "uikit/uikit_sim.h"
#include "winapi/input.h"
#include "winapi/window.h"

namespace {

using pandrel::test::PlatformFixture;

// One call to the listener, kept by value so that a test can check the order and content of the
// reports after the menu has closed.
struct Choice {
  int command;
  POINT point;
};

class RecordingListener : public RightButtonMenuEventListener {
 public:
  // The pointed-to coordinates are copied during the call, so a choice doesn't depend on how long
  // the caller's POINT lives. A null pointer is recorded as (-1, -1), which can't be mistaken for
  // the (300, 200) that Show uses.
  bool OnMenuCommand(int command, POINT* point) override {
    choices.push_back(Choice{command, point != nullptr ? *point : POINT{-1, -1}});
    return true;
  }
  std::vector<Choice> choices;
};

class RightButtonMenuTest : public PlatformFixture {
 protected:
  // A menu built from the rows, shown at (300, 200).
  void Show(std::initializer_list<std::pair<int, bool>> rows) {
    // Create has to come first on each call: showing gives the menu object up, and commands added
    // without a new Create would go nowhere.
    menu.Create(nullptr, &listener);
    for (const auto& [command, enabled] : rows) menu.AddCommand(command, enabled);
    // The cursor must be in place before ShowAtCursor, which takes its position from it. A failed
    // ASSERT here leaves only this helper, not the calling test, so some tests check IsMenuOpen
    // themselves afterwards.
    ASSERT_TRUE(SetCursorPos(300, 200));
    menu.ShowAtCursor();
  }

  RightButtonMenu menu;
  RecordingListener listener;
};

TEST_F(RightButtonMenuTest, CommandsAddTheirTableRowsSeparatorsOrNothing) {
  // Seven commands give four entries. Of 13, 14, 15 and -1, exactly one yields the separator at
  // index 1 and the other three add nothing, so the share entry lands at index 2 and the
  // cancel-sort entry at index 3.
  Show({{RightButtonMenu::kOpen, true},
        {13, true},
        {14, true},
        {15, true},
        {-1, true},
        {RightButtonMenu::kShareApp, false},
        {RightButtonMenu::kCancelSort, true}});
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  const auto items = sim::uikit::OpenMenuItems();
  ASSERT_EQ(4u, items.size());
  EXPECT_EQ(u"open", items[0].name);
  // The expected text is looked up the same way instead of being spelled out, so the test holds
  // for whatever the configuration supplies. The next check is needed because two empty lookups
  // would also compare equal.
  EXPECT_EQ(std::u16string(LoadConfigString(u"DESKTOP_MENU_OPEN")), items[0].text);
  EXPECT_FALSE(items[0].text.empty());
  EXPECT_TRUE(items[0].icon.empty());
  EXPECT_TRUE(items[0].enabled);
  EXPECT_TRUE(items[1].separator);
  EXPECT_TRUE(items[1].enabled);
  EXPECT_EQ(u"shareapp", items[2].name);
  // A disabled command is still listed and keeps its icon; only its state differs.
  EXPECT_FALSE(items[2].enabled);
  EXPECT_EQ(u"platformres:NewDesktopFrame\\Addins\\AppScreen\\share.png", items[2].icon);
  EXPECT_EQ(u"cancelsort", items[3].name);
  EXPECT_EQ(u"platformres:NewDesktopFrame\\Addins\\AppScreen\\cancelclassify.png", items[3].icon);
}

TEST_F(RightButtonMenuTest, NamesMapToTheirRows) {
  struct Case {
    const char16_t* name;
    int row;
  };
  // Row 14 is the answer for a name that isn't recognised, and the empty and null names give it
  // too. "open" maps to row 0, so 0 can't be used to mean "not found".
  const Case cases[] = {{u"paste", 7},  {u"cancelsort", 12}, {u"copy", 14}, {u"open", 0},
                        {u"rename", 11}, {u"", 14},           {nullptr, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(c.row, RightButtonMenu::CommandFromName(c.name));
  }
}

// The entry's table row is reported wherever the entry stands, with the
// cursor of the moment the menu was shown; a disabled entry reports nothing.
TEST_F(RightButtonMenuTest, TheChosenEntryReportsItsRowAndTheCursorOfTheShow) {
  // Positions and rows differ on purpose: "paste" stands at position 0 but its table row is 7, and
  // "open" stands at position 2 with row 0. A menu that reported positions would fail.
  Show({{RightButtonMenu::kPaste, true}, {RightButtonMenu::kSeparator, true},
        {RightButtonMenu::kOpen, true}, {RightButtonMenu::kRemove, false}});
  ASSERT_TRUE(SetCursorPos(10, 10));  // moving on changes nothing reported
  // Choosing a disabled entry is refused and leaves the menu open, which is why the next choice
  // can be made without showing it again.
  EXPECT_FALSE(sim::uikit::ChooseMenuItem(u"remove"));
  EXPECT_TRUE(listener.choices.empty());
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  ASSERT_TRUE(sim::uikit::ChooseMenuItemAt(0));
  ASSERT_EQ(1u, listener.choices.size());
  EXPECT_EQ(RightButtonMenu::kPaste, listener.choices[0].command);
  EXPECT_EQ(300, listener.choices[0].point.x);
  EXPECT_EQ(200, listener.choices[0].point.y);
  // The point of the show can still be read after the choice, although the cursor has since moved
  // to (10, 10). A null destination is accepted as well.
  POINT shownAt{};
  menu.GetCursorPoint(&shownAt);
  EXPECT_EQ(300, shownAt.x);
  menu.GetCursorPoint(nullptr);

  // The listener is shared by the shows in this test, so its list grows: one choice from above
  // plus this one makes two, and the dismissed menu below must leave it at two.
  Show({{RightButtonMenu::kRefresh, true}, {RightButtonMenu::kOpen, true}});
  ASSERT_TRUE(sim::uikit::ChooseMenuItem(u"open"));
  ASSERT_EQ(2u, listener.choices.size());
  EXPECT_EQ(RightButtonMenu::kOpen, listener.choices[1].command);
  // Dismissed: nothing reported.
  Show({{RightButtonMenu::kRefresh, true}});
  sim::uikit::DismissMenus();
  EXPECT_EQ(2u, listener.choices.size());
}

TEST_F(RightButtonMenuTest, ShowingGivesTheMenuObjectUpUntilTheNextCreate) {
  Show({{RightButtonMenu::kOpen, true}});
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  // The shown menu stays open although the object was given up.
  RunUntilIdle();
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  sim::uikit::DismissMenus();
  // Without a new Create there is no menu object, so adding a command and showing do nothing and
  // no menu opens.
  menu.AddCommand(RightButtonMenu::kRefresh, true);
  menu.ShowAtCursor();
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  // An owner may show an empty menu.
  menu.Create(nullptr, &listener);
  menu.ShowAtCursor();
  EXPECT_TRUE(sim::uikit::IsMenuOpen());
  EXPECT_TRUE(sim::uikit::OpenMenuItems().empty());
}

TEST_F(RightButtonMenuTest, WithoutAMenuObjectNothingIsBuiltShownOrReported) {
  // The platform core answers the menu's service with something that is no menu.
  ATL::CComPtr<ILXFrame> notAMenu;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&notAMenu)));
  // The registered object is a frame, so asking it for the menu interface fails and Create ends up
  // without a menu. The later calls must cope with that state.
  sim::uikit::RegisterPlatformService(uikit::clsid::PopupMenu, notAMenu);
  RecordingListener other;
  menu.Create(nullptr, &other);
  menu.AddCommand(RightButtonMenu::kOpen, true);
  menu.ShowAtCursor();
  EXPECT_FALSE(sim::uikit::IsMenuOpen());
  EXPECT_FALSE(menu.CreateMenuObject(nullptr));
  // Registering null removes the replacement, after which the same CreateMenuObject call succeeds.
  // This shows that the earlier failure came from the replaced service.
  sim::uikit::RegisterPlatformService(uikit::clsid::PopupMenu, nullptr);
  EXPECT_TRUE(menu.CreateMenuObject(nullptr));
}

TEST_F(RightButtonMenuTest, ThePopupBelongsToTheHostsWindow) {
  ATL::CComPtr<ILXFloatingWnd> window;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::FloatingWnd, __uuidof(ILXFloatingWnd),
                                         reinterpret_cast<void**>(&window)));
  ASSERT_EQ(S_OK, window->Create(nullptr, 0));
  // The menu is given a child frame, not the window itself, so the owner has to be found by going
  // from the child to the window that holds it.
  ATL::CComPtr<ILXFrame> child;
  ASSERT_EQ(S_OK, Util::LX::CreateObject(uikit::clsid::Frame, __uuidof(ILXFrame), reinterpret_cast<void**>(&child)));
  ASSERT_EQ(S_OK, child->Create(window, 0));
  HWND host = nullptr;
  ASSERT_EQ(S_OK, window->GetWindowHandle(&host));
  menu.Create(child, &listener);
  menu.AddCommand(RightButtonMenu::kOpen, true);
  ASSERT_TRUE(SetCursorPos(300, 200));
  menu.ShowAtCursor();
  ASSERT_TRUE(sim::uikit::IsMenuOpen());
  // The menu opens at (300, 200), so a point five pixels right and down falls inside the popup and
  // finds its window.
  const HWND popup = WindowFromPoint(POINT{305, 205});
  ASSERT_NE(nullptr, popup);
  // For a top-level window GWLP_HWNDPARENT reads the owner, which must be the window that hosts
  // the child frame.
  EXPECT_EQ(host, reinterpret_cast<HWND>(GetWindowLongPtrW(popup, GWLP_HWNDPARENT)));
  sim::uikit::DismissMenus();
  (void)window->Destroy();
}

}  // namespace
