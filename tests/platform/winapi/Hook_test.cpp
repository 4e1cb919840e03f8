// Thread mouse hooks: what SetWindowsHookExW refuses, and CallNextHookEx
// outside a running chain. The chain on injected input is tested with the
// framework's input (tests/platform/uikit/DragEngine_test.cpp).
#include <gtest/gtest.h>

#include "winapi/error.h"
#include "winapi/hook.h"
#include "winapi/thread.h"
#include "winapi/window.h"

namespace {

LRESULT CALLBACK NoHook(int, WPARAM, LPARAM) { return 0; }

TEST(MouseHook, OnlyThreadMouseHooksAreKept) {
  struct Row {
    int kind;
    HOOKPROC proc;
    DWORD thread;
    DWORD error;
  };
  const Row rows[] = {
      {2, NoHook, GetCurrentThreadId(), ERROR_INVALID_HOOK_FILTER},
      {WH_MOUSE, NoHook, 0, ERROR_GLOBAL_ONLY_HOOK},
      {WH_MOUSE, nullptr, GetCurrentThreadId(), ERROR_INVALID_PARAMETER},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    SetLastError(0);
    EXPECT_EQ(nullptr, SetWindowsHookExW(row.kind, row.proc, nullptr, row.thread));
    EXPECT_EQ(row.error, GetLastError());
  }
}

TEST(MouseHook, RemovedOnceAndNoChainOutsideInput) {
  HHOOK hook = SetWindowsHookExW(WH_MOUSE, NoHook, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  EXPECT_EQ(0, CallNextHookEx(hook, HC_ACTION, WM_MOUSEMOVE, 0));
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  SetLastError(0);
  EXPECT_FALSE(UnhookWindowsHookEx(hook));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE), GetLastError());
}

}  // namespace
