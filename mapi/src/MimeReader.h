// Reading RFC 5322 / MIME messages into our plain records, through GMime.
// Every text comes out as valid UTF-8: encoded words (RFC 2047), encoded
// parameters (RFC 2231), transfer encodings and charsets are decoded by
// GMime, with UTF-8 and then Windows-1252 assumed for raw 8-bit headers.
// Malformed input never fails: what cannot be understood stays empty.
#pragma once

#include <string>
#include <vector>

#include "MessageData.h"

namespace pbmapi {

// The header that carries a message type given to MAPISaveMail or
// MAPISendMail (other than ordinary mail).
inline constexpr const char* kMessageTypeHeader = "X-Postbell-Message-Type";

void mime_init();

// The message type (one of the names in mapi.h, or a saved type) from the
// header part of a message.
std::string message_type_of(const std::string& headers);

// The mailboxes of an address list as a user types it ("Ann <a@b>, c@d"),
// groups flattened; a part without an address keeps only its name.
std::vector<Address> parse_address_list(const std::string& text);

// The envelope of a header block read field by field with GMime's
// field parsers, for a block of plain 7-bit fields (no field of the
// envelope twice, no saved message type, no multipart body): the same
// envelope the whole parser gives, at a fraction of its cost. False when
// the block is not of that kind; then *out is untouched and the whole
// parser must read it.
bool quick_envelope(const std::string& headers, MessageEnvelope* out);

// headers_only: raw holds only the header part; no body is looked for.
MessageContent parse_message(const std::string& raw, bool headers_only);

}  // namespace pbmapi
