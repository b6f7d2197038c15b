// The cost of the notifier's check over IMAP, against a private Dovecot on
// loopback: the first unread walk with envelopes of a session, a walk of
// the unchanged folder after it, and the number of IMAP commands (round
// trips) each takes. 100 and 1,000 unread messages among ten times as many
// read ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "../../tests/mapi/imap/DovecotServer.h"
#include "MimeReader.h"
#include "store/ImapStore.h"

namespace {

void write_message(const std::filesystem::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\r\n"
      << "To: Reader <reader@example.org>\r\nSubject: Message " << n << "\r\n"
      << "Date: Tue, 22 Dec 2026 10:00:00 +0000\r\nMessage-ID: <" << n << "@example.org>\r\n\r\n";
  for (int i = 0; i < 100; ++i) out << "Line " << i << " of the body\r\n";
  out.close();
  chown(p.c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
}

struct Figures {
  double ms = 0;
  unsigned commands = 0;
  int found = 0;
};

Figures walk(pbmapi::ImapStore& store) {
  unsigned before = store.commands();
  auto t0 = std::chrono::steady_clock::now();
  pbmapi::FindQuery q;
  q.unread_only = true;
  std::string seed, id;
  Figures f;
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
  return f;
}

}  // namespace

int main() {
  imaptest::DovecotServer server;
  if (!server.prepare() || !server.start()) {
    std::fprintf(stderr, "the IMAP server did not start\n");
    return 1;
  }
  std::printf("%-8s %-8s %12s %10s %12s %10s\n", "unread", "read", "first ms", "commands",
              "unchanged ms", "commands");
  int user = 1;
  for (int unread : {100, 1000}) {
    auto md = server.maildir(user);
    for (const char* sub : {"cur", "new", "tmp"}) {
      std::filesystem::create_directories(md / sub);
      chown((md / sub).c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
    }
    int n = 0;
    for (int i = 0; i < unread; ++i) {
      write_message(md / "new" / ("1798000000.U" + std::to_string(n) + ".bench"), n);
      ++n;
      for (int r = 0; r < 10; ++r, ++n)
        write_message(md / "cur" / ("1798000000.R" + std::to_string(n) + ".bench:2,S"), n);
    }
    pbmapi::ImapStore::Options o;
    o.target.host = "localhost";
    o.target.port = server.imap_port;
    o.target.user = imaptest::DovecotServer::user(user);
    o.target.tls = pbmapi::TlsMode::StartTls;
    o.password = imaptest::DovecotServer::password();
    o.trusted_certificate = (server.root / "ca.pem").string();
    pbmapi::ImapStore store(o);
    if (store.open() != 0) {
      std::fprintf(stderr, "logon failed\n");
      server.stop();
      server.remove();
      return 1;
    }
    Figures first = walk(store);
    Figures again = walk(store);
    if (first.found != unread || again.found != unread)
      std::fprintf(stderr, "walks found %d and %d of %d\n", first.found, again.found, unread);
    std::printf("%-8d %-8d %12.1f %10u %12.1f %10u\n", unread, unread * 10, first.ms,
                first.commands, again.ms, again.commands);
    ++user;
  }
  server.stop();
  server.remove();
  return 0;
}
