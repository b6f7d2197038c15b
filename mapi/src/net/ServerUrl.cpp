/*
 * Splits a mail server URL into its parts and judges whether its TLS mode may carry a password.
 * The functions keep no state and report through out-parameters, so a caller sets its defaults
 * first, and applies the TLS option after the scheme because the later one wins.
 */
#include "net/ServerUrl.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cstdlib>

namespace pbmapi {

bool take_scheme(const std::string& url, const std::string& scheme, std::string* rest,
                 TlsMode* tls) {
  const std::string plain = scheme + "://";
  const std::string secure = scheme + "s://";
  if (url.rfind(plain, 0) == 0) {
    *rest = url.substr(plain.size());
  } else if (url.rfind(secure, 0) == 0) {
    *rest = url.substr(secure.size());
    *tls = TlsMode::Implicit;
  } else {
    return false;
  }
  return true;
}

bool split_host_port(const std::string& hostport, std::string* host, std::string* port) {
  if (!hostport.empty() && hostport[0] == '[') {
    size_t close = hostport.find(']');
    if (close == std::string::npos) return false;
    *host = hostport.substr(1, close - 1);
    // For "[::1]:465" the bracket closes at index 4, so the host is "::1" and the port "465".
    if (close + 1 < hostport.size() && hostport[close + 1] == ':')
      *port = hostport.substr(close + 2);
  } else {
    size_t colon = hostport.rfind(':');
    *host = hostport.substr(0, colon);
    if (colon != std::string::npos) *port = hostport.substr(colon + 1);
  }
  return true;
}

bool apply_tls_option(const std::string& option, TlsMode* tls) {
  if (strcasecmp(option.c_str(), "tls=starttls") == 0) *tls = TlsMode::StartTls;
  else if (strcasecmp(option.c_str(), "tls=implicit") == 0) *tls = TlsMode::Implicit;
  else if (strcasecmp(option.c_str(), "tls=none") == 0) *tls = TlsMode::None;
  else return false;
  return true;
}

bool parse_port(const std::string& text, int* port) {
  if (text.empty()) return true;
  char* end = nullptr;
  long p = std::strtol(text.c_str(), &end, 10);
  // strtol returns LONG_MAX for a number too large for long, so the range check refuses that too.
  if (*end != '\0' || p <= 0 || p > 65535) return false;
  *port = static_cast<int>(p);
  return true;
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  struct in_addr a;
  return inet_pton(AF_INET, host.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

bool clear_text_allowed(TlsMode tls, const std::string& host) {
  // StartTls passes here before any encryption exists, so the caller must refuse to go on when the
  // upgrade fails.
  return tls != TlsMode::None || is_loopback_host(host);
}

}  // namespace pbmapi
