// The arithmetic of the screen switch's slide: a position moves from `from`
// to `to` along an exponential ease-out in 0.6 seconds of the performance
// counter. The remaining distance is distance^(1 - t), truncated; a step runs
// only when that truncated value changes, and a final step always lands on
// `to`.
//
// Plain C++: the counter, its frequency and the wait between two looks at an
// unchanged counter are injected, so the loop is tested on a counter of the
// test's making. On the virtual clock the counter does not move by itself
// while the UI thread is busy: the wait (Sleep(1) in the desktop) is what
// lets a synchronous slide end there.
#pragma once

#include <cstdint>
#include <functional>

class SlideMotion {
 public:
  static constexpr double kDurationSeconds = 0.6;

  struct Clock {
    std::function<int64_t()> counter;
    int64_t frequency = 0;             // counter ticks per second
    std::function<void()> wait;        // called when the counter has not moved
  };

  struct Result {
    int frames = 0;
    int64_t elapsedTicks = 0;
    int elapsedMs = 0;
    int fps = 0;  // frames per second, truncated; the frame count when no time passed
  };

  using Step = std::function<void(int from, int to, int position)>;

  explicit SlideMotion(Clock clock) : m_clock(std::move(clock)) {}

  // Runs the whole slide synchronously. A zero distance runs no loop step,
  // only the final one; a counter without frequency runs only the final step.
  Result Run(int from, int to, const Step& step) const;

  // The truncated remaining distance at elapsed/duration = t (0 to 1).
  static int RemainingAt(int distance, double t);

 private:
  Clock m_clock;
};
