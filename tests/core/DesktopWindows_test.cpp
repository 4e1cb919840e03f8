#include "core/DesktopWindows.h"

#include <gtest/gtest.h>

#include <string>

#include "DesktopTestSupport.h"
#include "support/IconTitleFace.h"
#include "winapi/desktop_sim.h"
#include "winapi/sysmetrics.h"
#include "winapi/window.h"

namespace pandrel::test {
namespace {

class DesktopWindowsTest : public DesktopFixture {};

TEST(TaskbarEdge, LiesOppositeTheLargestDistanceWithTiesToBottomThenRightThenLeft) {
  struct Row {
    const char* name;
    RECT taskbar;
    int edge;
  };
  const Row rows[] = {
      {"bottom", {0, 1040, 1920, 1080}, 3},
      {"top", {0, 0, 1920, 40}, 1},
      {"left", {0, 0, 60, 1080}, 0},
      {"right", {1870, 0, 1920, 1080}, 2},
      {"top and left tie", {500, 500, 1920, 1080}, 3},
      {"left and right tie", {600, 10, 1320, 1070}, 2},
      {"right and bottom tie", {0, 0, 1000, 160}, 0},
      {"all four tie", {10, 10, 1910, 1070}, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TaskbarEdgeOf(row.taskbar, 1920, 1080), row.edge);
  }
}

TEST_F(DesktopWindowsTest, TheTaskbarEdgeIsReadFromItsWindowAndIsBottomWithoutOne) {
  sim::desktop::Taskbar left;
  left.edge = sim::desktop::Edge::Left;
  sim::desktop::SetTaskbar(left);
  EXPECT_EQ(GetTaskbarEdge(), 0);
  sim::desktop::Taskbar none;
  none.present = false;
  sim::desktop::SetTaskbar(none);
  EXPECT_EQ(GetTaskbarEdge(), 3);
}

TEST_F(DesktopWindowsTest, TheDesktopsWindowsAreFoundByClassAndTitle) {
  EXPECT_EQ(FindProgmanWindow(), sim::desktop::ProgmanWindow());
  EXPECT_EQ(FindDesktopListView(), sim::desktop::FolderViewWindow());
  EXPECT_EQ(GetDesktopShellWindow(), sim::desktop::ProgmanWindow());

  // An invisible window is skipped, whatever it holds.
  ShowWindow(sim::desktop::ProgmanWindow(), SW_HIDE);
  EXPECT_EQ(FindDesktopListView(), nullptr);
  EXPECT_EQ(GetDesktopShellWindow(), nullptr);
  ShowWindow(sim::desktop::ProgmanWindow(), SW_SHOWNA);

  // A list view by another title is not the desktop's.
  SetWindowTextW(sim::desktop::FolderViewWindow(), u"Other");
  EXPECT_EQ(GetDesktopShellWindow(), nullptr);
  SetWindowTextW(sim::desktop::FolderViewWindow(), u"FolderView");

  sim::desktop::DestroyShellWindows();
  EXPECT_EQ(FindProgmanWindow(), nullptr);
  EXPECT_EQ(GetDesktopShellWindow(), nullptr);
}

TEST_F(DesktopWindowsTest, TheEnumerationCallbackStopsAtTheListViewAndHandsItOver) {
  HWND found = nullptr;
  EXPECT_FALSE(FindDesktopListViewProc(sim::desktop::ProgmanWindow(), reinterpret_cast<LPARAM>(&found)));
  EXPECT_EQ(found, sim::desktop::FolderViewWindow());
  found = nullptr;
  EXPECT_TRUE(FindDesktopListViewProc(sim::desktop::TaskbarWindow(), reinterpret_cast<LPARAM>(&found)));
  EXPECT_EQ(found, nullptr);
}

TEST_F(DesktopWindowsTest, ADesktopChildWindowSitsInTheListViewAndKeepsItsStyle) {
  EXPECT_EQ(CreateDesktopChildWindow(nullptr), nullptr);
  HWND window = CreateDesktopChildWindow(u"orvix_desktop_child");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetAncestor(window, GA_PARENT), sim::desktop::FolderViewWindow());
  EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
  WCHAR title[8] = u"x";
  EXPECT_EQ(GetWindowTextW(window, title, 8), 0);
  RECT rect{1, 1, 1, 1};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.right - rect.left, 0);

  // A second window of the class; without a desktop it stays top-level.
  sim::desktop::DestroyShellWindows();
  HWND second = CreateDesktopChildWindow(u"orvix_desktop_child");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetAncestor(second, GA_PARENT), GetDesktopWindow());
}

TEST_F(DesktopWindowsTest, TheIconTitleFontCountsOnlyFromVistaOnEitherWay) {
  struct Row {
    const char* name;
    DWORD major;
    std::u16string face;
    bool refuse;
    bool expected;
    bool simSunFace;  // the other reading
  };
  const Row rows[] = {
      {"seven, YaHei", 6, u"Microsoft YaHei", false, true, false},
      {"seven, SimSun", 6, u"SimSun", false, false, true},
      {"seven, simsun in other case", 6, u"SIMSUN", false, false, true},
      {"seven, SimSun by its Chinese name", 6, u"宋体", false, false, true},
      {"ten, Tahoma", 10, u"Tahoma", false, true, false},
      {"XP, YaHei", 5, u"Microsoft YaHei", false, false, false},
      {"XP, SimSun", 5, u"SimSun", false, false, false},
      {"version unknown", 6, u"Microsoft YaHei", true, false, false},
      {"version unknown, SimSun", 6, u"SimSun", true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetIconTitleFace(row.face, row.major);
    sim::desktop::RefuseVersionRecords(row.refuse, row.refuse);
    EXPECT_EQ(IsSimSunUiFont(), row.expected);
    EXPECT_EQ(IsIconTitleFontSimSun(), row.simSunFace);
  }
}

}  // namespace
}  // namespace pandrel::test
