// Platform-internal: the one scheduler behind ZRTimer and rootlib's timers.
//
// A registration is named by (channel, owner, id) and calls its target on the
// UI thread: timers when they fall due (due order, then registration order;
// an interval reschedules from its due time), asynchronous calls on a later
// turn of the message loop in request order. Setting a name again replaces the
// registration. The scheduler holds the target until the last call or the
// erase, and holds it for the duration of every call, so a target that erases
// itself (or drops its owner) inside the call is not destroyed under it.
//
// State lives on the UI thread: calls from other threads are carried there
// (in request order) and take effect when the UI thread runs them. Delays are
// taken from the call.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "winapi/types.h"

namespace sharedkit::internal {

class ScheduledTarget {
 public:
  virtual ~ScheduledTarget() = default;
  // Called on the UI thread. Must not throw (a throw is caught and logged).
  virtual void Fire(UINT id) = 0;
};

// Separate name spaces: erasing a timer never touches an asynchronous call,
// and ZRTimer's callback objects never meet rootlib's functions.
enum class Channel : uint8_t { ZRTimer, ZRAsync, RootTimer, RootAsync };

struct ScheduleKey {
  Channel channel;
  const void* owner;
  UINT id;
  friend auto operator<=>(const ScheduleKey&, const ScheduleKey&) = default;
};

enum class Repeat { Once, Interval };

// Arms a timer of delayMs (0: the next turn). An interval of 0 ms runs every
// millisecond. False (target released) when there is no UI thread or its queue
// cannot take the request.
[[nodiscard]] bool ScheduleTimer(ScheduleKey key, UINT delayMs, Repeat repeat,
                                 std::shared_ptr<ScheduledTarget> target);

// Calls the target once on a later turn of the UI thread's message loop.
[[nodiscard]] bool ScheduleAsync(ScheduleKey key, std::shared_ptr<ScheduledTarget> target);

enum class EraseMatch {
  Exact,        // only (owner, id)
  ZeroMeansAll  // id 0 erases every id of owner
};
// Cancels the registration(s); a timer erased inside its own call is not called again.
void Erase(ScheduleKey key, EraseMatch match);

// For the sim controls: drop every registration of a channel (all when
// allChannels), releasing the targets; count what is pending.
void DropRegistrations(Channel channel, bool allChannels);
size_t PendingCount(Channel channel);

}  // namespace sharedkit::internal
