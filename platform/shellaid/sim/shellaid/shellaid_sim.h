// Test and host control of the shell-aid library.
#pragma once

#include <cstdint>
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
};
// Every box shown, in order.
std::vector<MessageBoxRecord> MessageBoxes();

}  // namespace sim::shellaid
