// Win32 popup menus: entries in order, TrackPopupMenu telling the owner of
// the menu and of its owner-drawn entries, and answering the script's choice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FsTestRoot.h"
#include "winapi/dispatch_sim.h"
#include "winapi/menu.h"
#include "winapi/menu_sim.h"
#include "winapi/window.h"

namespace {

struct Heard {
  UINT message;
  WPARAM wParam;
  UINT itemId;  // WM_MEASUREITEM, WM_DRAWITEM
};
std::vector<Heard> g_heard;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITMENUPOPUP || message == WM_COMMAND) g_heard.push_back({message, wParam, 0});
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    measure->itemWidth = 80;
    measure->itemHeight = 20;
    g_heard.push_back({message, wParam, measure->itemID});
  }
  if (message == WM_DRAWITEM) {
    auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    EXPECT_EQ(80, draw->rcItem.right);
    g_heard.push_back({message, wParam, draw->itemID});
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MenuTest : public fstest::FsTestRoot {
 protected:
  void SetUp() override {
    FsTestRoot::SetUp();
    g_heard.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = u"MenuTestOwner";
    RegisterClassW(&wc);
    owner = CreateWindowExW(0, u"MenuTestOwner", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, owner);
  }
  void TearDown() override {
    DestroyWindow(owner);
    sim::winapi::Reset();
    FsTestRoot::TearDown();
  }
  HWND owner = nullptr;
};

TEST_F(MenuTest, EntriesKeepTheirPlacesAndSubmenusGoWithTheirMenu) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"ten"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 5, u"five"));
  ASSERT_TRUE(InsertMenuW(menu, 10, MF_BYCOMMAND | MF_STRING, 7, u"seven"));  // before the entry of id 10
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"more"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"twenty"));
  EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, 12345, u"no such menu"));
  EXPECT_EQ(5, GetMenuItemCount(menu));
  const std::vector<UINT> ids = {5, 7, 10, 0, static_cast<UINT>(-1)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], GetMenuItemID(menu, i)) << i;
  WCHAR text[16] = {};
  EXPECT_EQ(6, GetMenuStringW(menu, 20, text, 16, MF_BYCOMMAND));  // found in the submenu
  EXPECT_EQ(u"twenty", std::u16string(text));
  EXPECT_EQ(2u, sim::menus::LiveMenus());
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(0u, sim::menus::LiveMenus());
  EXPECT_FALSE(IsMenu(sub));
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(MenuTest, TrackingTellsTheOwnerAndAnswersTheScriptedChoice) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"open"));
  ASSERT_TRUE(AppendMenuW(menu, MF_OWNERDRAW, 2, reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(77))));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING | MF_GRAYED, 3, u"grey"));
  struct Case {
    const char* label;
    std::function<void()> script;
    UINT flags;
    BOOL answer;
    bool command;  // WM_COMMAND sent
  };
  const std::vector<Case> cases = {
      {"no script: nothing chosen", [] {}, TPM_RETURNCMD, 0, false},
      {"by id", [] { sim::menus::ChooseCommand(2); }, TPM_RETURNCMD, 2, false},
      {"by text", [] { sim::menus::ChooseText(u"open"); }, TPM_RETURNCMD, 1, false},
      {"a disabled entry is not chosen", [] { sim::menus::ChooseCommand(3); }, TPM_RETURNCMD, 0, false},
      {"without TPM_RETURNCMD the owner gets the command", [] { sim::menus::ChooseCommand(1); }, 0, TRUE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    g_heard.clear();
    c.script();
    EXPECT_EQ(c.answer, TrackPopupMenu(menu, c.flags, 10, 20, 0, owner, nullptr));
    ASSERT_GE(g_heard.size(), 3u);
    EXPECT_EQ(static_cast<UINT>(WM_INITMENUPOPUP), g_heard[0].message);
    EXPECT_EQ(reinterpret_cast<WPARAM>(menu), g_heard[0].wParam);
    // Only the owner-drawn entry is measured and drawn, as a menu item (wParam 0).
    EXPECT_EQ(static_cast<UINT>(WM_MEASUREITEM), g_heard[1].message);
    EXPECT_EQ(static_cast<UINT>(WM_DRAWITEM), g_heard[2].message);
    EXPECT_EQ(0u, g_heard[1].wParam);
    EXPECT_EQ(2u, g_heard[2].itemId);
    EXPECT_EQ(c.command, g_heard.size() == 4 && g_heard[3].message == WM_COMMAND);
  }
  const auto tracked = sim::menus::TrackedMenus();
  ASSERT_EQ(cases.size(), tracked.size());
  EXPECT_EQ(u"open", tracked[0].entries[0].text);
  EXPECT_EQ((POINT{10, 20}).y, tracked[0].point.y);
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x1), TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  DestroyMenu(menu);
}

TEST_F(MenuTest, TheHookRunsWhileTheMenuIsTracked) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"open"));
  int runs = 0;
  sim::menus::WhileTracking([&](HMENU tracked, HWND window) {
    ++runs;
    EXPECT_EQ(menu, tracked);
    EXPECT_EQ(owner, window);
    EXPECT_EQ(1u, g_heard.size());  // told of the menu already
  });
  (void)TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
  EXPECT_EQ(1, runs);
  DestroyMenu(menu);
}

// A person chooses while the menu is up: the answer given inside the hook
// wins over what was scripted, serves that menu only, and a nested menu's
// answer stays its own.
TEST_F(MenuTest, AnAnswerGivenWhileTheMenuIsUpIsThatMenusAlone) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"open"));
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 2, u"close"));
  HMENU inner = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(inner, MF_STRING, 7, u"inner"));
  sim::menus::ChooseCommand(1);
  int depth = 0;
  UINT innerAnswer = 99;
  sim::menus::WhileTracking([&](HMENU tracked, HWND) {
    if (tracked == menu && depth++ == 0) {
      sim::menus::AnswerTrackedMenu(2);
      // A menu the owner tracks meanwhile answers what it is given itself.
      innerAnswer = static_cast<UINT>(TrackPopupMenu(inner, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    } else if (tracked == inner) {
      sim::menus::AnswerTrackedMenu(7);
    }
  });
  EXPECT_EQ(2, TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  EXPECT_EQ(7u, innerAnswer);
  // The next menu, without an answer or a script, chooses nothing.
  sim::menus::WhileTracking(nullptr);
  EXPECT_EQ(0, TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
  DestroyMenu(inner);
  DestroyMenu(menu);
}

// While the hook runs the menu stands on the screen at the point, moved onto
// the screen near its edges; its submenu opens beside the entry.
TEST_F(MenuTest, AShownMenuStandsAtItsPlaceOnTheScreenWithItsSubmenuBesideItsEntry) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"open"));
  ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"new"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 2, u"folder"));
  // 1 + 24 + 7 + 24 + 1 high, the smallest width.
  constexpr LONG kHeight = 57;
  constexpr LONG kWidth = sim::menus::kMenuMinWidth;
  struct Case {
    const char* label;
    POINT at;
    POINT menuAt;  // the menu's top left
    LONG submenuLeft;
  };
  const std::vector<Case> cases = {
      {"at the point, the submenu to the right", {100, 200}, {100, 200}, 100 + kWidth - 2},
      {"past the right edge: moved left, the submenu to the left", {1900, 200}, {1920 - kWidth, 200},
       1920 - kWidth + 2 - kWidth},
      {"past the bottom edge: moved up", {100, 1070}, {100, 1080 - kHeight}, 100 + kWidth - 2},
      {"off the top left: moved in", {-50, -20}, {0, 0}, kWidth - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    g_heard.clear();
    std::vector<sim::menus::ShownMenu> seen;
    sim::menus::WhileTracking([&](HMENU tracked, HWND) {
      EXPECT_FALSE(sim::menus::OpenSubmenu(tracked, 0));  // no submenu there
      EXPECT_FALSE(sim::menus::OpenSubmenu(sub, 0));      // not shown
      EXPECT_TRUE(sim::menus::OpenSubmenu(tracked, 2));
      seen = sim::menus::ShownMenus();
    });
    (void)TrackPopupMenu(menu, TPM_RETURNCMD, c.at.x, c.at.y, 0, owner, nullptr);
    sim::menus::WhileTracking(nullptr);
    EXPECT_TRUE(sim::menus::ShownMenus().empty());  // gone with the answer
    ASSERT_EQ(2u, seen.size());
    const sim::menus::ShownMenu& shown = seen[0];
    EXPECT_EQ(menu, shown.menu);
    EXPECT_EQ(c.menuAt.x, shown.rect.left);
    EXPECT_EQ(c.menuAt.y, shown.rect.top);
    EXPECT_EQ(kWidth, shown.rect.right - shown.rect.left);
    EXPECT_EQ(kHeight, shown.rect.bottom - shown.rect.top);
    ASSERT_EQ(3u, shown.entryRects.size());
    EXPECT_EQ(sim::menus::kMenuSeparatorHeight, shown.entryRects[1].bottom - shown.entryRects[1].top);
    EXPECT_EQ(2, shown.openPosition);
    // The submenu's first entry level with its entry.
    const sim::menus::ShownMenu& opened = seen[1];
    EXPECT_EQ(sub, opened.menu);
    EXPECT_EQ(c.submenuLeft, opened.rect.left);
    ASSERT_EQ(1u, opened.entryRects.size());
    EXPECT_EQ(shown.entryRects[2].top, opened.entryRects[0].top);
    // The owner heard of the submenu as it opened, with its position.
    ASSERT_EQ(2u, g_heard.size());
    EXPECT_EQ(reinterpret_cast<WPARAM>(sub), g_heard[1].wParam);
  }
  DestroyMenu(menu);
}

// A long text and its accelerator widen the menu; owner-drawn entries have
// the size their owner measured.
TEST_F(MenuTest, AShownMenuIsAsWideAsItsTextAndAsHighAsItsEntries) {
  HMENU menu = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, u"a rather long entry of a menu\tCtrl+Shift+N"));
  ASSERT_TRUE(AppendMenuW(menu, MF_OWNERDRAW, 2, nullptr));  // measured 80 x 20
  std::vector<sim::menus::ShownMenu> seen;
  sim::menus::WhileTracking([&](HMENU, HWND) { seen = sim::menus::ShownMenus(); });
  (void)TrackPopupMenu(menu, TPM_RETURNCMD, 10, 10, 0, owner, nullptr);
  sim::menus::WhileTracking(nullptr);
  ASSERT_EQ(1u, seen.size());
  EXPECT_GT(seen[0].rect.right - seen[0].rect.left, 300);
  ASSERT_EQ(2u, seen[0].entryRects.size());
  EXPECT_EQ(20, seen[0].entryRects[1].bottom - seen[0].entryRects[1].top);
  EXPECT_EQ(1 + 24 + 20 + 1, seen[0].rect.bottom - seen[0].rect.top);
  DestroyMenu(menu);
}

}  // namespace
