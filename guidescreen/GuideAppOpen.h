// The app open that the guide screen's lists share: a click on a cell starts
// the application when it has a "run_url" (with the click report and the
// list's run report) and offers to install it when the user is logged in and
// it is not installed. Only the application id comes from the list; the
// start parameter is built from the list's fixed source text.
#pragma once

#include <cstdint>

#include "winapi/types.h"

struct IOrvixItem;

struct GuideAppOpenParams {
  // S: "startSource=" + this ("guide_screen_recent").
  LPCWSTR source = u"";
  // R: sent after the start; null for none.
  const char* runReport = nullptr;
  // Send R only when the start did not fail (RunApp not -1).
  bool runReportOnlySucceeded = false;
  // I: sent with the install request; null for none.
  const char* installReport = nullptr;
};

// The guide screen's source code in the application click report.
inline constexpr DWORD kGuideClickSource = 6;

// Ids 0 and -1 open nothing.
void OpenGuideApp(uint32_t appId, const GuideAppOpenParams& params);
// An icon cell: its id, only when its type is 1 (application).
void OpenGuideAppCell(IOrvixItem* cell, const GuideAppOpenParams& params);
