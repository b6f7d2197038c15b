/*
 * Translates between the provider's message records and Simple MAPI's C structures. Outward,
 * lay_out builds a MapiMessage whose texts and arrays are taken from one MessageArena, and returns
 * that arena as the owner. Inward, take_message copies a caller's structure into an
 * OutgoingMessage, so nothing there points into the caller's memory afterwards. The entry id
 * written by fill_recip is the form that recipient_address reads back.
 */
#include "MessageLayout.h"

#include <strings.h>

#include <ctime>

#include "mapi.h"

namespace pbmapi {

namespace {

void fill_recip(MessageArena& a, MapiRecipDesc* d, ULONG cls, const Address& who) {
  d->ulReserved = 0;
  d->ulRecipClass = cls;
  // A nameless sender or recipient shows its address as the name.
  d->lpszName = a.copy(who.name.empty() ? who.address : who.name);
  d->lpszAddress = a.copy(who.address);
  // Our entry id is the address in the usual "type:address" form, so a
  // caller that copies only the entry id into a reply still reaches it.
  if (!who.address.empty()) {
    std::string eid = "SMTP:" + who.address;
    d->ulEIDSize = static_cast<ULONG>(eid.size());
    d->lpEntryID = a.bytes(eid.data(), eid.size());
  }
}

std::string text_or_empty(const char* s) { return s ? s : ""; }

}  // namespace

// Gives local time to the minute, such as "2024/03/05 14:07"; these 16 characters fit the buffer
// easily.
std::string format_received(int64_t seconds) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  localtime_r(&t, &tm);
  char buf[32];
  strftime(buf, sizeof buf, "%Y/%m/%d %H:%M", &tm);
  return buf;
}

// paths runs parallel to the attachments: paths[i] is the file holding attachment i. It may be
// shorter or empty, and the files past its end get no path.
std::unique_ptr<MessageArena> lay_out(const MessageContent& c, const StoreEntry& entry,
                                      BodyPart body, const std::vector<std::string>& paths) {
  auto arena = std::make_unique<MessageArena>();
  MessageArena& a = *arena;
  MapiMessage* m = a.message();
  const MessageEnvelope& env = c.envelope;
  m->lpszSubject = a.copy(env.subject);
  // Null rather than an empty text tells the caller that the body was not asked for.
  m->lpszNoteText = body == BodyPart::Whole ? a.copy(c.note_text) : nullptr;
  m->lpszMessageType = a.copy(env.message_type);
  m->lpszDateReceived = a.copy(format_received(entry.received));
  m->lpszConversationID = env.conversation_id.empty() ? nullptr : a.copy(env.conversation_id);
  m->flFlags = (entry.unread ? MAPI_UNREAD : 0) |
               (env.receipt_requested ? MAPI_RECEIPT_REQUESTED : 0);
  // There is always an originator record, empty when the message names
  // nobody, since callers read its name without looking.
  m->lpOriginator = a.array<MapiRecipDesc>(1);
  fill_recip(a, m->lpOriginator, MAPI_ORIG, env.from);
  m->nRecipCount = static_cast<ULONG>(env.recipients.size());
  m->lpRecips = a.array<MapiRecipDesc>(env.recipients.size());
  for (size_t i = 0; i < env.recipients.size(); ++i)
    fill_recip(a, &m->lpRecips[i], static_cast<ULONG>(env.recipients[i].cls),
               env.recipients[i].who);
  // An envelope lists the files the store could tell, without paths.
  {
    m->nFileCount = static_cast<ULONG>(c.attachments.size());
    m->lpFiles = a.array<MapiFileDesc>(c.attachments.size());
    for (size_t i = 0; i < c.attachments.size(); ++i) {
      MapiFileDesc& f = m->lpFiles[i];
      const Attachment& at = c.attachments[i];
      // MAPI's field is unsigned, so "no position" is all bits set.
      f.nPosition = at.position < 0 ? static_cast<ULONG>(-1) : static_cast<ULONG>(at.position);
      f.lpszPathName = i < paths.size() ? a.copy(paths[i]) : nullptr;
      std::string shown = at.file_name;
      // Falls back to the last part of the path: "/tmp/x/a.txt" gives "a.txt". Without a slash,
      // npos + 1 wraps to 0 and the whole path is used.
      if (shown.empty() && i < paths.size()) shown = paths[i].substr(paths[i].rfind('/') + 1);
      f.lpszFileName = shown.empty() ? nullptr : a.copy(shown);
    }
  }
  return arena;
}

std::string recipient_address(const MapiRecipDesc& r) {
  std::string addr = text_or_empty(r.lpszAddress);
  // The size must exceed the five-character prefix, and the upper limit bounds how much caller
  // memory is read. The id need not end in a zero, so its length is used.
  if (addr.empty() && r.lpEntryID != nullptr && r.ulEIDSize > 5 && r.ulEIDSize < 4096) {
    std::string eid(static_cast<const char*>(r.lpEntryID), r.ulEIDSize);
    if (strncasecmp(eid.c_str(), "SMTP:", 5) == 0) addr = eid;
  }
  if (strncasecmp(addr.c_str(), "SMTP:", 5) == 0) addr = addr.substr(5);
  return addr;
}

// A null message is accepted and gives an empty one. False means a count above zero came with no
// array, which is tested before an element is read.
bool take_message(const MapiMessage* in, OutgoingMessage* out) {
  *out = OutgoingMessage{};
  if (in == nullptr) return true;
  if ((in->nRecipCount > 0 && in->lpRecips == nullptr) ||
      (in->nFileCount > 0 && in->lpFiles == nullptr))
    return false;
  out->subject = text_or_empty(in->lpszSubject);
  out->note_text = text_or_empty(in->lpszNoteText);
  out->message_type = text_or_empty(in->lpszMessageType);
  out->receipt_requested = (in->flFlags & MAPI_RECEIPT_REQUESTED) != 0;
  for (ULONG i = 0; i < in->nRecipCount; ++i) {
    const MapiRecipDesc& r = in->lpRecips[i];
    Recipient rec;
    // RecipClass uses MAPI's numbers 0 to 3, so the cast is direct; a larger class is taken as To.
    rec.cls = r.ulRecipClass <= MAPI_BCC ? static_cast<RecipClass>(r.ulRecipClass)
                                         : RecipClass::To;
    rec.who.name = text_or_empty(r.lpszName);
    rec.who.address = recipient_address(r);
    out->recipients.push_back(std::move(rec));
  }
  for (ULONG i = 0; i < in->nFileCount; ++i) {
    const MapiFileDesc& f = in->lpFiles[i];
    // An entry without a path names nothing to attach and is skipped, so files may end up shorter
    // than nFileCount.
    if (f.lpszPathName == nullptr || *f.lpszPathName == '\0') continue;
    out->files.push_back({f.lpszPathName, text_or_empty(f.lpszFileName)});
  }
  return true;
}

}  // namespace pbmapi
