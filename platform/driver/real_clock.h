// The machine's own clocks, in milliseconds, and the wait on the clock
// alone, for the drivers and for the defaults the registry fills in. The
// tick count runs on the steady clock so that it never goes back when the
// time of day is set; the wall clock is the time of day. Header only: a driver includes it without linking
// anything more than the driver interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace plat::drv {

// Milliseconds on the steady clock (an arbitrary start; only differences
// mean anything).
inline uint64_t RealTickMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Milliseconds since 1970-01-01 UTC.
inline int64_t RealWallMs() {
  using namespace std::chrono;
  return static_cast<int64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// WaitEvents with no display to wait on, only the clock: sleeps until the
// `tick` clock reaches `deadline` and returns true; UINT64_MAX would be a
// wait for ever, so it returns false at once.
inline bool SleepUntilTick(uint64_t deadline, uint64_t (*tick)()) {
  if (deadline == UINT64_MAX) return false;
  uint64_t now = tick();
  if (deadline > now) std::this_thread::sleep_for(std::chrono::milliseconds(deadline - now));
  return true;
}

}  // namespace plat::drv
