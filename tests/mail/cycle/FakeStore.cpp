/*
 * Keeps one static store and puts five functions into MapiFns that work on it. Messages are
 * searched by id in list order, and each call is counted before its result is decided, so failed
 * calls count too. Envelopes made by read_mail stay registered until free_buffer or ResetStore
 * deletes them. ResetStore must run before a test uses MapiFns, because it is what binds the
 * functions.
 */
#include "FakeStore.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "mail/MapiBinding.h"

namespace fake {

namespace {

constexpr LHANDLE kSession = 0x5151;

// One envelope and the texts it points at, handed out as one block.
struct Envelope {
  MapiMessage msg{};
  MapiRecipDesc originator{};
  std::vector<MapiRecipDesc> recips;
  StoreMsg copy;
};

// Addresses of the envelopes not yet freed; free_buffer checks a pointer here before it deletes
// anything.
std::set<void*>& handed_out() {
  static std::set<void*> s;
  return s;
}

ULONG logon(ULONG_PTR, char* profile, char* password, FLAGS flags, ULONG, LPLHANDLE session) {
  ++S().logons;
  S().last_logon_flags = flags;
  S().last_profile = profile ? profile : "(null)";
  S().last_password = password ? password : "(null)";
  // Runs before logon_result is read, so the hook can still decide how this very logon ends.
  if (S().during_logon) S().during_logon();
  if (S().logon_result != SUCCESS_SUCCESS) return S().logon_result;
  *session = kSession;
  return SUCCESS_SUCCESS;
}

ULONG logoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
  ++S().logoffs;
  return SUCCESS_SUCCESS;
}

ULONG find_next(LHANDLE session, ULONG_PTR, char*, char* seed, FLAGS, ULONG, char* out) {
  ++S().findnexts;
  if (!seed || !*seed) ++S().full_scans;
  if (!S().findnext_script.empty()) {
    ULONG r = S().findnext_script.front();
    S().findnext_script.pop_front();
    // A scripted success only uses up its entry: the normal search below still runs and may end in
    // MAPI_E_NO_MESSAGES.
    if (r != SUCCESS_SUCCESS) return r;
  }
  if (session != kSession) return MAPI_E_INVALID_SESSION;
  size_t start = 0;
  if (seed && *seed) {
    auto it = std::find_if(S().msgs.begin(), S().msgs.end(), [&](const StoreMsg& m) { return m.id == seed; });
    // Starts just after the seed, read or unread: with messages a, b, c and seed b, start is 2. A
    // seed no longer in the list starts at the end, so the walk finds nothing instead of beginning
    // again.
    start = it == S().msgs.end() ? S().msgs.size() : size_t(it - S().msgs.begin()) + 1;
  }
  for (size_t i = start; i < S().msgs.size(); ++i) {
    if (!S().msgs[i].unread) continue;
    std::strcpy(out, S().msgs[i].id.c_str());
    return SUCCESS_SUCCESS;
  }
  return MAPI_E_NO_MESSAGES;
}

ULONG read_mail(LHANDLE, ULONG_PTR, char* id, FLAGS flags, ULONG, lpMapiMessage* out) {
  ++S().reads;
  S().last_read_flags = flags;
  if (std::count(S().unreadable.begin(), S().unreadable.end(), id)) return MAPI_E_INVALID_MESSAGE;
  auto it = std::find_if(S().msgs.begin(), S().msgs.end(), [&](const StoreMsg& m) { return m.id == id; });
  if (it == S().msgs.end()) return MAPI_E_INVALID_MESSAGE;
  auto* e = new Envelope;
  // The envelope's pointers lead into this copy, so marking or deleting the message in the store
  // leaves an envelope already handed out unchanged.
  e->copy = *it;
  e->originator.ulRecipClass = MAPI_ORIG;
  e->originator.lpszName = e->copy.from.data();
  for (auto& name : e->copy.to) {
    MapiRecipDesc r{};
    r.ulRecipClass = MAPI_TO;
    r.lpszName = name.data();
    e->recips.push_back(r);
  }
  e->msg.lpszSubject = e->copy.subject.empty() ? nullptr : e->copy.subject.data();
  e->msg.lpszMessageType = e->copy.type.data();
  e->msg.lpszDateReceived = e->copy.date.data();
  e->msg.flFlags = (e->copy.unread ? MAPI_UNREAD : 0) | (e->copy.receipt ? MAPI_RECEIPT_REQUESTED : 0);
  e->msg.lpOriginator = &e->originator;
  e->msg.nRecipCount = static_cast<ULONG>(e->recips.size());
  // Taken only after the last push_back, which could have moved the array.
  e->msg.lpRecips = e->recips.empty() ? nullptr : e->recips.data();
  e->msg.nFileCount = static_cast<ULONG>(e->copy.files);
  *out = &e->msg;  // the first member, so the envelope's address
  handed_out().insert(e);
  ++S().outstanding;
  return SUCCESS_SUCCESS;
}

ULONG free_buffer(void* p) {
  // Erasing first makes a second free of the same pointer find nothing: it is counted in bad_frees
  // and never reaches the delete.
  if (!handed_out().erase(p)) {
    ++S().bad_frees;
    return MAPI_E_FAILURE;
  }
  delete static_cast<Envelope*>(p);
  --S().outstanding;
  return SUCCESS_SUCCESS;
}

}  // namespace

Store& S() {
  static Store s;
  return s;
}

void ResetStore() {
  // Envelopes a test left unfreed are deleted here, before the set that holds their addresses is
  // cleared.
  for (void* p : handed_out()) delete static_cast<Envelope*>(p);
  handed_out().clear();
  S() = Store{};
  MapiFns = MapiFunctions{};
  MapiFns.MAPILogon = logon;
  MapiFns.MAPILogoff = logoff;
  MapiFns.MAPIFindNext = find_next;
  MapiFns.MAPIReadMail = read_mail;
  MapiFns.MAPIFreeBuffer = free_buffer;
}

void AddMessage(const std::string& id, const std::string& from, const std::string& subject,
                const std::string& date) {
  StoreMsg m;
  m.id = id;
  m.from = from;
  m.subject = subject;
  m.date = date;
  S().msgs.push_back(m);
}

void MarkRead(const std::string& id) {
  for (auto& m : S().msgs)
    if (m.id == id) m.unread = false;
}

void Delete(const std::string& id) {
  S().msgs.erase(std::remove_if(S().msgs.begin(), S().msgs.end(), [&](const StoreMsg& m) { return m.id == id; }),
                 S().msgs.end());
}

}  // namespace fake
