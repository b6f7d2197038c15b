// A private Dovecot IMAP server for the tests, on 127.0.0.1: its own
// configuration, base and state folders, passwd-file users whose mail
// processes run as nobody, and a certificate for "localhost" signed by a
// test CA made with openssl (plus a second CA that signed nothing the
// server uses). Started and stopped by pid; starting takes milliseconds,
// stopping a second or more, so a suite starts it once.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace imaptest {

namespace fs = std::filesystem;

inline int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

inline bool port_open(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

inline int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& s : copy) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DovecotServer {
 public:
  static constexpr int kUsers = 12;
  static constexpr uid_t kNobody = 65534;

  // Makes the folders, keys and configuration; false when a tool failed.
  bool prepare() {
    char tmpl[] = "/tmp/pbmapi-dovecot-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    root = tmpl;
    // The mail processes run as nobody and must reach their folders.
    chmod(tmpl, 0755);
    fs::create_directories(root / "run");
    fs::create_directories(root / "state");
    std::ofstream passwd(root / "passwd");
    for (int i = 1; i <= kUsers; ++i) {
      fs::path home = root / "mail" / user(i);
      fs::create_directories(home);
      chown((root / "mail").c_str(), 0, 0);
      chmod((root / "mail").c_str(), 0755);
      chown(home.c_str(), kNobody, kNobody);
      passwd << user(i) << ":{PLAIN}" << password() << ":" << kNobody << ":" << kNobody
             << "::" << home.string() << "::\n";
    }
    passwd.close();
    std::string r = root.string();
    auto ossl = [&](std::vector<std::string> a) {
      a.insert(a.begin(), "openssl");
      return run(a) == 0;
    };
    std::ofstream(root / "server.ext")
        << "subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\n"
           "extendedKeyUsage=serverAuth\n";
    for (const char* ca : {"ca", "other-ca"}) {
      if (!ossl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                 r + "/" + ca + ".key", "-out", r + "/" + ca + ".pem", "-days", "2", "-subj",
                 std::string("/CN=Postbell test ") + ca, "-addext",
                 "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=keyCertSign,cRLSign"}))
        return false;
    }
    if (!ossl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", r + "/server.key", "-out",
               r + "/server.csr", "-subj", "/CN=localhost"}) ||
        !ossl({"x509", "-req", "-in", r + "/server.csr", "-CA", r + "/ca.pem", "-CAkey",
               r + "/ca.key", "-CAcreateserial", "-out", r + "/server.pem", "-days", "2",
               "-extfile", r + "/server.ext"}))
      return false;
    imap_port = free_port();
    imaps_port = free_port();
    std::ofstream conf(root / "dovecot.conf");
    conf << "base_dir = " << r << "/run\n"
         << "state_dir = " << r << "/state\n"
         << "log_path = " << r << "/dovecot.log\n"
         << "protocols = imap\nlisten = 127.0.0.1\nssl = yes\n"
         << "ssl_cert = <" << r << "/server.pem\n"
         << "ssl_key = <" << r << "/server.key\n"
         << "disable_plaintext_auth = no\nauth_mechanisms = plain login\n"
         << "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " << r
         << "/passwd\n}\n"
         << "userdb {\n  driver = passwd-file\n  args = username_format=%u " << r
         << "/passwd\n}\n"
         << "mail_location = maildir:~\n"
         << "service imap-login {\n"
         << "  inet_listener imap {\n    address = 127.0.0.1\n    port = " << imap_port
         << "\n  }\n"
         << "  inet_listener imaps {\n    address = 127.0.0.1\n    port = " << imaps_port
         << "\n    ssl = yes\n  }\n}\n";
    return true;
  }

  // Starts the server in the foreground; true once it accepts connections
  // (a generous wait, so a slow machine does not fail the suite).
  bool start() {
    std::string conf = (root / "dovecot.conf").string();
    std::vector<std::string> args = {"dovecot", "-F", "-c", conf};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid, "dovecot", nullptr, nullptr, argv.data(), environ) != 0) {
      pid = -1;
      return false;
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (port_open(imap_port) && port_open(imaps_port)) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Stops the master and then every process it had started that is still
  // there (a client's imap process outlives the master for a while), all
  // by pid, so the server is gone as if it had crashed.
  void stop() {
    if (pid <= 0) return;
    std::vector<pid_t> children = children_of(pid);
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    for (pid_t c : children) kill(c, SIGKILL);
    pid = -1;
  }

  static std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator("/proc", ec)) {
      std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream st(e.path() / "stat");
      std::string line;
      std::getline(st, line);
      // pid (comm) state ppid ...; comm may hold blanks, so read after ')'.
      size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      std::string state;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (ppid == parent) out.push_back(static_cast<pid_t>(std::stoi(name)));
    }
    return out;
  }

  void remove() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }

  static std::string user(int i) { return "u" + std::to_string(i); }
  static std::string password() { return "test-password"; }
  fs::path maildir(int i) const { return root / "mail" / user(i); }

  fs::path root;
  int imap_port = 0;
  int imaps_port = 0;
  pid_t pid = -1;
};

}  // namespace imaptest
