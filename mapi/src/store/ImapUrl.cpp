// The IMAP URL of a profile, read without the IMAP library: the profile
// file and the sign-in read it, and neither needs a server.
#include <cctype>
#include <cstdlib>

#include "store/ImapStore.h"

namespace pbmapi {

namespace {

// Decodes in one pass, so "%2540" gives "%40" and not "@". A '%' without two hex digits after it
// is kept as it stands.
std::string percent_decode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// On false, *out may be partly filled; only a true return makes it usable.
bool parse_imap_url(const std::string& url, ImapTarget* out) {
  *out = ImapTarget{};
  std::string rest;
  if (!take_scheme(url, "imap", &rest, &out->tls)) return false;
  size_t q = rest.find('?');
  std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
  // With no '?', q is npos and the whole text stays.
  rest = rest.substr(0, q);
  size_t slash = rest.find('/');
  std::string authority = rest.substr(0, slash);
  if (slash != std::string::npos && slash + 1 < rest.size())
    out->folder = percent_decode(rest.substr(slash + 1));
  size_t at = authority.rfind('@');
  if (at == std::string::npos) return false;
  out->user = percent_decode(authority.substr(0, at));
  std::string hostport = authority.substr(at + 1);
  std::string port;
  if (!split_host_port(hostport, &out->host, &port)) return false;
  for (size_t i = 0; i < query.size();) {
    size_t amp = query.find('&', i);
    std::string kv = query.substr(i, amp == std::string::npos ? std::string::npos : amp - i);
    // Empty pairs, as in "a&&b", are skipped; one refused option fails the whole URL.
    if (!kv.empty() && !apply_tls_option(kv, &out->tls)) return false;
    if (amp == std::string::npos) break;
    i = amp + 1;
  }
  // Set after the query loop, since an option there may change the TLS mode that picks the default
  // port.
  out->port = out->tls == TlsMode::Implicit ? 993 : 143;
  if (!parse_port(port, &out->port)) return false;
  if (out->host.empty() || out->user.empty()) return false;
  return clear_text_allowed(out->tls, out->host);
}

}  // namespace pbmapi
