// The pieces the provider's mail server URLs (imap://, smtp:// and their
// implicit-TLS forms with an "s") have in common: the scheme, the host
// with an optional port (an IPv6 host in brackets), and the "tls=" option.
// What each URL carries besides (user, folder) stays with its parser.
#pragma once

#include <string>

namespace pbmapi {

enum class TlsMode { StartTls, Implicit, None };

// Takes "<scheme>://" (STARTTLS) or "<scheme>s://" (implicit TLS) off the
// front of url; false for any other scheme.
bool take_scheme(const std::string& url, const std::string& scheme, std::string* rest,
                 TlsMode* tls);

// "host", "host:port", "[v6]" or "[v6]:port"; *port stays empty without
// one. False for an unclosed bracket.
bool split_host_port(const std::string& hostport, std::string* host, std::string* port);

// One query option "tls=starttls", "tls=implicit" or "tls=none" (any
// case); false for anything else.
bool apply_tls_option(const std::string& option, TlsMode* tls);

// A port number from 1 to 65535; an empty text leaves *port as it is.
bool parse_port(const std::string& text, int* port);

// The password would cross the network in clear otherwise.
bool clear_text_allowed(TlsMode tls, const std::string& host);

// True for the loopback names and addresses.
bool is_loopback_host(const std::string& host);

}  // namespace pbmapi
