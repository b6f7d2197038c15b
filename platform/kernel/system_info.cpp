// Version facts, error mode and the clocks.
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "kernel/clock.h"
#include "win/winbase.h"

namespace {

unsigned g_error_mode = 0;

// "3.10" -> 3, 10; "3.95" -> 3, 95; "4" -> 4, 0. Anything unreadable keeps
// the default, Windows 3.10.
void claimed_version(unsigned* major, unsigned* minor) {
  *major = 3;
  *minor = 10;
  const char* text = std::getenv("POSTBELL_WINVER");
  // Unset and empty are treated alike: the 3.10 stored above stands.
  if (!text || !*text) return;
  char* end = nullptr;
  unsigned long ma = std::strtoul(text, &end, 10);
  // No digits, or a value that does not fit one byte of GetVersion's result. The outputs are
  // written only after the last check, so "4.x" gives 3.10, not 4.10.
  if (end == text || ma > 255) return;
  unsigned long mi = 0;
  if (*end == '.') {
    const char* p = end + 1;
    mi = std::strtoul(p, &end, 10);
    if (end == p || mi > 255) return;
  }
  if (*end != '\0') return;
  *major = unsigned(ma);
  *minor = unsigned(mi);
}

}  // namespace

DWORD WINAPI GetVersion() {
  unsigned major, minor;
  claimed_version(&major, &minor);
  const DWORD dos = (5u << 8) | 0u;  // DOS 5.0: major in the high byte
  // Major sits below minor here, the reverse of the DOS half: 3.10 gives 0x05000A03.
  return (dos << 16) | (minor << 8) | major;
}

DWORD WINAPI GetWinFlags() {
  DWORD flags = WF_PMODE | WF_ENHANCED | WF_CPU486 | WF_80x87;
  const char* nt = std::getenv("POSTBELL_WINNT");
  if (nt && std::strcmp(nt, "1") == 0) flags |= WF_WINNT;
  return flags;
}

UINT WINAPI SetErrorMode(UINT mode) {
  // The previous mode goes back to the caller, who can restore it with a second call.
  UINT old = g_error_mode;
  g_error_mode = mode;
  return old;
}

// The cast cuts the 64-bit count: a 32-bit DWORD wraps to 0 after about 49.7 days, so measure
// spans by unsigned subtraction.
DWORD WINAPI GetTickCount() { return DWORD(plat::kernel::TickMs()); }

DWORD WINAPI GetCurrentTime() { return GetTickCount(); }

namespace plat::kernel {

int64_t WallClockMs() { return plat::drv::Driver().WallMs(); }

uint64_t TickMs() { return plat::drv::Driver().TickMs(); }

}  // namespace plat::kernel
