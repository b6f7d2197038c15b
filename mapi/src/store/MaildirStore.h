// A Maildir (and its Maildir++ sub-folders for deleted and sent mail) as a
// Simple MAPI store, on std::filesystem.
//
// Identifiers are the unique part of a message's file name (before ":"),
// or "~" and a hash of it when that part is longer than the identifier
// limit or holds characters that are not plain printable ASCII. Only
// regular files are messages: links, FIFOs and folders in new/ or cur/ are
// passed over and never opened or renamed. A message is unread while it is
// in new/ or its flags lack S.
//
// The delivery time (the received date, and the walk's order, then the
// unique name) is the leading seconds of a name of the standard form
// "SECONDS.UNIQUE.HOST"; for other names it is the file's modification
// time when the library first saw the message in this Maildir (in any
// session), kept while the message stays listed, so that a touch never
// makes an old message look new.
//
// A walk lists the folders once, at its first step (with readdir and the
// listing's file types), and keeps that list for the steps that follow; a
// step whose next file has moved lists again and goes on from the seed's
// place in the order, also when the seed's own file has gone meanwhile. A
// missing new/ or cur/ holds no mail. A new walk keeps the last listing
// while new/ and cur/ have the modification times they had before it was
// made (and those lie in an earlier second than its start, since a later
// change within one time stamp would not show); a read of the message a
// step has just given takes its file from the listing without a look.
// Message types are learnt from each message's header once per store
// object, since a Maildir file's content never changes.
#pragma once

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/Store.h"

namespace pbmapi {

// What a folder looked like: its modification time, or that it is absent.
struct MaildirFolderStamp {
  bool present = false;
  int64_t sec = 0;
  long nsec = 0;
  bool operator==(const MaildirFolderStamp&) const = default;
};

class MaildirStore : public Store {
 public:
  struct Options {
    std::filesystem::path root;
    std::string trash_folder = ".Trash";
    std::string sent_folder = ".Sent";
  };

  explicit MaildirStore(Options options);
  ~MaildirStore() override;
  MaildirStore(const MaildirStore&) = delete;
  MaildirStore& operator=(const MaildirStore&) = delete;

  // Makes sure the folder and its cur, new and tmp exist (creating them
  // when absent). SUCCESS_SUCCESS or MAPI_E_FAILURE.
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
  bool listed_entry(const std::string& id, StoreEntry* entry) override;

  // The identifier of a Maildir file name (exposed for the tests).
  static std::string id_from_file_name(const std::string& file_name);

 private:
  struct Item {
    std::string id;
    std::string file_name;  // name inside new/ or cur/
    bool in_new = false;
    bool seen = false;      // S flag
    int64_t received = 0;
    bool unread() const { return in_new || !seen; }
    std::filesystem::path path(const std::filesystem::path& root) const;
  };

  // Lists new/ and cur/. With unread_only, read messages are skipped before
  // their time is asked, which is what keeps a walk over a large, mostly
  // read folder cheap. False when a folder that exists cannot be listed,
  // or when neither exists.
  bool list(bool unread_only, std::vector<Item>* items);
  // Whether the last listing, made for these flags, still stands.
  bool listing_unchanged(bool unread_only);
  std::string folder_of(bool in_new) const;
  std::string path_text(const Item& item) const;
  // Where a listed file is for the *at() calls: in its folder, opened once
  // per listing, or by its whole path when the folder cannot be opened.
  struct FileAt {
    int dir = AT_FDCWD;
    const char* relative = nullptr;  // the name inside dir
    std::string whole;
    const char* name() const { return relative != nullptr ? relative : whole.c_str(); }
  };
  FileAt file_at(const Item& item);
  void close_folders();
  // The delivery time of a message (see the file's header); dir: the
  // folder that holds file_name.
  int64_t received_of(const std::string& id, const std::string& file_name,
                      const std::string& dir);
  // Finds the message by identifier, from the last listing when its file
  // is still there, else by listing again.
  bool locate(const std::string& id, Item* item);
  // The message's type, learnt once from its header; null when its file
  // has gone.
  const std::string* type_of(const Item& item);
  // Whether a step may give the message. look: the file is looked at
  // even when its type is known (it may have gone since the listing).
  enum class StepCheck { Matches, Other, Gone };
  StepCheck check_step(const FindQuery& query, const Item& item, bool look);
  std::string make_unique_name();
  uint32_t write_new_file(const std::filesystem::path& folder, const std::string& raw,
                          bool unread, std::string* unique);
  bool ensure_folder(const std::filesystem::path& folder) const;

  Options m_options;
  std::string m_root_text;  // the root as text, for building paths
  // What new/ and cur/ looked like before the last listing was made.
  struct Listing {
    bool valid = false;  // it may stand for the next walk
    bool unread_only = false;
    MaildirFolderStamp new_stamp, cur_stamp;
  } m_listing;
  // The header part the last type look-up read, by identifier and name.
  struct Headers {
    std::string id, file_name, text;
  } m_last_headers;
  std::string m_stepped_id;  // the message the last step gave, its file seen there
  size_t m_stepped_index = 0;  // its place in m_walk
  bool stepped(const std::string& id) const;
  // The listing of the walk in progress and what it was made for.
  std::vector<Item> m_walk;
  bool m_walk_unread_only = false;
  bool m_walk_valid = false;
  std::unordered_map<std::string, size_t> m_walk_index;  // id -> index in m_walk
  std::unordered_map<std::string, std::string> m_types;  // id -> message type
  unsigned m_counter = 0;  // makes unique names of one process and second distinct
  int m_folder_fds[2] = {-1, -1};  // cur/ and new/ as the last listing opened them
};

// Reads the header part of a message file: everything up to and including
// the first empty line (or the whole file when it has none). When it fails,
// *missing (when given) tells that no file of that name is there.
bool read_header_part(const std::string& path, std::string* out, bool* missing = nullptr);
// The same for the file `name` in the folder open as `dir` (or AT_FDCWD).
bool read_header_part_at(int dir, const char* name, std::string* out, bool* missing = nullptr);

}  // namespace pbmapi
