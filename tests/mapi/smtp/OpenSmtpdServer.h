// A private OpenSMTPD for the tests, listening on 127.0.0.1 and
// delivering mail for reader@example.test into a Maildir of its own (as
// nobody). Its queue folders are fixed by the program, so only one runs on
// a machine at a time; it runs in the foreground and is stopped by pid.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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
    fs::create_directories(inbox());
    chown(inbox().c_str(), servertest::kNobody, servertest::kNobody);
    std::ofstream(root / "vusers") << "reader@example.test nobody\n";
    port = servertest::free_port();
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
    return process.start({"smtpd", "-d", "-f", (root / "smtpd.conf").string()},
                         (root / "smtpd.log").string(), {port});
  }

  void stop() { process.stop(); }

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
  servertest::ServerProcess process;
};

}  // namespace smtptest
