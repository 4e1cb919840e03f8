// The live desktop under a display server: pandrel-host live in a private
// Xvfb, given real X input (XTest) and read back from the window's pixels
// (XGetImage), so that the input goes the way a person's does: the display
// server, the live display, the framework's hit testing and the handlers.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <stdlib.h>

#include <filesystem>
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
    (void)LiveSession::WaitFor([&] { return (box = m_live.Rect(name)).has_value(); }, 10000);
    EXPECT_TRUE(box.has_value()) << name << " is not on the screen\n" << m_live.Log();
    return box.value_or(Box{});
  }
  // Waits until the window's pixels in box differ from before.
  bool PixelsChange(const Box& box, const std::vector<uint32_t>& before, int timeoutMs = 5000) {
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
    EXPECT_TRUE(LiveSession::WaitFor([&] { return Page() == row.page; }, 5000)) << "page " << Page();
    EXPECT_TRUE(PixelsChange(kWholeScreen, before));
  }
}

TEST_F(LiveDesktopTest, ARightClickOnAnEmptyPlaceOfTheAppScreenOpensItsBackgroundMenu) {
  const Box button = MustFind("AppScreenSwtich");
  m_live.Click(button.CentreX(), button.CentreY());
  ASSERT_TRUE(LiveSession::WaitFor([&] { return Page() == 2; }, 5000));
  // Below the last row of the demo's first page nothing stands.
  m_live.Click(960, 900, 3);
  std::string menu;
  EXPECT_TRUE(LiveSession::WaitFor([&] { return (menu = m_live.Ask("menu")).rfind("menu open", 0) == 0; }, 5000))
      << menu;
}

TEST_F(LiveDesktopTest, TypingIntoTheSearchBoxShowsThePopupWithItsResults) {
  const Box box = MustFind("SearchEdit");
  m_live.Click(box.left + 40, box.CentreY());
  const std::vector<uint32_t> before = m_live.Pixels(kWholeScreen);
  m_live.Type("jishi");
  EXPECT_TRUE(LiveSession::WaitFor([&] { return m_live.Rect("SearchPopupList").has_value(); }, 10000))
      << m_live.Log();
  EXPECT_TRUE(PixelsChange(Box{box.left, box.bottom, box.right, box.bottom + 300}, {}, 1));
  EXPECT_NE(m_live.Pixels(kWholeScreen), before);
}

TEST_F(LiveDesktopTest, ADoubleClickOnAMirrorFileOpensIt) {
  const Box button = MustFind("MirrorScreenSwtich");
  m_live.Click(button.CentreX(), button.CentreY());
  ASSERT_TRUE(LiveSession::WaitFor([&] { return Page() == 1; }, 5000));
  const Box cell = MustFind("MRItem_0");
  int before = -1;
  (void)std::sscanf(m_live.Ask("shell").c_str(), "shell %d", &before);
  m_live.DoubleClick(cell.CentreX(), cell.CentreY());
  std::string shell;
  EXPECT_TRUE(LiveSession::WaitFor(
      [&] {
        int now = -1;
        shell = m_live.Ask("shell");
        return std::sscanf(shell.c_str(), "shell %d", &now) == 1 && now > before;
      },
      5000))
      << shell;
}

TEST_F(LiveDesktopTest, TheTrayMenusQuitEndsTheHostCleanly) {
  const Box icon = MustFind("TrayIcon");
  m_live.Click(icon.CentreX(), icon.CentreY(), 3);
  std::string menu;
  ASSERT_TRUE(LiveSession::WaitFor([&] { return (menu = m_live.Ask("menu")).rfind("menu open", 0) == 0; }, 5000))
      << menu;
  const Box quit = MustFind("Exit");
  m_live.Click(quit.CentreX(), quit.CentreY());
  EXPECT_EQ(m_live.WaitExit(60000), 0) << m_live.Log();
}

}  // namespace
