// A small mail store behind MapiFns for the unit tests: messages in a list,
// MAPIFindNext walking the unread ones after the seed, MAPIReadMail handing
// out envelopes that MAPIFreeBuffer must return exactly once, and logons
// that can be refused. Scripted results replace the next calls' results.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "mapi/include/mapi.h"

namespace fake {

struct StoreMsg {
  std::string id, from, subject, date;
  bool unread = true;
  std::string type = "IPM.Note";
  std::vector<std::string> to;
  int files = 0;
  bool receipt = false;  // a return receipt is requested
};

struct Store {
  std::vector<StoreMsg> msgs;
  ULONG logon_result = SUCCESS_SUCCESS;  // what MAPILogon answers
  std::function<void()> during_logon;     // runs inside MAPILogon, as its sign-in dialog's loop would
  std::deque<ULONG> findnext_script;      // results of the next MAPIFindNext calls
  std::vector<std::string> unreadable;    // ids whose MAPIReadMail fails
  int logons = 0, logoffs = 0, findnexts = 0, reads = 0;
  FLAGS last_logon_flags = 0, last_read_flags = 0;
  std::string last_profile, last_password;
  int outstanding = 0;                    // envelopes handed out, not yet freed
  int bad_frees = 0;                      // frees of something not handed out
  int full_scans = 0;                     // MAPIFindNext calls with an empty seed
};

Store& S();

// Empties the store and binds MapiFns to it (all twelve entries null
// except logon, logoff, find-next, read and free).
void ResetStore();
void AddMessage(const std::string& id, const std::string& from, const std::string& subject,
                const std::string& date = "2024/03/01 08:00");
void MarkRead(const std::string& id);
void Delete(const std::string& id);

}  // namespace fake
