// Kernel objects that WaitForSingleObject and WaitForMultipleObjects accept.
// One process-wide lock guards the signal state of every waitable object, so
// that a wait on several objects sees all of them at one instant and a
// wait-all takes them together.
#pragma once

#include <mutex>

#include "handles.h"

namespace winapi::detail {

class Waitable : public KernelObject {
 public:
  // Called with WaitLock() held.
  virtual bool IsSignaledLocked() const = 0;
  // Called with WaitLock() held when a wait was satisfied by this object,
  // e.g. an auto-reset event resets here.
  virtual void ConsumeLocked() {}
};

std::mutex& WaitLock();

// Wakes every waiter to look at the objects again. Call it after a change of
// a signal state, with or without WaitLock() held.
void NotifyWaiters();

}  // namespace winapi::detail
