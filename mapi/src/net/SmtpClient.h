// Sending through an SMTP server with libetpan, over the same checked TLS
// as the IMAP store.
//
// URL: smtp://[user@]host[:port][?tls=starttls|implicit|none] (port 587 by
// default; "smtps://" is implicit TLS on 465). With a user, the password
// is given by AUTH PLAIN, which TLS protects; tls=none is accepted only
// for loopback hosts.
#pragma once

#include <string>
#include <vector>

namespace pbmapi {

struct SmtpJob {
  std::string url;
  std::string password;
  std::string trusted_certificate;
  std::string from;                     // the envelope sender
  std::vector<std::string> recipients;  // the envelope recipients
  std::string message;                  // with Unix or network line ends
};

// SUCCESS_SUCCESS; MAPI_E_NETWORK_FAILURE when the server cannot be
// reached or its certificate is not trusted; MAPI_E_LOGIN_FAILURE when it
// refuses the login; MAPI_E_INVALID_RECIPS when it refuses a recipient;
// MAPI_E_FAILURE for a URL that cannot be used or any other refusal.
uint32_t smtp_send(const SmtpJob& job);

}  // namespace pbmapi
