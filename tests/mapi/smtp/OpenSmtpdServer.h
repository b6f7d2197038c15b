// A private OpenSMTPD for the tests, listening on 127.0.0.1 and
// delivering mail for reader@example.test into a Maildir of its own (as
// nobody). Its queue folders are fixed by the program, so only one runs on
// a machine at a time; it runs in the foreground and is stopped by pid.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../imap/DovecotServer.h"

extern char** environ;

namespace smtptest {

namespace fs = std::filesystem;

class OpenSmtpdServer {
 public:
  bool prepare() {
    char tmpl[] = "/tmp/pbmapi-smtpd-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    root = tmpl;
    chmod(tmpl, 0755);
    fs::create_directories(inbox());
    chown(inbox().c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
    std::ofstream(root / "vusers") << "reader@example.test nobody\n";
    port = imaptest::free_port();
    std::ofstream conf(root / "smtpd.conf");
    conf << "table vusers file:" << (root / "vusers").string() << "\n"
         << "listen on 127.0.0.1 port " << port << "\n"
         << "action \"deliver\" maildir \"" << inbox().string() << "\" virtual <vusers>\n"
         << "match from local for domain \"example.test\" action \"deliver\"\n";
    conf.close();
    chmod((root / "smtpd.conf").c_str(), 0644);
    return true;
  }

  bool start() {
    std::string conf = (root / "smtpd.conf").string();
    std::string log = (root / "smtpd.log").string();
    std::vector<std::string> args = {"smtpd", "-d", "-f", conf};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int rc = posix_spawnp(&pid, "smtpd", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
      pid = -1;
      return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (imaptest::port_open(port)) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void stop() {
    if (pid <= 0) return;
    std::vector<pid_t> children = imaptest::DovecotServer::children_of(pid);
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    for (pid_t c : children) kill(c, SIGKILL);
    pid = -1;
  }

  void remove() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  fs::path inbox() const { return root / "inbox"; }

  // The messages delivered so far, waiting up to a generous limit for at
  // least `count` of them.
  std::vector<fs::path> delivered(size_t count) const {
    std::vector<fs::path> out;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      out.clear();
      std::error_code ec;
      for (auto& e : fs::directory_iterator(inbox() / "new", ec)) out.push_back(e.path());
      if (out.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < until);
    return out;
  }

  fs::path root;
  int port = 0;
  pid_t pid = -1;
};

}  // namespace smtptest
