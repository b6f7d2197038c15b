// An IMAP folder as a Simple MAPI store, through libetpan, on one
// connection per session that is kept open and opened again when it has
// dropped. Identifiers are "UIDVALIDITY.UID"; received order is UID order.
//
// A walk starts with a NOOP, which brings the session news of what other
// clients did since its last command. When no news came (no flags, no
// expunges, the same number of messages) since the last search, the
// folder is unchanged and that search's result stands; otherwise one UID
// SEARCH (UNSEEN for unread-only walks) follows, only of the UIDs past the
// last search's when the news was of new messages alone, and the headers
// of the messages not seen yet come in one UID FETCH. What a walk and an
// envelope read need of each message (read state, INTERNALDATE, type,
// file names) is kept per UID for the session, and its raw headers until
// the session holds the envelope made from them, so the walk of an
// unchanged folder costs one small round trip whatever its size, and k
// new messages cost a search and a fetch of k. Reads use BODY.PEEK and mark a
// message read with UID STORE +FLAGS (\Seen) only when asked to.
//
// Every command waits at most the profile's command time, and every
// Simple MAPI call its call time in all (net/LinkBudget.h); answers are
// held to line and literal limits. Past either the call fails with
// MAPI_E_NETWORK_FAILURE and the connection is dropped; a server that let
// a deadline pass is not tried again before its retry delay.
//
// Profile URL: imap://user@host[:port][/folder][?tls=starttls|implicit|none]
// ("imaps://" means implicit TLS on port 993). Without TLS the password
// would travel in clear, so tls=none is accepted only for loopback hosts.
#pragma once

#include <libetpan/libetpan.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/LinkBudget.h"
#include "net/ServerUrl.h"
#include "store/Store.h"

namespace pbmapi {

struct ImapTarget {
  std::string host;
  int port = 0;
  std::string user;
  std::string folder = "INBOX";
  TlsMode tls = TlsMode::StartTls;
};

// False when the URL is not a usable IMAP URL.
bool parse_imap_url(const std::string& url, ImapTarget* out);

class ImapStore : public Store {
 public:
  struct Options {
    ImapTarget target;
    std::string password;  // kept in memory only, to open the connection again
    std::string trusted_certificate;
    std::string trash_folder = "Trash";
    std::string sent_folder = "Sent";
    LinkTimes times;
  };

  explicit ImapStore(Options options);
  ~ImapStore() override;

  // Connects, logs in and selects the folder: SUCCESS_SUCCESS,
  // MAPI_E_NETWORK_FAILURE (cannot reach, or the certificate is not
  // trusted) or MAPI_E_LOGIN_FAILURE (refused).
  uint32_t open();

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

  // Commands sent to the server so far (for measuring round trips).
  unsigned commands() const { return m_commands; }

  LinkBudget* link_budget() override { return &m_budget; }

  // The files as BODYSTRUCTURE told them when the headers were fetched.
  bool envelope_files(const std::string& id, std::vector<std::string>* names) override;

  // A message whose headers came once: its read state as the latest walk
  // learnt it, and its INTERNALDATE. A message does not change under its
  // UID, so the session's envelope of it serves again.
  bool listed_entry(const std::string& id, StoreEntry* entry) override;
  // While the session holds a message's envelope its raw headers are let
  // go; a read of them fetches them again, and once the session no longer
  // holds the envelope the next walk that finds the message fetches them
  // with the others it lacks.
  void envelope_kept(const std::string& id, bool kept) override;

 private:
  struct Known {
    // The header part: empty until fetched, and again while the session
    // holds the envelope made from it (held).
    std::string headers;
    bool fetched = false;  // the headers came once: type and files are known
    bool held = false;
    int64_t received = 0;  // INTERNALDATE
    bool seen = false;
    std::string type;      // from the headers
    std::vector<std::string> files;  // names of its files, from BODYSTRUCTURE
    bool files_known = false;        // the structure came with the headers
  };

  uint32_t ensure_open();
  void drop();
  // Counts a command and starts its deadline.
  void command();
  // Drops a connection that failed (noting a timeout for the retry
  // delay): MAPI_E_NETWORK_FAILURE.
  uint32_t link_failed();
  // Turns a libetpan result into a Simple MAPI code, dropping the
  // connection when the stream failed.
  uint32_t result(int rc, uint32_t refused = 2 /* MAPI_E_FAILURE */);
  bool parse_id(const std::string& id, uint32_t* uid) const;
  std::string make_id(uint32_t uid) const;
  // The link open and the UID of message `id`: SUCCESS_SUCCESS, the
  // failure to open, or MAPI_E_INVALID_MESSAGE. The caller holds the
  // LinkCall.
  uint32_t open_message(const std::string& id, uint32_t* uid);
  // Adds `flag` (taken over) to the messages of `set` without asking for
  // their flags back: libetpan's result.
  int add_flag(mailimap_set* set, mailimap_flag* flag);
  // *clean: no news of other clients came with the answer. With from_uid,
  // only messages from that UID on.
  uint32_t search(const FindQuery& query, std::vector<uint32_t>* uids, bool* clean,
                  uint32_t from_uid = 0);
  uint32_t fetch(const std::vector<uint32_t>& uids, bool whole, std::string* body);
  uint32_t append(const std::string& folder, const std::string& raw, bool seen, uint32_t* uid);
  bool matches(const FindQuery& query, uint32_t uid);
  // News of other clients (flags, expunges) in the last answer.
  bool news() const;
  // The number of messages in the folder, as the session knows it.
  uint32_t exists() const;
  // The last search, and the folder's size it was made at.
  void forget_search() { m_search_valid = false; }
  // Lets go the headers of the envelopes the session holds.
  void let_go();

  Options m_options;
  LinkBudget m_budget;
  std::string m_server;  // the key of the server's retry delay
  mailimap* m_imap = nullptr;
  uint32_t m_uidvalidity = 0;
  unsigned m_commands = 0;
  std::map<uint32_t, Known> m_known;  // per UID, for the session
  // Held envelopes whose headers are still here, and their size.
  std::vector<uint32_t> m_letting_go;
  size_t m_letting_go_bytes = 0;
  // The walk in progress.
  std::vector<uint32_t> m_walk;
  FindQuery m_walk_query;
  bool m_walk_valid = false;
  uint32_t m_search_exists = 0;
  FindQuery m_search_query;
  std::vector<uint32_t> m_search_uids;
  bool m_search_valid = false;
};

// A store on `options`, connected, logged in and with its folder selected
// within one call's time; with `walk_once` also walked once for the unread
// messages (a folder without any is no failure). The store is handed back
// in *out even when this failed: a store of several tries its server again
// at each walk.
uint32_t open_imap_store(ImapStore::Options options, bool walk_once, std::unique_ptr<Store>* out);

}  // namespace pbmapi
