/*
 * Presents a list of stores as one by rewriting identifiers: outer_id puts a store's number before
 * its own id, and split_id takes it off again to route a call. find_next steps through m_walk,
 * which build_walk fills by listing the stores through list_member and sorting what they give.
 * m_last and m_kept hold earlier lists and headers to stand in for a store that fails, so a
 * removal or marking that succeeds must pass through forget to keep them in step.
 */
#include "store/CompositeStore.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>

#include "mapi.h"
#include "net/LinkBudget.h"

namespace pbmapi {

namespace {

// Lower case makes queries that differ only in the case of the type share one list: unread
// "IPC.Note" gives "u:ipc.note". forget relies on the first letter.
std::string kind_of(const FindQuery& q) {
  std::string k = q.unread_only ? "u:" : "a:";
  for (char c : q.message_type) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

std::string hash_of(const std::string& s) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Sixteen hex digits and the closing null fill the buffer exactly.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace

// m_last is sized from m_members, since the parameter has been moved from by then; this needs
// m_members declared before m_last.
CompositeStore::CompositeStore(std::vector<Member> members)
    : m_members(std::move(members)), m_last(m_members.size()) {}

std::string CompositeStore::outer_id(size_t member, const std::string& inner) {
  std::string n = std::to_string(member + 1);
  std::string id = n + ":" + inner;
  if (id.size() <= PB_MAPI_MAX_MSGID) return id;
  // The hash cannot be turned back into the id, so m_hashed must remember it for split_id.
  id = n + "~" + hash_of(inner);
  m_hashed[id] = inner;
  return id;
}

bool CompositeStore::split_id(const std::string& id, size_t* member, std::string* inner) const {
  size_t i = 0;
  while (i < id.size() && std::isdigit(static_cast<unsigned char>(id[i]))) ++i;
  // At most three digits keeps stoul from overflowing, and refusing a leading zero leaves one
  // spelling per store. "2:17.5" gives i = 1 and n = 2, hence member 1 and inner "17.5".
  if (i == 0 || i > 3 || i >= id.size() || id[0] == '0') return false;
  size_t n = std::stoul(id.substr(0, i));
  if (n > m_members.size()) return false;
  if (id[i] == ':') {
    *inner = id.substr(i + 1);
  } else if (id[i] == '~') {
    auto it = m_hashed.find(id);
    // A hashed id resolves only in the object that made it.
    if (it == m_hashed.end()) return false;
    *inner = it->second;
  } else {
    return false;
  }
  if (inner->empty()) return false;
  *member = n - 1;
  return true;
}

uint32_t CompositeStore::list_member(size_t m, const FindQuery& query, std::vector<Found>* out) {
  out->clear();
  Store& s = *m_members[m].store;
  // One store's whole list is one call of its own time.
  std::optional<LinkCall> call;
  if (LinkBudget* b = s.link_budget()) call.emplace(*b);
  std::string seed, next;
  std::set<std::string> seen;
  for (;;) {
    uint32_t rc = s.find_next(query, seed, &next);
    if (rc == MAPI_E_NO_MESSAGES) break;
    if (rc != SUCCESS_SUCCESS) return rc;
    // A store that names a message twice, or gives no identifier, would
    // never reach its end.
    if (next.empty() || !seen.insert(next).second) break;
    std::string headers;
    StoreEntry entry;
    // A store whose listing tells the delivery time is not read for it
    // (a server's message only once, for the envelope kept below).
    if (s.listed_entry(next, &entry)) {
      // Listed before its headers are read, so a failed read costs only the kept copy and not the
      // message's place in the walk.
      out->push_back({m, next, entry.received});
      if (s.link_budget() != nullptr) {
        // A server's envelopes are kept for when it does not answer: read
        // once, with the state of each listing.
        std::string outer = outer_id(m, next);
        auto kept = m_kept.find(outer);
        if (kept != m_kept.end())
          kept->second.entry = entry;
        else if (s.read_raw(next, ReadPart::HeadersOnly, &headers, &entry) == SUCCESS_SUCCESS)
          m_kept[outer] = {std::move(headers), entry};
      }
      seed = next;
      continue;
    }
    rc = s.read_raw(next, ReadPart::HeadersOnly, &headers, &entry);
    if (rc == SUCCESS_SUCCESS) {
      out->push_back({m, next, entry.received});
      if (s.link_budget() != nullptr) m_kept[outer_id(m, next)] = {std::move(headers), entry};
    } else if (rc != MAPI_E_INVALID_MESSAGE) {
      return rc;  // a message gone meanwhile is passed over; a failure is not
    }
    seed = next;
  }
  return SUCCESS_SUCCESS;
}

// Gathers every store's part before touching m_walk, noting failures in m_failed, then sorts and
// numbers the result.
uint32_t CompositeStore::build_walk(const FindQuery& query) {
  std::string kind = kind_of(query);
  std::vector<Found> all;
  m_failed.clear();
  uint32_t first_failure = SUCCESS_SUCCESS;
  for (size_t m = 0; m < m_members.size(); ++m) {
    std::vector<Found> part;
    uint32_t rc = list_member(m, query, &part);
    if (rc == SUCCESS_SUCCESS) {
      m_last[m][kind] = part;
      if (m_members[m].store->link_budget() != nullptr) {
        // Headers are kept only for messages some last list still names.
        std::set<std::string> named;
        // All kinds of walk count here because they share m_kept: a message missing from the
        // unread list may still stand in the list of all.
        for (const auto& [k, list] : m_last[m])
          for (const Found& f : list) named.insert(outer_id(m, f.inner));
        for (auto it = m_kept.begin(); it != m_kept.end();) {
          size_t km;
          std::string inner;
          if (split_id(it->first, &km, &inner) && km == m && named.count(it->first) == 0)
            it = m_kept.erase(it);
          else
            ++it;
        }
      }
    } else {
      m_failed.emplace_back(m_members[m].name, rc);
      if (first_failure == SUCCESS_SUCCESS) first_failure = rc;
      auto it = m_last[m].find(kind);
      if (it != m_last[m].end()) part = it->second;
    }
    all.insert(all.end(), part.begin(), part.end());
  }
  // Every store failed: there is nothing current to report.
  if (m_failed.size() == m_members.size()) {
    // The old walk is not to be continued, so the next find_next asks the stores again.
    m_walk_valid = false;
    // With no stores at all this is still success, and find_next then reports no messages from the
    // empty walk.
    return first_failure;
  }
  // Each part is in its store's own order; the merge keeps it among
  // messages of one store and one delivery time.
  std::stable_sort(all.begin(), all.end(), [](const Found& a, const Found& b) {
    // Times 100 and 300 in the first store and 200 and 300 in the second come out as first,
    // second, first, second.
    if (a.received != b.received) return a.received < b.received;
    return a.member < b.member;
  });
  m_walk.clear();
  m_walk_index.clear();
  for (const Found& f : all) {
    std::string id = outer_id(f.member, f.inner);
    // An id already present is skipped, which keeps each index equal to its id's position in
    // m_walk.
    if (m_walk_index.emplace(id, m_walk.size()).second) m_walk.push_back(id);
  }
  m_walk_kind = kind;
  m_walk_valid = true;
  return SUCCESS_SUCCESS;
}

uint32_t CompositeStore::find_next(const FindQuery& query, const std::string& seed_id,
                                   std::string* out) {
  size_t member;
  std::string inner;
  if (!seed_id.empty() && !split_id(seed_id, &member, &inner)) return MAPI_E_INVALID_MESSAGE;
  bool same = m_walk_valid && m_walk_kind == kind_of(query);
  // A seed the current walk does not know, or one from another kind of query, forces a rebuild;
  // otherwise a step costs no call to a store.
  if (seed_id.empty() || !same || m_walk_index.count(seed_id) == 0) {
    uint32_t rc = build_walk(query);
    if (rc != SUCCESS_SUCCESS) return rc;
  }
  size_t next = 0;
  if (!seed_id.empty()) {
    auto it = m_walk_index.find(seed_id);
    // The rebuilt walk may lack the seed, and then there is no position to go on from.
    if (it == m_walk_index.end()) return MAPI_E_INVALID_MESSAGE;
    next = it->second + 1;
  }
  if (next >= m_walk.size()) return MAPI_E_NO_MESSAGES;
  *out = m_walk[next];
  return SUCCESS_SUCCESS;
}

uint32_t CompositeStore::read_raw(const std::string& id, ReadPart part, std::string* raw,
                                  StoreEntry* entry) {
  size_t m;
  std::string inner;
  if (!split_id(id, &m, &inner)) return MAPI_E_INVALID_MESSAGE;
  Store& s = *m_members[m].store;
  uint32_t rc = s.read_raw(inner, part, raw, entry);
  if (rc == SUCCESS_SUCCESS) {
    if (entry) entry->id = id;
    // Kept holds headers and entry together, so a read without an entry refreshes nothing.
    if (part == ReadPart::HeadersOnly && s.link_budget() != nullptr && entry)
      m_kept[id] = {*raw, *entry};
    return rc;
  }
  // A server that does not answer: its envelopes as last read.
  if (rc == MAPI_E_NETWORK_FAILURE && part == ReadPart::HeadersOnly) {
    // Only this failure is covered: any other code is passed on even when headers are kept, and so
    // is a failed read of the whole message.
    auto it = m_kept.find(id);
    if (it != m_kept.end()) {
      *raw = it->second.headers;
      if (entry) {
        *entry = it->second.entry;
        // An entry kept by list_member may carry the store's own id, so the outer one is set on
        // every answer.
        entry->id = id;
      }
      return SUCCESS_SUCCESS;
    }
  }
  return rc;
}

uint32_t CompositeStore::mark_read(const std::string& id) {
  size_t m;
  std::string inner;
  if (!split_id(id, &m, &inner)) return MAPI_E_INVALID_MESSAGE;
  uint32_t rc = m_members[m].store->mark_read(inner);
  if (rc == SUCCESS_SUCCESS) {
    auto it = m_kept.find(id);
    // The kept copy must agree, or a later answer given while the server is down would show the
    // message as unread again.
    if (it != m_kept.end()) it->second.entry.unread = false;
    forget(id, m, inner, true);
  }
  return rc;
}

uint32_t CompositeStore::save(const std::string& raw, bool unread, const std::string& replace_id,
                              std::string* new_id) {
  // Without a message to replace, m stays 0 and inner stays empty, which sends a new message to
  // the first store.
  size_t m = 0;
  std::string inner;
  if (!replace_id.empty() && !split_id(replace_id, &m, &inner)) return MAPI_E_INVALID_MESSAGE;
  if (m_members.empty()) return MAPI_E_FAILURE;
  std::string made;
  uint32_t rc = m_members[m].store->save(raw, unread, inner, &made);
  if (rc != SUCCESS_SUCCESS) return rc;
  if (!replace_id.empty()) forget(replace_id, m, inner, false);
  *new_id = outer_id(m, made);
  return SUCCESS_SUCCESS;
}

// Leaves m_walk alone, so a caller can mark or remove a message and still pass its id as the seed
// of the next step.
void CompositeStore::forget(const std::string& id, size_t member, const std::string& inner,
                            bool unread_lists_only) {
  if (!unread_lists_only) m_kept.erase(id);
  for (auto& [kind, list] : m_last[member]) {
    if (unread_lists_only && kind[0] != 'u') continue;
    std::erase_if(list, [&](const Found& f) { return f.inner == inner; });
  }
}

uint32_t CompositeStore::remove(const std::string& id) {
  size_t m;
  std::string inner;
  if (!split_id(id, &m, &inner)) return MAPI_E_INVALID_MESSAGE;
  uint32_t rc = m_members[m].store->remove(inner);
  // Only after success: a message its store failed to remove must stay in the lists.
  if (rc == SUCCESS_SUCCESS) forget(id, m, inner, false);
  return rc;
}

uint32_t CompositeStore::erase(const std::string& id) {
  size_t m;
  std::string inner;
  if (!split_id(id, &m, &inner)) return MAPI_E_INVALID_MESSAGE;
  uint32_t rc = m_members[m].store->erase(inner);
  if (rc == SUCCESS_SUCCESS) forget(id, m, inner, false);
  return rc;
}

bool CompositeStore::listed_entry(const std::string& id, StoreEntry* entry) {
  size_t m;
  std::string inner;
  if (!split_id(id, &m, &inner) || !m_members[m].store->listed_entry(inner, entry)) return false;
  // The store filled in its own id; callers need the one they can pass back here.
  entry->id = id;
  return true;
}

bool CompositeStore::envelope_files(const std::string& id, std::vector<std::string>* names) {
  size_t m;
  std::string inner;
  return split_id(id, &m, &inner) && m_members[m].store->envelope_files(inner, names);
}

void CompositeStore::envelope_kept(const std::string& id, bool kept) {
  size_t m;
  std::string inner;
  // An id that names no store is ignored. The store is told, but the headers in m_kept stay for
  // when its server is down.
  if (split_id(id, &m, &inner)) m_members[m].store->envelope_kept(inner, kept);
}

uint32_t CompositeStore::keep_sent(const std::string& raw) {
  // Guards the access to the first store below.
  if (m_members.empty()) return MAPI_E_FAILURE;
  return m_members[0].store->keep_sent(raw);
}

}  // namespace pbmapi
