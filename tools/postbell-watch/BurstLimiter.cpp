#include "BurstLimiter.h"

bool BurstLimiter::change(Clock::time_point now) {
  if (!m_told || now - m_last >= m_window) {
    if (m_pending) m_pending = false;  // told now with this one
    m_last = now;
    m_told = true;
    return true;
  }
  m_pending = true;
  return false;
}

int BurstLimiter::wait_ms(Clock::time_point now) const {
  if (!m_pending) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_last + m_window - now).count();
  // Rounded up, so that the wake-up does not come a little early and
  // find the window still open.
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

bool BurstLimiter::due(Clock::time_point now) {
  if (!m_pending || now - m_last < m_window) return false;
  m_pending = false;
  m_last = now;
  return true;
}
