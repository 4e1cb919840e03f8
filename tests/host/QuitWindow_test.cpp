// The host's quit window: found by its title, it records the requests and
// ends the message loop on a quit or a restart.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/PlatformFixture.h"
// The host is a program, not a library; its one class under test is built in.
#include "../../host/QuitWindow.cpp"

namespace {

using host::QuitWindow;

class QuitWindowTest : public pandrel::test::PlatformFixture {
 protected:
  void TearDown() override {
    QuitWindow::Destroy();
    PlatformFixture::TearDown();
  }
  // Drains the queue; true when WM_QUIT came.
  static bool PumpSawQuit() {
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = true;
      DispatchMessageW(&msg);
    }
    return quit;
  }
};

TEST_F(QuitWindowTest, FoundByTitleOfThisProcess) {
  HWND window = QuitWindow::Create();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QuitWindow::Create(), window) << "one per process";
  const std::u16string title = u"Orvix_QuitProcess_Window_" +
      [] { std::u16string s; for (char c : std::to_string(GetCurrentProcessId())) s += c; return s; }();
  EXPECT_EQ(QuitWindow::Title(), title);
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), window);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  EXPECT_EQ(pid, GetCurrentProcessId());
  EXPECT_FALSE(IsWindowVisible(window));
  QuitWindow::Destroy();
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), nullptr);
}

TEST_F(QuitWindowTest, RequestsAreRecordedAndEndTheLoop) {
  struct Row {
    const char* name;
    WPARAM wParam;
    LPARAM lParam;
    bool endsLoop;
    bool restart;
    bool quit;
  } rows[] = {
      {"restart", 1, 2, true, true, false},
      {"quit", 0, 0, true, false, true},
      {"unknown request", 5, 5, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND window = QuitWindow::Create();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageW(window, QuitWindow::kRequestMessage, row.wParam, row.lParam));
    EXPECT_EQ(PumpSawQuit(), row.endsLoop);
    ASSERT_EQ(QuitWindow::Requests().size(), 1u);
    EXPECT_EQ(QuitWindow::Requests()[0].message, 1124u);
    EXPECT_EQ(QuitWindow::Requests()[0].wParam, row.wParam);
    EXPECT_EQ(QuitWindow::Requests()[0].lParam, row.lParam);
    EXPECT_EQ(QuitWindow::RestartRequested(), row.restart);
    EXPECT_EQ(QuitWindow::QuitRequested(), row.quit);
    QuitWindow::Destroy();
  }
}

}  // namespace
