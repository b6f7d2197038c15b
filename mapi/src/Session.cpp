#include "Session.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <strings.h>

#include "EnvelopePack.h"
#include "MessageLayout.h"
#include "MimeReader.h"
#include "MimeWriter.h"
#include "Transport.h"
#include "store/CompositeStore.h"
#include "store/ImapStore.h"
#include "ui/Dialogs.h"
#include "store/MaildirStore.h"

namespace pbmapi {

namespace {

struct SessionTable {
  std::map<LHANDLE, std::shared_ptr<Session>> live;
  LHANDLE next = 1;
};

SessionTable& table() {
  static SessionTable* t = new SessionTable;
  return *t;
}

}  // namespace

LHANDLE add_session(std::unique_ptr<Session> s) {
  SessionTable& t = table();
  LHANDLE h = t.next++;
  if (t.next == 0) t.next = 1;
  t.live.emplace(h, std::move(s));
  return h;
}

std::shared_ptr<Session> find_session(LHANDLE h) {
  auto it = table().live.find(h);
  return it == table().live.end() ? nullptr : it->second;
}

bool remove_session(LHANDLE h) { return table().live.erase(h) > 0; }

std::string failed_stores_text(const std::vector<std::pair<std::string, uint32_t>>& failed) {
  std::string text;
  for (const auto& [name, rc] : failed) {
    text += "The mail store \"" + name + "\" could not be opened: ";
    text += rc == MAPI_E_NETWORK_FAILURE ? "its server could not be reached."
            : rc == MAPI_E_LOGIN_FAILURE ? "its sign-in was not accepted."
                                         : "it failed.";
    text += "\n";
  }
  if (!text.empty())
    text += failed.size() == 1
                ? "The other stores are read; its mail is left out until it answers."
                : "The other stores are read; their mail is left out until they answer.";
  return text;
}

Session::Session(Profile profile, std::unique_ptr<Store> store)
    : m_profile(std::move(profile)), m_store(std::move(store)) {}

Session::~Session() { std::fill(m_password.begin(), m_password.end(), '\0'); }

namespace {

// Opens one store of a profile. With a password from neither the caller
// nor a password command an IMAP store cannot log in. For an IMAP store
// *password is the one it logged in with.
uint32_t open_store(const Profile& profile, const std::string& given, FLAGS flags,
                    std::unique_ptr<Store>* out, std::string* password) {
  if (profile.store_is_imap()) {
    ImapStore::Options o;
    if (!parse_imap_url(profile.store, &o.target)) return MAPI_E_LOGIN_FAILURE;
    o.password = given;
    if (o.password.empty() && !profile.password_command.empty() &&
        !run_for_output(profile.password_command, &o.password))
      return MAPI_E_LOGIN_FAILURE;
    o.trusted_certificate = profile.trusted_certificate;
    // Maildir++ names (".Trash") become plain IMAP folder names.
    auto folder = [](const std::string& f) { return f[0] == '.' ? f.substr(1) : f; };
    o.trash_folder = folder(profile.trash_folder);
    o.sent_folder = folder(profile.sent_folder);
    *password = o.password;
    o.times = profile.times;
    // A store that failed is handed back all the same: a store of several
    // tries its server again at each walk.
    return open_imap_store(std::move(o), (flags & MAPI_FORCE_DOWNLOAD) != 0, out);
  }
  MaildirStore::Options o;
  o.root = profile.maildir_path();
  o.trash_folder = profile.trash_folder;
  o.sent_folder = profile.sent_folder;
  auto store = std::make_unique<MaildirStore>(o);
  uint32_t rc = store->open() == SUCCESS_SUCCESS ? SUCCESS_SUCCESS : MAPI_E_LOGIN_FAILURE;
  *out = std::move(store);
  return rc;
}

}  // namespace

uint32_t Session::open(const Profile& profile, const std::string& password, FLAGS flags,
                       std::unique_ptr<Session>* out) {
  std::unique_ptr<Store> store;
  std::string kept;
  std::vector<std::pair<std::string, uint32_t>> failed;
  if (profile.stores.empty()) {
    uint32_t rc = open_store(profile, password, flags, &store, &kept);
    if (rc != SUCCESS_SUCCESS) return rc;
  } else {
    std::vector<CompositeStore::Member> members;
    uint32_t first_failure = SUCCESS_SUCCESS;
    for (const Profile& p : profile.stores) {
      std::unique_ptr<Store> s;
      std::string ignored;
      uint32_t rc = open_store(p, password, flags, &s, &ignored);
      std::fill(ignored.begin(), ignored.end(), '\0');
      if (rc != SUCCESS_SUCCESS) {
        failed.emplace_back(p.name, rc);
        if (first_failure == SUCCESS_SUCCESS || rc == MAPI_E_NETWORK_FAILURE) first_failure = rc;
      }
      // Only a store that cannot even be made (the network module is
      // missing) is left out; one that failed to open is tried again.
      if (s) members.push_back({p.name, std::move(s)});
    }
    // The others are read all the same; with none open there is no session.
    if (failed.size() == profile.stores.size()) return first_failure;
    store = std::make_unique<CompositeStore>(std::move(members));
  }
  out->reset(new Session(profile, std::move(store)));
  (*out)->m_failed_stores = std::move(failed);
  (*out)->m_password = std::move(kept);
  // An SMTP transport may want the password even when the store does not.
  if ((*out)->m_password.empty()) (*out)->m_password = password;
  if ((*out)->m_password.empty() && !profile.password_command.empty() &&
      profile.transport.rfind("smtp", 0) == 0)
    run_for_output(profile.password_command, &(*out)->m_password);
  return SUCCESS_SUCCESS;
}

uint32_t Session::find_next(const char* type, const char* seed, FLAGS flags, char* out_id) {
  if (out_id == nullptr) return MAPI_E_FAILURE;
  FindQuery q;
  q.message_type = type ? type : "";
  q.unread_only = (flags & MAPI_UNREAD_ONLY) != 0;
  std::string id;
  // A new walk keeps only the envelopes the last one used: those of the
  // messages that are still to be found.
  if (seed == nullptr || *seed == '\0') {
    for (auto it = m_envelopes.begin(); it != m_envelopes.end();) {
      if (!it->second.used) {
        m_store->envelope_kept(it->first, false);
        it = m_envelopes.erase(it);
      } else {
        it->second.used = false;
        ++it;
      }
    }
  }
  uint32_t rc = m_store->find_next(q, seed ? seed : "", &id);
  if (rc != SUCCESS_SUCCESS) return rc;
  // The caller's buffer is at least 512 bytes; ours are at most 64.
  std::memcpy(out_id, id.c_str(), id.size() + 1);
  return SUCCESS_SUCCESS;
}

uint32_t Session::read(const char* id, FLAGS flags, lpMapiMessage* out) {
  if (id == nullptr || *id == '\0' || out == nullptr) return MAPI_E_INVALID_MESSAGE;
  bool envelope = (flags & MAPI_ENVELOPE_ONLY) != 0;
  std::string raw;
  StoreEntry entry;
  // Reading and marking read are one call's time on a network store.
  std::optional<LinkCall> call;
  if (LinkBudget* b = m_store->link_budget()) call.emplace(*b);
  uint32_t rc;
  // An envelope parsed before serves again, with the state the store has
  // now, when the store's messages never change under their identifiers.
  bool stable = envelope && m_store->listed_entry(id, &entry);
  MessageContent content;
  bool cached = false;
  if (stable) {
    auto hit = m_envelopes.find(id);
    if (hit != m_envelopes.end() && unpack_message(hit->second.packed, &content)) {
      hit->second.used = true;
      cached = true;
    }
  }
  if (!cached) {
    rc = m_store->read_raw(id, envelope ? ReadPart::HeadersOnly : ReadPart::Whole, &raw, &entry);
    if (rc != SUCCESS_SUCCESS) return rc;
    content = parse_message(raw, envelope);
    // A store that knows the files without the body names them here.
    std::vector<std::string> names;
    if (envelope && content.attachments.empty() && m_store->envelope_files(id, &names)) {
      for (std::string& n : names) {
        Attachment a;
        a.file_name = std::move(n);
        content.attachments.push_back(std::move(a));
      }
    }
    if (stable) {
      try {
        Envelope& kept = m_envelopes[id];
        kept.packed = pack_message(content);
        kept.used = true;
        m_store->envelope_kept(id, true);
      } catch (const std::bad_alloc&) {
        m_envelopes.erase(id);  // without room the envelope is parsed again next time
        m_store->envelope_kept(id, false);
      }
    }
  }
  std::vector<std::string> paths;
  if (!envelope && (flags & MAPI_SUPPRESS_ATTACH) == 0) {
    rc = m_attachments.write(content.attachments, &paths);
    if (rc != SUCCESS_SUCCESS) return rc;
  }
  if ((flags & MAPI_PEEK) == 0) {
    rc = m_store->mark_read(id);
    if (rc != SUCCESS_SUCCESS) {
      // The read has failed: nobody will ever be told of these files.
      m_attachments.discard_last(paths);
      return rc;
    }
    entry.unread = false;
  }
  auto arena = lay_out(content, entry,
                       envelope ? BodyPart::EnvelopeOnly : BodyPart::Whole, paths);
  *out = register_arena(std::move(arena));
  return SUCCESS_SUCCESS;
}

uint32_t Session::save(const MapiMessage* msg, char* id_in_out) {
  if (msg == nullptr || id_in_out == nullptr) return MAPI_E_FAILURE;
  OutgoingMessage out;
  if (!take_message(msg, &out)) return MAPI_E_INVALID_MESSAGE;
  // The store fills in the originator: the profile's user.
  out.from = {m_profile.display_name, m_profile.address};
  std::string raw;
  if (!compose_message(out, &raw, nullptr)) return MAPI_E_ATTACHMENT_NOT_FOUND;
  if (raw.empty()) return MAPI_E_FAILURE;
  std::string new_id;
  uint32_t rc = m_store->save(raw, (msg->flFlags & MAPI_UNREAD) != 0, id_in_out, &new_id);
  if (rc != SUCCESS_SUCCESS) return rc;
  std::memcpy(id_in_out, new_id.c_str(), new_id.size() + 1);
  return SUCCESS_SUCCESS;
}

uint32_t Session::remove(const char* id) {
  if (id == nullptr || *id == '\0') return MAPI_E_INVALID_MESSAGE;
  std::optional<LinkCall> call;
  if (LinkBudget* b = m_store->link_budget()) call.emplace(*b);
  // A message of a private "IPC." type is one a program saved for itself
  // (such as a probe for the user's own address), never the user's mail:
  // it goes for good, since in the deleted-items folder the user's mail
  // client would show it.
  // The type comes from the envelope kept for the message when there is
  // one, else from its headers.
  std::string type;
  StoreEntry entry;
  MessageContent content;
  auto hit = m_envelopes.find(id);
  if (hit != m_envelopes.end() && m_store->listed_entry(id, &entry) &&
      unpack_message(hit->second.packed, &content)) {
    type = std::move(content.envelope.message_type);
  } else {
    std::string headers;
    if (m_store->read_raw(id, ReadPart::HeadersOnly, &headers, &entry) == SUCCESS_SUCCESS)
      type = message_type_of(headers);
  }
  if (strncasecmp(type.c_str(), "IPC.", 4) == 0) return m_store->erase(id);
  return m_store->remove(id);
}

uint32_t Session::send(const MapiMessage* msg, FLAGS flags, HWND owner) {
  OutgoingMessage out;
  if (!take_message(msg, &out)) return MAPI_E_INVALID_MESSAGE;
  out.from = {m_profile.display_name, m_profile.address};
  if ((flags & MAPI_DIALOG) == 0) {
    if (msg == nullptr) return MAPI_E_INVALID_MESSAGE;
    return deliver(out);
  }
  ComposeFields fields;
  std::vector<Address> lists[3];
  for (const Recipient& r : out.recipients) {
    if (r.cls == RecipClass::Orig) continue;
    lists[r.cls == RecipClass::Cc ? 1 : r.cls == RecipClass::Bcc ? 2 : 0].push_back(r.who);
  }
  fields.to = format_address_list(lists[0]);
  fields.cc = format_address_list(lists[1]);
  fields.bcc = format_address_list(lists[2]);
  fields.subject = out.subject;
  fields.body = out.note_text;
  return run_compose_dialog(owner, fields, [&](const ComposeFields& typed) -> uint32_t {
    OutgoingMessage o = out;
    o.subject = typed.subject;
    o.note_text = typed.body;
    o.recipients.clear();
    const std::pair<const std::string*, RecipClass> parts[] = {
        {&typed.to, RecipClass::To}, {&typed.cc, RecipClass::Cc}, {&typed.bcc, RecipClass::Bcc}};
    for (const auto& [text, cls] : parts)
      for (Address& a : parse_address_list(*text)) o.recipients.push_back({cls, std::move(a)});
    return deliver(o);
  });
}

uint32_t Session::deliver(const OutgoingMessage& out) {
  std::vector<std::string> addresses;
  for (const Recipient& r : out.recipients) {
    if (r.cls == RecipClass::Orig) continue;
    if (r.who.address.empty()) return MAPI_E_UNKNOWN_RECIPIENT;
    addresses.push_back(r.who.address);
  }
  if (addresses.empty()) return MAPI_E_INVALID_RECIPS;
  std::string copy, wire;
  if (!compose_message(out, &copy, &wire)) return MAPI_E_ATTACHMENT_NOT_FOUND;
  SendContext ctx{m_profile.transport, m_profile.address, m_password,
                  m_profile.trusted_certificate, m_profile.times};
  uint32_t rc = send_message(ctx, addresses, wire);
  if (rc != SUCCESS_SUCCESS) return rc;
  // The copy keeps the Bcc line, as the sender's own record. Failing to
  // keep it does not undo a delivery that has happened.
  m_store->keep_sent(copy);
  return SUCCESS_SUCCESS;
}

}  // namespace pbmapi
