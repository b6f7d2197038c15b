// Composing an RFC 5322 message from what a Simple MAPI caller handed us,
// through GMime (encoded words, charsets and transfer encodings included).
#pragma once

#include <string>
#include <vector>

#include "MessageData.h"

namespace pbmapi {

struct OutgoingFile {
  std::string path;       // the file to attach
  std::string file_name;  // the name the recipient sees; empty: the path's last part
};

struct OutgoingMessage {
  Address from;
  std::vector<Recipient> recipients;
  std::string subject;
  std::string note_text;
  std::string message_type;  // empty or ordinary mail: no type header
  bool receipt_requested = false;
  std::vector<OutgoingFile> files;
};

// An address list as the user reads it in a window: "Name <addr>, ...".
std::string format_address_list(const std::vector<Address>& list);

// The message with Unix line ends: *stored with its Bcc line (for the
// sender's own copy), *wire (when not null) without it, for delivery. Both
// are one message (one Message-ID and date). False when a file to attach
// cannot be read.
bool compose_message(const OutgoingMessage& msg, std::string* stored, std::string* wire);

}  // namespace pbmapi
