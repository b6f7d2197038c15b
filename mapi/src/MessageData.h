// Plain records of a message as the stores and the MIME reader see it,
// before it is laid out as a MapiMessage. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pbmapi {

struct Address {
  std::string name;     // display name, may be empty
  std::string address;  // "user@host", may be empty for a bare group name
};

enum class RecipClass : uint32_t { Orig = 0, To = 1, Cc = 2, Bcc = 3 };

struct Recipient {
  RecipClass cls = RecipClass::To;
  Address who;
};

struct Attachment {
  std::string file_name;  // as the message names it, decoded; may be empty
  std::string content;    // the decoded bytes
  // Index of the placeholder character in the note text, or -1 when the
  // attachment follows all the text.
  int64_t position = -1;
};

struct MessageEnvelope {
  std::string subject;
  Address from;
  bool has_from = false;
  std::vector<Recipient> recipients;
  std::string message_type;          // one of the names in mapi.h
  bool receipt_requested = false;    // Disposition-Notification-To
  std::optional<int64_t> date_sent;  // seconds since the epoch, from Date:
  std::string conversation_id;       // Message-ID, for threading
};

struct MessageContent {
  MessageEnvelope envelope;
  std::string note_text;
  std::vector<Attachment> attachments;
};

}  // namespace pbmapi
