// The debugger calls: texts reach the debugger output in order, no debugger
// is ever attached, and a break only counts.
#include <gtest/gtest.h>

#include "winapi/debug.h"
#include "winapi/debug_sim.h"
#include "winapi/dispatch_sim.h"

namespace {

TEST(Debugger, OutputIsKeptAndABreakStopsNothing) {
  sim::winapi::Reset();
  EXPECT_FALSE(IsDebuggerPresent());
  OutputDebugStringW(u"CInsCardPrv up to 1\n");
  OutputDebugStringW(nullptr);
  OutputDebugStringA("Both is none\n");
  DebugBreak();
  EXPECT_EQ(sim::winapi::DebugOutput(), (std::vector<std::u16string>{u"CInsCardPrv up to 1\n", u"Both is none\n"}));
  EXPECT_EQ(sim::winapi::DebugBreakCount(), 1u);
  sim::winapi::Reset();
  EXPECT_TRUE(sim::winapi::DebugOutput().empty());
  EXPECT_EQ(sim::winapi::DebugBreakCount(), 0u);
}

}  // namespace
