// A walk through the guide's states on the virtual clock: each step's state,
// its page-shown report and the seconds counted for the page left (once per
// page; the exit page never).
#include "instructor/GuideStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "infohub/infohub_sim.h"
#include "instructor/GuideReports.h"
#include "support/PlatformFixture.h"
#include "winapi/clock.h"

namespace {

// Takes a GuideStateMachine through its states on the virtual clock and compares state, report and
// page times after each step. Every step first lets time pass on the current page, then acts, and
// calls Reported with the current tick if something changed. Reports and dwell counters are read
// back from the simulated InfoHub, and the counters keep growing over the whole walk.
class GuideStateMachineTest : public pandrel::test::PlatformFixture {
 protected:
  static int Dwell(int page) {
    const auto bytes = sim::infohub::ReportBuf(GuideReports::DwellCounterOf(page), 0x1000000, 1);
    // A page that was never counted has no entry and reads as 0 here.
    if (!bytes || bytes->size() != 2) return 0;
    return ((*bytes)[0] << 8) | (*bytes)[1];
  }
};

TEST_F(GuideStateMachineTest, WalkThroughThePages) {
  GuideStateMachine guide(GetTickCount());
  guide.Show();
  struct Step {
    const char* name;
    uint64_t waitMs;  // on the page before the step
    std::function<bool(GuideStateMachine&)> act;  // true: a change to show
    bool changes;
    int current;
    const char* report;  // page-shown report, null for none
    std::vector<int> dwell;  // counters of pages 1, 2, 3 after the step
  };
  auto advance = [](GuideStateMachine& g) { return g.Advance(); };
  // The inner lambda copies the page number, because the outer call has long returned when the
  // step runs.
  auto jump = [](int page) { return [page](GuideStateMachine& g) { return g.Jump(page); }; };
  // Exit and Back are used without a result, so these wrappers answer true to have the step
  // handled as a change.
  auto exitPage = [](GuideStateMachine& g) {
    g.Exit();
    return true;
  };
  auto back = [](GuideStateMachine& g) {
    g.Back();
    return true;
  };
  // Each visit is cut to whole seconds. Page 1 is shown for 1000 + 2500 ms and counts 3, so the
  // refused jump did not restart its time; its second visit of 500 ms adds 0. Page 3 gets 4 and,
  // after the return, 2 more, while the 9000 ms on the exit page are not counted anywhere.
  const std::vector<Step> steps = {
      {"first page", 0, advance, true, 1, "0x8001e13", {0, 0, 0}},
      {"locked page 4", 1000, jump(4), false, 1, nullptr, {0, 0, 0}},
      {"continue to 2", 2500, advance, true, 2, "0x8001e21", {3, 0, 0}},
      {"jump back to unlocked 1", 1200, jump(1), true, 1, "0x8001e13", {3, 1, 0}},
      {"jump to the page shown", 500, jump(1), false, 1, nullptr, {3, 1, 0}},
      {"jump to 3, unlocked by page 2", 0, jump(3), true, 3, "0x8001e1a", {3, 1, 0}},
      {"exit on page 3", 4000, exitPage, true, 5, nullptr, {3, 1, 4}},
      {"return", 9000, back, true, 3, "0x8001e1a", {3, 1, 4}},
      {"continue to 4", 2000, advance, true, 4, nullptr, {3, 1, 6}},
      {"exit on page 4", 3000, exitPage, true, 5, nullptr, {3, 1, 6}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    AdvanceAndRun(step.waitMs);
    const size_t before = sim::infohub::ButtonReports().size();
    const bool changed = step.act(guide);
    EXPECT_EQ(changed, step.changes);
    // Skipped after a refused jump, so the time of the page still shown runs on from its own
    // start.
    if (changed) guide.Reported(GetTickCount());
    EXPECT_EQ(guide.Current(), step.current);
    const auto after = sim::infohub::ButtonReports();
    if (step.report) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_EQ(after.back(), step.report);
    } else {
      EXPECT_EQ(after.size(), before);
    }
    EXPECT_EQ((std::vector<int>{Dwell(1), Dwell(2), Dwell(3)}), step.dwell);
  }
  // Being on the exit page does not end the guide; only the Finish call below does.
  EXPECT_FALSE(guide.Finished());
  guide.Finish();
  EXPECT_TRUE(guide.Finished());
}

TEST_F(GuideStateMachineTest, ContinuePastTheLastStateEndsTheGuide) {
  GuideStateMachine guide(GetTickCount());
  guide.Show();
  std::vector<int> states;
  while (guide.Advance()) states.push_back(guide.Current());
  // The step to 7 returns false, so 7 is missing from the list although it becomes the current
  // state.
  EXPECT_EQ(states, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(guide.Current(), 7);
  // Only the low five bits are compared; others may be set.
  EXPECT_EQ(guide.Unlocked() & 0x1F, 0x1Fu);
  // Outside 1 to 4 is no page.
  EXPECT_FALSE(guide.Jump(0));
  // Refused even though Advance has already passed through state 5.
  EXPECT_FALSE(guide.Jump(5));
}

}  // namespace
