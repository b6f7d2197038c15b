// What a mail store gives the Simple MAPI calls. The Maildir store is the
// one we have; an IMAP store implements the same interface.
//
// Identifiers are stable text of at most PB_MAPI_MAX_MSGID characters,
// made by the store. Every operation reports a Simple MAPI code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MessageData.h"

namespace pbmapi {

class LinkBudget;

// What a find or a read needs to know about one message besides its text.
struct StoreEntry {
  std::string id;
  bool unread = false;
  int64_t received = 0;  // delivery time, seconds since the epoch
};

enum class ReadPart { HeadersOnly, Whole };

struct FindQuery {
  std::string message_type;  // empty: every message except "IPC." types
  bool unread_only = false;
};

class Store {
 public:
  virtual ~Store() = default;

  // The id of the first message after seed_id (empty: the first) in
  // received order that satisfies the query, into *out. MAPI_E_NO_MESSAGES
  // at the end; MAPI_E_INVALID_MESSAGE when the seed is unknown.
  virtual uint32_t find_next(const FindQuery& query, const std::string& seed_id,
                             std::string* out) = 0;

  // The raw message: headers only (up to the blank line) or the whole file.
  virtual uint32_t read_raw(const std::string& id, ReadPart part, std::string* raw,
                            StoreEntry* entry) = 0;

  // Marks the message read (a no-op when it already is).
  virtual uint32_t mark_read(const std::string& id) = 0;

  // Stores a complete RFC 5322 message; unread chooses its state. When
  // replace_id is not empty that message is replaced.
  virtual uint32_t save(const std::string& raw, bool unread, const std::string& replace_id,
                        std::string* new_id) = 0;

  // Moves the message to the deleted-items folder.
  virtual uint32_t remove(const std::string& id) = 0;

  // Deletes the message for good, leaving nothing in the deleted-items
  // folder (for the private "IPC." messages a program saves for itself).
  virtual uint32_t erase(const std::string& id) = 0;

  // Keeps a copy of a message that was sent.
  virtual uint32_t keep_sent(const std::string& raw) = 0;

  // A store on a network connection gives the budget of its waits, so
  // that a Simple MAPI call made of several operations has one total
  // time (net/LinkBudget.h); null for a local store.
  virtual LinkBudget* link_budget() { return nullptr; }

  // For a store whose message content never changes under its identifier
  // (a Maildir file under its unique name, an IMAP message under its UID):
  // the message's state now (read or not, delivery time) from what the
  // store already knows, without reading the message, so that an envelope
  // parsed before may serve again. False: the store cannot tell, and the
  // message is read.
  virtual bool listed_entry(const std::string& /*id*/, StoreEntry* /*entry*/) { return false; }

  // The session holds (kept) or no longer holds (!kept) the parsed
  // envelope of a message that listed_entry answered for. A store that
  // keeps raw headers for envelope reads may let them go while the session
  // holds the envelope, and must have them again (or read them again) once
  // it does not. It changes nothing of what any call answers.
  virtual void envelope_kept(const std::string& /*id*/, bool /*kept*/) {}

  // The display names of a message's files, for an envelope read, when
  // the store can tell them without reading the message's body (an IMAP
  // store asks the server for the structure). False: it cannot, and the
  // headers read for the envelope have to tell what they can.
  virtual bool envelope_files(const std::string& /*id*/, std::vector<std::string>* /*names*/) { return false; }
};

}  // namespace pbmapi
