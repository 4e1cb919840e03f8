// The live desktop under a display server: pandrel-host live in a private
// Xvfb, given real X input (XTest) and read back from the window's pixels
// (XGetImage), so that the input goes the way a person's does: the display
// server, the live display, the framework's hit testing and the handlers.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>
#include <string>

#include "LiveSession.h"
#include "support/PlatformFixture.h"

namespace fs = std::filesystem;
using pandrel::live::Box;
using pandrel::live::LiveSession;

namespace {

class LiveDesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pandrel-live-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_out = pattern;
    const fs::path source = pandrel::test::SourceDir();
    pandrel::live::SessionOptions options;
    options.host = pandrel::test::BuildBinDir() / "pandrel-host";
    options.res = source / "res";
    options.fixtures = source / "demo";
    options.out = m_out;
    std::string error;
    ASSERT_TRUE(m_live.Start(options, &error)) << error;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_out, ec);
  }

  int Page() {
    int page = -1;
    (void)std::sscanf(m_live.Ask("page").c_str(), "page %d", &page);
    return page;
  }
  Box MustFind(const std::string& name) {
    std::optional<Box> box;
    (void)LiveSession::WaitFor([&] { return (box = m_live.Rect(name)).has_value(); }, 30000);
    EXPECT_TRUE(box.has_value()) << name << " is not on the screen\n" << m_live.Log();
    return box.value_or(Box{});
  }
  // The shown descendants of an element at a depth, as the inspector lists them.
  std::vector<Box> Children(const std::string& name, int depth) {
    std::vector<Box> boxes;
    std::istringstream in(m_live.Ask("children " + name + " " + std::to_string(depth)));
    std::string word;
    in >> word;
    while (in >> word) {
      Box b;
      if (std::sscanf(word.c_str(), "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom) == 4) boxes.push_back(b);
    }
    return boxes;
  }
  // Top to bottom, then left to right: the order a grid shows its cells in.
  static void SortByPlace(std::vector<Box>& boxes) {
    std::sort(boxes.begin(), boxes.end(),
              [](const Box& a, const Box& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
  }
  // Waits until the window's pixels in box differ from before.
  bool PixelsChange(const Box& box, const std::vector<uint32_t>& before, int timeoutMs = 15000) {
    return LiveSession::WaitFor([&] { return m_live.Pixels(box) != before; }, timeoutMs);
  }

  fs::path m_out;
  LiveSession m_live;
};

const Box kWholeScreen{0, 0, 1920, 1080};

TEST_F(LiveDesktopTest, TheTitleBarsButtonsSwitchScreensAndTheWindowShowsEach) {
  // Each screen's button on the title bar: a click shows that screen, and
  // the window's pixels follow.
  struct Row {
    const char* button;
    int page;
  } rows[] = {{"MirrorScreenSwtich", 1}, {"AppScreenSwtich", 2}, {"GuideScreenSwtich", 3}, {"NavigateScreenSwtich", 4}, {"WindowsScreenSwtich", 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.button);
    const Box button = MustFind(row.button);
    const std::vector<uint32_t> before = m_live.Pixels(kWholeScreen);
    m_live.Click(button.CentreX(), button.CentreY());
    EXPECT_TRUE(LiveSession::WaitFor([&] { return Page() == row.page; }, 15000)) << "page " << Page();
    EXPECT_TRUE(PixelsChange(kWholeScreen, before));
  }
}

TEST_F(LiveDesktopTest, ARightClickOnAnEmptyPlaceOfTheAppScreenOpensItsBackgroundMenu) {
  const Box button = MustFind("AppScreenSwtich");
  m_live.Click(button.CentreX(), button.CentreY());
  ASSERT_TRUE(LiveSession::WaitFor([&] { return Page() == 2; }, 15000));
  // Below the last row of the demo's first page nothing stands.
  m_live.Click(960, 900, 3);
  std::string menu;
  EXPECT_TRUE(LiveSession::WaitFor([&] { return (menu = m_live.Ask("menu")).rfind("menu open", 0) == 0; }, 15000))
      << menu;
}

TEST_F(LiveDesktopTest, TypingIntoTheSearchBoxShowsThePopupWithItsResults) {
  const Box box = MustFind("SearchEdit");
  m_live.Click(box.left + 40, box.CentreY());
  // The first time, the box asks whether to turn the local search on.
  if (LiveSession::WaitFor([&] { return m_live.Rect("LocalSearchTurnonWin").has_value(); }, 20000)) {
    const Box yes = MustFind("btnyes");
    m_live.Click(yes.CentreX(), yes.CentreY());
    ASSERT_TRUE(LiveSession::WaitFor([&] { return !m_live.Rect("LocalSearchTurnonWin").has_value(); }, 30000));
  }
  // Start-up lays the title bar out again once it knows the work area, and
  // the box loses the focus then: a person clicks into it again.
  auto keysInBox = [&] { return m_live.Ask("focus").find(" SearchEdit ") != std::string::npos; };
  for (int i = 0; i < 10 && !keysInBox(); ++i) {
    m_live.Click(box.left + 40, box.CentreY());
    (void)LiveSession::WaitFor(keysInBox, 3000);
  }
  ASSERT_TRUE(keysInBox()) << m_live.Ask("focus");
  const std::vector<uint32_t> before = m_live.Pixels(kWholeScreen);
  m_live.Type("jishi");
  // The popup under the box, with rows of the applications found ("记事本"
  // by its spelling, "Jishi Notes" by its name) above its two web rows.
  std::vector<Box> rows;
  EXPECT_TRUE(LiveSession::WaitFor(
      [&] {
        rows = Children("resultContainer", 1);
        return rows.size() >= 4;
      },
      40000))
      << rows.size() << " rows\n" << m_live.Log();
  const std::optional<Box> popup = m_live.Rect("searchresult");
  ASSERT_TRUE(popup.has_value());
  EXPECT_GE(popup->top, box.bottom);
  EXPECT_NE(m_live.Pixels(kWholeScreen), before);
}

TEST_F(LiveDesktopTest, ADoubleClickOnAMirrorFileOpensItAndCtrlCCopiesItForFileManagers) {
  const Box button = MustFind("MirrorScreenSwtich");
  m_live.Click(button.CentreX(), button.CentreY());
  ASSERT_TRUE(LiveSession::WaitFor([&] { return Page() == 1; }, 15000));
  // The big grid's cells, left to right: the recycle bin, then "说明.txt".
  const std::vector<Box> grid = Children("DesktopFrame", 1);
  ASSERT_FALSE(grid.empty());
  std::vector<Box> cells;
  for (const Box& cell : Children("DesktopFrame", 2)) {
    if (cell.left >= grid[0].left && cell.right <= grid[0].right && cell.bottom <= grid[0].bottom) {
      cells.push_back(cell);
    }
  }
  SortByPlace(cells);
  ASSERT_GE(cells.size(), 2u);
  int before = -1;
  (void)std::sscanf(m_live.Ask("shell").c_str(), "shell %d", &before);
  m_live.DoubleClick(cells[1].CentreX(), cells[1].CentreY());
  std::string shell;
  EXPECT_TRUE(LiveSession::WaitFor(
      [&] {
        int now = -1;
        shell = m_live.Ask("shell");
        return std::sscanf(shell.c_str(), "shell %d", &now) == 1 && now > before;
      },
      15000))
      << shell;
  EXPECT_NE(shell.find("说明.txt"), std::string::npos) << shell;
  // The clicks were judged on the display server's times, not on when the
  // desktop read them; and the rolling comparison goes over the whole screen.
  unsigned long long frames = 0, pixels = 0, inputs = 0, checks = 0, repaired = 0, stamped = 0;
  auto readStats = [&] {
    return std::sscanf(m_live.Ask("stats").c_str(), "stats %llu %llu %llu %llu %llu %llu", &frames, &pixels,
                       &inputs, &checks, &repaired, &stamped) == 6;
  };
  ASSERT_TRUE(readStats());
  EXPECT_GE(stamped, 4u);
  EXPECT_TRUE(LiveSession::WaitFor([&] { return readStats() && checks >= 1; }, 30000)) << checks;

  // Ctrl+C on the selected file: the display's clipboard holds it as a
  // file manager pastes it.
  m_live.Key(XK_Control_L, true);
  m_live.Key(XK_c, true);
  m_live.Key(XK_c, false);
  m_live.Key(XK_Control_L, false);
  std::optional<std::string> uris;
  EXPECT_TRUE(LiveSession::WaitFor(
      [&] {
        uris = m_live.Clipboard("text/uri-list", 1000);
        return uris && uris->find("/%E8%AF%B4%E6%98%8E.txt\r\n") != std::string::npos;
      },
      15000))
      << uris.value_or("(refused)");
  const std::optional<std::string> copied = m_live.Clipboard("x-special/gnome-copied-files");
  ASSERT_TRUE(copied.has_value());
  EXPECT_EQ(copied->rfind("copy\nfile:///", 0), 0u) << *copied;
}

TEST_F(LiveDesktopTest, DraggingAnApplicationOntoAFolderMovesItIn) {
  const Box button = MustFind("AppScreenSwtich");
  m_live.Click(button.CentreX(), button.CentreY());
  ASSERT_TRUE(LiveSession::WaitFor([&] { return Page() == 2; }, 15000));
  // The demo's first page: two applications, the system folder, two more
  // applications (200002003, 200002004), then the folder "游戏" (200001501).
  std::vector<Box> cells = Children("NormalModeScrollView", 2);
  SortByPlace(cells);
  ASSERT_GE(cells.size(), 6u);
  EXPECT_EQ(m_live.Ask("folder 200001501"), "folder 200001501 200002011,200002012,200002013");
  m_live.Drag(cells[4].CentreX(), cells[4].CentreY(), cells[5].CentreX(), cells[5].CentreY());
  std::string folder;
  EXPECT_TRUE(LiveSession::WaitFor(
      [&] { return (folder = m_live.Ask("folder 200001501")) == "folder 200001501 200002011,200002012,200002013,200002004"; },
      15000))
      << folder;
}

TEST_F(LiveDesktopTest, TheTrayMenusQuitEndsTheHostCleanly) {
  // The tray icon in the taskbar's notification area: a right click opens
  // the tray menu above the taskbar, its last row quits.
  Box icon;
  ASSERT_EQ(std::sscanf(m_live.Ask("tray").c_str(), "tray %d %d %d %d", &icon.left, &icon.top, &icon.right,
                        &icon.bottom),
            4);
  m_live.Click(icon.CentreX(), icon.CentreY(), 3);
  std::string menu;
  ASSERT_TRUE(LiveSession::WaitFor([&] { return (menu = m_live.Ask("menu")).rfind("menu open", 0) == 0; }, 15000))
      << menu;
  const Box quit = MustFind("退出");
  EXPECT_LE(quit.bottom, icon.top);
  m_live.Click(quit.CentreX(), quit.CentreY());
  EXPECT_EQ(m_live.WaitExit(60000), 0) << m_live.Log();
}

}  // namespace
