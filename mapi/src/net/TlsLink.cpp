#include "net/TlsLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gnutls/gnutls.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace pbmapi {

namespace {

constexpr int kConnectTimeoutMs = 10000;
constexpr int kIoTimeoutSeconds = 30;

struct TlsData {
  int fd = -1;
  gnutls_session_t session = nullptr;
  gnutls_certificate_credentials_t cred = nullptr;
};

TlsData* data_of(mailstream_low* s) { return static_cast<TlsData*>(s->data); }

// Waits until fd can be read or written; false after the time limit.
// libetpan may switch the socket to non-blocking at any time, so a
// "try again" from GnuTLS means waiting here.
bool wait_for(int fd, short events) {
  struct pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, kIoTimeoutSeconds * 1000);
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

ssize_t tls_read(mailstream_low* s, void* buf, size_t count) {
  TlsData* d = data_of(s);
  for (;;) {
    ssize_t r = gnutls_record_recv(d->session, buf, count);
    if (r == GNUTLS_E_INTERRUPTED) continue;
    if (r == GNUTLS_E_AGAIN) {
      if (wait_for(d->fd, POLLIN)) continue;
      return -1;
    }
    return r < 0 ? -1 : r;
  }
}

ssize_t tls_write(mailstream_low* s, const void* buf, size_t count) {
  TlsData* d = data_of(s);
  size_t done = 0;
  while (done < count) {
    ssize_t r = gnutls_record_send(d->session, static_cast<const char*>(buf) + done, count - done);
    if (r == GNUTLS_E_INTERRUPTED) continue;
    if (r == GNUTLS_E_AGAIN) {
      if (wait_for(d->fd, POLLOUT)) continue;
      return -1;
    }
    if (r < 0) return -1;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

int tls_close(mailstream_low* s) {
  TlsData* d = data_of(s);
  if (d->fd >= 0) {
    gnutls_bye(d->session, GNUTLS_SHUT_WR);
    ::close(d->fd);
    d->fd = -1;
  }
  return 0;
}

int tls_get_fd(mailstream_low* s) { return data_of(s)->fd; }

void release(TlsData* d) {
  if (d->session) gnutls_deinit(d->session);
  if (d->cred) gnutls_certificate_free_credentials(d->cred);
  if (d->fd >= 0) ::close(d->fd);
  delete d;
}

// libetpan frees the stream end through its driver, the end included.
void tls_free(mailstream_low* s) {
  release(data_of(s));
  s->data = nullptr;
  std::free(s);
}

void tls_cancel(mailstream_low*) {}
struct mailstream_cancel* tls_get_cancel(mailstream_low*) { return nullptr; }
carray* tls_get_chain(mailstream_low*) { return nullptr; }
int tls_no_idle(mailstream_low*) { return -1; }

mailstream_low_driver g_tls_driver = {
    tls_read,  tls_write,       tls_close,     tls_get_fd,  tls_free, tls_cancel,
    tls_get_cancel, tls_get_chain, tls_no_idle, tls_no_idle, tls_no_idle};

bool is_ip_literal(const std::string& host) {
  unsigned char buf[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

void set_io_timeouts(int fd) {
  struct timeval tv{kIoTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  struct in_addr a;
  return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

int tcp_connect(const std::string& host, int port) {
  struct addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = AF_UNSPEC;
  struct addrinfo* res = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &res) != 0) return -1;
  int fd = -1;
  for (struct addrinfo* ai = res; ai != nullptr && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      struct pollfd p{fd, POLLOUT, 0};
      int err = 0;
      socklen_t len = sizeof err;
      if (::poll(&p, 1, kConnectTimeoutMs) == 1 &&
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
        r = 0;
    }
    if (r != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(res);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  set_io_timeouts(fd);
  return fd;
}

LinkResult tls_open(int fd, const std::string& host, const std::string& trusted_cert_file,
                    mailstream_low** low) {
  static std::once_flag once;
  std::call_once(once, [] { gnutls_global_init(); });
  *low = nullptr;
  // Blocking reads with the socket's time limit: a plain stream end that
  // had this socket before may have made it non-blocking.
  int fl = fcntl(fd, F_GETFL);
  if (fl != -1) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  set_io_timeouts(fd);
  auto* d = new TlsData;
  d->fd = fd;
  if (gnutls_certificate_allocate_credentials(&d->cred) < 0 ||
      gnutls_init(&d->session, GNUTLS_CLIENT) < 0) {
    release(d);
    return LinkResult::Unreachable;
  }
  gnutls_certificate_set_x509_system_trust(d->cred);
  if (!trusted_cert_file.empty() &&
      gnutls_certificate_set_x509_trust_file(d->cred, trusted_cert_file.c_str(),
                                             GNUTLS_X509_FMT_PEM) <= 0) {
    // A trusted certificate that cannot be read trusts nothing more.
    release(d);
    return LinkResult::Untrusted;
  }
  gnutls_set_default_priority(d->session);
  gnutls_credentials_set(d->session, GNUTLS_CRD_CERTIFICATE, d->cred);
  if (!is_ip_literal(host))
    gnutls_server_name_set(d->session, GNUTLS_NAME_DNS, host.c_str(), host.size());
  // The chain and the host name (or address) are checked in the handshake.
  gnutls_session_set_verify_cert(d->session, host.c_str(), 0);
  gnutls_transport_set_int(d->session, fd);
  gnutls_handshake_set_timeout(d->session, kConnectTimeoutMs);
  int r;
  do {
    r = gnutls_handshake(d->session);
  } while (r < 0 && gnutls_error_is_fatal(r) == 0);
  if (r < 0) {
    bool untrusted = r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR ||
                     r == GNUTLS_E_CERTIFICATE_ERROR;
    release(d);
    return untrusted ? LinkResult::Untrusted : LinkResult::Unreachable;
  }
  *low = mailstream_low_new(d, &g_tls_driver);
  if (*low == nullptr) {
    release(d);
    return LinkResult::Unreachable;
  }
  return LinkResult::Ok;
}

LinkResult upgrade_to_tls(mailstream* stream, const std::string& host,
                          const std::string& trusted_cert_file) {
  mailstream_low* plain = mailstream_get_low(stream);
  int tls_fd = ::dup(mailstream_low_get_fd(plain));
  if (tls_fd < 0) return LinkResult::Unreachable;
  mailstream_low* secure = nullptr;
  LinkResult r = tls_open(tls_fd, host, trusted_cert_file, &secure);
  if (r != LinkResult::Ok) return r;
  mailstream_set_low(stream, secure);
  // The plain end goes without closing its socket the way a close would
  // (which also shuts the connection down for the TLS end); whatever
  // descriptor it leaves open is closed here.
  int plain_fd = mailstream_low_get_fd(plain);
  mailstream_low_free(plain);
  if (fcntl(plain_fd, F_GETFD) != -1) ::close(plain_fd);
  return LinkResult::Ok;
}

mailstream* open_stream(const std::string& host, int port, TlsMode tls,
                        const std::string& trusted_cert_file) {
  int fd = tcp_connect(host, port);
  if (fd < 0) return nullptr;
  mailstream_low* low = nullptr;
  if (tls == TlsMode::Implicit) {
    if (tls_open(fd, host, trusted_cert_file, &low) != LinkResult::Ok) return nullptr;
  } else {
    low = mailstream_low_socket_open(fd);
  }
  mailstream* stream = low ? mailstream_new(low, 8192) : nullptr;
  if (stream == nullptr && low) mailstream_low_free(low);
  return stream;
}

}  // namespace pbmapi
