#include "frame/SlideMotion.h"

#include <cmath>
#include <cstdlib>

int SlideMotion::RemainingAt(int distance, double t) {
  if (distance <= 0) return 0;
  return static_cast<int>(std::pow(static_cast<double>(distance), 1.0 - t));
}

SlideMotion::Result SlideMotion::Run(int from, int to, const Step& step) const {
  Result result;
  const int distance = std::abs(from - to);
  const int64_t frequency = m_clock.frequency;
  const double duration = static_cast<double>(frequency) * kDurationSeconds;
  const int64_t start = m_clock.counter ? m_clock.counter() : 0;
  int64_t now = start;
  int lastRemaining = distance;

  if (duration > 0 && m_clock.counter) {
    int64_t previous = now;
    while (static_cast<double>(now - start) <= duration) {
      const double t = static_cast<double>(now - start) / duration;
      const int remaining = RemainingAt(distance, t);
      if (remaining <= 0) break;
      if (remaining != lastRemaining) {
        ++result.frames;
        lastRemaining = remaining;
        const int position = from < to ? to - remaining : to + remaining;
        if (step) step(from, to, position);
      }
      previous = now;
      now = m_clock.counter();
      if (now == previous && m_clock.wait) {
        m_clock.wait();
        now = m_clock.counter();
      }
      // A counter that never moves would hold the loop for ever.
      if (now == previous && !m_clock.wait) break;
    }
  }

  if (step) step(from, to, to);
  ++result.frames;

  result.elapsedTicks = now - start;
  if (frequency > 0) {
    const double seconds = static_cast<double>(result.elapsedTicks) / static_cast<double>(frequency);
    result.elapsedMs = static_cast<int>(seconds * 1000.0);
    result.fps = seconds > 0 ? static_cast<int>(result.frames / seconds) : result.frames;
  } else {
    result.fps = result.frames;
  }
  return result;
}
