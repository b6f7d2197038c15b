// The store URLs a profile names: what each form gives, and the forms
// that must be refused (a bad port, an unclosed IPv6 bracket, an unknown
// option, a password sent in clear to another machine).
#include <gtest/gtest.h>

#include "store/ImapStore.h"

namespace {

using pbmapi::ImapTarget;
using pbmapi::TlsMode;

struct Good {
  const char* url;
  const char* host;
  int port;
  const char* user;
  const char* folder;
  TlsMode tls;
};

TEST(ServerUrl, ParsesEveryForm) {
  const Good rows[] = {
      {"imap://jane@mail.example.org", "mail.example.org", 143, "jane", "INBOX", TlsMode::StartTls},
      {"imaps://jane@mail.example.org", "mail.example.org", 993, "jane", "INBOX",
       TlsMode::Implicit},
      {"imap://jane@mail.example.org:1143/Work", "mail.example.org", 1143, "jane", "Work",
       TlsMode::StartTls},
      {"imap://j%40x@[::1]:2143/My%20Box", "::1", 2143, "j@x", "My Box", TlsMode::StartTls},
      {"imap://jane@[::1]", "::1", 143, "jane", "INBOX", TlsMode::StartTls},
      {"imap://jane@127.0.0.1:1430?TLS=None", "127.0.0.1", 1430, "jane", "INBOX", TlsMode::None},
      {"imap://jane@h?tls=implicit", "h", 993, "jane", "INBOX", TlsMode::Implicit},
      {"imaps://jane@h?tls=starttls&", "h", 143, "jane", "INBOX", TlsMode::StartTls},
  };
  for (const Good& g : rows) {
    SCOPED_TRACE(g.url);
    ImapTarget t;
    ASSERT_TRUE(pbmapi::parse_imap_url(g.url, &t));
    EXPECT_EQ(t.host, g.host);
    EXPECT_EQ(t.port, g.port);
    EXPECT_EQ(t.user, g.user);
    EXPECT_EQ(t.folder, g.folder);
    EXPECT_EQ(t.tls, g.tls);
  }
}

TEST(ServerUrl, RefusesBrokenOrUnsafeForms) {
  const char* rows[] = {
      "pop3://jane@h",                          // another scheme
      "imap://h",                               // no user
      "imap://jane@",                           // no host
      "imap://jane@h:0", "imap://jane@h:65536", "imap://jane@h:14x",  // bad ports
      "imap://jane@[::1:143",                   // unclosed bracket
      "imap://jane@h?tls=maybe",                // unknown option
      "imap://jane@mail.example.org?tls=none",  // clear text off this machine
  };
  for (const char* url : rows) {
    ImapTarget t;
    EXPECT_FALSE(pbmapi::parse_imap_url(url, &t)) << url;
  }
}

}  // namespace
