// Chooses the display driver and fills the entries a driver left empty.
#include "driver/driver.h"

#include "driver/real_clock.h"

#include <dlfcn.h>
#include <poll.h>
#include <string>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace plat::drv {
namespace {

// A function-local static is built on first use, so AddDriverFactory works even from another
// file's static initialiser.
std::vector<std::pair<const char*, DriverFactory>>& factories() {
  static std::vector<std::pair<const char*, DriverFactory>> list;
  return list;
}

// Once g_chosen is true the entries can be called without a null check, since each path that sets
// it runs fill_defaults first.
DriverTable g_table;
bool g_chosen = false;
int g_wake_fd = -1;  // what the default wait watches besides the clock

// Without a display there is nothing to wait on but the clock and the
// core's wake-up.
bool default_wait(uint64_t deadline, EventSink) {
  if (g_wake_fd < 0) return SleepUntilTick(deadline, g_table.TickMs);
  int timeout = -1;
  if (deadline != UINT64_MAX) {
    uint64_t now = g_table.TickMs();
    // poll takes an int, so a longer wait is cut to INT_MAX ms (about 24.8 days) instead of
    // turning negative, which would mean endless. A deadline already past gives 0, a mere look.
    timeout = deadline > now ? static_cast<int>(std::min<uint64_t>(deadline - now, INT_MAX)) : 0;
  }
  pollfd p{g_wake_fd, POLLIN, 0};
  ::poll(&p, 1, timeout);
  // Time-out, wake-up and interrupted poll all return true, so the caller must read the clock
  // again.
  return true;
}

// Works in place, so callers pass their own copy of a driver's table. Only null entries change.
void fill_defaults(DriverTable& t) {
  if (!t.name) t.name = "none";
  if (!t.Open) t.Open = [] { return true; };
  if (!t.Close) t.Close = [] {};
  if (!t.ScreenSize) t.ScreenSize = [](int* w, int* h) { *w = 640; *h = 480; };
  if (!t.TickMs) t.TickMs = RealTickMs;
  if (!t.WallMs) t.WallMs = RealWallMs;
  if (!t.WindowCreated) t.WindowCreated = [](const TopLevelInfo&) {};
  if (!t.WindowChanged) t.WindowChanged = [](const TopLevelInfo&) {};
  if (!t.WindowDestroyed) t.WindowDestroyed = [](WinId) {};
  if (!t.WindowRaise) t.WindowRaise = [](WinId) {};
  if (!t.WindowActivate) t.WindowActivate = [](WinId) {};
  if (!t.Present) t.Present = [](WinId, const uint8_t*, int, int, int, int, int, int, int) {};
  if (!t.Beep) t.Beep = [] {};
  if (!t.WaitEvents) t.WaitEvents = default_wait;
  if (!t.PollEvents) t.PollEvents = [](EventSink) {};
  if (!t.EnumRemote) t.EnumRemote = [](RemoteEnumFn, void*) {};
  if (!t.RemotePost) t.RemotePost = [](RemoteId, uint32_t, uint32_t, int32_t) { return false; };
  if (!t.RemoteShow) t.RemoteShow = [](RemoteId, int) { return false; };
  if (!t.RemoteRaise) t.RemoteRaise = [](RemoteId) { return false; };
  if (!t.RemoteLastActivePopup) t.RemoteLastActivePopup = [](RemoteId id) { return id; };
  if (!t.AutomationReply) t.AutomationReply = [](uint64_t, int, const std::string&) {};
  if (!t.MessageBoxScript) t.MessageBoxScript = [](const char*, const char*, unsigned) { return 0; };
  if (!t.Echo) t.Echo = [](const std::string&) {};
  // Pairs with default_wait, which reads g_wake_fd; a driver with its own wait needs its own
  // version of this entry too.
  if (!t.WatchWakeFd) t.WatchWakeFd = [](int fd) { g_wake_fd = fd; };
  if (!t.SharedFolder) t.SharedFolder = [] { return std::string(); };
}

// Drivers are shared libraries beside this one, libpbdrv_NAME.so, each
// exporting pb_driver_entry(); a driver linked in directly may instead have
// added its factory by name.
const DriverTable* find_factory(const char* name) {
  for (auto& [n, f] : factories())
    if (std::strcmp(n, name) == 0) return f();
  Dl_info info{};
  // dladdr on a function of this library gives the path it was loaded from: /opt/app/libcore.so
  // yields /opt/app/. Without a slash, npos + 1 is 0, dir stays empty and dlopen uses its usual
  // search path.
  if (!dladdr(reinterpret_cast<void*>(&find_factory), &info) || !info.dli_fname) return nullptr;
  std::string dir = info.dli_fname;
  dir = dir.substr(0, dir.find_last_of('/') + 1);
  // RTLD_NOW makes a driver with unresolved symbols fail here, not at a later call; RTLD_LOCAL
  // keeps the drivers' like-named entry points apart. The library stays loaded because the table's
  // functions live in it.
  void* lib = dlopen((dir + "libpbdrv_" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  auto entry = reinterpret_cast<DriverFactory>(dlsym(lib, "pb_driver_entry"));
  return entry ? entry() : nullptr;
}

enum class OpenResult { Opened, Missing, WrongVersion, CannotRun };

OpenResult try_open(const char* name, int* version) {
  const DriverTable* t = find_factory(name);
  if (!t) return OpenResult::Missing;
  *version = t->version;
  // Checked before any entry is called, as only a table of this version is known to match the
  // struct.
  if (t->version != kDriverVersion) return OpenResult::WrongVersion;
  // Open runs before g_table is set, so it must not call Driver(), which would start choosing
  // again. A null Open counts as success.
  if (t->Open && !t->Open()) return OpenResult::CannotRun;
  DriverTable copy = *t;
  fill_defaults(copy);
  g_table = copy;
  g_chosen = true;
  return OpenResult::Opened;
}

// Opens the named driver; when it does not open, says why on stderr: it is
// not there, it was built for another version of this program, or it
// cannot run here (cannot_run, e.g. the display it needs is not there).
bool open_or_say_why(const char* name, const std::string& cannot_run) {
  int version = 0;
  switch (try_open(name, &version)) {
    case OpenResult::Opened:
      return true;
    case OpenResult::Missing:
      std::fprintf(stderr, "postbell: there is no %s driver; using the headless driver\n", name);
      break;
    case OpenResult::WrongVersion:
      std::fprintf(stderr,
                   "postbell: the %s driver is of version %d, this program needs version %d; "
                   "using the headless driver\n",
                   name, version, kDriverVersion);
      break;
    case OpenResult::CannotRun:
      std::fprintf(stderr, "postbell: %s; using the headless driver\n", cannot_run.c_str());
      break;
  }
  return false;
}

void choose() {
  const char* wanted = std::getenv("POSTBELL_DRIVER");
  if (wanted && *wanted) {
    // A named driver that fails leads straight to headless; DISPLAY is read only when
    // POSTBELL_DRIVER is unset or empty.
    if (open_or_say_why(wanted, std::string("the ") + wanted + " driver cannot run here")) return;
  } else if (const char* display = std::getenv("DISPLAY"); display && *display) {
    if (open_or_say_why("x11", std::string("cannot open display ") + display)) return;
  }
  int version = 0;
  if (try_open("headless", &version) == OpenResult::Opened) return;
  // Without a headless driver the defaults alone serve: a 640 by 480 screen and the real clocks.
  DriverTable none;
  fill_defaults(none);
  g_table = none;
  g_chosen = true;
}

}  // namespace

// Installs the table without checking its version or calling Open, and keeps Driver() from
// choosing one.
void RegisterDriver(const DriverTable& table) {
  DriverTable copy = table;
  fill_defaults(copy);
  g_table = copy;
  g_chosen = true;
}

// Keeps the name pointer, not a copy, so the string must outlive the list. Of two equal names the
// first added wins.
void AddDriverFactory(const char* name, DriverFactory factory) {
  factories().emplace_back(name, factory);
}

const DriverTable& Driver() {
  if (!g_chosen) choose();
  return g_table;
}

// The next Driver() call chooses afresh and overwrites g_table, so a reference handed out earlier
// then shows the new driver.
void ResetDriver() {
  if (g_chosen) g_table.Close();
  g_chosen = false;
}

}  // namespace plat::drv
