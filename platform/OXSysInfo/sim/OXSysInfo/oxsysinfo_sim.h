// Control of OXSysInfo's desktop reader for tests.
#pragma once

namespace sim::oxsysinfo {

enum class DesktopOrder {
  ByName,          // each folder in name order (the default)
  ByNameReversed,  // each folder in reverse name order
};

void SetDesktopOrder(DesktopOrder order);
// The next count reads fail (a null array).
void FailDesktopReads(int count);
// Back to the defaults.
void ResetDesktopInfo();

}  // namespace sim::oxsysinfo
