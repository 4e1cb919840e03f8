/*
 * Finds report numbers by occasion and page and sends them. A state outside 1 to 3 yields null or
 * 0, which makes the sending functions do nothing.
 */
#include "instructor/GuideReports.h"

#include "core/ClickReport.h"
#include "wallpaper/BkgHelpers.h"

namespace GuideReports {

namespace {

// Columns: pages 1, 2, 3.
constexpr const char* kReports[5][3] = {
    {"0x8001e13", "0x8001e21", "0x8001e1a"},  // page shown
    {"0x8001e12", "0x8001e1f", "0x8001e19"},  // continue
    {"0x8001e11", "0x8001e1e", "0x8001e18"},  // exit
    {"0x8001e16", "0x8001e23", "0x8001e1d"},  // return
    {"0x8001e15", "0x8001e22", "0x8001e1c"},  // finish
};
constexpr DWORD kDwell[3] = {0x8001e14, 0x8001e20, 0x8001e1b};

bool HasReports(int state) { return state >= 1 && state <= 3; }

}  // namespace

const char* ReportOf(Occasion occasion, int state) {
  if (!HasReports(state)) return nullptr;
  // The rows follow the order of Occasion, so both must change together; Exit on page 2 reads row
  // 2, column 1, "0x8001e1e".
  return kReports[static_cast<int>(occasion)][state - 1];
}

DWORD DwellCounterOf(int state) { return HasReports(state) ? kDwell[state - 1] : 0; }

void Send(Occasion occasion, int state) {
  if (const char* report = ReportOf(occasion, state)) (void)ReportClick(report);
}

// Start 0xFFFFFF00 and now 0x700 lie 2048 ms apart, which adds 2 seconds.
void AddDwell(int state, DWORD startTick, DWORD nowTick) {
  const DWORD counter = DwellCounterOf(state);
  if (counter == 0) return;
  // Unsigned: a tick count that wrapped still gives the time between.
  IncrementReportCounter(counter, 0x1000000, 1, (nowTick - startTick) / 1000);
}

}  // namespace GuideReports
