// The new-user guide's click reports and dwell counters, by page (states 1
// to 3 have them; page 4, the exit page and any other state have none).
#pragma once

#include <cstdint>

#include "winapi/types.h"

namespace GuideReports {

enum class Occasion {
  PageShown,  // by the new state
  Continue,   // by the current state
  Exit,       // by the current state
  Return,     // the exit page's return, by the previous state
  Finish,     // the exit page's finish, by the previous state
};

inline constexpr const char* kStartButton = "0x8001e17";
inline constexpr const char* kShowBoxCleared = "0x8001e24";

// The report text, or null for a state without one.
const char* ReportOf(Occasion occasion, int state);
// The dwell counter's report number, or 0 for a state without one.
DWORD DwellCounterOf(int state);

// Sends the report of the occasion for the state (nothing without one).
void Send(Occasion occasion, int state);
// Adds the whole seconds between the two tick counts to the state's dwell
// counter (nothing for a state without one).
void AddDwell(int state, DWORD startTick, DWORD nowTick);

}  // namespace GuideReports
