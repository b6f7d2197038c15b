// Sending through an SMTP transport: the message reaches the recipient's
// Maildir through a real OpenSMTPD on loopback, and a copy stands in Sent.
#include <sstream>

#include "../MapiTestSupport.h"
#include "OpenSmtpdServer.h"

namespace mapitest {
namespace {

// Sends mail through the library's SendMail to the suite's OpenSMTPD and reads back what lands in
// the recipient's Maildir and in the sender's Sent folder. A test calls use_port first, then
// logon_default, then sends, because the profile naming the server's port must be written before
// the session that uses it. Server boxes are shared between tests, so one that counts messages
// first notes how many are already there.
class Smtp : public servertest::WithSuiteServer<smtptest::OpenSmtpdServer, MaildirWorld> {
 protected:
  void SetUp() override {
    MaildirWorld::SetUp();
    ASSERT_TRUE(ready) << "the test SMTP server did not start:\n" << server->log();
  }
  void use_port(int port) {
    write_profiles("[Defaults]\nDefaultProfile=P\n[P]\nStore=" + maildir.string() +
                   "\nTransport=smtp://127.0.0.1:" + std::to_string(port) +
                   "?tls=none\nName=Jane Doe\nAddress=jane@example.org\n");
  }
  // The Bcc is fixed to a mailbox the server accepts, so a refused `to` makes a send with one good
  // and one bad recipient.
  ULONG send(const char* to) {
    MapiRecipDesc r[2] = {
        {0, MAPI_TO, const_cast<char*>("Reader"), const_cast<char*>(to), 0, nullptr},
        {0, MAPI_BCC, const_cast<char*>("Hidden"), const_cast<char*>("reader@example.test"), 0,
         nullptr}};
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>("RE: the plan");
    // A line holding only a dot ends the message in SMTP, so the sender has to double it and the
    // server take the extra dot off again.
    m.lpszNoteText = const_cast<char*>("Agreed.\n.\nA line with only a dot stays.\n");
    m.nRecipCount = 2;
    m.lpRecips = r;
    return lib->SendMail(session, 0, &m, 0, 0);
  }
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST_F(Smtp, ReplyArrivesInTheRecipientsMaildirAndACopyStaysInSent) {
  use_port(server->port);
  logon_default();
  ASSERT_EQ(send("reader@example.test"), (ULONG)SUCCESS_SUCCESS);
  // To and Bcc name the same mailbox: the server delivers it once or twice,
  // and never shows the Bcc line.
  auto got = server->delivered(1);
  ASSERT_GE(got.size(), 1u);
  std::string text = slurp(got[0]);
  EXPECT_NE(text.find("Subject: RE: the plan"), std::string::npos) << text;
  EXPECT_NE(text.find("From: Jane Doe <jane@example.org>"), std::string::npos) << text;
  EXPECT_NE(text.find("\n.\nA line with only a dot stays."), std::string::npos) << text;
  EXPECT_EQ(text.find("Bcc:"), std::string::npos) << text;
  std::vector<fs::path> sent;
  for (auto& e : fs::directory_iterator(maildir / ".Sent" / "cur")) sent.push_back(e.path());
  // Two recipients still make a single copy.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NE(slurp(sent[0]).find("Subject: RE: the plan"), std::string::npos);
}

TEST_F(Smtp, RefusedRecipientAndUnreachableServer) {
  use_port(server->port);
  logon_default();
  // The server takes mail only for its own domain.
  EXPECT_EQ(send("someone@elsewhere.invalid"), (ULONG)MAPI_E_INVALID_RECIPS);
  // Nothing listens on this port. The profile is rewritten first and the session then renewed, so
  // that the new logon picks it up.
  use_port(servertest::free_port());
  lib->Logoff(session, 0, 0, 0);
  logon_default();
  EXPECT_EQ(send("reader@example.test"), (ULONG)MAPI_E_NETWORK_FAILURE);
  // Neither failed send may leave a copy; a Sent folder that was never created passes too.
  EXPECT_FALSE(fs::exists(maildir / ".Sent" / "cur") && !fs::is_empty(maildir / ".Sent" / "cur"));
}

}  // namespace
TEST_F(Smtp, MessageArrivesWithoutAnEmptyLineAddedAtItsEnd) {
  use_port(server->port);
  logon_default();
  struct Case {
    const char* subject;
    const char* note;
    const char* arrives;  // the end of the delivered text
  };
  const Case cases[] = {{"ends with a line end", "Last line.\n", "\nLast line.\n"},
                        {"ends without one", "No line end", "\nNo line end\n"}};
  // A count of 0 is met on the first pass, so this returns at once with what is there now.
  size_t before = server->delivered(0).size();
  for (const Case& c : cases) {
    MapiRecipDesc r{0, MAPI_TO, const_cast<char*>("Reader"),
                    const_cast<char*>("reader@example.test"), 0, nullptr};
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>(c.subject);
    m.lpszNoteText = const_cast<char*>(c.note);
    m.nRecipCount = 1;
    m.lpRecips = &r;
    ASSERT_EQ(lib->SendMail(session, 0, &m, 0, 0), (ULONG)SUCCESS_SUCCESS);
  }
  auto got = server->delivered(before + 2);
  for (const Case& c : cases) {
    bool seen = false;
    for (const fs::path& p : got) {
      std::string text = slurp(p);
      // The line end in the search text makes the whole subject match and skips mail of other
      // tests.
      if (text.find(std::string("Subject: ") + c.subject + "\n") == std::string::npos) continue;
      seen = true;
      std::string end = c.arrives;
      ASSERT_GE(text.size(), end.size());
      // An added empty line would make the text end in "Last line.\n\n" and fail here.
      EXPECT_EQ(text.substr(text.size() - end.size()), end) << c.subject << ":\n" << text;
    }
    EXPECT_TRUE(seen) << c.subject;
  }
}

}  // namespace mapitest
