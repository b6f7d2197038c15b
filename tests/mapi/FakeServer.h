// A scripted server on 127.0.0.1 for the link tests: it takes one
// connection after another on a thread of its own and runs the test's
// script on each, which reads the client's lines and answers, stalls,
// drips or floods as the test needs. What it saw (lines, connections,
// bytes sent, who hung up first) is kept for the test to check.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

class FakeServer {
 public:
  // How long a script waits for the client before it gives up: far longer
  // than any deadline the tests set, so a client that hangs up first did
  // so because of its own deadline.
  static constexpr int kPatienceMs = 20000;

  // One accepted connection, as the script sees it.
  class Conn {
   public:
    Conn(FakeServer* server, int fd) : m_server(server), m_fd(fd) {}

    // False when the client has gone.
    bool send(const std::string& text) {
      size_t done = 0;
      while (done < text.size()) {
        ssize_t n = ::send(m_fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
        m_server->m_sent += static_cast<size_t>(n);
      }
      return true;
    }

    // The next line the client sent, without its line end; false when the
    // client hung up, the server stops or the patience ran out.
    bool read_line(std::string* line) {
      line->clear();
      for (;;) {
        size_t lf = m_buffer.find('\n');
        if (lf != std::string::npos) {
          *line = m_buffer.substr(0, lf);
          if (!line->empty() && line->back() == '\r') line->pop_back();
          m_buffer.erase(0, lf + 1);
          std::lock_guard<std::mutex> lock(m_server->m_mutex);
          m_server->m_lines.push_back(*line);
          return true;
        }
        if (!fill()) return false;
      }
    }

    // Waits, reading and dropping what comes, until the client hangs up:
    // true when it did so within the patience.
    bool wait_for_hangup() {
      while (fill()) m_buffer.clear();
      return m_closed;
    }

    // Sleeps ms, ending early when the client hangs up (true then); what
    // the client sends meanwhile is kept for read_line.
    bool pause(int ms) {
      auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        struct pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && !fill()) return m_closed;
      }
    }

    // True once the client has closed the connection.
    bool hung_up() const { return m_closed; }

   private:
    bool fill() {
      auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
      while (!m_server->m_stop) {
        struct pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) {
          char buf[65536];
          ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
          if (n <= 0) {
            m_closed = true;
            return false;
          }
          m_buffer.append(buf, static_cast<size_t>(n));
          return true;
        }
        if (std::chrono::steady_clock::now() > end) return false;
      }
      return false;
    }

    FakeServer* m_server;
    int m_fd;
    std::string m_buffer;
    bool m_closed = false;
  };

  using Script = std::function<void(Conn&)>;

  explicit FakeServer(Script script) : m_script(std::move(script)) {
    m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_listen, 8);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
  }

  ~FakeServer() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }

  // Waits until the scripts of the first `count` connections have ended
  // (the server has seen what it will see of them); false when they did
  // not within twice the patience.
  bool settle(int count) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kPatienceMs);
    while (m_finished < count && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return m_finished >= count;
  }

  int connections() const { return m_connections; }
  size_t bytes_sent() const { return m_sent; }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }

  int port = 0;

 private:
  void run() {
    while (!m_stop) {
      struct pollfd p{m_listen, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      ++m_connections;
      Conn c(this, fd);
      m_script(c);
      close(fd);
      ++m_finished;
    }
  }

  Script m_script;
  int m_listen = -1;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_finished{0};
  std::atomic<int> m_connections{0};
  std::atomic<size_t> m_sent{0};
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

}  // namespace servertest
