#include "read/OwnAddress.h"

#include <cstring>

#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "win/windows.h"

MapiRecipDesc OwnIdentity = {};

namespace {

constexpr int kMsgIdSize = 512;
// A store full of leftover probes is not emptied in one go: enough to
// clear what crashed runs leave, bounded so that a store that refuses to
// delete cannot hold the reply up.
constexpr int kMostProbesCleared = 64;

// Unlocks and frees the global block behind a pointer GlobalLock gave.
void release_block(void* p) {
  if (p == nullptr) return;
  HGLOBAL h = GlobalHandle(p);
  if (h == nullptr) return;
  GlobalUnlock(h);
  GlobalFree(h);
}

// A new zeroed, locked global block of `size` bytes, or null.
void* new_block(DWORD size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (h == nullptr) return nullptr;
  void* p = GlobalLock(h);
  if (p == nullptr) GlobalFree(h);
  return p;
}

char* copy_text(char* old, const char* from) {
  release_block(old);
  const char* text = from ? from : "";
  auto* p = static_cast<char*>(new_block(static_cast<DWORD>(std::strlen(text) + 1)));
  if (p != nullptr) std::strcpy(p, text);
  return p;
}

void fill_identity(MapiRecipDesc* id, const MapiRecipDesc& o) {
  id->ulReserved = o.ulReserved;
  id->ulRecipClass = o.ulRecipClass;
  id->lpszName = copy_text(id->lpszName, o.lpszName);
  id->lpszAddress = copy_text(id->lpszAddress, o.lpszAddress);
  release_block(id->lpEntryID);
  id->lpEntryID = nullptr;
  id->ulEIDSize = 0;
  if (o.ulEIDSize != 0 && o.lpEntryID != nullptr) {
    id->lpEntryID = new_block(o.ulEIDSize);
    if (id->lpEntryID != nullptr) {
      id->ulEIDSize = o.ulEIDSize;
      std::memcpy(id->lpEntryID, o.lpEntryID, o.ulEIDSize);
    }
  }
}

// The message behind `id` when it is a probe (its type exactly ours: the
// store's search ignores case), else null. Peeked, so nothing is marked.
lpMapiMessage read_probe(char* id) {
  lpMapiMessage msg = nullptr;
  if (MapiCall(MapiFns.MAPIReadMail, lhSession, ULONG_PTR(0), id, FLAGS(MAPI_PEEK), ULONG(0),
               &msg) != SUCCESS_SUCCESS)
    return nullptr;
  if (msg != nullptr && msg->lpszMessageType != nullptr &&
      std::strcmp(msg->lpszMessageType, kWhoAmIType) == 0)
    return msg;
  if (msg != nullptr) MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(msg));
  return nullptr;
}

// Walks the probes of the store. For each one, `take` may use the message
// (freed here afterwards) and says whether the walk goes on; every probe
// seen is deleted. The walk starts again from the front after a delete,
// since the deleted message can no longer serve as the seed.
template <typename Take>
void walk_probes(Take&& take) {
  char seed[kMsgIdSize] = "";
  char found[kMsgIdSize] = "";
  char type[sizeof kWhoAmIType];
  std::memcpy(type, kWhoAmIType, sizeof kWhoAmIType);
  for (int n = 0; n < kMostProbesCleared; ++n) {
    found[0] = '\0';
    if (MapiCall(MapiFns.MAPIFindNext, lhSession, ULONG_PTR(0), type, seed, FLAGS(0), ULONG(0),
                 found) != SUCCESS_SUCCESS)
      return;
    lpMapiMessage msg = read_probe(found);
    if (msg == nullptr) {
      std::memcpy(seed, found, sizeof seed);
      continue;
    }
    bool more = take(*msg);
    MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(msg));
    if (MapiCall(MapiFns.MAPIDeleteMail, lhSession, ULONG_PTR(0), found, FLAGS(0), ULONG(0)) ==
        SUCCESS_SUCCESS)
      seed[0] = '\0';
    else
      std::memcpy(seed, found, sizeof seed);
    if (!more) return;
  }
}

}  // namespace

int DiscoverOwnAddress(MapiRecipDesc* pIdentity) {
  if (pIdentity == nullptr || !bLoggedOn) return 0;
  // Probes that a run left behind (ended between its save and its
  // delete) would answer in place of ours, possibly for another profile.
  walk_probes([](const MapiMessage&) { return true; });

  char subject[] = "WhoAmI message";
  char note[] = "Test";
  char type[sizeof kWhoAmIType];
  std::memcpy(type, kWhoAmIType, sizeof kWhoAmIType);
  char anybody[] = "Anybody";
  MapiRecipDesc to = {};
  to.ulRecipClass = MAPI_TO;
  to.lpszName = anybody;
  MapiMessage probe = {};
  probe.lpszSubject = subject;
  probe.lpszNoteText = note;
  probe.lpszMessageType = type;
  probe.nRecipCount = 1;
  probe.lpRecips = &to;
  char saved[kMsgIdSize] = "";
  if (MapiCall(MapiFns.MAPISaveMail, lhSession, ULONG_PTR(0), &probe, FLAGS(0), ULONG(0), saved) !=
      SUCCESS_SUCCESS)
    return 0;

  int filled = 0;
  walk_probes([&](const MapiMessage& m) {
    if (m.lpOriginator == nullptr) return true;
    fill_identity(pIdentity, *m.lpOriginator);
    filled = 1;
    return false;
  });
  // A probe the walk could not read goes by the identifier the store gave
  // it.
  if (!filled && saved[0] != '\0')
    MapiCall(MapiFns.MAPIDeleteMail, lhSession, ULONG_PTR(0), saved, FLAGS(0), ULONG(0));
  return filled;
}
