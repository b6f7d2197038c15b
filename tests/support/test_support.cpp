/*
 * Gives a test its own temporary Windows and desktop folders, starts real processes there, and
 * polls until they end or show a result. Spawn records each pid it starts in one shared list;
 * WaitExit and KillAndReap take it off once the process is reaped, so the list holds what still
 * has to be ended. The TestDesktop destructor and an expired Watchdog kill from that list. The
 * waits share one pattern: look, give up at the deadline, otherwise serve the desktop for some
 * milliseconds and look again.
 */
#include "test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "driver/driver.h"
#include "headless_control.h"
#include "launch.h"

namespace pb::test {
namespace {

// The processes Spawn started and nobody reaped yet; TestDesktop ends them.
std::vector<pid_t>& live_children() {
  static std::vector<pid_t> list;
  return list;
}

// A file that cannot be opened reads as an empty string, so callers can poll for one that does not
// exist yet.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Call this only after the child is reaped: until then the kernel keeps its pid from being reused,
// so a listed pid still means our child.
void forget_child(pid_t pid) {
  auto& l = live_children();
  for (auto it = l.begin(); it != l.end(); ++it)
    if (*it == pid) {
      l.erase(it);
      return;
    }
}

// What the fixture sets, and what it clears so that every test starts from
// the driver's defaults whatever the caller's environment holds.
const char* const kVars[] = {"POSTBELL_WINDIR", "POSTBELL_DESKTOP", "POSTBELL_DRIVER",
                             "POSTBELL_CLOCK",  "POSTBELL_SCREEN",  "POSTBELL_MSGBOX_DEFAULT"};

// The processes that run on `desktop` (their POSTBELL_DESKTOP names it),
// whoever started them: a copy that PBELL.DLL started for a process of the
// test, or a store watcher, is no child of the test.
std::vector<pid_t> processes_on(const std::string& desktop) {
  const std::string want = "POSTBELL_DESKTOP=" + desktop;
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    // The destructor kills whatever is returned, so the test's own pid must not be among them.
    if (pid == getpid()) continue;
    // A process that has just ended, or whose environment may not be read, yields no entries and
    // is passed over.
    std::ifstream environ(e.path() / "environ", std::ios::binary);
    std::string var;
    // Entries end in a zero byte and are compared whole, so desktop /tmp/a does not match a
    // process on /tmp/ab.
    while (std::getline(environ, var, '\0')) {
      if (var == want) {
        out.push_back(pid);
        break;
      }
    }
  }
  return out;
}

}  // namespace

std::string BinDir() { return PB_BIN_DIR; }

TestDesktop::TestDesktop(Clock clock) {
  for (const char* v : kVars) {
    const char* old = std::getenv(v);
    // The marker keeps an unset variable apart from one set to an empty string, so the destructor
    // can put back either.
    m_saved.emplace_back(v, old ? old : "\x01");
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "pbtest-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  m_root = buf.data();
  m_windir = m_root + "/windows";
  m_desktop = m_root + "/desktop";
  mkdir(m_windir.c_str(), 0700);
  setenv("POSTBELL_WINDIR", m_windir.c_str(), 1);
  setenv("POSTBELL_DESKTOP", m_desktop.c_str(), 1);
  setenv("POSTBELL_DRIVER", "headless", 1);
  unsetenv("POSTBELL_CLOCK");
  unsetenv("POSTBELL_SCREEN");
  unsetenv("POSTBELL_MSGBOX_DEFAULT");
  // The reset follows the environment changes, so that the next driver opened finds the new
  // values.
  plat::drv::ResetDriver();
  pb::headless::Reset();
  if (clock == Clock::Virtual) pb::headless::UseVirtualClock(kStartTick, kStartWall);
}

TestDesktop::~TestDesktop() {
  // Walks a copy, because KillAndReap erases from the list itself.
  for (pid_t pid : std::vector<pid_t>(live_children())) {
    Process p;
    p.pid = pid;
    KillAndReap(&p);
  }
  // Then whatever else still runs on this desktop, until none is left, so
  // that nothing outlives the test or starts anew in a folder it removed.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       std::chrono::steady_clock::now() < deadline;) {
    std::vector<pid_t> left = processes_on(m_desktop);
    if (left.empty()) break;
    // One of these may have started another since the scan, so only an empty new scan, or the
    // deadline, ends the loop.
    for (pid_t pid : left) kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  plat::drv::ResetDriver();
  pb::headless::Reset();
  for (const auto& [name, value] : m_saved) {
    if (value == "\x01") unsetenv(name.c_str());
    else setenv(name.c_str(), value.c_str(), 1);
  }
  std::error_code ec;
  // The error_code form reports failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(m_root, ec);
}

std::string Process::Stdout() const { return read_file(out_path); }
std::string Process::Stderr() const { return read_file(err_path); }

Process Spawn(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
              const std::string& folder, ProcessGroup group) {
  static int counter = 0;
  Process p;
  // Pid and counter keep names apart even in a folder shared by several test programs: the third
  // Spawn of process 4711 writes proc4711-3.out and proc4711-3.err.
  std::string base = folder + "/proc" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  p.out_path = base + ".out";
  p.err_path = base + ".err";

  LaunchSpec spec;
  spec.argv = {path};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  spec.env = env;
  spec.stdin_fd = kDevNull;
  spec.stdout_path = p.out_path;
  spec.stderr_path = p.err_path;
  spec.own_process_group = group == ProcessGroup::Own;
  int error = 0;
  pid_t pid = Launch(spec, &error);
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", path.c_str(), std::strerror(error));
    // The pid is still -1 here, which WaitExit and KillAndReap both accept.
    return p;
  }
  p.pid = pid;
  live_children().push_back(pid);
  return p;
}

void KillAndReap(Process* p) {
  // The guard matters beyond a second call: kill with pid -1 would signal every process the user
  // may signal, and 0 the test's own group.
  if (p->pid <= 0) return;
  kill(p->pid, SIGKILL);
  int status;
  // A signal to the test can interrupt the wait; without the retry the child would stay a zombie.
  while (waitpid(p->pid, &status, 0) < 0 && errno == EINTR) {
  }
  forget_child(p->pid);
  p->pid = -1;
}

std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& comm) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(e.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // pid (comm) state ppid ...; comm may hold blanks, so read after ')'.
    size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    // For "42 (a b) S 7", open is 3 and close is 7, so the rest starts at index 9 with state S and
    // parent 7, and the name is the 3 characters from index 4.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    // An ended child stays in /proc as state Z until its parent reaps it, so it is skipped. The
    // kernel cuts program names here to 15 characters; a longer `comm` finds nothing.
    if (ppid == parent && state != 'Z' && line.compare(open + 1, close - open - 1, comm) == 0)
      out.push_back(std::stoi(name));
  }
  return out;
}

int WaitExit(Process* p, int seconds) {
  if (p->pid <= 0) return -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(p->pid, &status, WNOHANG);
    if (r == p->pid) {
      forget_child(p->pid);
      p->pid = -1;
      // Death by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137. The
      // result is never negative, so -1 is left for the timeout.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Checked after the look at the process, so even 0 seconds looks once. On timeout the pid
    // stays in *p and in the list, for KillAndReap.
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    pb::headless::ServeDesktop(20);
  }
}

uint64_t WaitForRemoteWindow(const std::string& class_name, int seconds) {
  // Carries the name into the callback and the id out of it; found stays 0 without a match, which
  // is also the timeout result.
  struct Ctx {
    const std::string* name;
    uint64_t found = 0;
  } ctx{&class_name};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    plat::drv::Driver().EnumRemote(
        [](const plat::drv::RemoteWindow& w, void* c) {
          auto* x = static_cast<Ctx*>(c);
          if (strcasecmp(w.class_name.c_str(), x->name->c_str()) != 0) return true;
          x->found = w.id;
          return false;
        },
        &ctx);
    if (ctx.found || std::chrono::steady_clock::now() >= deadline) return ctx.found;
    pb::headless::ServeDesktop(50);
  }
}

bool WaitForFileText(const std::string& path, const std::string& text, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // Rereads the whole file each round, so text written in several pieces is still found.
    if (read_file(path).find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pb::headless::ServeDesktop(20);
  }
}

CommandResult RunDesktopctl(const std::vector<std::string>& args, const std::vector<std::string>& env,
                            int seconds) {
  std::string folder = std::filesystem::temp_directory_path().string();
  Process p = Spawn(BinDir() + "/desktopctl", args, env, folder);
  CommandResult r;
  if (p.pid <= 0) return r;
  r.status = WaitExit(&p, seconds);
  // WaitExit leaves a late process running; it is killed before the output is read, so that the
  // files are final and can be removed.
  if (r.status == -1) KillAndReap(&p);
  r.out = p.Stdout();
  r.err = p.Stderr();
  // These lie directly in the system's temporary folder, which no TestDesktop removes.
  unlink(p.out_path.c_str());
  unlink(p.err_path.c_str());
  return r;
}

Watchdog::Watchdog(int seconds, std::string what) {
  m_thread = std::thread([this, seconds, what = std::move(what)] {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is tested before waiting and after each wakeup, so neither a destructor that
    // ran first nor a spurious wakeup leads to the abort.
    if (!m_cv.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; })) {
      std::fprintf(stderr, "watchdog: %s did not finish within %d seconds\n", what.c_str(), seconds);
      std::fflush(stderr);
      // Processes we started must not outlive the aborted test.
      for (pid_t pid : live_children()) kill(pid, SIGKILL);
      // abort runs no destructors, so TestDesktop would not get to end the processes killed above.
      std::abort();
    }
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done = true;
  }
  // Notified after the lock is released, so the woken thread can take the mutex at once.
  m_cv.notify_all();
  // The thread uses the mutex, condition and flag of this object, so it must end before they are
  // destroyed.
  m_thread.join();
}

}  // namespace pb::test
