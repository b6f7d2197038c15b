// How soon a delivered message gets its pop-up, median and worst of 20:
// through postbell-notify (a delivery hook), through postbell-watch on a
// Maildir (tmp/ then rename), and through postbell-watch in IMAP IDLE
// (APPEND from another client to a private Dovecot on loopback); against
// the default interval of two minutes. Then the wake-ups per minute of the
// notifier and of the watcher while nothing arrives (context switches of
// all their threads over 30 seconds). The pop-up is seen by listing the
// desktop's windows as fast as desktopctl allows, whose cost is printed:
// it bounds the resolution of the figures.
#include <libetpan/libetpan.h>
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "imap/DovecotServer.h"
#include "test_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 20;
const char* kPopupTitle = "Mail For Me";

int popups() {
  int n = 0;
  for (const e2e::ListedWindow& w : e2e::ListWindows()) n += w.title == kPopupTitle ? 1 : 0;
  return n;
}

// Milliseconds from t0 until `want` pop-ups are open; -1 after 60 s.
double wait_popups(Clock::time_point t0, int want) {
  while (Clock::now() - t0 < std::chrono::seconds(60)) {
    if (popups() == want) return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  }
  return -1;
}

void print(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  if (ms.empty() || ms.front() < 0) {
    std::printf("%-34s no pop-up within 60 s\n", what);
    return;
  }
  std::printf("%-34s median %7.1f ms   worst %7.1f ms   (%d deliveries)\n", what, ms[ms.size() / 2], ms.back(),
              static_cast<int>(ms.size()));
}

// Voluntary and involuntary context switches of every thread of pid.
long switches(pid_t pid) {
  long total = 0;
  std::error_code ec;
  for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(t.path() / "status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::stol(line.substr(line.find(':') + 1));
  }
  return total;
}

pid_t watcher_of(pid_t parent) {
  std::vector<pid_t> watchers = pb::test::ChildrenNamed(parent, "postbell-watch");
  return watchers.empty() ? 0 : watchers.front();
}

struct Run {
  pb::test::TestDesktop desktop{pb::test::Clock::Real};
  std::string maildir = desktop.Root() + "/Maildir";
  pb::test::Process postbell;

  explicit Run(const std::string& keys) {
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir + "/" + sub);
    std::ofstream(desktop.WinDir() + "/POSTBELL.INI")
        << "[Post Bell]\nSetup=1\nPopup=yes\nAlertMinutes=2 min\n" << keys;
  }
  ~Run() { pb::test::KillAndReap(&postbell); }
  bool start(const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {"MAILDIR=" + maildir, "POSTBELL_ECHO=0"};
    all.insert(all.end(), env.begin(), env.end());
    postbell = pb::test::Spawn(pb::test::BinDir() + "/postbell", args, all, desktop.Root());
    if (!e2e::WaitTitle("Postbell", 60)) return false;
    // Past the start phase, whose tick leaves a check-now for the next one.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    return true;
  }
  std::string name(int n) const { return "1798000000.M" + std::to_string(n) + ".host"; }
  void deliver(int n) {
    e2e::WriteMessage(maildir + "/tmp/" + name(n), 1 + n % 9);
    fs::rename(maildir + "/tmp/" + name(n), maildir + "/new/" + name(n));
  }
  void mark_read(int n) { fs::rename(maildir + "/new/" + name(n), maildir + "/cur/" + name(n) + ":2,S"); }
};

// Over PB_BENCH_IDLE_SECONDS (30 by default; a server's keep-alive during
// IDLE, every 2 minutes with Dovecot's default, needs a longer look).
void idle_wakeups(pid_t notifier, pid_t watcher) {
  const char* env = std::getenv("PB_BENCH_IDLE_SECONDS");
  int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 30;
  long n0 = switches(notifier), w0 = watcher ? switches(watcher) : 0;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  long n1 = switches(notifier), w1 = watcher ? switches(watcher) : 0;
  std::printf("  idle wake-ups per minute over %d s: notifier %.1f", seconds, (n1 - n0) * 60.0 / seconds);
  if (watcher) std::printf(", watcher %.1f", (w1 - w0) * 60.0 / seconds);
  std::printf("\n");
}

void bench_notify() {
  Run run("Watch=0\n");
  if (!run.start()) return std::printf("postbell did not start\n"), void();
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) {
    auto t0 = Clock::now();
    run.deliver(i);
    pb::test::Process hook = pb::test::Spawn(pb::test::BinDir() + "/postbell-notify", {}, {}, run.desktop.Root());
    ms.push_back(wait_popups(t0, 1));
    pb::test::WaitExit(&hook, 10);
    run.mark_read(i);
    pb::test::Process again = pb::test::Spawn(pb::test::BinDir() + "/postbell-notify", {}, {}, run.desktop.Root());
    wait_popups(Clock::now(), 0);
    pb::test::WaitExit(&again, 10);
  }
  print("postbell-notify (delivery hook)", ms);
  idle_wakeups(run.postbell.pid, 0);
}

void bench_maildir_watch() {
  Run run("");
  if (!run.start()) return std::printf("postbell did not start\n"), void();
  pid_t watcher = watcher_of(run.postbell.pid);
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a quiet store again
    auto t0 = Clock::now();
    run.deliver(i);
    ms.push_back(wait_popups(t0, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.mark_read(i);
    wait_popups(Clock::now(), 0);
  }
  print("postbell-watch, Maildir (inotify)", ms);
  idle_wakeups(run.postbell.pid, watcher);
}

void bench_imap_idle() {
  imaptest::DovecotServer server;
  if (!server.prepare() || !server.start()) return std::printf("the IMAP server did not start\n"), void();
  Run run("");
  fs::create_directories(run.desktop.WinDir() + "/mapi");
  std::ofstream(run.desktop.WinDir() + "/mapi/profiles.ini")
      << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << imaptest::DovecotServer::user(1)
      << "@127.0.0.1:" << server.imap_port << "/INBOX?tls=none\n";
  mailimap* imap = mailimap_new(0, nullptr);
  mailimap_socket_connect(imap, "127.0.0.1", static_cast<uint16_t>(server.imap_port));
  mailimap_login(imap, imaptest::DovecotServer::user(1).c_str(), imaptest::DovecotServer::password().c_str());
  mailimap_select(imap, "INBOX");
  {
    // The server's own part: from an APPEND until a bare IDLE session of
    // another client hears of it.
    mailimap* idler = mailimap_new(0, nullptr);
    mailimap_socket_connect(idler, "127.0.0.1", static_cast<uint16_t>(server.imap_port));
    mailimap_login(idler, imaptest::DovecotServer::user(2).c_str(), imaptest::DovecotServer::password().c_str());
    mailimap_select(idler, "INBOX");
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
      mailimap_idle(idler);
      std::string msg = "Subject: probe\r\n\r\nbody\r\n";
      mailimap* writer = mailimap_new(0, nullptr);
      mailimap_socket_connect(writer, "127.0.0.1", static_cast<uint16_t>(server.imap_port));
      mailimap_login(writer, imaptest::DovecotServer::user(2).c_str(), imaptest::DovecotServer::password().c_str());
      auto t0 = Clock::now();
      mailimap_append_simple(writer, "INBOX", msg.data(), msg.size());
      pollfd p{mailimap_idle_get_fd(idler), POLLIN, 0};
      ::poll(&p, 1, 10000);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      mailimap_idle_done(idler);
      mailimap_logout(writer);
      mailimap_free(writer);
    }
    mailimap_logout(idler);
    mailimap_free(idler);
    print("  (the server alone: APPEND to IDLE news)", ms);
  }
  if (run.start({"-p" + imaptest::DovecotServer::password()}, {"MAILDIR="})) {
    pid_t watcher = watcher_of(run.postbell.pid);
    std::vector<double> ms;
    for (int i = 0; i < kRounds; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::string msg = "From: Sender <s@example.org>\r\nTo: Me <me@example.org>\r\nSubject: Appended " +
                        std::to_string(i) + "\r\n\r\nbody\r\n";
      auto t0 = Clock::now();
      mailimap_append_simple(imap, "INBOX", msg.data(), msg.size());
      ms.push_back(wait_popups(t0, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      // Read in the other client: every message so far gets \Seen.
      mailimap_set* all = mailimap_set_new_interval(1, 0);
      mailimap_flag_list* flags = mailimap_flag_list_new_empty();
      mailimap_flag_list_add(flags, mailimap_flag_new_seen());
      mailimap_store_att_flags* att = mailimap_store_att_flags_new_add_flags_silent(flags);
      mailimap_store(imap, all, att);
      mailimap_store_att_flags_free(att);
      mailimap_set_free(all);
      wait_popups(Clock::now(), 0);
    }
    print("postbell-watch, IMAP IDLE", ms);
    idle_wakeups(run.postbell.pid, watcher);
  } else {
    std::printf("postbell did not start over IMAP\n");
  }
  mailimap_logout(imap);
  mailimap_free(imap);
  pb::test::KillAndReap(&run.postbell);
  server.stop();
  server.remove();
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  // One path only: "notify", "maildir" or "imap".
  std::string only = argc > 1 ? argv[1] : "";
  {
    pb::test::TestDesktop desktop{pb::test::Clock::Real};
    auto t0 = Clock::now();
    for (int i = 0; i < 20; ++i) popups();
    std::printf("one look at the desktop's windows (desktopctl list): %.1f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / 20);
  }
  std::printf("default interval (AlertMinutes 2 min): a delivery waits for the next check, 0 to 120 s, 60 s on average\n");
  if (only.empty() || only == "notify") bench_notify();
  if (only.empty() || only == "maildir") bench_maildir_watch();
  if (only.empty() || only == "imap") bench_imap_idle();
  return 0;
}
