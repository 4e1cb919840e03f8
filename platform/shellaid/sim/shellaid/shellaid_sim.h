// Test and host control of the shell-aid library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shellaid/shellaid.h"

namespace sim::shellaid {

// Forgets the handlers, the scripted answers and the shown boxes.
void Reset();

// The handlers the desktop handed over, as the platform would call them.
bool HasGetAnimationTargetHandler();
bool HasSwitchDesktopPageHandler();
// The handler's result, or 0 (rect untouched) when none is set.
int GetAnimationTarget(int screenId, RECT* rect);
int CallSwitchDesktopPage(int screenId);

// Queues the answer of the next message box; boxes take the queued answers in
// order and answer 0 when the queue is empty.
void ScriptMessageBox(int answer);

struct MessageBoxRecord {
  HWND owner;
  std::string text;     // UTF-8, as passed ("" for null)
  std::string caption;  // UTF-8, as passed ("" for null)
  UINT type;
  int answer;
  // The size "ODMessageBox2" was given; 0 for "ODMessageBox".
  int width = 0;
  int height = 0;
};
// Every box shown, in order.
std::vector<MessageBoxRecord> MessageBoxes();

// Makes message boxes modal: while a box is up (its record already listed,
// answer 0 so far) the hook runs with it, then the UI thread's due messages
// and tasks run, then the box takes its scripted answer (which the hook may
// have queued). Null (and Reset) makes boxes answer at once again.
void SetMessageBoxHook(std::function<void(const MessageBoxRecord& box)> hook);

// The network error boxes: answers queued as for the message boxes, and
// every box shown (its text empty: the library has its own).
void ScriptNetErrorMessageBox(int answer);
std::vector<MessageBoxRecord> NetErrorMessageBoxes();

// ---- offline logic and account entries (reset with the rest)

// The answer of the offline logic from now on (1 unless set).
void SetOfflineLogicAnswer(int answer);

struct OfflineLogicCall {
  int mode;
  UINT_PTR value;
  bool hasCallback;
  void* context;
  int answer;
};
std::vector<OfflineLogicCall> OfflineLogicCalls();
// Callbacks kept for a later "go on".
size_t PendingOfflineCallbackCount();
// Lets every held action go on: posts each kept callback to the UI thread
// and forgets it. False when there is no UI thread.
bool ResolveOfflineLogic();
// Every ODUnregisterOfflineLogic value, in order.
std::vector<UINT_PTR> UnregisterOfflineLogicCalls();

size_t LoginCount();
struct KickOutCall {
  DWORD first;
  DWORD second;
  DWORD third;
};
std::vector<KickOutCall> KickOuts();
size_t JumpGradeUrlCount();
size_t FeedbackCount();
size_t ReloginCount();
// Every ODReset prompt, in order.
std::vector<std::string> ResetPrompts();

}  // namespace sim::shellaid
