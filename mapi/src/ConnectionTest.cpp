/*
 * Probes a mail account's settings and puts the outcome into sentences for the user.
 * test_connection has the form checked, then either looks for the Maildir folder or probes the
 * IMAP server and signs in through an ImapStore, and last probes the SMTP server if one is named.
 * Both probes go through reach, which connects, asks for STARTTLS where that is chosen and checks
 * the certificate. Connecting and the certificate check hand back failures as text, an empty
 * string meaning success. The probe's socket is closed before the store signs in, so the store
 * works on a connection of its own.
 */
#include "ConnectionTest.h"

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "Transport.h"
#include "mapi.h"
#include "store/ImapStore.h"

namespace pbmapi {

namespace {

// Owns one descriptor and closes it on scope exit, so the early returns in reach need no cleanup.
// It must not be copied: both copies would close the same number.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) close(fd);
  }
};

// Resolves and connects; "" on success, else what went wrong.
std::string connect_to(const std::string& what, const std::string& host, int port, int timeout_ms,
                       Fd* out) {
  // Zeroed hints leave the address family open, so the list may hold both IPv6 and IPv4 addresses,
  // tried in the order given.
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::string service = std::to_string(port);
  int g = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (g != 0 || list == nullptr)
    return "The name of the " + what + " server, \"" + host + "\", could not be resolved.";
  int last = 0;
  bool timed_out = false;
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    // Non-blocking, so that connect returns at once and poll can bound the wait. The bound holds
    // per address: with 5000 ms, two silent addresses take about ten seconds.
    int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, timeout_ms) == 1) {
        // A socket turns writable when the attempt fails as well as when it succeeds; only
        // SO_ERROR tells which, with 0 for connected.
        socklen_t len = sizeof last;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &last, &len);
        rc = last == 0 ? 0 : -1;
      } else {
        timed_out = true;
        last = ETIMEDOUT;
      }
    } else if (rc != 0) {
      last = errno;
    }
    if (rc == 0) {
      // The steps that follow wait plainly, each at most the timeout.
      int fl = fcntl(fd, F_GETFL);
      fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
      // The remainder goes into microseconds: 2500 ms becomes 2 s and 500000 us.
      timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
      // Ownership passes to the caller's Fd here; sockets of failed attempts are closed in the
      // loop.
      out->fd = fd;
      freeaddrinfo(list);
      return "";
    }
    close(fd);
  }
  freeaddrinfo(list);
  std::string where = "The " + what + " server " + host + " ";
  // The error left by the last failing attempt is looked at first: a silent address followed by a
  // refusing one is reported as a refusal.
  if (last == ECONNREFUSED) return where + "refused the connection on port " + service + ".";
  if (timed_out)
    return where + "did not answer on port " + service + " within " +
           std::to_string(timeout_ms / 1000) + " seconds.";
  return where + "could not be reached on port " + service + " (" + std::strerror(last) + ").";
}

// Reads one line (without its end); false on a closed or silent link.
bool read_line(int fd, std::string* line) {
  line->clear();
  char c;
  // Reads byte by byte so that nothing past the line end is taken from the socket; what follows
  // the STARTTLS reply belongs to the TLS handshake. A line reaching 8192 characters without an
  // end counts as a failure.
  while (line->size() < 8192) {
    ssize_t n = recv(fd, &c, 1, 0);
    if (n <= 0) return false;
    if (c == '\n') {
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    *line += c;
  }
  return false;
}

// Makes a single send and takes a short count as failure, which suits the brief commands used
// here. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
// the host process.
bool send_all(int fd, const std::string& s) {
  return send(fd, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
}

// Speaks the protocol up to the start of TLS.
bool start_tls_dance(int fd, bool imap) {
  std::string line;
  if (imap) {
    // Only an OK greeting will do; a "* PREAUTH" or "* BYE" greeting ends the attempt.
    if (!read_line(fd, &line) || line.rfind("* OK", 0) != 0) return false;
    if (!send_all(fd, "t1 STARTTLS\r\n")) return false;
    // Untagged lines are skipped until the one carrying our tag: "t1 OK" agrees to TLS, while "t1
    // NO" or "t1 BAD" gives false.
    while (read_line(fd, &line))
      if (line.rfind("t1 ", 0) == 0) return line.rfind("t1 OK", 0) == 0;
    return false;
  }
  // SMTP marks the continued lines of a reply with a dash after the code: "250-SIZE" goes on, "250
  // HELP" ends it. The loop leaves the last line in line, and its code is what gets tested.
  do {
    if (!read_line(fd, &line)) return false;
  } while (line.size() > 3 && line[3] == '-');
  if (line.rfind("220", 0) != 0 || !send_all(fd, "EHLO localhost\r\n")) return false;
  do {
    if (!read_line(fd, &line)) return false;
  } while (line.size() > 3 && line[3] == '-');
  // The extensions listed in the EHLO reply are not searched; the server's answer to the STARTTLS
  // command itself decides.
  if (line.rfind("250", 0) != 0 || !send_all(fd, "STARTTLS\r\n")) return false;
  return read_line(fd, &line) && line.rfind("220", 0) == 0;
}

// "" when the server's certificate is trusted for host; else why not,
// with its fingerprint.
std::string check_certificate(int fd, const std::string& what, const std::string& host,
                              const std::string& trusted_file) {
  static std::once_flag once;
  std::call_once(once, [] { gnutls_global_init(); });
  gnutls_certificate_credentials_t cred = nullptr;
  gnutls_session_t session = nullptr;
  std::string result;
  if (gnutls_certificate_allocate_credentials(&cred) < 0 ||
      gnutls_init(&session, GNUTLS_CLIENT) < 0) {
    if (cred) gnutls_certificate_free_credentials(cred);
    return "The " + what + " server's certificate could not be checked.";
  }
  gnutls_certificate_set_x509_system_trust(cred);
  // The user's file adds to the system's authorities rather than replacing them.
  if (!trusted_file.empty())
    gnutls_certificate_set_x509_trust_file(cred, trusted_file.c_str(), GNUTLS_X509_FMT_PEM);
  gnutls_set_default_priority(session);
  gnutls_credentials_set(session, GNUTLS_CRD_CERTIFICATE, cred);
  // Names the host in the handshake, so that a server holding several certificates can pick the
  // matching one.
  gnutls_server_name_set(session, GNUTLS_NAME_DNS, host.c_str(), host.size());
  gnutls_transport_set_int(session, fd);
  int r;
  do {
    r = gnutls_handshake(session);
  } while (r < 0 && gnutls_error_is_fatal(r) == 0);
  if (r < 0) {
    result = "The TLS handshake with the " + what + " server " + host + " failed (" +
             gnutls_strerror(r) + ").";
  } else {
    unsigned status = 0;
    unsigned n = 0;
    const gnutls_datum_t* certs = gnutls_certificate_get_peers(session, &n);
    // Verification runs after the handshake, when the peer's certificate is at hand for the
    // fingerprint. If the check itself fails, status becomes 1, which matches none of the reasons
    // tested below and so ends as "it could not be verified".
    if (gnutls_certificate_verify_peers3(session, host.c_str(), &status) < 0) status = 1;
    if (status != 0 && certs != nullptr && n > 0) {
      unsigned char digest[32];
      size_t size = sizeof digest;
      std::string fp;
      if (gnutls_fingerprint(GNUTLS_DIG_SHA256, &certs[0], digest, &size) == 0) {
        static const char hex[] = "0123456789ABCDEF";
        // Two hex digits a byte with colons between: bytes 0x0F and 0xA0 give "0F:A0", and a full
        // digest gives 95 characters.
        for (size_t i = 0; i < size; ++i) {
          if (i) fp += ':';
          fp += hex[digest[i] >> 4];
          fp += hex[digest[i] & 15];
        }
      }
      // Several bits may be set together and the first match wins: an expired certificate from an
      // unknown signer is reported as expired.
      std::string why = (status & GNUTLS_CERT_UNEXPECTED_OWNER) ? "it was made for another name"
                        : (status & GNUTLS_CERT_EXPIRED)         ? "it has expired"
                        : (status & GNUTLS_CERT_NOT_ACTIVATED)   ? "it is not valid yet"
                        : (status & GNUTLS_CERT_SIGNER_NOT_FOUND)
                            ? "no trusted authority signed it"
                            : "it could not be verified";
      result = "The certificate of the " + what + " server " + host + " is not trusted: " +
               why + ". Its SHA-256 fingerprint is " + fp +
               ". If it is the server's own, name a file holding it as the trusted "
               "certificate.";
    } else if (status != 0) {
      result = "The " + what + " server " + host + " showed no certificate.";
    }
    // Sends our closing alert without waiting for the server's.
    gnutls_bye(session, GNUTLS_SHUT_WR);
  }
  // The session refers to the credentials, so it has to go first.
  gnutls_deinit(session);
  gnutls_certificate_free_credentials(cred);
  return result;
}

// Reaches one server and checks its certificate: "" when all is well.
std::string reach(const std::string& what, bool imap, const std::string& host, int port,
                  TlsMode tls, const std::string& trusted, int timeout_ms) {
  Fd fd;
  std::string e = connect_to(what, host, port, timeout_ms, &fd);
  // Without TLS, a connection that opens is all there is to check.
  if (!e.empty() || tls == TlsMode::None) return e;
  // The plain-text exchange has to end before the handshake starts on the same socket. With direct
  // TLS the handshake comes first.
  if (tls == TlsMode::StartTls && !start_tls_dance(fd.fd, imap))
    return "The " + what + " server " + host + " on port " + std::to_string(port) +
           " did not agree to STARTTLS (is it the TLS port? then choose TLS).";
  return check_certificate(fd.fd, what, host, trusted);
}

}  // namespace

TestOutcome test_connection(const ProfileForm& f, const std::string& typed, int timeout_ms) {
  TestOutcome out;
  if (std::string e = check_form(f); !e.empty()) {
    out.text = e;
    return out;
  }
  std::string text;
  if (!f.imap) {
    std::error_code ec;
    std::string path = f.folder;
    // "~/Mail" with HOME=/home/a becomes "/home/a/Mail", and "~" alone becomes HOME. A form like
    // "~bob/x" is left as it is. The messages keep the folder as the user wrote it.
    if (path == "~" || path.rfind("~/", 0) == 0)
      if (const char* h = std::getenv("HOME")) path = h + path.substr(1);
    // The error_code overload does not throw; a path that cannot be examined counts as not there.
    if (!std::filesystem::is_directory(path, ec)) {
      out.text = "The Maildir folder \"" + f.folder +
                 "\" does not exist yet (it is made at the first sign-in).";
      out.ok = true;
    } else {
      out.text = "The Maildir folder \"" + f.folder + "\" is there.";
      out.ok = true;
    }
  } else {
    // Probed ahead of the sign-in because open() gives only a code, while reach can say which step
    // went wrong.
    std::string e = reach("IMAP", true, f.host, f.port, f.tls, f.trusted_certificate, timeout_ms);
    if (!e.empty()) {
      out.text = e;
      return out;
    }
    ImapStore::Options o;
    o.target.host = f.host;
    o.target.port = f.port;
    o.target.tls = f.tls;
    o.target.user = f.user;
    o.target.folder = f.imap_folder.empty() ? "INBOX" : f.imap_folder;
    o.password = typed;
    // The typed password wins; the command runs only when none was typed.
    if (o.password.empty() && !f.password_command.empty() &&
        !run_for_output(f.password_command, &o.password)) {
      out.text = "The password command \"" + f.password_command + "\" failed.";
      return out;
    }
    // Also reached when the command succeeds but prints nothing. ok stays false and the SMTP
    // server is not tried.
    if (o.password.empty()) {
      out.text = "The IMAP server " + f.host +
                 " was reached and its certificate is trusted. Give the password (or a "
                 "password command) to test the sign-in.";
      return out;
    }
    o.trusted_certificate = f.trusted_certificate;
    // The limits scale with the caller's timeout: 5000 ms a step allows 15000 ms for a whole call.
    o.times.connect_ms = o.times.command_ms = timeout_ms;
    o.times.call_ms = 3 * timeout_ms;
    o.times.retry_ms = 0;
    uint32_t rc;
    {
      // The inner scope destroys the store before the result is judged. The options are moved into
      // it, so the texts below draw on f, not o.
      ImapStore store(std::move(o));
      rc = store.open();
    }
    if (rc == MAPI_E_LOGIN_FAILURE) {
      out.text = "The IMAP server " + f.host + " refused the sign-in of \"" + f.user +
                 "\" (a wrong user name or password, or no folder " + f.imap_folder + ").";
      return out;
    }
    if (rc != SUCCESS_SUCCESS) {
      out.text = "The IMAP server " + f.host + " was reached but the session failed.";
      return out;
    }
    text = "Signed in to the IMAP server " + f.host + " as \"" + f.user + "\".";
    out.ok = true;
  }
  if (!f.smtp_host.empty()) {
    std::string e =
        reach("SMTP", false, f.smtp_host, f.smtp_port, f.smtp_tls, f.trusted_certificate, timeout_ms);
    if (!e.empty()) {
      // An SMTP failure overrides an incoming side that passed, but its sentence is kept in front
      // of the error.
      out.ok = false;
      out.text = (text.empty() ? out.text : text) + " " + e;
      return out;
    }
    // The IMAP branch leaves its sentence in text and the Maildir branch in out.text; whichever is
    // filled comes first.
    text += (text.empty() ? out.text : "") + " The SMTP server " + f.smtp_host + " was reached.";
    out.text = text;
  } else if (!text.empty()) {
    out.text = text;
  }
  return out;
}

}  // namespace pbmapi
