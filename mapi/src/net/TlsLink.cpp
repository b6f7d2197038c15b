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

// One connection: the socket (non-blocking throughout), the TLS session
// once there is one, and the owner's budget.
struct Link {
  int fd = -1;
  LinkBudget* budget = nullptr;
  gnutls_session_t session = nullptr;
  gnutls_certificate_credentials_t cred = nullptr;
};

Link* link_of(mailstream_low* s) { return static_cast<Link*>(s->data); }

// Waits until fd can be read or written; false at the budget's deadline.
bool wait_for(const Link* l, short events) {
  for (;;) {
    int ms = l->budget->wait_ms();
    if (ms == 0) return false;
    struct pollfd p{l->fd, events, 0};
    int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) continue;  // wait_ms() says whether time is left
    return r > 0;
  }
}

ssize_t link_read(mailstream_low* s, void* buf, size_t count) {
  Link* l = link_of(s);
  for (;;) {
    ssize_t r;
    if (l->session) {
      r = gnutls_record_recv(l->session, buf, count);
      if (r == GNUTLS_E_INTERRUPTED) continue;
      if (r == GNUTLS_E_AGAIN) {
        if (wait_for(l, POLLIN)) continue;
        return -1;
      }
      if (r < 0) return -1;
    } else {
      r = ::recv(l->fd, buf, count, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (wait_for(l, POLLIN)) continue;
        return -1;
      }
      if (r < 0) return -1;
    }
    if (!l->budget->take(static_cast<const char*>(buf), static_cast<size_t>(r))) return -1;
    return r;
  }
}

ssize_t link_write(mailstream_low* s, const void* buf, size_t count) {
  Link* l = link_of(s);
  const char* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < count) {
    ssize_t r;
    bool again;
    if (l->session) {
      r = gnutls_record_send(l->session, p + done, count - done);
      if (r == GNUTLS_E_INTERRUPTED) continue;
      again = r == GNUTLS_E_AGAIN;
    } else {
      // A server that has gone must not raise SIGPIPE in the program.
      r = ::send(l->fd, p + done, count - done, MSG_NOSIGNAL);
      if (r < 0 && errno == EINTR) continue;
      again = r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    if (again) {
      if (wait_for(l, POLLOUT)) continue;
      return -1;
    }
    if (r < 0) return -1;
    done += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

int link_close(mailstream_low* s) {
  Link* l = link_of(s);
  if (l->fd >= 0) {
    // One try: a server that does not take the goodbye at once goes without.
    if (l->session) gnutls_bye(l->session, GNUTLS_SHUT_WR);
    ::close(l->fd);
    l->fd = -1;
  }
  return 0;
}

int link_get_fd(mailstream_low* s) { return link_of(s)->fd; }

void drop_tls(Link* l) {
  if (l->session) gnutls_deinit(l->session);
  if (l->cred) gnutls_certificate_free_credentials(l->cred);
  l->session = nullptr;
  l->cred = nullptr;
}

void release(Link* l) {
  drop_tls(l);
  if (l->fd >= 0) ::close(l->fd);
  delete l;
}

// libetpan frees the stream end through its driver, the end included.
void link_free(mailstream_low* s) {
  release(link_of(s));
  s->data = nullptr;
  std::free(s);
}

void link_cancel(mailstream_low*) {}
struct mailstream_cancel* link_get_cancel(mailstream_low*) { return nullptr; }
carray* link_get_chain(mailstream_low*) { return nullptr; }
int link_no_idle(mailstream_low*) { return -1; }

mailstream_low_driver g_link_driver = {
    link_read,      link_write,     link_close,   link_get_fd,  link_free, link_cancel,
    link_get_cancel, link_get_chain, link_no_idle, link_no_idle, link_no_idle};

bool is_ip_literal(const std::string& host) {
  unsigned char buf[sizeof(struct in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// The host's addresses (null when it has none), looked up within the
// connect deadline: a name server that does not answer must not hold the
// call longer than a mail server that does not. A lookup still under way
// at the deadline is left to the resolver's own thread, which writes into
// its request when it ends: that request is never freed (a few hundred
// bytes per timed-out lookup, which the retry delay makes rare).
struct addrinfo* resolve(const std::string& host, int port, LinkBudget* budget) {
  struct Lookup {
    std::string name, service;
    struct addrinfo hints{};
    struct gaicb cb{};
  };
  auto* l = new Lookup;
  l->name = host;
  l->service = std::to_string(port);
  l->hints.ai_socktype = SOCK_STREAM;
  l->hints.ai_family = AF_UNSPEC;
  l->cb.ar_name = l->name.c_str();
  l->cb.ar_service = l->service.c_str();
  l->cb.ar_request = &l->hints;
  struct gaicb* list[1] = {&l->cb};
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
    delete l;
    return nullptr;
  }
  while (gai_error(&l->cb) == EAI_INPROGRESS) {
    int ms = budget->wait_ms();
    if (ms == 0) {
      int c = gai_cancel(&l->cb);
      if (c == EAI_NOTCANCELED) return nullptr;  // l stays with the resolver
      if (c == EAI_ALLDONE && gai_error(&l->cb) == 0) freeaddrinfo(l->cb.ar_result);
      delete l;
      return nullptr;
    }
    struct timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    const struct gaicb* wait[1] = {&l->cb};
    gai_suspend(wait, 1, &ts);
  }
  struct addrinfo* res = gai_error(&l->cb) == 0 ? l->cb.ar_result : nullptr;
  delete l;
  return res;
}

// A connected non-blocking socket, or -1 when no address of the host
// answers before the connect deadline.
int tcp_connect(const std::string& host, int port, LinkBudget* budget) {
  budget->begin_connect();
  struct addrinfo* res = resolve(host, port, budget);
  if (res == nullptr) return -1;
  int fd = -1;
  for (struct addrinfo* ai = res; ai != nullptr && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0) continue;
    int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
    if (r != 0 && errno == EINPROGRESS) {
      Link probe;
      probe.fd = fd;
      probe.budget = budget;
      int err = 0;
      socklen_t len = sizeof err;
      if (wait_for(&probe, POLLOUT) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
          err == 0)
        r = 0;
    }
    if (r != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(res);
  return fd;
}

// The TLS handshake on the link's socket, against the budget's deadline.
LinkResult start_tls(Link* l, const std::string& host, const std::string& trusted_cert_file) {
  static std::once_flag once;
  std::call_once(once, [] { gnutls_global_init(); });
  if (gnutls_certificate_allocate_credentials(&l->cred) < 0 ||
      gnutls_init(&l->session, GNUTLS_CLIENT | GNUTLS_NONBLOCK) < 0) {
    drop_tls(l);
    return LinkResult::Unreachable;
  }
  gnutls_certificate_set_x509_system_trust(l->cred);
  if (!trusted_cert_file.empty() &&
      gnutls_certificate_set_x509_trust_file(l->cred, trusted_cert_file.c_str(),
                                             GNUTLS_X509_FMT_PEM) <= 0) {
    // A trusted certificate that cannot be read trusts nothing more.
    drop_tls(l);
    return LinkResult::Untrusted;
  }
  gnutls_set_default_priority(l->session);
  gnutls_credentials_set(l->session, GNUTLS_CRD_CERTIFICATE, l->cred);
  if (!is_ip_literal(host))
    gnutls_server_name_set(l->session, GNUTLS_NAME_DNS, host.c_str(), host.size());
  // The chain and the host name (or address) are checked in the handshake.
  gnutls_session_set_verify_cert(l->session, host.c_str(), 0);
  gnutls_transport_set_int(l->session, l->fd);
  l->budget->begin_command();
  int r;
  for (;;) {
    r = gnutls_handshake(l->session);
    if (r >= 0 || gnutls_error_is_fatal(r) != 0) break;
    if (r == GNUTLS_E_AGAIN &&
        !wait_for(l, gnutls_record_get_direction(l->session) == 0 ? POLLIN : POLLOUT))
      break;
  }
  if (r < 0) {
    bool untrusted = r == GNUTLS_E_CERTIFICATE_VERIFICATION_ERROR ||
                     r == GNUTLS_E_CERTIFICATE_ERROR;
    drop_tls(l);
    return untrusted ? LinkResult::Untrusted : LinkResult::Unreachable;
  }
  l->budget->restart_reader();
  return LinkResult::Ok;
}

}  // namespace

LinkResult upgrade_to_tls(mailstream* stream, const std::string& host,
                          const std::string& trusted_cert_file) {
  mailstream_low* low = mailstream_get_low(stream);
  if (low == nullptr || low->driver != &g_link_driver) return LinkResult::Unreachable;
  Link* l = link_of(low);
  if (l->session != nullptr) return LinkResult::Unreachable;
  return start_tls(l, host, trusted_cert_file);
}

mailstream* open_stream(const std::string& host, int port, TlsMode tls,
                        const std::string& trusted_cert_file, LinkBudget* budget) {
  budget->restart_reader();
  int fd = tcp_connect(host, port, budget);
  if (fd < 0) return nullptr;
  auto* l = new Link;
  l->fd = fd;
  l->budget = budget;
  if (tls == TlsMode::Implicit && start_tls(l, host, trusted_cert_file) != LinkResult::Ok) {
    release(l);
    return nullptr;
  }
  mailstream_low* low = mailstream_low_new(l, &g_link_driver);
  if (low == nullptr) {
    release(l);
    return nullptr;
  }
  mailstream* stream = mailstream_new(low, 8192);
  if (stream == nullptr) mailstream_low_free(low);
  return stream;
}

}  // namespace pbmapi
