// The provider against servers that stall, drip, flood or lie, played by a
// scripted server on loopback: every call ends at its deadlines with
// MAPI_E_NETWORK_FAILURE, a server that let a deadline pass is left alone
// for its retry delay, and no answer may cost more than the line and
// literal limits.
#include <atomic>
#include <thread>

#include "FakeServer.h"
#include "MapiTestSupport.h"

namespace mapitest {
namespace {

using servertest::FakeServer;
using Conn = FakeServer::Conn;

const std::string kGreeting = "* OK [CAPABILITY IMAP4rev1] fake ready\r\n";

// Plays a small IMAP server after the greeting: answers LOGIN, CAPABILITY,
// SELECT and NOOP the usual way and gives the test the first other command
// (without its tag, which goes to *tag); empty when the client went.
std::string next_command(Conn& c, std::string* tag) {
  std::string line;
  while (c.read_line(&line)) {
    size_t sp = line.find(' ');
    *tag = line.substr(0, sp);
    std::string cmd = sp == std::string::npos ? "" : line.substr(sp + 1);
    std::string word = cmd.substr(0, cmd.find(' '));
    if (word == "LOGIN") {
      c.send(*tag + " OK logged in\r\n");
    } else if (word == "CAPABILITY") {
      c.send("* CAPABILITY IMAP4rev1\r\n" + *tag + " OK done\r\n");
    } else if (word == "SELECT") {
      c.send("* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n" + *tag + " OK [READ-WRITE] done\r\n");
    } else if (word == "NOOP") {
      c.send(*tag + " OK done\r\n");
    } else {
      return cmd;
    }
  }
  return "";
}

// Sends text and then `fill` over and over, up to 64 MiB in all or until
// the client stops taking it.
void flood(Conn& c, const std::string& text, char fill) {
  if (!c.send(text)) return;
  std::string chunk(65536, fill);
  for (int i = 0; i < 1024 && c.send(chunk); ++i) {
  }
}

// Seconds, as the profile gives them.
struct Times {
  int command = 1, call = 3, retry = 30;
};

class HostileServer : public MaildirWorld {
 protected:

  void imap_profile(int port, const Times& t = Times{}, const char* tls = "none") {
    write_profiles("[P]\nStore=imap://u@127.0.0.1:" + std::to_string(port) + "/INBOX?tls=" + tls +
                   "\nConnectTimeout=1\nCommandTimeout=" + std::to_string(t.command) +
                   "\nCallTimeout=" + std::to_string(t.call) +
                   "\nRetryDelay=" + std::to_string(t.retry) + "\n");
  }

  ULONG logon() {
    if (session != 0) lib->Logoff(session, 0, 0, 0);
    session = 0;
    return lib->Logon(0, const_cast<char*>("P"), const_cast<char*>("pw"), 0, 0, &session);
  }

  ULONG find_first() {
    char found[512] = "";
    return lib->FindNext(session, 0, nullptr, const_cast<char*>(""), MAPI_UNREAD_ONLY, 0, found);
  }
};

TEST_F(HostileServer, StalledServerFailsTheLogonAtItsDeadline) {
  struct Row {
    const char* what;
    Times times;
    // The script; sets *hung_up when the client left before the server
    // gave up on it.
    std::function<void(Conn&, std::atomic<bool>*)> script;
    const char* tls = "none";
  };
  auto silent = [](Conn& c, std::atomic<bool>* hung) { *hung = c.wait_for_hangup(); };
  const Row rows[] = {
      {"never greets", {}, silent},
      {"never answers the TLS handshake", {}, silent, "implicit"},
      // Each read gets a byte: only a deadline for the whole command ends it.
      {"greets one byte at a time",
       {},
       [](Conn& c, std::atomic<bool>* hung) {
         c.send("* OK ");
         for (int i = 0; i < FakeServer::kPatienceMs / 200 && !*hung; ++i)
           *hung = c.pause(200) || !c.send("x");
       }},
      {"stops answering after the login",
       {},
       [](Conn& c, std::atomic<bool>* hung) {
         std::string line;
         c.send(kGreeting);
         if (c.read_line(&line)) c.send(line.substr(0, line.find(' ')) + " OK logged in\r\n");
         *hung = c.wait_for_hangup();
       }},
      // Every command is answered within its own deadline; the logon as a
      // whole is not.
      {"answers every command slowly",
       {3, 2, 30},
       [](Conn& c, std::atomic<bool>* hung) {
         if (c.pause(1000)) return void(*hung = true);
         c.send(kGreeting);
         std::string line;
         while (c.read_line(&line)) {
           if (c.pause(1000)) return void(*hung = true);
           if (line.find("SELECT") != std::string::npos) c.send("* OK [UIDVALIDITY 7] ok\r\n");
           c.send(line.substr(0, line.find(' ')) + " OK done\r\n");
         }
         *hung = c.hung_up();
       }},
  };
  for (const Row& r : rows) {
    std::atomic<bool> hung{false};
    FakeServer server([&](Conn& c) { r.script(c, &hung); });
    imap_profile(server.port, r.times, r.tls);
    EXPECT_EQ(logon(), (ULONG)MAPI_E_NETWORK_FAILURE) << r.what;
    ASSERT_TRUE(server.settle(1)) << r.what;
    EXPECT_TRUE(hung) << r.what << ": the server gave up before the client did";
    EXPECT_EQ(server.connections(), 1) << r.what;
  }
}

TEST_F(HostileServer, StallMidWalkBacksOffInsteadOfReopeningAndIsTriedAgainAfterTheDelay) {
  std::atomic<bool> first_hung{false};
  int connection = 0;  // on the server's thread only
  FakeServer server([&](Conn& c) {
    c.send(kGreeting);
    std::string tag;
    if (next_command(c, &tag).find("SEARCH") == std::string::npos) return;
    if (++connection == 1) {
      first_hung = c.wait_for_hangup();
      return;
    }
    c.send("* SEARCH\r\n" + tag + " OK done\r\n");
    while (!next_command(c, &tag).empty()) {
    }
  });
  imap_profile(server.port, {1, 3, 2});
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(find_first(), (ULONG)MAPI_E_NETWORK_FAILURE);
  // At once again: no new connection, no new wait.
  EXPECT_EQ(find_first(), (ULONG)MAPI_E_NETWORK_FAILURE);
  ASSERT_TRUE(server.settle(1));
  EXPECT_TRUE(first_hung) << "the server gave up before the client did";
  EXPECT_EQ(server.connections(), 1);
  ULONG rc = MAPI_E_NETWORK_FAILURE;
  for (int i = 0; i < 200 && rc == MAPI_E_NETWORK_FAILURE; ++i) {
    rc = find_first();
    if (rc == MAPI_E_NETWORK_FAILURE) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(rc, (ULONG)MAPI_E_NO_MESSAGES);
  EXPECT_EQ(server.connections(), 2);
}

TEST_F(HostileServer, OversizedAnswersFailTheCallAtTheLimit) {
  struct Row {
    const char* what;
    bool at_logon;  // else at the first walk step
    std::function<void(Conn&)> script;
  };
  const Row rows[] = {
      {"a greeting line without end", true, [](Conn& c) { flood(c, "* OK ", 'x'); }},
      {"a SEARCH answer without end", false,
       [](Conn& c) {
         c.send(kGreeting);
         std::string tag;
         if (next_command(c, &tag).find("SEARCH") == std::string::npos) return;
         std::string ones;
         for (int i = 0; i < 32768; ++i) ones += " 1";
         if (!c.send("* SEARCH")) return;
         for (int i = 0; i < 1024 && c.send(ones); ++i) {
         }
       }},
      {"a literal of 100 MB", false,
       [](Conn& c) {
         c.send(kGreeting);
         std::string tag;
         if (next_command(c, &tag).find("SEARCH") == std::string::npos) return;
         c.send("* SEARCH 5\r\n" + tag + " OK done\r\n");
         if (next_command(c, &tag).find("FETCH") == std::string::npos) return;
         flood(c, "* 1 FETCH (UID 5 BODY[HEADER] {104857600}\r\n", 'a');
       }},
  };
  for (const Row& r : rows) {
    FakeServer server([&](Conn& c) {
      r.script(c);
      c.wait_for_hangup();
    });
    imap_profile(server.port, {10, 20, 30});
    if (r.at_logon) {
      EXPECT_EQ(logon(), (ULONG)MAPI_E_NETWORK_FAILURE) << r.what;
    } else {
      ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS) << r.what;
      EXPECT_EQ(find_first(), (ULONG)MAPI_E_NETWORK_FAILURE) << r.what;
    }
    ASSERT_TRUE(server.settle(1)) << r.what;
    // The client stopped reading near the limit; what the kernel's buffers
    // took besides is a few MiB at most.
    EXPECT_LT(server.bytes_sent(), size_t{24} << 20) << r.what;
    // Nor did it send back what it was told.
    for (const std::string& line : server.lines())
      EXPECT_LT(line.size(), 1000u) << r.what << ": " << line.substr(0, 80);
  }
}

TEST_F(HostileServer, DuplicateUidsInASearchAreOneMessageEach) {
  FakeServer server([](Conn& c) {
    c.send(kGreeting);
    std::string tag, cmd;
    while (!(cmd = next_command(c, &tag)).empty()) {
      if (cmd.find("SEARCH") != std::string::npos) {
        c.send("* SEARCH 5 5 7 5 7 6\r\n" + tag + " OK done\r\n");
      } else if (cmd.find("FETCH") != std::string::npos) {
        for (int uid : {5, 6, 7}) {
          std::string h = "Subject: m" + std::to_string(uid) + "\r\n\r\n";
          c.send("* " + std::to_string(uid - 4) + " FETCH (UID " + std::to_string(uid) +
                 " FLAGS () INTERNALDATE \"24-Dec-2026 10:00:00 +0000\" BODY[HEADER] {" +
                 std::to_string(h.size()) + "}\r\n" + h + ")\r\n");
        }
        c.send(tag + " OK done\r\n");
      } else {
        c.send(tag + " OK done\r\n");
      }
    }
  });
  imap_profile(server.port, {10, 20, 30});
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(walk(MAPI_UNREAD_ONLY), (std::vector<std::string>{"7.5", "7.6", "7.7"}));
  int fetches = 0;
  for (const std::string& line : server.lines()) {
    if (line.find("FETCH") == std::string::npos) continue;
    ++fetches;
    EXPECT_NE(line.find("FETCH 5:7 "), std::string::npos) << line;
  }
  EXPECT_EQ(fetches, 1);
}

TEST_F(HostileServer, ReadAndMarkReadShareOneCallsTime) {
  // Each answer comes well within the command's 5 s; a peek (one fetch)
  // fits the call's 2 s, a read that also marks (fetch and store) does not.
  FakeServer server([](Conn& c) {
    c.send(kGreeting);
    std::string tag, cmd;
    while (!(cmd = next_command(c, &tag)).empty()) {
      if (c.pause(1400)) return;
      if (cmd.find("FETCH") != std::string::npos) {
        const std::string m = "Subject: slow\r\n\r\nText.\r\n";
        c.send("* 1 FETCH (UID 5 FLAGS () INTERNALDATE \"24-Dec-2026 10:00:00 +0000\" BODY[] {" +
               std::to_string(m.size()) + "}\r\n" + m + ")\r\n");
      }
      c.send(tag + " OK done\r\n");
    }
  });
  imap_profile(server.port, {5, 2, 30});
  ASSERT_EQ(logon(), (ULONG)SUCCESS_SUCCESS);
  lpMapiMessage m = read("7.5", MAPI_PEEK);
  ASSERT_NE(m, nullptr);
  EXPECT_STREQ(m->lpszSubject, "slow");
  lib->FreeBuffer(m);
  m = nullptr;
  EXPECT_EQ(lib->ReadMail(session, 0, const_cast<char*>("7.5"), 0, 0, &m),
            (ULONG)MAPI_E_NETWORK_FAILURE);
  int stores = 0;
  for (const std::string& line : server.lines()) stores += line.find("STORE") != std::string::npos;
  EXPECT_EQ(stores, 1);
}

TEST_F(HostileServer, SmtpServerThatNeverGreetsFailsTheSendAtItsDeadline) {
  std::atomic<bool> hung{false};
  FakeServer server([&](Conn& c) { hung = c.wait_for_hangup(); });
  write_profiles("[Defaults]\nDefaultProfile=P\n[P]\nStore=" + maildir.string() +
                 "\nTransport=smtp://127.0.0.1:" + std::to_string(server.port) +
                 "?tls=none\nConnectTimeout=1\nCommandTimeout=1\nCallTimeout=3\n"
                 "Address=jane@example.org\n");
  logon_default();
  MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Reader"),
                   const_cast<char*>("reader@example.test"), 0, nullptr};
  MapiMessage m{};
  m.lpszSubject = const_cast<char*>("hello");
  m.lpszNoteText = const_cast<char*>("text\n");
  m.nRecipCount = 1;
  m.lpRecips = &to;
  EXPECT_EQ(lib->SendMail(session, 0, &m, 0, 0), (ULONG)MAPI_E_NETWORK_FAILURE);
  ASSERT_TRUE(server.settle(1));
  EXPECT_TRUE(hung) << "the server gave up before the client did";
}

}  // namespace
}  // namespace mapitest
