// One Simple MAPI session: a profile, its open store and its private
// attachment folder. Sessions share nothing, so two logons of one program
// (or of the program and a test) never see each other's walks or files.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AttachmentFolder.h"
#include "Profile.h"
#include "mapi.h"
#include "MimeWriter.h"
#include "store/Store.h"
#include "win/windef.h"

namespace pbmapi {

class Session {
 public:
  // Opens the profile's store. password: the one given to MAPILogon, or
  // empty (then the profile's password command gives it, when the store
  // needs one). MAPI_E_LOGIN_FAILURE when the store refuses or cannot be
  // opened, MAPI_E_NETWORK_FAILURE when its server cannot be reached.
  // MAPI_FORCE_DOWNLOAD in flags: a server store learns the unread
  // messages before the logon returns.
  static uint32_t open(const Profile& profile, const std::string& password, FLAGS flags,
                       std::unique_ptr<Session>* out);

  uint32_t find_next(const char* type, const char* seed, FLAGS flags, char* out_id);
  uint32_t read(const char* id, FLAGS flags, lpMapiMessage* out);
  uint32_t save(const MapiMessage* msg, char* id_in_out);
  uint32_t remove(const char* id);
  // Delivers the message, then keeps a copy in Sent. With MAPI_DIALOG the
  // compose window shows it first (owned by `owner`) and what the user
  // leaves in it is sent; MAPI_USER_ABORT when the user cancels.
  uint32_t send(const MapiMessage* msg, FLAGS flags, HWND owner);

  const Profile& profile() const { return m_profile; }
  // A profile of several stores opens when one of them does; these did
  // not, with the code each gave (they are tried again at each walk).
  const std::vector<std::pair<std::string, uint32_t>>& failed_stores() const {
    return m_failed_stores;
  }
  ~Session();

 private:
  Session(Profile profile, std::unique_ptr<Store> store);
  uint32_t deliver(const OutgoingMessage& out);

  Profile m_profile;
  std::unique_ptr<Store> m_store;
  AttachmentFolder m_attachments;
  std::vector<std::pair<std::string, uint32_t>> m_failed_stores;
  // Parsed envelopes by identifier, for a store whose messages never
  // change under their identifiers; used: read since the last walk began.
  struct Envelope {
    std::string packed;  // pack_message's form (EnvelopePack.h)
    bool used = false;
  };
  std::unordered_map<std::string, Envelope> m_envelopes;
  // The session's password, in memory only (for the SMTP transport);
  // cleared when the session ends.
  std::string m_password;
};

// What the user is told of stores that did not open: one line each,
// naming the store and saying why; empty when there are none.
std::string failed_stores_text(const std::vector<std::pair<std::string, uint32_t>>& failed);

// The live sessions by handle; handles are never 0 and never reused. A
// call holds its session, so a logoff from inside that call's dialog (the
// caller's message loop runs there) ends the session only once the call
// has returned.
LHANDLE add_session(std::unique_ptr<Session> s);
std::shared_ptr<Session> find_session(LHANDLE h);
bool remove_session(LHANDLE h);

}  // namespace pbmapi
