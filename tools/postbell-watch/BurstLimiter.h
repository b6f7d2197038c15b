// At most one notification per window (250 ms): the first change of a
// quiet store is told at once, changes within the window that follows are
// gathered and told once when it ends.
#pragma once

#include <chrono>

class BurstLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit BurstLimiter(std::chrono::milliseconds window) : m_window(window) {}

  // A change was seen at now: true when it is to be told now.
  bool change(Clock::time_point now);
  // Milliseconds until a gathered change is due (for poll); -1 when none is.
  int wait_ms(Clock::time_point now) const;
  // The window has ended: true when gathered changes are to be told now.
  bool due(Clock::time_point now);

 private:
  std::chrono::milliseconds m_window;
  Clock::time_point m_last{};  // the last notification
  bool m_told = false;         // one was told at all
  bool m_pending = false;      // changes gathered since m_last
};
