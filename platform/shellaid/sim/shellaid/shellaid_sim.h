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

// Every box is a modal window of its own, answered by its input. A scripted
// answer queued before a box with no hook set answers it at once, without a
// window. Otherwise the box's window is up (its record already listed,
// answer 0 so far) while the hook runs with it; then the UI thread's
// messages and tasks run until the box is answered: by its input (the hook
// may click a button, see ShownMessageBoxes) or, once nothing is left to
// run, by a scripted answer (which the hook may have queued). On the virtual
// clock a box that nothing answered then answers 0. Null (and Reset) clears
// the hook.
void SetMessageBoxHook(std::function<void(const MessageBoxRecord& box)> hook);

// A box up now, as the screen shows it: screen coordinates.
struct ShownButton {
  int id;
  std::u16string label;
  RECT rect;
};
struct ShownMessageBox {
  HWND window;  // class "#32770"
  HWND owner;   // the top-level window it disabled, or null
  RECT rect;
  std::u16string caption;
  std::u16string text;
  UINT type;
  RECT closeBox;
  std::vector<ShownButton> buttons;
  int defaultButton;  // the id of the default button
  int focusedButton;  // the id Enter answers
};
// The boxes up now, the innermost last.
std::vector<ShownMessageBox> ShownMessageBoxes();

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
