// The shim is what the system sees: its entries, found by name in the built
// shellaid.dll, must reach the state that sim::shellaid controls.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "shellaid/shellaid_sim.h"
#include "winapi/clock_sim.h"
#include "winapi/dispatch_sim.h"
#include "winapi/window.h"

namespace {

using SetAnimationTargetEntry = void (*)(ODGetAnimationTargetHandler);
using SetSwitchPageEntry = void (*)(ODSwitchDesktopPageHandler);
using MessageBoxEntry = int (*)(HWND, LPCSTR, LPCSTR, UINT);
using NetErrorBoxEntry = int (*)(HWND, LPCWSTR, UINT);

int g_switchedTo = -1;

int FillRect(int screenId, RECT* rect) {
  rect->left = screenId;
  rect->top = 10;
  rect->right = screenId + 50;
  rect->bottom = 60;
  return 1;
}

int SwitchTo(int screenId) {
  g_switchedTo = screenId;
  return screenId + 100;
}

class ShellAidDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::shellaid::Reset();
    const char* bin = std::getenv("PANDREL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    m_library = dlopen((std::filesystem::path(bin) / "shellaid.dll").c_str(), RTLD_NOW);
    ASSERT_NE(m_library, nullptr) << dlerror();
  }
  void TearDown() override {
    if (m_library) dlclose(m_library);
    sim::shellaid::Reset();
  }

  template <class Fn>
  Fn Entry(const char* name) {
    return reinterpret_cast<Fn>(dlsym(m_library, name));
  }

  void* m_library = nullptr;
};

TEST_F(ShellAidDllTest, HandlersSetThroughTheEntriesAreCalledBySim) {
  auto setTarget = Entry<SetAnimationTargetEntry>("ODSetHander_GetAnimationTarget");
  auto setSwitch = Entry<SetSwitchPageEntry>("ODSetHander_SwitchDesktopPage");
  ASSERT_NE(setTarget, nullptr);
  ASSERT_NE(setSwitch, nullptr);

  RECT rect{-1, -1, -1, -1};
  EXPECT_FALSE(sim::shellaid::HasGetAnimationTargetHandler());
  EXPECT_EQ(sim::shellaid::GetAnimationTarget(2, &rect), 0);
  EXPECT_EQ(rect.left, -1);
  EXPECT_EQ(sim::shellaid::CallSwitchDesktopPage(2), 0);

  setTarget(FillRect);
  setSwitch(SwitchTo);
  EXPECT_EQ(sim::shellaid::GetAnimationTarget(3, &rect), 1);
  EXPECT_EQ(rect.left, 3);
  EXPECT_EQ(rect.right, 53);
  EXPECT_EQ(sim::shellaid::CallSwitchDesktopPage(4), 104);
  EXPECT_EQ(g_switchedTo, 4);

  setTarget(nullptr);
  EXPECT_FALSE(sim::shellaid::HasGetAnimationTargetHandler());
}

TEST_F(ShellAidDllTest, MessageBoxesAnswerTheScriptInOrderThenZero) {
  auto box = Entry<MessageBoxEntry>("ODMessageBox");
  ASSERT_NE(box, nullptr);
  sim::shellaid::ScriptMessageBox(1);
  sim::shellaid::ScriptMessageBox(7);
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(box(owner, "重启?", "提示", 0x41), 1);
  EXPECT_EQ(box(nullptr, "b", "c", 0x44), 7);
  EXPECT_EQ(box(nullptr, nullptr, nullptr, 0x30), 0);

  auto boxes = sim::shellaid::MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, "重启?");
  EXPECT_EQ(boxes[0].caption, "提示");
  EXPECT_EQ(boxes[0].type, 0x41u);
  EXPECT_EQ(boxes[0].answer, 1);
  EXPECT_EQ(boxes[2].text, "");
  EXPECT_EQ(boxes[2].answer, 0);
}

std::vector<UINT>* g_served = nullptr;

LRESULT CALLBACK ServeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 1 && g_served) g_served->push_back(static_cast<UINT>(wParam));
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A modal box: the hook runs while it is up, then the UI thread's posted
// messages, then the answer the hook queued is taken.
TEST_F(ShellAidDllTest, AModalBoxRunsTheHookAndTheUiThreadBeforeItsAnswer) {
  sim::clock::UseVirtual();
  sim::winapi::SetUiThread();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = ServeProc;
  wc.lpszClassName = u"ShellAidServe";
  ASSERT_NE(RegisterClassExW(&wc), 0);
  HWND hwnd = CreateWindowExW(0, u"ShellAidServe", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  std::vector<UINT> served;
  g_served = &served;
  std::vector<std::string> seenWhileUp;
  sim::shellaid::SetMessageBoxHook([&](const sim::shellaid::MessageBoxRecord& box) {
    seenWhileUp.push_back(box.text);
    EXPECT_EQ(box.answer, 0);
    EXPECT_EQ(sim::shellaid::MessageBoxes().size(), 1u);
    PostMessageW(hwnd, WM_USER + 1, 5, 0);
    sim::shellaid::ScriptMessageBox(6);
  });
  auto box = Entry<MessageBoxEntry>("ODMessageBox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box(hwnd, "save?", "title", 0x44), 6);
  EXPECT_EQ(seenWhileUp, std::vector<std::string>{"save?"});
  EXPECT_EQ(served, std::vector<UINT>{5});
  EXPECT_EQ(sim::shellaid::MessageBoxes()[0].answer, 6);

  sim::shellaid::SetMessageBoxHook(nullptr);
  EXPECT_EQ(box(hwnd, "again", "title", 0x40), 0);
  EXPECT_EQ(seenWhileUp.size(), 1u);
  g_served = nullptr;
  sim::winapi::Reset();
  sim::clock::UseReal();
}

TEST_F(ShellAidDllTest, NetErrorBoxesAnswerTheirOwnScriptAndAreRecorded) {
  auto box = Entry<NetErrorBoxEntry>("ODNetErrorMessageBox");
  ASSERT_NE(box, nullptr);
  sim::shellaid::ScriptNetErrorMessageBox(1);
  sim::shellaid::ScriptMessageBox(7);
  EXPECT_EQ(box(nullptr, u"提示", 0), 1);
  EXPECT_EQ(box(nullptr, nullptr, 0x30), 0);

  auto boxes = sim::shellaid::NetErrorMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "提示");
  EXPECT_EQ(boxes[0].type, 0u);
  EXPECT_EQ(boxes[0].answer, 1);
  EXPECT_EQ(boxes[1].caption, "");
  EXPECT_EQ(boxes[1].type, 0x30u);
  // The plain message boxes keep their own queue.
  EXPECT_TRUE(sim::shellaid::MessageBoxes().empty());
}

}  // namespace
