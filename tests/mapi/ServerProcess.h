// What the private test servers (Dovecot, OpenSMTPD) share: free loopback
// ports, running a tool to its end, and a server process started in the
// foreground and stopped by pid together with what it started.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/launch.h"

namespace servertest {

// The mail processes of the servers run as nobody.
constexpr uid_t kNobody = 65534;

// Whether `port` (0: any) can be bound on loopback now; the port bound.
inline int bind_loopback(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int bound = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
  }
  close(s);
  return bound;
}

// A free loopback port for a server, below the range the system hands out
// to outgoing connections: a port from that range is free only until a
// connection of some other test is given it, and a connection from it to
// itself (before the server listens) looks like a server that answers.
// A port is handed out once per process: a server that asks for two ports
// before it binds either must get two different ones.
inline int free_port() {
  static std::set<int> given;
  int ephemeral_low = 32768;
  std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> ephemeral_low;
  constexpr int kFirst = 10000;
  if (ephemeral_low - kFirst >= 1000) {
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<int> in_range(kFirst, ephemeral_low - 1);
    for (int tries = 0; tries < 100; ++tries) {
      int port = in_range(pick);
      if (!given.count(port) && bind_loopback(port)) {
        given.insert(port);
        return port;
      }
    }
  }
  for (int tries = 0; tries < 100; ++tries) {
    int port = bind_loopback(0);
    if (port && given.insert(port).second) return port;
  }
  return 0;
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

// Runs a tool (searched in PATH) to its end, its errors silenced; its
// exit code, or -1.
inline int run(const std::vector<std::string>& args) {
  pb::test::LaunchSpec spec;
  spec.argv = args;
  spec.stderr_fd = pb::test::kDevNull;
  pid_t pid = pb::test::Launch(spec);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator("/proc", ec)) {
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

// A server running in the foreground, known by its pid.
class ServerProcess {
 public:
  // Starts args (the program searched in PATH), its output into `log`
  // when one is named; true once every port accepts connections (a
  // generous wait, so a slow machine does not fail the suite), false when
  // it cannot start or exits first.
  bool start(const std::vector<std::string>& args, const std::string& log,
             const std::vector<int>& ports) {
    pb::test::LaunchSpec spec;
    spec.argv = args;
    if (!log.empty()) {
      spec.stdout_path = log;
      spec.stderr_fd = 1;
    }
    pid = pb::test::Launch(spec);
    if (pid < 0) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      bool all_open = true;
      for (int port : ports) all_open = all_open && port_open(port);
      if (all_open) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Stops the server and then every process it had started that is still
  // there (a client's process may outlive the master for a while), all by
  // pid, so the server is gone as if it had crashed.
  void stop() {
    if (pid <= 0) return;
    std::vector<pid_t> children = children_of(pid);
    kill(pid, SIGTERM);
    int status;
    waitpid(pid, &status, 0);
    for (pid_t c : children) kill(c, SIGKILL);
    pid = -1;
  }

  pid_t pid = -1;
};

// One server for a whole test suite (Base is the suite's fixture):
// started before its first test, stopped and its folders removed after
// its last, since starting and stopping take long.
template <class Server, class Base>
class WithSuiteServer : public Base {
 public:
  static void SetUpTestSuite() {
    server = new Server;
    ready = server->prepare() && server->start();
  }
  static void TearDownTestSuite() {
    server->stop();
    server->remove();
    delete server;
    server = nullptr;
  }

 protected:
  static inline Server* server = nullptr;
  static inline bool ready = false;
};

// The same for a suite that needs N servers of one kind; `ready` only when
// every one started.
template <class Server, int N, class Base>
class WithSuiteServers : public Base {
 public:
  static void SetUpTestSuite() {
    for (auto& s : servers) {
      s = new Server;
      ready = ready && s->prepare() && s->start();
    }
  }
  static void TearDownTestSuite() {
    for (auto& s : servers) {
      s->stop();
      s->remove();
      delete s;
      s = nullptr;
    }
  }

 protected:
  static inline Server* servers[N] = {};
  static inline bool ready = true;
};

}  // namespace servertest
