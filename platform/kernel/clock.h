// The program's clocks. Both come from the display driver, so that tests
// running on the headless driver's virtual clock can set and advance them.
#pragma once

#include <cstdint>

namespace plat::kernel {

// Milliseconds since the epoch: the only wall clock the program reads.
int64_t WallClockMs();

// Monotonic milliseconds (GetTickCount without the 32-bit wrap).
uint64_t TickMs();

}  // namespace plat::kernel
