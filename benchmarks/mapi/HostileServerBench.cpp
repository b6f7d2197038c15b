// What a stalled or hostile IMAP server costs the provider, against the
// scripted loopback server of the tests: the time of a walk step that
// fails and of the one after it, and the peak memory of the process, for
// a server that stops answering, a 100 MB greeting line, a 100 MB SEARCH
// line, a 100 MB literal, and, for scale, an honest SEARCH of 200,000
// UIDs. "sent" counts what the server wrote over both calls (the kernel's
// socket buffers take several MiB before the client reads). Each case
// runs in a child process of its own so that its peak is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "../../tests/mapi/FakeServer.h"
#include "mapi.h"
#include "store/ImapStore.h"

namespace {

using servertest::FakeServer;
using Conn = FakeServer::Conn;

const std::string kGreeting = "* OK [CAPABILITY IMAP4rev1] fake ready\r\n";

// Answers the logon, then gives the first other command (see the tests).
std::string next_command(Conn& c, std::string* tag) {
  std::string line;
  while (c.read_line(&line)) {
    *tag = line.substr(0, line.find(' '));
    std::string cmd = line.substr(line.find(' ') + 1);
    std::string done = *tag + " OK done\r\n";
    if (cmd.rfind("LOGIN", 0) == 0) c.send(done);
    else if (cmd.rfind("CAPABILITY", 0) == 0) c.send("* CAPABILITY IMAP4rev1\r\n" + done);
    else if (cmd.rfind("SELECT", 0) == 0) c.send("* OK [UIDVALIDITY 7] ok\r\n" + done);
    else return cmd;
  }
  return "";
}

void flood(Conn& c, const std::string& head, const std::string& unit, size_t total) {
  if (!c.send(head)) return;
  std::string chunk;
  while (chunk.size() < 65536) chunk += unit;
  for (size_t sent = 0; sent < total && c.send(chunk); sent += chunk.size()) {
  }
}

struct Case {
  const char* what;
  std::function<void(Conn&)> script;
};

void run_case(const Case& k) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    FakeServer server([&](Conn& c) {
      k.script(c);
      c.wait_for_hangup();
    });
    pbmapi::ImapStore::Options o;
    o.target.host = "127.0.0.1";
    o.target.port = server.port;
    o.target.user = "u";
    o.target.tls = pbmapi::TlsMode::None;
    o.password = "pw";
    o.times.connect_ms = 1000;
    o.times.command_ms = 3000;
    o.times.call_ms = 6000;
    pbmapi::ImapStore store(o);
    pbmapi::FindQuery q;
    q.unread_only = true;
    std::string id;
    auto t0 = std::chrono::steady_clock::now();
    uint32_t rc1 = store.find_next(q, "", &id);
    auto t1 = std::chrono::steady_clock::now();
    uint32_t rc2 = store.find_next(q, "", &id);
    auto t2 = std::chrono::steady_clock::now();
    server.settle(server.connections());
    auto ms = [](auto a, auto b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::printf("%-34s first %7.0f ms (code %2u)  next %6.1f ms (code %2u)  sent %6.1f MiB  ",
                k.what, ms(t0, t1), rc1, ms(t1, t2), rc2, server.bytes_sent() / 1048576.0);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  std::printf("peak %6.1f MiB\n", ru.ru_maxrss / 1024.0);
}

}  // namespace

int main() {
  const size_t k100MB = size_t{100} << 20;
  const Case cases[] = {
      {"stops answering SEARCH",
       [](Conn& c) {
         c.send(kGreeting);
         std::string tag;
         next_command(c, &tag);
       }},
      {"100 MB greeting line", [&](Conn& c) { flood(c, "* OK ", "x", k100MB); }},
      {"100 MB SEARCH line",
       [&](Conn& c) {
         c.send(kGreeting);
         std::string tag;
         if (next_command(c, &tag).find("SEARCH") != std::string::npos)
           flood(c, "* SEARCH", " 1", k100MB);
       }},
      {"100 MB literal",
       [&](Conn& c) {
         c.send(kGreeting);
         std::string tag;
         if (next_command(c, &tag).find("SEARCH") == std::string::npos) return;
         c.send("* SEARCH 5\r\n" + tag + " OK done\r\n");
         if (next_command(c, &tag).find("FETCH") != std::string::npos)
           flood(c, "* 1 FETCH (UID 5 BODY[HEADER] {104857600}\r\n", "a", k100MB);
       }},
      {"honest SEARCH of 200,000 UIDs",
       [](Conn& c) {
         c.send(kGreeting);
         std::string line = "* SEARCH";
         for (int uid = 100001; uid <= 300000; ++uid) line += " " + std::to_string(uid);
         std::string tag, cmd;
         // The fetch is answered without messages: the walk then ends.
         while (!(cmd = next_command(c, &tag)).empty()) {
           if (cmd.find("SEARCH") != std::string::npos) c.send(line + "\r\n");
           c.send(tag + " OK done\r\n");
         }
       }},
  };
  std::printf("deadlines: connect 1 s, command 3 s, call 6 s, retry delay 5 s; codes: "
              "network failure %u, no messages %u\n",
              static_cast<unsigned>(MAPI_E_NETWORK_FAILURE),
              static_cast<unsigned>(MAPI_E_NO_MESSAGES));
  for (const Case& k : cases) run_case(k);
  return 0;
}
