/*
 * Runs a helper process beside the program and keeps one pipe to it. Starting spawns the helper
 * with the pipe's read end as its standard input, then writes the password line into the other
 * end. The process id and that write end stay in two file-wide variables, which stopping uses to
 * close the pipe, signal the process and reap it.
 */
#include "app/StoreWatcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mailext/MailActivation.h"

extern char** environ;

namespace {

pid_t g_pid = 0;
int g_pipe = -1;  // our end of the watcher's standard input

}  // namespace

pid_t StartStoreWatcher() {
  if (g_pid) return g_pid;
  if (AppProfile().GetProfileInt(szSettingsSection, "Watch", 1) == 0) return 0;
  char dir[kPathSize];
  // The file name is appended without a separator, so dir has to end with one.
  SplitPath(dir, nullptr, szModulePath);
  std::string program = std::string(dir) + "postbell-watch";
  if (::access(program.c_str(), X_OK) != 0) return 0;

  int fds[2];
  // Close-on-exec keeps the write end out of the child: holding it, the watcher would never see
  // its own input end. The copy made on descriptor 0 does not carry the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
  std::vector<std::string> words = {"postbell-watch", "--from-notifier"};
  if (pszLogonProfile && *pszLogonProfile) {
    words.push_back("--profile");
    words.push_back(pszLogonProfile);
  }
  // These pointers lead into the strings of words, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return 0;
  }
  // The password goes through the pipe, never on a command line.
  std::string line = pszLogonPassword ? pszLogonPassword : "";
  line += '\n';
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fds[1], p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  std::fill(line.begin(), line.end(), '\0');
  g_pipe = fds[1];
  g_pid = pid;
  return pid;
}

void StopStoreWatcher() {
  if (g_pipe >= 0) ::close(g_pipe);  // the watcher ends when its pipe does
  g_pipe = -1;
  if (!g_pid) return;
  ::kill(g_pid, SIGTERM);
  // Reaped here, with a bound: a watcher stuck in a connect ends by
  // SIGKILL rather than hold the notifier's exit.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int status;
  // waitpid gives 0 only while the process still runs; its id once reaped, or -1 on an error, ends
  // the loop.
  while (::waitpid(g_pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(g_pid, SIGKILL);
      ::waitpid(g_pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  g_pid = 0;
}
