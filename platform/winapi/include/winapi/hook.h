// Hooks: thread mouse hooks (WH_MOUSE) that the injected mouse input of the
// hooking thread passes through before any window sees it.
#pragma once

#include "winapi/types.h"

PANDREL_DECLARE_HANDLE(HHOOK);

typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

#define WH_MOUSE 7
#define HC_ACTION 0
#define HC_NOREMOVE 3

// lParam of a WH_MOUSE hook: the screen point and the window under it.
typedef struct tagMOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT;

extern "C++" {

// Only WH_MOUSE hooks of one thread: another kind fails with
// ERROR_INVALID_HOOK_FILTER, a global hook (thread 0) with
// ERROR_GLOBAL_ONLY_HOOK, a null procedure with ERROR_INVALID_PARAMETER. The
// hooks of the thread that injects the input run, newest first; wParam is the mouse message, lParam a
// MOUSEHOOKSTRUCT*. A non-zero answer keeps the message from the windows.
HHOOK WINAPI SetWindowsHookExW(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
// Calls the next hook of the running chain (the handle is not needed to find
// it: a hook that removed itself may still pass on); 0 past the last hook or
// outside a chain.
LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// A hook removed while its chain runs is not called again. FALSE
// (ERROR_INVALID_HOOK_HANDLE) for a handle that is not a live hook.
BOOL WINAPI UnhookWindowsHookEx(HHOOK hook);

}  // extern "C++"
