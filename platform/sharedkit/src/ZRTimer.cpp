#include "sharedkit/ZRTimer.h"

#include <memory>

#include "sharedkit/Scheduler.h"

namespace {

using sharedkit::internal::Channel;
using sharedkit::internal::EraseMatch;
using sharedkit::internal::Repeat;
using sharedkit::internal::ScheduleKey;

// One COM reference on the callback object for the life of the registration.
template <class Callback>
class ComTarget : public sharedkit::internal::ScheduledTarget {
 public:
  explicit ComTarget(Callback* callback) : m_callback(callback) { m_callback->AddRef(); }
  ~ComTarget() override { m_callback->Release(); }
  ComTarget(const ComTarget&) = delete;
  ComTarget& operator=(const ComTarget&) = delete;

  void Fire(UINT id) override {
    if constexpr (std::is_same_v<Callback, IZRTimerCallback>) {
      (void)m_callback->OnTimer(id);
    } else {
      (void)m_callback->OnAsyncCall(id);
    }
  }

 private:
  Callback* m_callback;
};

BOOL SetTimer(UINT ms, IZRTimerCallback* callback, UINT id, Repeat repeat) {
  if (!callback) return FALSE;
  try {
    return sharedkit::internal::ScheduleTimer(
               ScheduleKey{Channel::ZRTimer, callback, id}, ms, repeat,
               std::make_shared<ComTarget<IZRTimerCallback>>(callback))
               ? TRUE
               : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

BOOL ZRTimer::SetInterval(UINT ms, IZRTimerCallback* callback, UINT id) {
  return SetTimer(ms, callback, id, Repeat::Interval);
}

BOOL ZRTimer::SetTimeout(UINT ms, IZRTimerCallback* callback, UINT id) {
  return SetTimer(ms, callback, id, Repeat::Once);
}

void ZRTimer::EraseTimerCallback(IZRTimerCallback* callback, UINT id) {
  if (!callback) return;
  sharedkit::internal::Erase(ScheduleKey{Channel::ZRTimer, callback, id}, EraseMatch::ZeroMeansAll);
}

BOOL ZRTimer::SetAsyncCallback(IZRAsyncCallback* callback, UINT id) {
  if (!callback) return FALSE;
  try {
    return sharedkit::internal::ScheduleAsync(
               ScheduleKey{Channel::ZRAsync, callback, id},
               std::make_shared<ComTarget<IZRAsyncCallback>>(callback))
               ? TRUE
               : FALSE;
  } catch (...) {
    return FALSE;
  }
}

void ZRTimer::EraseAsyncCallback(IZRAsyncCallback* callback, UINT id) {
  if (!callback) return;
  sharedkit::internal::Erase(ScheduleKey{Channel::ZRAsync, callback, id}, EraseMatch::ZeroMeansAll);
}
