// The end of the session, from the signals a Linux session sends: SIGTERM
// when it ends, SIGHUP when the terminal closes, SIGINT for Ctrl+C. The
// handler only notes the signal and writes a byte to a pipe, which every
// driver's wait watches; the next look at the queue then asks the
// top-level windows as the original platform does at its session's end.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "user/core/user_internal.h"
#include "user/core/wm_state.h"

namespace plat::user::detail {
namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_signal = 0;  // the last signal not yet handled, or 0
bool g_running = false;              // a session end is being asked now

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

void on_signal(int signo) {
  int saved = errno;
  g_signal = signo;
  char byte = 1;
  // Non-blocking: a full pipe already wakes the wait.
  [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void empty_pipe() {
  char buf[64];
  while (::read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

// With no window to ask, the signal does what it does to any program.
void take_default_action(int signo) {
  struct sigaction sa{};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(signo, &sa, nullptr);
  ::raise(signo);
}

}  // namespace

int session_wake_fd() { return g_pipe[0]; }

void run_pending_session_end() {
  if (!g_signal) return;
  int signo = g_signal;
  g_signal = 0;
  empty_pipe();
  // A signal while the windows are being asked belongs to the same end.
  if (g_running) return;
  std::vector<HWND> tops;
  for (auto& t : S().top_levels) tops.push_back(t->hwnd);
  if (tops.empty()) {
    take_default_action(signo);
    return;
  }
  g_running = true;
  // Every top-level window is asked in turn; the first that refuses stops
  // the asking, and those asked hear that the session goes on.
  std::vector<HWND> asked;
  bool agreed = true;
  for (HWND h : tops) {
    if (!IsWindow(h)) continue;
    asked.push_back(h);
    if (!SendMessage(h, WM_QUERYENDSESSION, 0, 0)) {
      agreed = false;
      break;
    }
  }
  for (HWND h : asked)
    if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
  g_running = false;
}

}  // namespace plat::user::detail

bool plat::user::EndSessionOnSignals() {
  using namespace plat::user::detail;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return false;
  }
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  // Calls the signal interrupts go on; the waits of the drivers wake for
  // the pipe instead.
  sa.sa_flags = SA_RESTART;
  bool ok = true;
  for (int s : kSignals) {
    // A signal ignored from the start (SIGHUP under nohup) stays ignored.
    struct sigaction old{};
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    ok = ::sigaction(s, &sa, nullptr) == 0 && ok;
  }
  return ok;
}
