// The screen switch: a horizontal slide of 0.6 seconds between events 1 and
// 2 of a switch. The live screen trees never move: each element involved is
// rendered once into a snapshot frame, the elements are hidden, and only the
// snapshots (or the background host window's region) change per step.
//
//   mode 0  leaving the Windows desktop: the host window, showing the new
//           screen's picture, grows in from the right edge (clip step);
//   mode 1  entering it: the picture moves out to the right and the host
//           window is hidden;
//   mode 2  between two screens: the old picture leaves while the new one
//           comes in, from the right going to a higher order, from the left
//           going back (move step).
//
// The run blocks the UI thread; it ends by storing the tick count, which the
// screen manager uses to drop the input queued meanwhile.
#pragma once

#include <cstdint>

#include "frame/SlideMotion.h"
#include "winapi/types.h"

struct ILXFrame;

enum class SwitchMode : int {
  LeaveWindowsDesktop = 0,
  EnterWindowsDesktop = 1,
  BetweenScreens = 2,
};

class SwitchAnimation {
 public:
  SwitchAnimation();
  ~SwitchAnimation();
  SwitchAnimation(const SwitchAnimation&) = delete;
  SwitchAnimation& operator=(const SwitchAnimation&) = delete;

  // The whole transition; either element may be null. backwards: the old
  // screen's order is greater than the new one's.
  void Run(ILXFrame* oldElement, ILXFrame* newElement, bool backwards, SwitchMode mode);

  // The tick count at construction, then at the end of every run.
  DWORD GetLastSwitchTick() const { return m_lastSwitchTick; }
  // Whether a run has ended since construction.
  bool HasRun() const { return m_hasRun; }
  // The background's host window, whose region the clip step sets.
  void SetSwitchOption(HWND hostWindow) { m_hostWindow = hostWindow; }
  HWND HostWindow() const { return m_hostWindow; }

  // The slide's clock: the performance counter, waiting a millisecond when
  // it has not moved (on the virtual clock that is what moves it).
  static SlideMotion::Clock DesktopClock();

  // The snapshots (null outside a run).
  ILXFrame* SingleSnapshot() const { return m_single; }
  ILXFrame* OldSnapshot() const { return m_old; }
  ILXFrame* NewSnapshot() const { return m_new; }

  // Called after every step of every run with the position just applied,
  // for tests that follow a slide. Null stops the calls.
  using StepObserver = void (*)(const SwitchAnimation& animation, int position, void* context);
  static void SetStepObserver(StepObserver observer, void* context);

 private:
  void TakeSnapshot(ILXFrame* element, ILXFrame** field);
  void TakeSnapshots(ILXFrame* oldElement, ILXFrame* newElement);
  static void DropSnapshot(ILXFrame** field);
  void DropSnapshots();
  void Slide(int from, int to, bool clipStep);
  void StepClip(int position);
  void StepMove(int from, int to, int position);
  void RemoveHostRegion();

  ILXFrame* m_single = nullptr;
  ILXFrame* m_old = nullptr;
  ILXFrame* m_new = nullptr;
  DWORD m_lastSwitchTick = 0;
  bool m_hasRun = false;
  HWND m_hostWindow = nullptr;
};

// A plain framework frame (class and interface {A5DFF81A-...}) into out; true
// when the framework made one.
bool CreateLXHelperObject(ILXFrame** out);

// Renders element (its rectangle, children included) into a picture that
// becomes snapshot's content. An element with an empty rectangle gives an
// empty picture. Lives beside the renderer (SwitchSnapshot.cpp).
void RenderElementToSnapshot(ILXFrame* snapshot, ILXFrame* element);
