// The host's desktop-change callbacks: called when the screen manager begins
// a switch between screens (event 1, flag 0) and when it has ended one
// (event 2, flag 1), with the low 16 bits of the old and the new screen key
// (the screen ids 0 to 4) and the user data they were registered with.
//
// One callback per user data; the callbacks are called in ascending order of
// their user data (as unsigned numbers). A callback may add or remove
// callbacks: one removed during a round is not called after its removal, one
// added joins from the next round.
//
// UI thread only.
#pragma once

#include <cstdint>
#include <map>

#include "core/EventBus.h"
#include "core/Singlton.h"
#include "winapi/types.h"

// oldScreen and newScreen are 16-bit values, zero-extended; flag 0 when the
// switch begins, 1 when it has ended.
typedef void (*ODDesktopChangeCallback)(DWORD oldScreen, DWORD newScreen, DWORD flag, void* userData);

class DesktopNotifyMgr : public Singlton<DesktopNotifyMgr> {
 public:
  static constexpr DWORD kSwitchBegins = 0;
  static constexpr DWORD kSwitchEnded = 1;

  // Start-up's step: follows event 2, then event 1. (The accessor's own Init
  // stays empty: callbacks registered before start-up are not called until
  // then.)
  void Start();
  // Shut-down's step, and the registry's at unload: stops following both
  // events; the callbacks stay registered.
  void Uninit() override;

  // Both must be non-null; the entry of that user data takes the callback,
  // replacing an earlier one.
  void AddCallback(ODDesktopChangeCallback callback, void* userData);
  // Both must be non-null; erases the entry of that user data whatever
  // callback it holds (the callback is only tested for null).
  void DelCallback(ODDesktopChangeCallback callback, void* userData);

  bool OnSwitchBegin(int oldKey, int newKey);
  bool OnSwitchEnd(int oldKey, int newKey);

  size_t CallbackCount() const { return m_callbacks.size(); }
  bool IsFollowingSwitches() const {
    return m_beginHandler != EventBus::kNoHandler && m_endHandler != EventBus::kNoHandler;
  }

 private:
  friend class Singlton<DesktopNotifyMgr>;
  DesktopNotifyMgr() = default;
  ~DesktopNotifyMgr() override;

  void NotifyAll(int oldKey, int newKey, DWORD flag);

  EventBus::HandlerId m_endHandler = EventBus::kNoHandler;
  EventBus::HandlerId m_beginHandler = EventBus::kNoHandler;
  std::map<uintptr_t, ODDesktopChangeCallback> m_callbacks;
};
