#include "store/ImapStore.h"

#include <malloc.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

#include "LineEnds.h"
#include "MimeReader.h"
#include "mapi.h"
#include "net/TlsLink.h"
#include "store/ImapStructure.h"

namespace pbmapi {

namespace {

mailimap_search_key* simple_key(int type) {
  return mailimap_search_key_new(type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 0, nullptr, nullptr, nullptr);
}

int64_t epoch_of(const mailimap_date_time* dt) {
  if (dt == nullptr) return 0;
  struct tm tm {};
  tm.tm_mday = dt->dt_day;
  tm.tm_mon = dt->dt_month - 1;
  tm.tm_year = dt->dt_year - 1900;
  tm.tm_hour = dt->dt_hour;
  tm.tm_min = dt->dt_min;
  tm.tm_sec = dt->dt_sec;
  int zone = dt->dt_zone;  // e.g. +0100 as 100
  int sign = zone < 0 ? -1 : 1;
  zone = std::abs(zone);
  int64_t offset = sign * ((zone / 100) * 3600 + (zone % 100) * 60);
  return static_cast<int64_t>(timegm(&tm)) - offset;
}

bool stream_failed(int rc) {
  return rc == MAILIMAP_ERROR_STREAM || rc == MAILIMAP_ERROR_PARSE ||
         rc == MAILIMAP_ERROR_CONNECTION_REFUSED || rc == MAILIMAP_ERROR_MEMORY;
}

// The set of UIDs (sorted, without duplicates) as ranges: a folder read in
// order asks for "1:5000" rather than five thousand numbers.
mailimap_set* set_of(const std::vector<uint32_t>& uids) {
  mailimap_set* set = mailimap_set_new_empty();
  for (size_t i = 0; i < uids.size();) {
    size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
    if (i == j) mailimap_set_add_single(set, uids[i]);
    else mailimap_set_add_interval(set, uids[i], uids[j]);
    i = j + 1;
  }
  return set;
}

// A fetch of this many messages or more hands its freed memory back.
constexpr size_t kTrimAfterMessages = 256;

// Headers of envelopes the session holds are let go in batches of this
// many bytes, and at the start of each walk.
constexpr size_t kLetGoBytes = 512 * 1024;

LinkLimits imap_limits() {
  LinkLimits l;
  l.literals = true;
  return l;
}

}  // namespace

uint32_t open_imap_store(ImapStore::Options options, bool walk_once, std::unique_ptr<Store>* out) {
  auto store = std::make_unique<ImapStore>(std::move(options));
  // The logon is one call: opening and the first walk share its time.
  LinkCall call(*store->link_budget());
  uint32_t rc = store->open();
  if (rc == SUCCESS_SUCCESS && walk_once) {
    FindQuery unread;
    unread.unread_only = true;
    std::string first;
    rc = store->find_next(unread, "", &first);
    if (rc == MAPI_E_NO_MESSAGES) rc = SUCCESS_SUCCESS;
  }
  *out = std::move(store);
  return rc;
}

ImapStore::ImapStore(Options options)
    : m_options(std::move(options)),
      m_budget(m_options.times, imap_limits()),
      m_server("imap:" + m_options.target.host + ":" + std::to_string(m_options.target.port)) {}

ImapStore::~ImapStore() {
  drop();
  // The password goes with the session.
  std::fill(m_options.password.begin(), m_options.password.end(), '\0');
}

void ImapStore::drop() {
  if (m_imap != nullptr) {
    mailimap_free(m_imap);
    m_imap = nullptr;
  }
  m_walk_valid = false;
  forget_search();
}

void ImapStore::command() {
  // News of other clients that came with the last answer (flags,
  // expunges) makes the last search stale; new messages show in EXISTS.
  if (news()) forget_search();
  ++m_commands;
  m_budget.begin_command();
}

uint32_t ImapStore::link_failed() {
  drop();
  if (m_budget.fault() == LinkFault::TimedOut) note_timeout(m_server, m_options.times.retry_ms);
  return MAPI_E_NETWORK_FAILURE;
}

uint32_t ImapStore::result(int rc, uint32_t refused) {
  if (rc == MAILIMAP_NO_ERROR) return SUCCESS_SUCCESS;
  // Past a deadline or a limit libetpan may still call the answer a
  // refusal: what was read of it cannot be trusted either way.
  if (stream_failed(rc) || m_budget.fault() != LinkFault::None) return link_failed();
  return refused;
}

uint32_t ImapStore::open() {
  LinkCall call(m_budget);
  drop();
  // A server that let a deadline pass is left alone for its retry delay.
  if (backing_off(m_server)) return MAPI_E_NETWORK_FAILURE;
  const ImapTarget& t = m_options.target;
  mailstream* stream = open_stream(t.host, t.port, t.tls, m_options.trusted_certificate, &m_budget);
  if (stream == nullptr) return link_failed();
  m_imap = mailimap_new(0, nullptr);
  if (m_imap == nullptr) {
    mailstream_close(stream);
    return MAPI_E_INSUFFICIENT_MEMORY;
  }
  command();
  int rc = mailimap_connect(m_imap, stream);
  if (rc != MAILIMAP_NO_ERROR_NON_AUTHENTICATED && rc != MAILIMAP_NO_ERROR_AUTHENTICATED)
    return link_failed();
  if (t.tls == TlsMode::StartTls) {
    command();
    // A server without STARTTLS is refused rather than spoken to in clear.
    if (mailimap_starttls(m_imap) != MAILIMAP_NO_ERROR) return link_failed();
    if (upgrade_to_tls(m_imap->imap_stream, t.host, m_options.trusted_certificate) !=
        LinkResult::Ok)
      return link_failed();
  }
  command();
  rc = mailimap_login(m_imap, t.user.c_str(), m_options.password.c_str());
  if (rc != MAILIMAP_NO_ERROR) {
    uint32_t code = result(rc, MAPI_E_LOGIN_FAILURE);
    drop();
    return code;
  }
  // The capabilities after login are the ones that count.
  struct mailimap_capability_data* caps = nullptr;
  command();
  rc = mailimap_capability(m_imap, &caps);
  if (rc == MAILIMAP_NO_ERROR && caps) mailimap_capability_data_free(caps);
  if (m_budget.fault() != LinkFault::None) return link_failed();
  command();
  rc = mailimap_select(m_imap, t.folder.c_str());
  if (rc != MAILIMAP_NO_ERROR || m_imap->imap_selection_info == nullptr) {
    uint32_t code = result(rc, MAPI_E_LOGIN_FAILURE);
    drop();
    return code;
  }
  note_answered(m_server);
  uint32_t validity = m_imap->imap_selection_info->sel_uidvalidity;
  if (validity != m_uidvalidity) {
    m_known.clear();
    m_uidvalidity = validity;
  }
  return SUCCESS_SUCCESS;
}

uint32_t ImapStore::ensure_open() { return m_imap != nullptr ? SUCCESS_SUCCESS : open(); }

std::string ImapStore::make_id(uint32_t uid) const {
  return std::to_string(m_uidvalidity) + "." + std::to_string(uid);
}

bool ImapStore::parse_id(const std::string& id, uint32_t* uid) const {
  size_t dot = id.find('.');
  if (dot == std::string::npos) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(id.c_str(), &end, 10);
  if (end != id.c_str() + dot || v != m_uidvalidity) return false;
  unsigned long u = std::strtoul(id.c_str() + dot + 1, &end, 10);
  if (*end != '\0' || u == 0 || u > UINT32_MAX) return false;
  *uid = static_cast<uint32_t>(u);
  return true;
}

uint32_t ImapStore::open_message(const std::string& id, uint32_t* uid) {
  uint32_t rc = ensure_open();
  if (rc != SUCCESS_SUCCESS) return rc;
  return parse_id(id, uid) ? SUCCESS_SUCCESS : MAPI_E_INVALID_MESSAGE;
}

int ImapStore::add_flag(mailimap_set* set, mailimap_flag* flag) {
  mailimap_flag_list* fl = mailimap_flag_list_new_empty();
  mailimap_flag_list_add(fl, flag);
  mailimap_store_att_flags* sa = mailimap_store_att_flags_new_add_flags_silent(fl);
  command();
  int r = mailimap_uid_store(m_imap, set, sa);
  mailimap_store_att_flags_free(sa);
  return r;
}

uint32_t ImapStore::search(const FindQuery& query, std::vector<uint32_t>* uids, bool* clean,
                           uint32_t from_uid) {
  uids->clear();
  *clean = false;
  mailimap_search_key* key;
  bool saved_type = !query.message_type.empty() &&
                    strncasecmp(query.message_type.c_str(), "IPC.", 4) == 0;
  if (saved_type)
    key = mailimap_search_key_new_header(strdup(kMessageTypeHeader),
                                         strdup(query.message_type.c_str()));
  else
    key = simple_key(query.unread_only ? MAILIMAP_SEARCH_KEY_UNSEEN : MAILIMAP_SEARCH_KEY_ALL);
  if (from_uid != 0) {
    // Only the messages from that UID on ("from:*").
    mailimap_search_key* both = mailimap_search_key_new_multiple_empty();
    mailimap_search_key_multiple_add(both, key);
    mailimap_search_key_multiple_add(
        both, mailimap_search_key_new_uid(mailimap_set_new_interval(from_uid, 0)));
    key = both;
  }
  clist* found = nullptr;
  uint32_t exists_before = m_imap->imap_selection_info ? m_imap->imap_selection_info->sel_exists : 0;
  command();
  int rc = mailimap_uid_search(m_imap, nullptr, key, &found);
  // Changes made by other clients since the last command (new messages,
  // flags, expunges) are announced at the end of this one ("* n EXISTS",
  // "* n FETCH (FLAGS ...)" after "* SEARCH"), so the search did not see
  // them: a check made the moment new mail or a read is reported would
  // miss it. The server's view is now up to date; search it again.
  const mailimap_response_info* news = m_imap->imap_response_info;
  bool changed = m_imap->imap_selection_info && m_imap->imap_selection_info->sel_exists != exists_before;
  if (news && ((news->rsp_fetch_list && !clist_isempty(news->rsp_fetch_list)) ||
               (news->rsp_expunged && !clist_isempty(news->rsp_expunged))))
    changed = true;
  *clean = !changed;
  if (rc == MAILIMAP_NO_ERROR && changed) {
    mailimap_search_result_free(found);
    found = nullptr;
    command();
    rc = mailimap_uid_search(m_imap, nullptr, key, &found);
  }
  mailimap_search_key_free(key);
  uint32_t code = result(rc);
  if (code != SUCCESS_SUCCESS) return code;
  for (clistiter* it = clist_begin(found); it != nullptr; it = clist_next(it)) {
    uint32_t uid = *static_cast<uint32_t*>(clist_content(it));
    if (uid != 0) uids->push_back(uid);  // 0 is no UID
  }
  mailimap_search_result_free(found);
  // A server may name a message more than once; it is one message.
  std::sort(uids->begin(), uids->end());
  uids->erase(std::unique(uids->begin(), uids->end()), uids->end());
  if (query.unread_only && !saved_type && from_uid == 0) {
    // What the server calls unseen now is the truth for every known message.
    std::set<uint32_t> unseen(uids->begin(), uids->end());
    for (auto& [uid, k] : m_known) k.seen = unseen.count(uid) == 0;
  }
  return SUCCESS_SUCCESS;
}

uint32_t ImapStore::fetch(const std::vector<uint32_t>& uids, bool whole, std::string* body) {
  std::vector<uint32_t> wanted = uids;
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (wanted.empty()) return SUCCESS_SUCCESS;
  mailimap_set* set = set_of(wanted);
  mailimap_fetch_type* ft = mailimap_fetch_type_new_fetch_att_list_empty();
  mailimap_fetch_type_new_fetch_att_list_add(ft, mailimap_fetch_att_new_uid());
  mailimap_fetch_type_new_fetch_att_list_add(ft, mailimap_fetch_att_new_flags());
  mailimap_fetch_type_new_fetch_att_list_add(ft, mailimap_fetch_att_new_internaldate());
  mailimap_section* section = whole ? mailimap_section_new(nullptr) : mailimap_section_new_header();
  mailimap_fetch_type_new_fetch_att_list_add(ft, mailimap_fetch_att_new_body_peek_section(section));
  // With the headers comes the structure, which names the files.
  if (!whole) mailimap_fetch_type_new_fetch_att_list_add(ft, mailimap_fetch_att_new_bodystructure());
  clist* answer = nullptr;
  command();
  int rc = mailimap_uid_fetch(m_imap, set, ft, &answer);
  mailimap_fetch_type_free(ft);
  mailimap_set_free(set);
  uint32_t code = result(rc);
  if (code != SUCCESS_SUCCESS) return code;
  // What each message's answer gave; the part stays in the answer until
  // it is copied out.
  struct Answered {
    uint32_t uid = 0;
    bool seen = false;
    int64_t received = 0;
    const char* part = nullptr;
    size_t length = 0;
    std::vector<std::string> files;
    bool have_structure = false;
    Known* known = nullptr;
  };
  std::vector<Answered> answered;
  for (clistiter* it = clist_begin(answer); it != nullptr; it = clist_next(it)) {
    auto* att = static_cast<mailimap_msg_att*>(clist_content(it));
    uint32_t uid = 0;
    bool seen = false;
    int64_t received = 0;
    const char* part = nullptr;
    size_t length = 0;
    bool have_part = false;
    std::vector<std::string> files;
    bool have_structure = false;
    for (clistiter* i = clist_begin(att->att_list); i != nullptr; i = clist_next(i)) {
      auto* item = static_cast<mailimap_msg_att_item*>(clist_content(i));
      if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC && item->att_data.att_dyn) {
        clist* flags = item->att_data.att_dyn->att_list;
        for (clistiter* f = flags ? clist_begin(flags) : nullptr; f; f = clist_next(f)) {
          auto* ff = static_cast<mailimap_flag_fetch*>(clist_content(f));
          if (ff->fl_type == MAILIMAP_FLAG_FETCH_OTHER && ff->fl_flag &&
              ff->fl_flag->fl_type == MAILIMAP_FLAG_SEEN)
            seen = true;
        }
      } else if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC && item->att_data.att_static) {
        mailimap_msg_att_static* st = item->att_data.att_static;
        if (st->att_type == MAILIMAP_MSG_ATT_UID) uid = st->att_data.att_uid;
        if (st->att_type == MAILIMAP_MSG_ATT_INTERNALDATE)
          received = epoch_of(st->att_data.att_internal_date);
        if (st->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && st->att_data.att_body_section &&
            st->att_data.att_body_section->sec_body_part) {
          part = st->att_data.att_body_section->sec_body_part;
          length = st->att_data.att_body_section->sec_length;
          have_part = true;
        }
        if (st->att_type == MAILIMAP_MSG_ATT_BODYSTRUCTURE && st->att_data.att_bodystructure) {
          files = files_of_structure(st->att_data.att_bodystructure);
          have_structure = true;
        }
      }
    }
    if (uid == 0 || !have_part ||
        !std::binary_search(wanted.begin(), wanted.end(), uid)) {
      // An answer for a message not asked for is news of another client.
      forget_search();
      continue;
    }
    answered.push_back({uid, seen, received, part, length, std::move(files), have_structure});
  }
  // The entries first and the headers after them, so that the headers of
  // one fetch lie together and, once let go, give back whole pages.
  for (Answered& a : answered) a.known = &m_known[a.uid];
  for (Answered& a : answered) {
    Known& k = *a.known;
    k.seen = a.seen;
    k.received = a.received;
    if (whole) {
      if (body) body->assign(a.part, a.length);
      if (!k.fetched) k.type.clear();
    } else {
      k.headers.assign(a.part, a.length);
      k.type = message_type_of(k.headers);
      k.files = std::move(a.files);
      k.files_known = a.have_structure;
      k.fetched = true;
    }
  }
  answered.clear();
  mailimap_fetch_list_free(answer);
  // libetpan builds the whole answer in many small blocks before we keep
  // the part of each message we need; after the headers of many messages
  // (several MB at 10,000) the freed blocks lie between the kept ones, and
  // the allocator would hold those pages for good.
  if (wanted.size() >= kTrimAfterMessages) malloc_trim(0);
  return SUCCESS_SUCCESS;
}

bool ImapStore::news() const {
  const mailimap_response_info* info = m_imap ? m_imap->imap_response_info : nullptr;
  return info && ((info->rsp_fetch_list && !clist_isempty(info->rsp_fetch_list)) ||
                  (info->rsp_expunged && !clist_isempty(info->rsp_expunged)));
}

uint32_t ImapStore::exists() const {
  return m_imap && m_imap->imap_selection_info ? m_imap->imap_selection_info->sel_exists : 0;
}

bool ImapStore::matches(const FindQuery& query, uint32_t uid) {
  auto it = m_known.find(uid);
  if (it == m_known.end() || !it->second.fetched) return false;
  const Known& k = it->second;
  if (query.unread_only && k.seen) return false;
  if (query.message_type.empty()) return strncasecmp(k.type.c_str(), "IPC.", 4) != 0;
  return strcasecmp(k.type.c_str(), query.message_type.c_str()) == 0;
}

uint32_t ImapStore::find_next(const FindQuery& query, const std::string& seed_id,
                              std::string* out) {
  LinkCall call(m_budget);
  uint32_t seed = 0;
  if (!seed_id.empty() && !parse_id(seed_id, &seed)) return MAPI_E_INVALID_MESSAGE;
  bool same = m_walk_valid && m_walk_query.unread_only == query.unread_only &&
              strcasecmp(m_walk_query.message_type.c_str(), query.message_type.c_str()) == 0;
  if (seed_id.empty() || !same) {
    if (!m_letting_go.empty()) let_go();
    uint32_t rc = ensure_open();
    if (rc != SUCCESS_SUCCESS) return rc;
    std::vector<uint32_t> uids;
    // A session learns of what arrived since its last command only in the
    // answer to its next one, and a search answers from what the session
    // knew before: a NOOP first, so that new mail is found by this walk
    // rather than the next. Its answer also tells whether anything changed
    // since the last search: with no news (no flags, no expunges, the same
    // number of messages), that search's result stands and none is made.
    command();
    rc = result(mailimap_noop(m_imap));
    bool same_search = m_search_valid && !news() && exists() >= m_search_exists &&
                       m_search_query.unread_only == query.unread_only &&
                       strcasecmp(m_search_query.message_type.c_str(),
                                  query.message_type.c_str()) == 0;
    bool clean = false;
    if (rc == SUCCESS_SUCCESS) {
      if (same_search && exists() == m_search_exists) {
        uids = m_search_uids;
      } else if (same_search) {
        // Only new messages came, and a new message takes a UID above
        // every older one: the older ones answer as they did, so only the
        // UIDs past the last one found are searched.
        uint32_t from = m_search_uids.empty() ? 1 : m_search_uids.back() + 1;
        rc = search(query, &uids, &clean, from);
        if (rc == SUCCESS_SUCCESS) {
          uids.insert(uids.end(), m_search_uids.begin(), m_search_uids.end());
          std::sort(uids.begin(), uids.end());
          uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
        }
      } else {
        rc = search(query, &uids, &clean);
      }
    }
    // A connection that the server had closed while idle is opened again
    // once, within this call's time; one that timed out or went past a
    // limit is not (the same wait or the same answer would follow).
    if (rc == MAPI_E_NETWORK_FAILURE && m_budget.fault() == LinkFault::None &&
        open() == SUCCESS_SUCCESS)
      rc = search(query, &uids, &clean);
    if (rc != SUCCESS_SUCCESS) return rc;
    if (clean) {
      // The search answered for all the session knows: the next walk that
      // learns of nothing new may take its result as it is.
      m_search_exists = exists();
      m_search_query = query;
      m_search_uids = uids;
      m_search_valid = true;
    }
    std::vector<uint32_t> missing;
    for (uint32_t u : uids) {
      auto it = m_known.find(u);
      // Headers let go while the session held the envelope are fetched
      // again once it no longer does.
      if (it == m_known.end() || !it->second.fetched ||
          (it->second.headers.empty() && !it->second.held))
        missing.push_back(u);
    }
    rc = fetch(missing, false, nullptr);
    if (rc != SUCCESS_SUCCESS) return rc;
    m_walk.clear();
    for (uint32_t u : uids)
      if (matches(query, u)) m_walk.push_back(u);
    m_walk_query = query;
    m_walk_valid = true;
  }
  auto next = std::upper_bound(m_walk.begin(), m_walk.end(), seed);
  if (next == m_walk.end()) return MAPI_E_NO_MESSAGES;
  *out = make_id(*next);
  return SUCCESS_SUCCESS;
}

uint32_t ImapStore::read_raw(const std::string& id, ReadPart part, std::string* raw,
                             StoreEntry* entry) {
  LinkCall call(m_budget);
  uint32_t uid = 0;
  uint32_t rc = open_message(id, &uid);
  if (rc != SUCCESS_SUCCESS) return rc;
  auto it = m_known.find(uid);
  if (part == ReadPart::HeadersOnly && it != m_known.end() && !it->second.headers.empty()) {
    *raw = it->second.headers;
  } else {
    std::string body;
    rc = fetch({uid}, part == ReadPart::Whole, &body);
    if (rc != SUCCESS_SUCCESS) return rc;
    it = m_known.find(uid);
    if (it == m_known.end()) return MAPI_E_INVALID_MESSAGE;
    if (part == ReadPart::Whole) {
      *raw = std::move(body);
    } else if (it->second.held) {
      // Fetched again for this read only: the session holds the envelope.
      *raw = std::move(it->second.headers);
      std::string().swap(it->second.headers);
    } else {
      *raw = it->second.headers;
    }
  }
  if (entry) {
    entry->id = id;
    entry->unread = !it->second.seen;
    entry->received = it->second.received;
  }
  return SUCCESS_SUCCESS;
}

bool ImapStore::envelope_files(const std::string& id, std::vector<std::string>* names) {
  uint32_t uid = 0;
  if (!parse_id(id, &uid)) return false;
  auto it = m_known.find(uid);
  if (it == m_known.end() || !it->second.files_known) return false;
  *names = it->second.files;
  return true;
}

bool ImapStore::listed_entry(const std::string& id, StoreEntry* entry) {
  uint32_t uid = 0;
  if (!parse_id(id, &uid)) return false;
  auto it = m_known.find(uid);
  if (it == m_known.end() || !it->second.fetched) return false;
  entry->id = id;
  entry->unread = !it->second.seen;
  entry->received = it->second.received;
  return true;
}

void ImapStore::envelope_kept(const std::string& id, bool kept) {
  uint32_t uid = 0;
  if (!parse_id(id, &uid)) return;
  auto it = m_known.find(uid);
  if (it == m_known.end() || !it->second.fetched || it->second.held == kept) return;
  Known& k = it->second;
  k.held = kept;
  if (!kept || k.headers.empty()) return;
  m_letting_go.push_back(uid);
  m_letting_go_bytes += k.headers.size();
  if (m_letting_go_bytes >= kLetGoBytes) let_go();
}

void ImapStore::let_go() {
  // Let go in batches: headers freed one at a time would leave holes that
  // the session's next allocations fill, and no page would go back.
  for (uint32_t uid : m_letting_go) {
    auto it = m_known.find(uid);
    if (it != m_known.end() && it->second.held) std::string().swap(it->second.headers);
  }
  m_letting_go.clear();
  m_letting_go.shrink_to_fit();
  if (m_letting_go_bytes >= kLetGoBytes) malloc_trim(0);
  m_letting_go_bytes = 0;
}

uint32_t ImapStore::mark_read(const std::string& id) {
  LinkCall call(m_budget);
  uint32_t uid = 0;
  uint32_t rc = open_message(id, &uid);
  if (rc != SUCCESS_SUCCESS) return rc;
  mailimap_set* set = mailimap_set_new_single(uid);
  rc = result(add_flag(set, mailimap_flag_new_seen()));
  mailimap_set_free(set);
  if (rc == SUCCESS_SUCCESS) m_known[uid].seen = true;
  forget_search();
  return rc;
}

uint32_t ImapStore::append(const std::string& folder, const std::string& raw, bool seen,
                           uint32_t* uid) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    mailimap_flag_list* fl = mailimap_flag_list_new_empty();
    if (seen) mailimap_flag_list_add(fl, mailimap_flag_new_seen());
    std::string wire = to_crlf(raw);  // IMAP stores CR LF line ends
    uint32_t validity = 0, new_uid = 0;
    command();
    int rc = mailimap_uidplus_append(m_imap, folder.c_str(), fl, nullptr, wire.data(), wire.size(),
                                     &validity, &new_uid);
    mailimap_flag_list_free(fl);
    if (rc == MAILIMAP_NO_ERROR) {
      if (uid) *uid = new_uid;
      return SUCCESS_SUCCESS;
    }
    uint32_t code = result(rc);
    if (code == MAPI_E_NETWORK_FAILURE) return code;
    // A folder for deleted or sent mail is made on first use.
    command();
    mailimap_create(m_imap, folder.c_str());
    if (m_budget.fault() != LinkFault::None) return link_failed();
  }
  return MAPI_E_FAILURE;
}

uint32_t ImapStore::save(const std::string& raw, bool unread, const std::string& replace_id,
                         std::string* new_id) {
  LinkCall call(m_budget);
  uint32_t rc = ensure_open();
  if (rc != SUCCESS_SUCCESS) return rc;
  uint32_t old = 0;
  if (!replace_id.empty() && !parse_id(replace_id, &old)) return MAPI_E_INVALID_MESSAGE;
  uint32_t uid = 0;
  rc = append(m_options.target.folder, raw, !unread, &uid);
  if (rc != SUCCESS_SUCCESS) return rc;
  if (uid == 0) return MAPI_E_FAILURE;  // a server without UIDPLUS gives no identifier
  m_walk_valid = false;
  forget_search();
  if (old != 0) {
    mailimap_set* set = mailimap_set_new_single(old);
    if (add_flag(set, mailimap_flag_new_deleted()) == MAILIMAP_NO_ERROR) {
      command();
      mailimap_uid_expunge(m_imap, set);
    }
    mailimap_set_free(set);
    m_known.erase(old);
    // The new message is in; a link that failed on the way is dropped.
    if (m_budget.fault() != LinkFault::None) link_failed();
  }
  *new_id = make_id(uid);
  return SUCCESS_SUCCESS;
}

uint32_t ImapStore::remove(const std::string& id) {
  LinkCall call(m_budget);
  uint32_t uid = 0;
  uint32_t rc = open_message(id, &uid);
  if (rc != SUCCESS_SUCCESS) return rc;
  const std::string& trash = m_options.trash_folder;
  mailimap_set* set = mailimap_set_new_single(uid);
  bool move = mailimap_has_extension(m_imap, "MOVE");
  int r = MAILIMAP_ERROR_MOVE;
  for (int attempt = 0; attempt < 2; ++attempt) {
    command();
    r = move ? mailimap_uid_move(m_imap, set, trash.c_str())
             : mailimap_uid_copy(m_imap, set, trash.c_str());
    if (r == MAILIMAP_NO_ERROR || stream_failed(r)) break;
    // The folder for deleted mail is made on first use.
    command();
    mailimap_create(m_imap, trash.c_str());
    if (m_budget.fault() != LinkFault::None) break;
  }
  if (r == MAILIMAP_NO_ERROR && !move) {
    // Without MOVE: the copy is in the trash, so the original may go.
    r = add_flag(set, mailimap_flag_new_deleted());
    if (r == MAILIMAP_NO_ERROR) {
      command();
      r = mailimap_has_uidplus(m_imap) ? mailimap_uid_expunge(m_imap, set)
                                       : mailimap_expunge(m_imap);
    }
  }
  mailimap_set_free(set);
  rc = result(r);
  if (rc == SUCCESS_SUCCESS) {
    m_known.erase(uid);
    m_walk_valid = false;
  }
  forget_search();
  return rc;
}

uint32_t ImapStore::erase(const std::string& id) {
  LinkCall call(m_budget);
  uint32_t uid = 0;
  uint32_t rc = open_message(id, &uid);
  if (rc != SUCCESS_SUCCESS) return rc;
  // A plain EXPUNGE would also take every other message the user's own
  // client has flagged deleted: without UIDPLUS the message goes to the
  // trash instead.
  if (!mailimap_has_uidplus(m_imap)) return remove(id);
  mailimap_set* set = mailimap_set_new_single(uid);
  int r = add_flag(set, mailimap_flag_new_deleted());
  if (r == MAILIMAP_NO_ERROR) {
    command();
    r = mailimap_uid_expunge(m_imap, set);
  }
  mailimap_set_free(set);
  rc = result(r);
  if (rc == SUCCESS_SUCCESS) {
    m_known.erase(uid);
    m_walk_valid = false;
  }
  forget_search();
  return rc;
}

uint32_t ImapStore::keep_sent(const std::string& raw) {
  LinkCall call(m_budget);
  uint32_t rc = ensure_open();
  if (rc != SUCCESS_SUCCESS) return rc;
  return append(m_options.sent_folder, raw, true, nullptr);
}

}  // namespace pbmapi
