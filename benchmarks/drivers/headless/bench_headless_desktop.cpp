// What sharing a headless desktop costs: listing the windows of other
// processes (what FindWindow and EnumWindows do) and posting to one of
// them, with 1 and with 8 peer processes on the desktop. Prints figures.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/driver.h"
#include "headless_control.h"

namespace {

using Clock = std::chrono::steady_clock;

// Forks a process that puts one visible window on the desktop and then only waits for events. The
// parent gets the pid at once, before that window exists, so measure() has to wait for it to show
// up.
pid_t start_peer(int n) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  // The child must not serve the parent's socket: it joins as itself.
  plat::drv::ResetDriver();
  // The first Driver() call after the reset sets up the child's own driver, from the environment
  // inherited from main().
  const auto& d = plat::drv::Driver();
  plat::drv::TopLevelInfo info;
  info.id = 1;
  info.class_name = "BenchPeer" + std::to_string(n);
  info.title = "Peer";
  info.visible = true;
  d.WindowCreated(info);
  // With no real deadline the peer stays until measure() kills it; the loop ends by itself only if
  // WaitEvents returns false.
  while (d.WaitEvents(UINT64_MAX, [](const plat::drv::Event&) {})) {
  }
  // _exit leaves the inherited stdio buffers alone: a plain exit could print the parent's pending
  // figures a second time.
  _exit(0);
}

int count_windows() {
  int n = 0;
  plat::drv::Driver().EnumRemote(
      [](const plat::drv::RemoteWindow&, void* c) {
        ++*static_cast<int*>(c);
        // True asks for the next window, so a full count visits them all.
        return true;
      },
      &n);
  return n;
}

uint64_t first_remote() {
  uint64_t id = 0;
  plat::drv::Driver().EnumRemote(
      [](const plat::drv::RemoteWindow& w, void* c) {
        *static_cast<uint64_t*>(c) = w.id;
        // False ends the listing at the first window; with none listed, id stays 0.
        return false;
      },
      &id);
  return id;
}

void measure(int peers) {
  std::vector<pid_t> pids;
  for (int i = 0; i < peers; ++i) pids.push_back(start_peer(i));
  while (count_windows() < peers) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  const int rounds = 500;
  auto t0 = Clock::now();
  for (int i = 0; i < rounds; ++i) count_windows();
  double enum_us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / rounds;

  uint64_t id = first_remote();
  t0 = Clock::now();
  // All 500 posts go to the same window, whatever the number of peers; the others are there only
  // as company on the desktop.
  for (int i = 0; i < rounds; ++i) plat::drv::Driver().RemotePost(id, 0x111, 1234, 0);
  double post_us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / rounds;

  std::printf("peers %d: list every window %.1f us, post one message %.1f us\n", peers, enum_us, post_us);
  for (pid_t p : pids) {
    kill(p, SIGKILL);
    // Reaped here, so that no peer process of this round is still running in the next.
    waitpid(p, nullptr, 0);
  }
}

}  // namespace

int main() {
  std::string dir = (std::filesystem::temp_directory_path() / ("pbbench-" + std::to_string(getpid()))).string();
  // Set before the first Driver() call and before any fork, so that parent and peers meet on the
  // same private desktop.
  setenv("POSTBELL_DESKTOP", dir.c_str(), 1);
  setenv("POSTBELL_DRIVER", "headless", 1);
  setenv("POSTBELL_ECHO", "0", 1);
  plat::drv::Driver();
  measure(1);
  measure(8);
  plat::drv::ResetDriver();
  std::filesystem::remove_all(dir);
  return 0;
}
