// A private OpenSMTPD for the tests, listening on 127.0.0.1 and
// delivering mail for each of `users` at example.test into a Maildir of
// its own, boxes/<user> (as nobody). Its queue folders and control socket
// are fixed by the program, so only one runs on a machine at a time: a
// lock file held for the server's life makes test runs of other checkouts
// wait their turn (ctest's resource lock covers one run only). It runs in
// the foreground and is stopped by pid.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../ServerProcess.h"

namespace smtptest {

namespace fs = std::filesystem;

class OpenSmtpdServer {
 public:
  bool prepare() {
    char tmpl[] = "/tmp/pbmapi-smtpd-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    root = tmpl;
    chmod(tmpl, 0755);
    fs::create_directories(root / "boxes");
    chown((root / "boxes").c_str(), servertest::kNobody, servertest::kNobody);
    std::ofstream vusers(root / "vusers");
    for (const auto& user : users) vusers << user << "@example.test nobody\n";
    return vusers.good();
  }

  // Waits for the servers of other test runs to end, then starts ours. A
  // server that ends at once failed for a reason of the moment: its port
  // was taken between our choice and its start, or a server of a test run
  // that takes no lock still holds the machine-wide control socket. It is
  // tried again on a fresh port for a while; the last try's log stays for
  // the failure message.
  bool start() {
    if (lock_fd < 0) {
      lock_fd = open("/tmp/pbmapi-opensmtpd.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
      if (lock_fd >= 0) flock(lock_fd, LOCK_EX);
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      port = servertest::free_port();
      if (!write_conf()) return false;
      if (process.start({"smtpd", "-d", "-f", (root / "smtpd.conf").string()}, (root / "smtpd.log").string(),
                        {port}))
        return true;
      // Still running, but its port never opened: nothing to try again.
      if (process.pid > 0 || std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  }

  // What the server wrote, for a failure message.
  std::string log() const {
    std::ifstream in(root / "smtpd.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  void stop() {
    process.stop();
    if (lock_fd >= 0) close(lock_fd);  // closing releases the lock
    lock_fd = -1;
  }

  void remove() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  fs::path box(const std::string& user) const { return root / "boxes" / user; }
  fs::path inbox() const { return box(users.front()); }

  // The messages delivered to `user` so far, waiting up to a generous limit
  // for at least `count` of them.
  std::vector<fs::path> delivered(size_t count) const { return delivered_to(users.front(), count); }
  std::vector<fs::path> delivered_to(const std::string& user, size_t count) const {
    std::vector<fs::path> out;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      out.clear();
      std::error_code ec;
      for (auto& e : fs::directory_iterator(box(user) / "new", ec)) out.push_back(e.path());
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return out;
  }

  bool write_conf() const {
    std::ofstream conf(root / "smtpd.conf");
    conf << "table vusers file:" << (root / "vusers").string() << "\n"
         << "listen on 127.0.0.1 port " << port << "\n"
         << "action \"deliver\" maildir \"" << (root / "boxes").string()
         << "/%{rcpt.user}\" virtual <vusers>\n"
         << "match from local for domain \"example.test\" action \"deliver\"\n";
    conf.close();
    chmod((root / "smtpd.conf").c_str(), 0644);
    return conf.good();
  }

  std::vector<std::string> users = {"reader"};  // set before prepare()
  fs::path root;
  int port = 0;
  servertest::ServerProcess process;
  int lock_fd = -1;  // held from start to stop
};

}  // namespace smtptest
