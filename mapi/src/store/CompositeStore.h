// Several stores (Maildir folders and IMAP accounts) seen as one: a walk
// goes through the messages of all of them in received order, so that a
// caller with one session counts them all.
//
// Identifiers are "N:ID", N the store's place in the profile's list
// (from 1) and ID the store's own identifier. No store's own identifier
// holds ':' (a Maildir one is the part of a file name before ':', an IMAP
// one "UIDVALIDITY.UID"), so the first ':' always ends the prefix. When
// "N:ID" would pass PB_MAPI_MAX_MSGID, the identifier is "N~HASH" instead,
// remembered for the session.
//
// A walk asks every store for its whole list at its first step (with the
// delivery time each store's listing tells, or else its read of the
// message's headers) and merges them by delivery time (then by the store's place, then by the store's
// own order); the steps that follow use that list. A store that fails
// (its server does not answer) does not end the walk: its part is the
// list of its last walk of the same kind that succeeded, and envelope
// reads of those messages are answered from the headers kept from their
// last read. So a server that goes down leaves its messages counted as
// they were, and nothing of the others is hidden; once it answers again
// its part is current again. Reading, marking, deleting and replacing go
// to the store the identifier names, and fail as that store fails. New
// messages (saves without a message to replace, copies of sent mail) go
// to the first store.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/Store.h"

namespace pbmapi {

class CompositeStore : public Store {
 public:
  struct Member {
    std::string name;  // for messages to the user
    std::unique_ptr<Store> store;
  };

  explicit CompositeStore(std::vector<Member> members);

  uint32_t find_next(const FindQuery& query, const std::string& seed_id,
                     std::string* out) override;
  uint32_t read_raw(const std::string& id, ReadPart part, std::string* raw,
                    StoreEntry* entry) override;
  uint32_t mark_read(const std::string& id) override;
  uint32_t save(const std::string& raw, bool unread, const std::string& replace_id,
                std::string* new_id) override;
  uint32_t remove(const std::string& id) override;
  uint32_t erase(const std::string& id) override;
  uint32_t keep_sent(const std::string& raw) override;
  // Both answer for the store the identifier names, as it answers.
  bool listed_entry(const std::string& id, StoreEntry* entry) override;
  bool envelope_files(const std::string& id, std::vector<std::string>* names) override;
  void envelope_kept(const std::string& id, bool kept) override;

  // The names of the stores whose part of the last walk was not current,
  // with the code each gave.
  const std::vector<std::pair<std::string, uint32_t>>& failed_last_walk() const {
    return m_failed;
  }

 private:
  struct Found {
    size_t member;
    std::string inner;
    int64_t received;
  };
  struct Kept {  // what a store's last read of a message's headers gave
    std::string headers;
    StoreEntry entry;
  };

  // The whole list of one store for the query, in its own order.
  uint32_t list_member(size_t m, const FindQuery& query, std::vector<Found>* out);
  uint32_t build_walk(const FindQuery& query);
  std::string outer_id(size_t member, const std::string& inner);
  bool split_id(const std::string& id, size_t* member, std::string* inner) const;
  // A message removed (or, with unread_lists_only, marked read) leaves
  // the kept lists, so that a store failing afterwards does not bring it
  // back.
  void forget(const std::string& id, size_t member, const std::string& inner,
              bool unread_lists_only);

  std::vector<Member> m_members;
  // The last list that succeeded, per store and kind of walk.
  std::vector<std::map<std::string, std::vector<Found>>> m_last;
  // The walk in progress.
  std::vector<std::string> m_walk;
  std::unordered_map<std::string, size_t> m_walk_index;
  std::string m_walk_kind;
  bool m_walk_valid = false;
  std::vector<std::pair<std::string, uint32_t>> m_failed;
  std::unordered_map<std::string, Kept> m_kept;            // by outer id
  std::unordered_map<std::string, std::string> m_hashed;   // "N~HASH" -> inner id
};

}  // namespace pbmapi
