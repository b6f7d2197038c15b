// Network links for the IMAP store: a TCP connection with time limits,
// and a TLS session over it through GnuTLS that checks the server's
// certificate chain (against the system's trust store and, when a profile
// names one, a trusted certificate of its own) and the host name during
// the handshake, refusing the connection otherwise. The session is handed
// to libetpan as a stream of its own kind.
#pragma once

#include <libetpan/libetpan.h>

#include <string>

#include "net/ServerUrl.h"

namespace pbmapi {

enum class LinkResult { Ok, Unreachable, Untrusted };

// A connected TCP socket, or -1 when the host cannot be reached within
// the time limit. Reads and writes on it time out as well.
int tcp_connect(const std::string& host, int port);

// Makes the TLS handshake on fd and gives a libetpan stream end over it
// (which then owns fd). On failure fd is closed and *low is null.
LinkResult tls_open(int fd, const std::string& host, const std::string& trusted_cert_file,
                    mailstream_low** low);

// Moves a stream that has just agreed to STARTTLS onto a checked TLS
// session over the same connection. On failure the stream is left as it
// was, for its owner to close.
LinkResult upgrade_to_tls(mailstream* stream, const std::string& host,
                          const std::string& trusted_cert_file);

// Connects to host:port and gives a libetpan stream over the connection:
// inside a checked TLS session from the start with TlsMode::Implicit,
// plain otherwise (STARTTLS comes later, through upgrade_to_tls). Null
// when the host cannot be reached or the handshake fails.
mailstream* open_stream(const std::string& host, int port, TlsMode tls,
                        const std::string& trusted_cert_file);

// True for the loopback names and addresses.
bool is_loopback_host(const std::string& host);

}  // namespace pbmapi
