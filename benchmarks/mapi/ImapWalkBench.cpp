// The cost of the notifier's check over IMAP, against a private Dovecot on
// loopback: the first unread walk with envelopes of a session, a walk of
// the unchanged folder after it, and a walk after k new messages were
// written into the server's Maildir, each with the number of IMAP commands
// (round trips) it takes and the bytes both ways, counted by a relay on
// 127.0.0.1 between the store and the server. 100, 1,000 and 10,000
// unread messages among ten times as many read ones.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "../../tests/mapi/imap/DovecotServer.h"
#include "MimeReader.h"
#include "store/ImapStore.h"

namespace {

void write_message(const std::filesystem::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\r\n"
      << "To: Reader <reader@example.org>\r\nSubject: Message " << n << "\r\n"
      << "Date: Tue, 22 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" << n << "@example.org>\r\n\r\n";
  // The body comes to 2,090 bytes, so a walk that fetched more than the headers would show it
  // plainly in the byte counts.
  for (int i = 0; i < 100; ++i) out << "Line " << i << " of the body\r\n";
  out.close();
  // The file is created under the benchmark's own user; it is handed to the uid and gid that own
  // the Maildir folders.
  chown(p.c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
}

// Relays one connection at a time from a port on 127.0.0.1 to the server,
// counting the bytes that pass either way.
class CountingRelay {
 public:
  // Listens before the constructor returns, so a store may connect at once; the server itself is
  // contacted only when a client arrives. The thread starts last, when the socket and the port are
  // ready.
  explicit CountingRelay(int server_port) : m_server_port(server_port) {
    m_listen = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the kernel picks a free one and getsockname reads it
    // back.
    bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_listen, 4);
    socklen_t len = sizeof a;
    getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
  }
  // run() looks at m_stop at least every 100 ms while it is polling, so the join is short. The
  // listening socket is closed only afterwards, since the thread polls it.
  ~CountingRelay() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  int port = 0;
  // One total for both directions, never reset: the relay's thread adds to it while walk() reads
  // it from the main thread and takes differences.
  std::atomic<uint64_t> bytes{0};

 private:
  void run() {
    while (!m_stop) {
      pollfd p{m_listen, POLLIN, 0};
      // The timeout is there to look at m_stop again even when nobody connects.
      if (poll(&p, 1, 100) <= 0) continue;
      int client = accept(m_listen, nullptr, nullptr);
      int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      a.sin_port = htons(m_server_port);
      if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(client);
        close(server);
        continue;
      }
      char buf[65536];
      bool open = true;
      while (open && !m_stop) {
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2 && open; ++i) {
          // A hang-up or an error also leads to the read, whose result of 0 or -1 then ends the
          // connection.
          if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
          ssize_t n = read(fds[i].fd, buf, sizeof buf);
          // fds[1 - i] is the opposite side: what is read from the client (0) goes to the server
          // (1) and the other way round. Bytes count only once passed on whole; an end or failure
          // on either side closes both.
          if (n <= 0 || write(fds[1 - i].fd, buf, n) != n) open = false;
          else bytes += n;
        }
      }
      close(client);
      close(server);
    }
  }
  int m_server_port;
  int m_listen = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

struct Figures {
  double ms = 0;
  unsigned commands = 0;
  uint64_t bytes = 0;
  int found = 0;
};

// Walks the unread messages from the start, reading and parsing the headers of each as it goes.
// The commands and bytes are differences of running totals, so the figures cover this walk alone,
// even on a store already used.
Figures walk(pbmapi::ImapStore& store, CountingRelay& relay) {
  unsigned before = store.commands();
  uint64_t bytes_before = relay.bytes;
  auto t0 = std::chrono::steady_clock::now();
  pbmapi::FindQuery q;
  q.unread_only = true;
  std::string seed, id;
  Figures f;
  // An empty seed starts the walk and each id found is the seed of the next step. Any nonzero code
  // ends it, a failure as well as the end of the folder, so main() compares the number found.
  while (store.find_next(q, seed, &id) == 0) {
    std::string raw;
    pbmapi::StoreEntry e;
    if (store.read_raw(id, pbmapi::ReadPart::HeadersOnly, &raw, &e) == 0)
      pbmapi::parse_message(raw, true);
    ++f.found;
    seed = id;
  }
  f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  f.commands = store.commands() - before;
  f.bytes = relay.bytes - bytes_before;
  return f;
}

}  // namespace

int main() {
  imaptest::DovecotServer server;
  if (!server.prepare() || !server.start()) {
    std::fprintf(stderr, "the IMAP server did not start\n");
    return 1;
  }
  std::printf("%-7s %-7s | %9s %5s %9s | %9s %5s %7s | %5s %9s %5s %9s\n", "unread", "read",
              "first ms", "cmds", "bytes", "same ms", "cmds", "bytes", "new k", "ms", "cmds",
              "bytes");
  // Each size gets a user of its own, and so a mailbox without the messages of the size before.
  int user = 1;
  const int k = 10;
  for (int unread : {100, 1000, 10000}) {
    auto md = server.maildir(user);
    for (const char* sub : {"cur", "new", "tmp"}) {
      std::filesystem::create_directories(md / sub);
      chown((md / sub).c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
    }
    int n = 0;
    // Each round writes one unread message and ten read ones, 11 numbers of n: the unread ones are
    // 0, 11, 22 and so on, and for 100 unread n ends at 1,100. A file in cur/ with the suffix
    // ":2,S" is marked seen, one in new/ is not.
    for (int i = 0; i < unread; ++i) {
      write_message(md / "new" / ("1798000000.U" + std::to_string(n) + ".bench"), n);
      ++n;
      for (int r = 0; r < 10; ++r, ++n)
        write_message(md / "cur" / ("1798000000.R" + std::to_string(n) + ".bench:2,S"), n);
    }
    // Declared before the store, so destroyed after it: the store still has its relay while it
    // closes.
    CountingRelay relay(server.imap_port);
    pbmapi::ImapStore::Options o;
    o.target.host = "127.0.0.1";
    o.target.port = relay.port;
    o.target.user = imaptest::DovecotServer::user(user);
    o.target.tls = pbmapi::TlsMode::None;
    o.password = imaptest::DovecotServer::password();
    pbmapi::ImapStore store(o);
    // Opening ahead of the walks keeps its commands and bytes out of the first walk's figures.
    if (store.open() != 0) {
      std::fprintf(stderr, "logon failed\n");
      server.stop();
      server.remove();
      return 1;
    }
    Figures first = walk(store, relay);
    Figures again = walk(store, relay);
    // The unchanged folder is walked twice and only the second result is kept and printed.
    again = walk(store, relay);
    // n runs on from the messages above, so names and Message-IDs stay unique; the last walk
    // should find unread + k, 110 for the first size.
    for (int i = 0; i < k; ++i, ++n)
      write_message(md / "new" / ("1798000001.N" + std::to_string(n) + ".bench"), n);
    Figures more = walk(store, relay);
    if (first.found != unread || again.found != unread || more.found != unread + k)
      std::fprintf(stderr, "walks found %d, %d and %d of %d\n", first.found, again.found,
                   more.found, unread);
    std::printf("%-7d %-7d | %9.1f %5u %9llu | %9.2f %5u %7llu | %5d %9.1f %5u %9llu\n", unread,
                unread * 10, first.ms, first.commands, (unsigned long long)first.bytes, again.ms,
                again.commands, (unsigned long long)again.bytes, k, more.ms, more.commands,
                (unsigned long long)more.bytes);
    ++user;
  }
  server.stop();
  server.remove();
  return 0;
}
