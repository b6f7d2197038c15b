// WinExec: starts a program directly with posix_spawn, never through a
// shell, so nothing in a command line (";", "$(...)", quotes) is ever
// interpreted beyond the splitting into words. The child gets no file
// descriptor of ours but the standard three: our sockets to the desktop
// must not outlive us in another process.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/command_line.h"
#include "kernel/kernel_internal.h"
#include "kernel/module.h"
#include "kernel/win_exec.h"
#include "win/winbase.h"

extern char** environ;

namespace {

bool executable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program file of a bare name: the program's folder, the current
// folder, the Windows directory, its "system" folder, then PATH. *error
// tells 2 (nowhere) from 5 (found, but not runnable).
std::string search(const std::string& name, UINT* error) {
  using namespace plat::kernel;
  char cwd[PATH_MAX];
  std::string win = WindowsDir();
  std::vector<std::string> dirs = {ProgramFolder(), ::getcwd(cwd, sizeof cwd) ? cwd : ".", win,
                                   win + "/system"};
  if (const char* path = std::getenv("PATH")) {
    std::string p = path;
    size_t pos = 0;
    while (pos <= p.size()) {
      size_t colon = p.find(':', pos);
      std::string d = p.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos);
      if (!d.empty()) dirs.push_back(d);
      if (colon == std::string::npos) break;
      pos = colon + 1;
    }
  }
  *error = 2;
  for (const std::string& d : dirs) {
    std::string f = FindInFolder(d, name);
    if (f.empty()) continue;
    if (executable(f)) return f;
    *error = 5;
  }
  return "";
}

// Waits for the child in the background, so it never stays a zombie and
// no one else's waitpid is disturbed.
void reap_later(pid_t pid) {
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

UINT WINAPI WinExec(LPCSTR cmdline, UINT show) { return plat::kernel::WinExecInFolder(cmdline, show, nullptr); }

UINT plat::kernel::WinExecInFolder(LPCSTR cmdline, UINT show, LPCSTR folder) {
  using namespace plat::kernel;
  if (!cmdline) return 2;
  // A folder that is not there is passed over, as a failed change of
  // folder was: the program then starts in ours.
  std::string child_dir = folder && *folder ? NativePath(folder) : "";
  if (!child_dir.empty() && !FolderExists(child_dir)) child_dir.clear();
  std::vector<std::string> words = SplitCommandLine(cmdline);
  if (words.empty() || words[0].empty()) return 2;
  std::string program;
  if (HasFolder(words[0].c_str())) {
    std::string path = NativePath(words[0].c_str());
    size_t slash = path.rfind('/');
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    if (!FolderExists(dir)) return 3;
    program = MatchCase(path);
    if (!FileExists(program)) return 2;
    if (!executable(program)) return 5;
  } else {
    UINT error = 2;
    program = search(words[0], &error);
    if (program.empty()) return error;
  }

  // The child changes folder before it runs the program: a relative path
  // found from ours must still name the same file there.
  if (!child_dir.empty() && program[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return 3;
    program = std::string(cwd) + "/" + program;
  }

  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  // The show command, for a program of ours that wants to start as asked.
  std::string show_var = "POSTBELL_SHOWCMD=" + std::to_string(show);
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "POSTBELL_SHOWCMD=", 17) != 0) envp.push_back(*e);
  envp.push_back(show_var.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (!child_dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, child_dir.c_str());
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (rc == ENOENT) return 2;
    if (rc == EACCES || rc == EPERM) return 5;
    return 11;  // not a program we can start (no shell will try it either)
  }
  reap_later(pid);
  return pid > 32 ? UINT(pid) : 33;
}
