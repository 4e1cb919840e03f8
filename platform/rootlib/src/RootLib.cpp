#include "rootlib/RootLib.h"

#include <memory>

#include "rootlib/rootlib_sim.h"
#include "sharedkit/Scheduler.h"

namespace {

using sharedkit::internal::Channel;
using sharedkit::internal::EraseMatch;
using sharedkit::internal::Repeat;
using sharedkit::internal::ScheduleKey;

class FunctionTarget : public sharedkit::internal::ScheduledTarget {
 public:
  FunctionTarget(RootLibCallback fn, void* context) : m_fn(fn), m_context(context) {}
  void Fire(UINT id) override { m_fn(id, m_context); }

 private:
  RootLibCallback m_fn;
  void* m_context;
};

const void* OwnerOf(RootLibCallback fn) { return reinterpret_cast<const void*>(fn); }

BOOL Schedule(UINT ms, RootLibCallback fn, void* context, UINT id, Repeat repeat) {
  if (!fn) return FALSE;
  try {
    return sharedkit::internal::ScheduleTimer(ScheduleKey{Channel::RootTimer, OwnerOf(fn), id}, ms,
                                              repeat, std::make_shared<FunctionTarget>(fn, context))
               ? TRUE
               : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

BOOL SetTimeout(UINT ms, RootLibCallback fn, void* context, UINT id) {
  return Schedule(ms, fn, context, id, Repeat::Once);
}

BOOL SetInterval(UINT ms, RootLibCallback fn, void* context, UINT id) {
  return Schedule(ms, fn, context, id, Repeat::Interval);
}

void EraseTimerCallback(RootLibCallback fn, UINT id) {
  if (!fn) return;
  sharedkit::internal::Erase(ScheduleKey{Channel::RootTimer, OwnerOf(fn), id}, EraseMatch::Exact);
}

BOOL SetAsyncCallback(RootLibCallback fn, void* context, UINT id) {
  if (!fn) return FALSE;
  try {
    return sharedkit::internal::ScheduleAsync(ScheduleKey{Channel::RootAsync, OwnerOf(fn), id},
                                              std::make_shared<FunctionTarget>(fn, context))
               ? TRUE
               : FALSE;
  } catch (...) {
    return FALSE;
  }
}

void EraseAsyncCallback(RootLibCallback fn, UINT id) {
  if (!fn) return;
  sharedkit::internal::Erase(ScheduleKey{Channel::RootAsync, OwnerOf(fn), id}, EraseMatch::Exact);
}

namespace sim::rootlib {

void Reset() {
  sharedkit::internal::DropRegistrations(Channel::RootTimer, false);
  sharedkit::internal::DropRegistrations(Channel::RootAsync, false);
}

size_t PendingTimerCount() { return sharedkit::internal::PendingCount(Channel::RootTimer); }
size_t PendingAsyncCount() { return sharedkit::internal::PendingCount(Channel::RootAsync); }

}  // namespace sim::rootlib
