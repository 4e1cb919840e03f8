#include "frame/SlideMotion.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

// A counter of the test's making: each look moves it on by `step` ticks.
struct SteppingCounter {
  int64_t now = 5000;
  int64_t step = 1;
  int looks = 0;
  int64_t operator()() {
    ++looks;
    int64_t value = now;
    now += step;
    return value;
  }
};

SlideMotion::Clock ClockOf(SteppingCounter& counter, int64_t frequency) {
  SlideMotion::Clock clock;
  clock.counter = [&counter] { return counter(); };
  clock.frequency = frequency;
  return clock;
}

TEST(SlideMotionTest, TheLastStepLandsOnTheTargetWhateverTheCounterDoes) {
  struct Row {
    const char* name;
    int from;
    int to;
    int64_t frequency;
    int64_t step;
  } rows[] = {
      {"in from the right", 1920, 0, 1000, 1},
      {"out to the right", 0, 1920, 1000, 1},
      {"from the left", -1920, 0, 10'000'000, 997},
      {"coarse counter", 1440, 0, 1000, 250},
      {"one tick covers it all", 800, 0, 1000, 100000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SteppingCounter counter;
    counter.step = row.step;
    std::vector<int> positions;
    SlideMotion motion(ClockOf(counter, row.frequency));
    SlideMotion::Result result = motion.Run(row.from, row.to, [&](int, int, int position) {
      positions.push_back(position);
    });
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.back(), row.to);
    EXPECT_EQ(result.frames, static_cast<int>(positions.size()));
    // Every position lies between from and to, moving towards to.
    for (size_t i = 0; i < positions.size(); ++i) {
      EXPECT_GE(positions[i], std::min(row.from, row.to));
      EXPECT_LE(positions[i], std::max(row.from, row.to));
      if (i > 0) {
        EXPECT_LE(std::abs(row.to - positions[i]), std::abs(row.to - positions[i - 1]));
      }
    }
  }
}

TEST(SlideMotionTest, AStepRunsOnlyWhenTheTruncatedDistanceChanges) {
  SteppingCounter counter;
  std::vector<int> positions;
  SlideMotion motion(ClockOf(counter, 1000));  // 600 counter ticks, one per look
  motion.Run(1000, 0, [&](int, int, int position) { positions.push_back(position); });
  for (size_t i = 1; i < positions.size(); ++i) EXPECT_NE(positions[i], positions[i - 1]);
  // The ease-out: the remaining distance is 1000^(1 - t).
  EXPECT_EQ(SlideMotion::RemainingAt(1000, 0.0), 1000);
  EXPECT_EQ(SlideMotion::RemainingAt(1000, 0.5), 31);
  EXPECT_EQ(SlideMotion::RemainingAt(1000, 1.0), 1);
  EXPECT_EQ(SlideMotion::RemainingAt(0, 0.5), 0);
}

TEST(SlideMotionTest, AZeroDistanceRunsOnlyTheFinalStep) {
  SteppingCounter counter;
  std::vector<int> positions;
  SlideMotion motion(ClockOf(counter, 1000));
  SlideMotion::Result result = motion.Run(0, 0, [&](int, int, int position) { positions.push_back(position); });
  EXPECT_THAT(positions, ::testing::ElementsAre(0));
  EXPECT_EQ(result.frames, 1);
}

TEST(SlideMotionTest, NoDivisionByZeroWithoutTimeOrFrequency) {
  {
    SCOPED_TRACE("a counter without frequency");
    SteppingCounter counter;
    std::vector<int> positions;
    SlideMotion motion(ClockOf(counter, 0));
    SlideMotion::Result result = motion.Run(1920, 0, [&](int, int, int position) { positions.push_back(position); });
    EXPECT_THAT(positions, ::testing::ElementsAre(0));
    EXPECT_EQ(result.fps, 1);
    EXPECT_EQ(result.elapsedMs, 0);
  }
  {
    SCOPED_TRACE("a counter that never moves and a wait that does not help");
    SteppingCounter counter;
    counter.step = 0;
    int waits = 0;
    SlideMotion::Clock clock = ClockOf(counter, 1000);
    clock.wait = [&] {
      if (++waits == 50) counter.step = 100;  // time comes back after a while
    };
    std::vector<int> positions;
    SlideMotion motion(clock);
    SlideMotion::Result result = motion.Run(1920, 0, [&](int, int, int position) { positions.push_back(position); });
    EXPECT_EQ(positions.back(), 0);
    EXPECT_GE(waits, 50);
    EXPECT_GT(result.fps, 0);
  }
  {
    SCOPED_TRACE("zero distance and no time");
    SteppingCounter counter;
    counter.step = 0;
    SlideMotion motion(ClockOf(counter, 1000));
    SlideMotion::Result result = motion.Run(0, 0, nullptr);
    EXPECT_EQ(result.frames, 1);
    EXPECT_EQ(result.fps, 1);
  }
}

TEST(SlideMotionTest, ReportsFramesTimeAndRate) {
  SteppingCounter counter;
  counter.step = 10;  // 10 ms per look at 1000 ticks per second
  SlideMotion motion(ClockOf(counter, 1000));
  SlideMotion::Result result = motion.Run(1920, 0, nullptr);
  EXPECT_GE(result.elapsedMs, 600);
  EXPECT_LE(result.elapsedMs, 620);
  EXPECT_EQ(result.fps, static_cast<int>(result.frames / (result.elapsedTicks / 1000.0)));
}

}  // namespace
