#include "net/SmtpClient.h"

#include <libetpan/libetpan.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>

#include "mapi.h"
#include "net/TlsLink.h"

namespace pbmapi {

namespace {

enum class Tls { StartTls, Implicit, None };

struct Target {
  std::string host, user;
  int port = 0;
  Tls tls = Tls::StartTls;
};

bool parse(const std::string& url, Target* t) {
  std::string rest;
  if (url.rfind("smtp://", 0) == 0) {
    rest = url.substr(7);
  } else if (url.rfind("smtps://", 0) == 0) {
    rest = url.substr(8);
    t->tls = Tls::Implicit;
  } else {
    return false;
  }
  size_t q = rest.find('?');
  std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
  rest = rest.substr(0, std::min(q, rest.find('/')));
  size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    t->user = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  std::string port;
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    t->host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
  } else {
    size_t colon = rest.rfind(':');
    t->host = rest.substr(0, colon);
    if (colon != std::string::npos) port = rest.substr(colon + 1);
  }
  if (!query.empty()) {
    if (strcasecmp(query.c_str(), "tls=starttls") == 0) t->tls = Tls::StartTls;
    else if (strcasecmp(query.c_str(), "tls=implicit") == 0) t->tls = Tls::Implicit;
    else if (strcasecmp(query.c_str(), "tls=none") == 0) t->tls = Tls::None;
    else return false;
  }
  t->port = t->tls == Tls::Implicit ? 465 : 587;
  if (!port.empty()) {
    char* end = nullptr;
    long p = std::strtol(port.c_str(), &end, 10);
    if (*end != '\0' || p <= 0 || p > 65535) return false;
    t->port = static_cast<int>(p);
  }
  if (t->host.empty()) return false;
  return t->tls != Tls::None || is_loopback_host(t->host);
}

std::string crlf(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
    out += s[i];
  }
  return out;
}

// One SMTP session; the destructor closes whatever is open.
struct Session {
  mailsmtp* smtp = mailsmtp_new(0, nullptr);
  ~Session() {
    if (smtp) mailsmtp_free(smtp);
  }
  bool esmtp = false;
  bool hello() {
    if (mailesmtp_ehlo(smtp) == MAILSMTP_NO_ERROR) {
      esmtp = true;
      return true;
    }
    esmtp = false;
    return mailsmtp_helo(smtp) == MAILSMTP_NO_ERROR;
  }
};

}  // namespace

uint32_t smtp_send(const SmtpJob& job) {
  Target t;
  if (!parse(job.url, &t)) return MAPI_E_FAILURE;
  if (job.recipients.empty()) return MAPI_E_INVALID_RECIPS;
  int fd = tcp_connect(t.host, t.port);
  if (fd < 0) return MAPI_E_NETWORK_FAILURE;
  Session s;
  if (s.smtp == nullptr) {
    ::close(fd);
    return MAPI_E_INSUFFICIENT_MEMORY;
  }
  mailstream_low* low = nullptr;
  if (t.tls == Tls::Implicit) {
    if (tls_open(fd, t.host, job.trusted_certificate, &low) != LinkResult::Ok)
      return MAPI_E_NETWORK_FAILURE;
  } else {
    low = mailstream_low_socket_open(fd);
  }
  mailstream* stream = low ? mailstream_new(low, 8192) : nullptr;
  if (stream == nullptr) {
    if (low) mailstream_low_free(low);
    return MAPI_E_NETWORK_FAILURE;
  }
  if (mailsmtp_connect(s.smtp, stream) != MAILSMTP_NO_ERROR) return MAPI_E_NETWORK_FAILURE;
  if (!s.hello()) return MAPI_E_NETWORK_FAILURE;
  if (t.tls == Tls::StartTls) {
    // A server that does not offer STARTTLS is refused, not spoken to in clear.
    if (mailesmtp_starttls(s.smtp) != MAILSMTP_NO_ERROR ||
        upgrade_to_tls(s.smtp->stream, t.host, job.trusted_certificate) != LinkResult::Ok ||
        !s.hello())
      return MAPI_E_NETWORK_FAILURE;
  }
  if (!t.user.empty() &&
      mailesmtp_auth_sasl(s.smtp, "PLAIN", t.host.c_str(), nullptr, nullptr, t.user.c_str(),
                          t.user.c_str(), job.password.c_str(), nullptr) != MAILSMTP_NO_ERROR)
    return MAPI_E_LOGIN_FAILURE;
  int rc = s.esmtp ? mailesmtp_mail(s.smtp, job.from.c_str(), 1, nullptr)
                   : mailsmtp_mail(s.smtp, job.from.c_str());
  if (rc != MAILSMTP_NO_ERROR) return MAPI_E_FAILURE;
  for (const std::string& r : job.recipients) {
    rc = s.esmtp ? mailesmtp_rcpt(s.smtp, r.c_str(), 0, nullptr) : mailsmtp_rcpt(s.smtp, r.c_str());
    if (rc != MAILSMTP_NO_ERROR) return MAPI_E_INVALID_RECIPS;
  }
  if (mailsmtp_data(s.smtp) != MAILSMTP_NO_ERROR) return MAPI_E_FAILURE;
  std::string wire = crlf(job.message);
  if (mailsmtp_data_message(s.smtp, wire.data(), wire.size()) != MAILSMTP_NO_ERROR)
    return MAPI_E_FAILURE;
  mailsmtp_quit(s.smtp);
  return SUCCESS_SUCCESS;
}

}  // namespace pbmapi
