#include <gtest/gtest.h>

#include "winapi/dispatch_sim.h"
#include "winapi/module.h"
#include "winapi/region.h"
#include "winapi/region_sim.h"
#include "winapi/window.h"

namespace {

class WindowRegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::winapi::SetUiThread();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"region_test";
    RegisterClassExW(&wc);
    m_window = CreateWindowExW(0, u"region_test", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, wc.hInstance,
                               nullptr);
    ASSERT_NE(m_window, nullptr);
  }
  void TearDown() override { sim::winapi::Reset(); }
  HWND m_window = nullptr;
};

TEST_F(WindowRegionTest, AWindowOwnsTheRegionItIsGiven) {
  RECT box{};
  EXPECT_EQ(GetWindowRgnBox(m_window, &box), ERROR) << "no region yet";
  HRGN region = CreateRectRgn(10, 0, 100, 100);
  EXPECT_EQ(sim::winapi::LooseRegionCount(), 1u);
  EXPECT_NE(SetWindowRgn(m_window, region, TRUE), 0);
  EXPECT_EQ(sim::winapi::LooseRegionCount(), 0u);
  EXPECT_EQ(GetWindowRgnBox(m_window, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 100);
  EXPECT_FALSE(DeleteRgn(region)) << "the window's now";
  EXPECT_EQ(SetWindowRgn(m_window, region, TRUE), 0) << "an owned region cannot be given twice";

  // A new region replaces the old; null removes it.
  EXPECT_NE(SetWindowRgn(m_window, CreateRectRgn(50, 0, 50, 100), TRUE), 0);
  EXPECT_EQ(GetWindowRgnBox(m_window, &box), NULLREGION);
  EXPECT_NE(SetWindowRgn(m_window, nullptr, TRUE), 0);
  EXPECT_EQ(GetWindowRgnBox(m_window, &box), ERROR);
}

TEST_F(WindowRegionTest, LooseRegionsAreFreedAndBadHandlesRefused) {
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  EXPECT_TRUE(DeleteRgn(region));
  EXPECT_FALSE(DeleteRgn(region));
  EXPECT_FALSE(DeleteRgn(nullptr));
  EXPECT_EQ(SetWindowRgn(m_window, region, TRUE), 0) << "a freed region";
  HRGN other = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(SetWindowRgn(nullptr, other, TRUE), 0);
  EXPECT_EQ(sim::winapi::LooseRegionCount(), 1u) << "a refused region stays its owner's";
  EXPECT_TRUE(DeleteRgn(other));
}

TEST_F(WindowRegionTest, UpdateWindowCountsRepaintRequestsOfLiveWindows) {
  EXPECT_TRUE(UpdateWindow(m_window));
  EXPECT_TRUE(UpdateWindow(m_window));
  EXPECT_EQ(sim::winapi::UpdateWindowCount(m_window), 2u);
  DestroyWindow(m_window);
  EXPECT_FALSE(UpdateWindow(m_window));
}

}  // namespace
