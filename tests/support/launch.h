// Starting a program from a test: the one launcher of the test support,
// shared by the headless desktop's Spawn, the private mail servers and the
// X11 tests' Xvfb, window manager and tools. Header-only, so that test
// libraries that link nothing else of the support can use it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace pb::test {

// Where a standard stream of the child goes.
constexpr int kInherit = -1;  // the test's own
constexpr int kDevNull = -2;  // /dev/null

struct LaunchSpec {
  // argv[0] is looked up on PATH unless it names a folder.
  std::vector<std::string> argv;
  // NAME=value entries added to (or replacing) the test's environment.
  std::vector<std::string> env;
  // A descriptor of the test, kInherit or kDevNull; a file named in
  // stdout_path or stderr_path (created 0600, emptied) wins over these.
  int stdin_fd = kInherit;
  int stdout_fd = kInherit;
  int stderr_fd = kInherit;
  std::string stdout_path;
  std::string stderr_path;
  // Close every other descriptor in the child except keep_fd, so that no
  // pipe end of the test keeps a stream of another child open.
  bool close_others = false;
  int keep_fd = -1;
  // The child leads a process group of its own. A child the test stops
  // (SIGSTOP) needs one: the kernel sends SIGHUP and SIGCONT to a group
  // with a stopped member as soon as the group is orphaned (when the shell
  // job that started the test run ends, say), and Postbell takes SIGHUP
  // for the end of its session.
  bool own_process_group = false;
};

// Starts the program with every signal at its default and none blocked,
// whatever the test runner ignores or blocks, so tests that send signals
// see what a user's program would. Its pid, or -1 with the reason in
// *error.
inline pid_t Launch(const LaunchSpec& spec, int* error = nullptr) {
  if (error) *error = 0;
  if (spec.argv.empty()) {
    if (error) *error = EINVAL;
    return -1;
  }
  std::map<std::string, std::string> vars;
  auto add = [&vars](const std::string& s) {
    size_t eq = s.find('=');
    if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
  };
  for (char** e = environ; *e; ++e) add(*e);
  for (const std::string& s : spec.env) add(s);
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_strings = spec.argv;
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  auto route = [&fa](int target, int fd, const std::string& path, int flags) {
    if (!path.empty())
      posix_spawn_file_actions_addopen(&fa, target, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (fd == kDevNull)
      posix_spawn_file_actions_addopen(&fa, target, "/dev/null", flags, 0);
    else if (fd >= 0 && fd != target)
      posix_spawn_file_actions_adddup2(&fa, fd, target);
  };
  route(0, spec.stdin_fd, "", O_RDONLY);
  route(1, spec.stdout_fd, spec.stdout_path, O_WRONLY);
  route(2, spec.stderr_fd, spec.stderr_path, O_WRONLY);
  if (spec.close_others) {
    // Closing a descriptor that is not open is no error in a spawn.
    for (int fd = 3; fd < spec.keep_fd; ++fd) posix_spawn_file_actions_addclose(&fa, fd);
    posix_spawn_file_actions_addclosefrom_np(&fa, spec.keep_fd >= 3 ? spec.keep_fd + 1 : 3);
  }

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (spec.own_process_group) {
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &fa, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    if (error) *error = rc;
    return -1;
  }
  return pid;
}

}  // namespace pb::test
