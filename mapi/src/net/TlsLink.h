// Network links for the mail stores and the SMTP transport: a TCP
// connection handed to libetpan as a stream end of our own kind, plain or
// inside a TLS session through GnuTLS that checks the server's
// certificate chain (against the system's trust store and, when a profile
// names one, a trusted certificate of its own) and the host name during
// the handshake, refusing the connection otherwise.
//
// Every wait on the link (connecting, the handshake, each read and write)
// ends at the deadline of its LinkBudget, and every byte received is
// counted against the budget's limits: libetpan's own stream ends wait a
// fixed time per read, which a server dripping one byte at a time never
// lets run out. The budget belongs to the link's owner and must outlive
// the stream.
#pragma once

#include <libetpan/libetpan.h>

#include <string>

#include "net/LinkBudget.h"
#include "net/ServerUrl.h"

namespace pbmapi {

enum class LinkResult { Ok, Unreachable, Untrusted };

// Connects to host:port and gives a libetpan stream over the connection:
// inside a checked TLS session from the start with TlsMode::Implicit,
// plain otherwise (STARTTLS comes later, through upgrade_to_tls). Null
// when the host cannot be reached before the connect deadline or the
// handshake fails.
mailstream* open_stream(const std::string& host, int port, TlsMode tls,
                        const std::string& trusted_cert_file, LinkBudget* budget);

// Moves a stream from open_stream that has just agreed to STARTTLS onto a
// checked TLS session over the same connection (libetpan's STARTTLS has
// already refused an answer with more behind it). On failure the stream
// is left for its owner to close.
LinkResult upgrade_to_tls(mailstream* stream, const std::string& host,
                          const std::string& trusted_cert_file);

}  // namespace pbmapi
