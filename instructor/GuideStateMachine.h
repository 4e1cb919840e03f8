// The new-user guide's states and their changes, without the overlay's
// elements: 0 before the first page, 1 to 4 the pages (mirror, app, guide,
// navigation screen), 5 the exit page; 7 or more ends the guide. Page n can
// be jumped to once bit n-1 of the unlocked mask is set (pages 1 and 2 from
// the start; reaching page n unlocks page n+1). Every change sends its
// page-shown report and the dwell counter of the page left (GuideReports).
#pragma once

#include <cstdint>

#include "winapi/types.h"

class GuideStateMachine {
 public:
  explicit GuideStateMachine(DWORD nowTick) : m_pageStart(nowTick) {}

  int Current() const { return m_current; }
  int Previous() const { return m_previous; }
  uint32_t Unlocked() const { return m_unlocked; }
  bool Finished() const { return m_finished; }

  // The guide starts over (the previous state is kept).
  void Show() { m_current = 0; }
  // Continue, or the first page after Show: false when the guide has ended
  // (no change to show).
  [[nodiscard]] bool Advance();
  // False (nothing changes) for a locked page, a page outside 1 to 4, or the
  // page already shown.
  [[nodiscard]] bool Jump(int page);
  // To the exit page, remembering where from.
  void Exit();
  // Back from the exit page to where it was left.
  void Back();
  // The exit page's finish.
  void Finish() { m_finished = true; }

  // After every change: the page-shown report of the new state when it
  // differs from the previous one, and the seconds on the previous page.
  void Reported(DWORD nowTick);
  // The seconds on the previous page only, and a new page start.
  void ReportDwell(DWORD nowTick);

 private:
  int m_current = 0;
  int m_previous = -1;
  uint32_t m_unlocked = 3;
  DWORD m_pageStart;
  bool m_finished = false;
};
