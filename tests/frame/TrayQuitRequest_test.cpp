// The quit and restart requests reach the host's quit window of this
// process only: a window of that title made by another process gets nothing.
#include "frame/TrayQuitRequest.h"

#include <gtest/gtest.h>

#include "support/PlatformFixture.h"
#include "winapi/thread.h"
#include "winapi/window.h"
#include "winapi/window_sim.h"

namespace pandrel::test {
namespace {

class TrayQuitRequestTest : public PlatformFixture {
 protected:
  HWND MakeQuitWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QuitRequestTest";
    (void)RegisterClassExW(&wc);
    return CreateWindowExW(0, u"QuitRequestTest", MakeQuitProcessWindowName().c_str(), 0, 0, 0, 0, 0, nullptr,
                           nullptr, nullptr, nullptr);
  }
  static bool TakeQuitMessage(HWND window, MSG* msg) {
    return PeekMessageW(msg, window, kQuitProcessMessage, kQuitProcessMessage, PM_REMOVE) != FALSE;
  }
};

TEST_F(TrayQuitRequestTest, RequestsGoToThisProcessesQuitWindowOnly) {
  EXPECT_FALSE(PostQuitToHost()) << "no quit window yet";
  HWND quit = MakeQuitWindow();
  ASSERT_TRUE(quit);
  ASSERT_EQ(FindQuitProcessWindow(), quit);

  struct Row {
    const char* what;
    BOOL (*post)();
    WPARAM wParam;
    LPARAM lParam;
  };
  const Row rows[] = {{"quit", &PostQuitToHost, 0, 0}, {"restart", [] { return PostRestartToHost(2); }, 1, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(row.post());
    MSG msg{};
    ASSERT_TRUE(TakeQuitMessage(quit, &msg));
    EXPECT_EQ(msg.wParam, row.wParam);
    EXPECT_EQ(msg.lParam, row.lParam);
  }

  // The same title on a window of another process: not ours, nothing posted.
  ASSERT_TRUE(sim::winapi::SetWindowProcessId(quit, GetCurrentProcessId() + 1));
  EXPECT_EQ(FindQuitProcessWindow(), nullptr);
  EXPECT_FALSE(PostQuitToHost());
  EXPECT_FALSE(PostRestartToHost(2));
  MSG msg{};
  EXPECT_FALSE(TakeQuitMessage(quit, &msg));
  DestroyWindow(quit);
}

}  // namespace
}  // namespace pandrel::test
