#include "net/SmtpClient.h"

#include <libetpan/libetpan.h>

#include <cstdlib>

#include "LineEnds.h"
#include "mapi.h"
#include "net/TlsLink.h"

namespace pbmapi {

namespace {

struct Target {
  std::string host, user;
  int port = 0;
  TlsMode tls = TlsMode::StartTls;
};

bool parse(const std::string& url, Target* t) {
  std::string rest;
  if (!take_scheme(url, "smtp", &rest, &t->tls)) return false;
  size_t q = rest.find('?');
  std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
  rest = rest.substr(0, std::min(q, rest.find('/')));
  size_t at = rest.rfind('@');
  if (at != std::string::npos) {
    t->user = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  std::string port;
  if (!split_host_port(rest, &t->host, &port)) return false;
  if (!query.empty() && !apply_tls_option(query, &t->tls)) return false;
  t->port = t->tls == TlsMode::Implicit ? 465 : 587;
  if (!parse_port(port, &t->port)) return false;
  if (t->host.empty()) return false;
  return clear_text_allowed(t->tls, t->host);
}

// One SMTP session; the destructor closes whatever is open. Each command
// starts its deadline.
struct Session {
  explicit Session(LinkBudget* b) : budget(b) {}
  ~Session() {
    if (smtp) mailsmtp_free(smtp);
  }
  mailsmtp* smtp = mailsmtp_new(0, nullptr);
  LinkBudget* budget;
  bool esmtp = false;
  LinkBudget& command() {
    budget->begin_command();
    return *budget;
  }
  bool hello() {
    command();
    if (mailesmtp_ehlo(smtp) == MAILSMTP_NO_ERROR) {
      esmtp = true;
      return true;
    }
    esmtp = false;
    // A server that did not answer EHLO in time gets no second wait.
    if (budget->fault() != LinkFault::None) return false;
    command();
    return mailsmtp_helo(smtp) == MAILSMTP_NO_ERROR;
  }
};

uint32_t send_on(const Target& t, const SmtpJob& job, LinkBudget* budget) {
  mailstream* stream = open_stream(t.host, t.port, t.tls, job.trusted_certificate, budget);
  if (stream == nullptr) return MAPI_E_NETWORK_FAILURE;
  Session s(budget);
  if (s.smtp == nullptr) {
    mailstream_close(stream);
    return MAPI_E_INSUFFICIENT_MEMORY;
  }
  s.command();
  if (mailsmtp_connect(s.smtp, stream) != MAILSMTP_NO_ERROR) return MAPI_E_NETWORK_FAILURE;
  if (!s.hello()) return MAPI_E_NETWORK_FAILURE;
  if (t.tls == TlsMode::StartTls) {
    // A server that does not offer STARTTLS is refused, not spoken to in clear.
    s.command();
    if (mailesmtp_starttls(s.smtp) != MAILSMTP_NO_ERROR ||
        upgrade_to_tls(s.smtp->stream, t.host, job.trusted_certificate) != LinkResult::Ok ||
        !s.hello())
      return MAPI_E_NETWORK_FAILURE;
  }
  if (!t.user.empty()) {
    s.command();
    if (mailesmtp_auth_sasl(s.smtp, "PLAIN", t.host.c_str(), nullptr, nullptr, t.user.c_str(),
                            t.user.c_str(), job.password.c_str(), nullptr) != MAILSMTP_NO_ERROR)
      return MAPI_E_LOGIN_FAILURE;
  }
  s.command();
  int rc = s.esmtp ? mailesmtp_mail(s.smtp, job.from.c_str(), 1, nullptr)
                   : mailsmtp_mail(s.smtp, job.from.c_str());
  if (rc != MAILSMTP_NO_ERROR) return MAPI_E_FAILURE;
  for (const std::string& r : job.recipients) {
    s.command();
    rc = s.esmtp ? mailesmtp_rcpt(s.smtp, r.c_str(), 0, nullptr) : mailsmtp_rcpt(s.smtp, r.c_str());
    if (rc != MAILSMTP_NO_ERROR) return MAPI_E_INVALID_RECIPS;
  }
  s.command();
  if (mailsmtp_data(s.smtp) != MAILSMTP_NO_ERROR) return MAPI_E_FAILURE;
  std::string wire = to_crlf(job.message);
  // The library ends the data with CR LF "." CR LF of its own: the
  // message's own last line end would arrive as an extra empty line.
  if (wire.size() >= 2 && wire.compare(wire.size() - 2, 2, "\r\n") == 0) wire.resize(wire.size() - 2);
  s.command();
  if (mailsmtp_data_message(s.smtp, wire.data(), wire.size()) != MAILSMTP_NO_ERROR)
    return MAPI_E_FAILURE;
  // The message is sent: how the goodbye goes changes nothing.
  s.command();
  mailsmtp_quit(s.smtp);
  budget->clear_fault();
  return SUCCESS_SUCCESS;
}

}  // namespace

uint32_t smtp_send(const SmtpJob& job) {
  Target t;
  if (!parse(job.url, &t)) return MAPI_E_FAILURE;
  if (job.recipients.empty()) return MAPI_E_INVALID_RECIPS;
  const std::string server = "smtp:" + t.host + ":" + std::to_string(t.port);
  if (backing_off(server)) return MAPI_E_NETWORK_FAILURE;
  LinkBudget budget(job.times, LinkLimits{});
  LinkCall call(budget);
  uint32_t rc = send_on(t, job, &budget);
  // Past a deadline or a limit, whatever libetpan made of the reply is
  // the link's failure, not the server's refusal.
  if (budget.fault() == LinkFault::TimedOut) note_timeout(server, job.times.retry_ms);
  else if (rc != MAPI_E_NETWORK_FAILURE) note_answered(server);
  return budget.fault() != LinkFault::None ? MAPI_E_NETWORK_FAILURE : rc;
}

}  // namespace pbmapi
