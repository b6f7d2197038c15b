// Sending through an SMTP server with libetpan, over the same checked TLS
// as the IMAP store.
//
// URL: smtp://[user@]host[:port][?tls=starttls|implicit|none] (port 587 by
// default; "smtps://" is implicit TLS on 465). With a user, the password
// is given by AUTH PLAIN, which TLS protects; tls=none is accepted only
// for loopback hosts. Connecting, each command and the whole sending have
// the deadlines of the job's times, and a server that let one pass is not
// tried again before its retry delay (net/LinkBudget.h).
#pragma once

#include <string>
#include <vector>

#include "net/LinkBudget.h"

namespace pbmapi {

struct SmtpJob {
  std::string url;
  std::string password;
  std::string trusted_certificate;
  std::string from;                     // the envelope sender
  std::vector<std::string> recipients;  // the envelope recipients
  std::string message;                  // with Unix or network line ends
  LinkTimes times;
};

// SUCCESS_SUCCESS; MAPI_E_NETWORK_FAILURE when the server cannot be
// reached, its certificate is not trusted, it let a deadline pass or sent
// more than a reply may hold; MAPI_E_LOGIN_FAILURE when it
// refuses the login; MAPI_E_INVALID_RECIPS when it refuses a recipient;
// MAPI_E_FAILURE for a URL that cannot be used or any other refusal.
uint32_t smtp_send(const SmtpJob& job);

}  // namespace pbmapi
