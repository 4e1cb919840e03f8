// ZRTimer: repeating and one-shot timers and calls on a later turn of the
// message loop, delivered on the UI thread to a callback object by id.
//
// A registration is named by (callback object, id): setting the same pair
// again replaces it (the delay counts from the new call). The service holds
// one COM reference on the object from the set until the last call or the
// erase, and keeps the object alive for the duration of each call. Timers due
// at the same time fire in the order they were set; an interval reschedules
// from its due time (periods missed while the thread was busy are skipped,
// not burst); a delay of 0 means the next turn of the message loop. Calls from
// another thread are carried to the UI thread in order and take effect there.
#pragma once

#include "winapi/com.h"

// Position 3: OnTimer. Positions 4 and 5 are the two further operations the
// platform's callback interfaces carry; the service never calls them.
struct IZRTimerCallback : IUnknown {
  STDMETHOD(OnTimer)(UINT timerId) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(IZRTimerCallback, "6D1E0B52-8A3C-4F27-9B41-2C7E5A90D3F1")

struct IZRAsyncCallback : IUnknown {
  STDMETHOD(OnAsyncCall)(UINT callbackId) PURE;
  STDMETHOD_(ULONG, GetReserved)() { return 0; }
  STDMETHOD_(void, SetReserved)() {}
};
PANDREL_INTERFACE_ID(IZRAsyncCallback, "A47C93E8-1F05-4B6D-8E2A-73D0C4B91F56")

class ZRTimer {
 public:
  // Arm a timer calling callback->OnTimer(id) every ms (an interval of 0 runs
  // every millisecond) or once after ms. Non-zero when armed (from another
  // thread: when the request was queued). A null callback arms nothing.
  static BOOL SetInterval(UINT ms, IZRTimerCallback* callback, UINT id);
  static BOOL SetTimeout(UINT ms, IZRTimerCallback* callback, UINT id);
  // Stops (callback, id); id 0 stops every timer of callback. A timer erased
  // inside a call (its own included) is not called again.
  static void EraseTimerCallback(IZRTimerCallback* callback, UINT id);

  // Calls callback->OnAsyncCall(id) once on a later turn of the UI thread's
  // message loop (never inside this call), in the order of the requests.
  static BOOL SetAsyncCallback(IZRAsyncCallback* callback, UINT id);
  // Cancels (callback, id); id 0 cancels every id of callback.
  static void EraseAsyncCallback(IZRAsyncCallback* callback, UINT id);
};

// The same entries under their flat names.
inline BOOL ZRTimer_SetInterval(UINT ms, IZRTimerCallback* callback, UINT id) {
  return ZRTimer::SetInterval(ms, callback, id);
}
inline BOOL ZRTimer_SetTimeout(UINT ms, IZRTimerCallback* callback, UINT id) {
  return ZRTimer::SetTimeout(ms, callback, id);
}
inline void ZRTimer_EraseTimerCallback(IZRTimerCallback* callback, UINT id) {
  ZRTimer::EraseTimerCallback(callback, id);
}
inline BOOL ZRTimer_SetAsyncCallback(IZRAsyncCallback* callback, UINT id) {
  return ZRTimer::SetAsyncCallback(callback, id);
}
inline void ZRTimer_EraseAsyncCallback(IZRAsyncCallback* callback, UINT id) {
  ZRTimer::EraseAsyncCallback(callback, id);
}
