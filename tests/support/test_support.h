// Shared support for tests that run on the headless desktop: a temporary
// Windows directory and desktop folder, real processes started and reaped
// by pid, desktopctl runs, and a watchdog that turns a hang into a failure.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pb::test {

enum class Clock { Real, Virtual };

// Makes a temporary folder holding windows/ (POSTBELL_WINDIR) and desktop/
// (POSTBELL_DESKTOP), sets POSTBELL_DRIVER=headless, clears POSTBELL_CLOCK,
// POSTBELL_SCREEN and POSTBELL_MSGBOX_DEFAULT, and resets the driver
// so the next Driver() opens the headless one on that desktop. With
// Clock::Virtual the driver starts on a virtual clock (tick 1 000 000, wall
// 2024-03-01 09:00:00 UTC). The destructor kills what Spawn started, resets
// the driver, restores the environment and removes the folder.
class TestDesktop {
 public:
  explicit TestDesktop(Clock clock = Clock::Real);
  ~TestDesktop();
  TestDesktop(const TestDesktop&) = delete;
  TestDesktop& operator=(const TestDesktop&) = delete;

  const std::string& Root() const { return m_root; }
  const std::string& WinDir() const { return m_windir; }
  const std::string& DesktopDir() const { return m_desktop; }

  static constexpr uint64_t kStartTick = 1000000;
  static constexpr int64_t kStartWall = 1709283600000;  // 2024-03-01 09:00:00 UTC

 private:
  std::string m_root, m_windir, m_desktop;
  std::vector<std::pair<std::string, std::string>> m_saved;  // name, old value ("\x01" when unset)
};

// A process started by Spawn: its stdout and stderr go to files.
struct Process {
  pid_t pid = -1;
  std::string out_path, err_path;
  std::string Stdout() const;
  std::string Stderr() const;
};

// Whether a started process shares the test's process group or leads one
// of its own (see LaunchSpec::own_process_group: needed by a process the
// test stops).
enum class ProcessGroup { Shared, Own };

// Starts `path` with `args` (argv[1..]) and the current environment plus
// `env` ("NAME=value", overriding). Output files are made in `folder`.
Process Spawn(const std::string& path, const std::vector<std::string>& args,
              const std::vector<std::string>& env, const std::string& folder,
              ProcessGroup group = ProcessGroup::Shared);

// The waits below keep answering the desktop's other processes (their
// requests to our windows stay queued for our next message loop), so a
// process that looks for windows never waits for the test.

// Sends SIGKILL (when still running) and reaps; safe to call twice.
void KillAndReap(Process* p);

// The living children of `parent` whose program is named `comm` (a store
// watcher of a notifier, say), read from /proc.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& comm);
// Waits up to `seconds` for the process to end; its exit status, or -1 on
// timeout (the process then still runs).
int WaitExit(Process* p, int seconds);

// Polls the driver's desktop directory (EnumRemote) until a window of
// `class_name` appears; its RemoteId, or 0 after `seconds`.
uint64_t WaitForRemoteWindow(const std::string& class_name, int seconds);

// Polls a file until it contains `text`; false after `seconds`.
bool WaitForFileText(const std::string& path, const std::string& text, int seconds);

struct CommandResult {
  int status = -1;  // exit status, -1 when it did not end in time
  std::string out, err;
};
// Runs desktopctl from PB_BIN_DIR with `args` and extra `env`, within
// `seconds`.
CommandResult RunDesktopctl(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                            int seconds = 30);

// The folder of the programs (desktopctl, drivers): PB_BIN_DIR of the test.
std::string BinDir();

// Aborts the whole test program with `what` when not destroyed within
// `seconds`: a hang becomes a failure with a message instead of a CI timeout.
class Watchdog {
 public:
  Watchdog(int seconds, std::string what);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_done = false;
  std::thread m_thread;
};

}  // namespace pb::test
