/*
 * Builds the texts and the recipient list of a reply from a read message, sharing no state between
 * calls. ReplyQuote makes the header text that ReplyNote then joins to the body and cuts to size,
 * while FillReplyAllRecipients fills a block the caller supplies. Strings are returned as copies,
 * but recipient entries only borrow the message's pointers.
 */
#include "read/ReplyComposer.h"

#include <algorithm>
#include <cstring>

#include "win/windows.h"

namespace {

// Only entries of class cls are joined. One without a name still gets its separator, so "Ann",
// null, "Bob" gives "Ann;;Bob".
void append_names(std::string* out, const MapiMessage& msg, ULONG cls) {
  bool first = true;
  for (ULONG i = 0; i < msg.nRecipCount; ++i) {
    const MapiRecipDesc& r = msg.lpRecips[i];
    if (r.ulRecipClass != cls) continue;
    if (!first) *out += ';';
    first = false;
    if (r.lpszName) *out += r.lpszName;
  }
}

bool has_class(const MapiMessage& msg, ULONG cls) {
  for (ULONG i = 0; i < msg.nRecipCount; ++i)
    if (msg.lpRecips[i].ulRecipClass == cls) return true;
  return false;
}

// The sender as a To recipient; an empty entry when the message has none.
MapiRecipDesc sender_entry(const MapiMessage& msg) {
  MapiRecipDesc e = {};
  if (const MapiRecipDesc* o = msg.lpOriginator) {
    e.ulReserved = o->ulReserved;
    e.lpszName = o->lpszName;
    e.lpszAddress = o->lpszAddress;
    e.ulEIDSize = o->ulEIDSize;
    e.lpEntryID = o->lpEntryID;
  }
  // Set even when there is no sender, so the empty entry still counts as a To recipient.
  e.ulRecipClass = MAPI_TO;
  return e;
}

// True for the second and later bytes of a UTF-8 character: in 0xC3 0xA9, 0xA9 & 0xC0 is 0x80,
// while the lead byte gives 0xC0.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ReplySubject(const char* subject) {
  std::string s = subject ? subject : "";
  if (s.compare(0, 3, "RE:") == 0) return s;
  // Only the three prefix characters are swapped, so "FW: Plan" becomes "RE: Plan" and "FW:Plan"
  // becomes "RE:Plan".
  if (s.compare(0, 3, "FW:") == 0) return "RE:" + s.substr(3);
  return "RE: " + s;
}

std::string ReplyQuote(const MapiMessage& msg, const char* dateText) {
  std::string q = "\n\n----------";
  q += "\nDate:\t\t";
  q += dateText ? dateText : "";
  q += "\nFrom:\t\t";
  if (msg.lpOriginator && msg.lpOriginator->lpszName) q += msg.lpOriginator->lpszName;
  q += "\nTo:\t\t";
  append_names(&q, msg, MAPI_TO);
  if (has_class(msg, MAPI_CC)) {
    q += "\nCopy:\t\t";
    append_names(&q, msg, MAPI_CC);
  }
  q += "\nSubject: \t";
  if (msg.lpszSubject) q += msg.lpszSubject;
  q += "\n\n\n";
  return q;
}

std::string ReplyNote(std::string_view quote, std::string_view body, size_t limit,
                      std::string_view marker) {
  std::string note;
  note.reserve(quote.size() + body.size());
  note.append(quote);
  note.append(body);
  std::replace(note.begin() + static_cast<std::ptrdiff_t>(quote.size()), note.end(), '\0', ' ');
  // A line feed counts twice: "a\nb" is 3 bytes long but costs 4.
  auto cost = [](std::string_view t) { return t.size() + std::count(t.begin(), t.end(), '\n'); };
  if (cost(note) <= limit) return note;
  // The comparison comes first because the sizes are unsigned and the subtraction would wrap.
  size_t budget = limit > cost(marker) ? limit - cost(marker) : 0;
  size_t end = 0, used = 0;
  while (end < note.size()) {
    size_t step = note[end] == '\n' ? 2 : 1;
    if (used + step > budget) break;
    used += step;
    ++end;
  }
  // Never inside a character: back to the start of the one cut through.
  while (end > 0 && end < note.size() && is_continuation(note[end])) --end;
  // A cut at a line end reads better, when one is near.
  size_t line = note.rfind('\n', end > 0 ? end - 1 : 0);
  // The line feed is kept. With end at 1000, one at 900 moves the cut to 901 (99 bytes lost); one
  // at 700 would lose 299, so the cut stays.
  if (line != std::string::npos && line + 1 < end && end - (line + 1) <= 256) end = line + 1;
  note.resize(end);
  note.append(marker);
  return note;
}

ULONG FillReplyAllRecipients(const MapiMessage& msg, const MapiRecipDesc& own, int forceTo,
                             MapiRecipDesc* block, bool* ownFound) {
  // Without a known own name nothing matches, and the sender goes in at the end.
  bool removal = own.lpszName != nullptr && own.lpszName[0] != '\0';
  bool found = false;
  ULONG n = msg.nRecipCount;
  for (ULONG i = 0; i < n; ++i) {
    const MapiRecipDesc& r = msg.lpRecips[i];
    MapiRecipDesc& e = block[i];
    // Only display names are compared: the store may spell the user's
    // address differently from the way senders do.
    if (removal && r.lpszName && r.lpszName[0] && lstrcmpi(r.lpszName, own.lpszName) == 0) {
      e = sender_entry(msg);
      found = true;
      continue;
    }
    e = {};
    e.ulReserved = r.ulReserved;
    e.lpszName = r.lpszName;
    e.lpszAddress = r.lpszAddress;
    e.ulEIDSize = r.ulEIDSize;
    e.lpEntryID = r.lpEntryID;
    e.ulRecipClass = forceTo ? MAPI_TO : r.ulRecipClass;
  }
  if (ownFound) *ownFound = found;
  // Of three recipients, a match gives 3 entries; no match gives 4, with the sender in block[3].
  if (found) return n;
  block[n] = sender_entry(msg);
  return n + 1;
}

std::string ReplyAddressFailureText(bool unknownSelf, bool noHandle, bool noPointer) {
  std::string t = "Could Not Process Reply Addresses";
  if (unknownSelf) t += "; Don't know myself";
  if (noHandle) t += "; No mem handle";
  if (noPointer) t += "; No mem pointer";
  return t;
}
