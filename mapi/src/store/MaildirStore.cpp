#include "store/MaildirStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <strings.h>
#include <string_view>
#include <tuple>

#include "MimeReader.h"
#include "mapi.h"

namespace fs = std::filesystem;

namespace pbmapi {

namespace {

// The info part of a Maildir name: "unique:2,FLAGS". Names without it are
// messages nobody has looked at yet (they normally sit in new/).
std::string flags_of(const std::string& name) {
  size_t colon = name.find(':');
  if (colon == std::string::npos) return {};
  std::string info = name.substr(colon + 1);
  if (info.rfind("2,", 0) != 0) return {};
  return info.substr(2);
}

// Whether a name's info part carries the S (seen) flag, without making
// anything of the name (most names of a large cur/ are passed over).
bool seen_in_name(std::string_view name) {
  size_t colon = name.find(':');
  if (colon == std::string_view::npos || name.compare(colon + 1, 2, "2,") != 0) return false;
  return name.find('S', colon + 3) != std::string_view::npos;
}

std::string unique_of(const std::string& name) {
  size_t colon = name.find(':');
  return colon == std::string::npos ? name : name.substr(0, colon);
}

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Flags in a Maildir name are kept in ASCII order.
std::string name_with_flag(const std::string& name, char flag) {
  std::string flags = flags_of(name);
  if (flags.find(flag) == std::string::npos) flags.push_back(flag);
  std::sort(flags.begin(), flags.end());
  return unique_of(name) + ":2," + flags;
}

int64_t mtime_of(const std::string& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return static_cast<int64_t>(st.st_mtim.tv_sec);
}

// The delivery time a Maildir name carries: "SECONDS.UNIQUE.HOST", as
// delivery agents write it. -1 when the name does not have that form.
int64_t time_from_name(const std::string& name) {
  std::string unique = unique_of(name);
  size_t digits = 0;
  while (digits < unique.size() && unique[digits] >= '0' && unique[digits] <= '9') ++digits;
  // 18 digits cannot overflow; both parts after the time must be there.
  if (digits == 0 || digits > 18 || digits >= unique.size() || unique[digits] != '.') return -1;
  size_t host_dot = unique.find('.', digits + 1);
  if (host_dot == std::string::npos || host_dot == digits + 1 || host_dot + 1 >= unique.size())
    return -1;
  return std::stoll(unique.substr(0, digits));
}

// Only a regular file is a message: not a link (wherever it points), a
// directory, a FIFO or a device. The listing's file type answers without a
// look at the file; a file system that does not give it is asked.
bool is_message_entry(int dir_fd, const struct dirent* e) {
  if (e->d_type != DT_UNKNOWN) return e->d_type == DT_REG;
  struct stat st;
  return ::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// One folder's names, by readdir. False when the folder cannot be opened
// or read; *missing tells a folder that is not there.
template <typename F>
bool for_each_name(const std::string& dir, bool* missing, F f) {
  *missing = false;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) {
    *missing = errno == ENOENT;
    return false;
  }
  int fd = ::dirfd(d);
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) break;
    // Dot files are the writers' temporaries and other tools' notes.
    if (e->d_name[0] == '.') continue;
    f(fd, e);
  }
  bool ok = errno == 0;
  ::closedir(d);
  return ok;
}

using FolderStamp = MaildirFolderStamp;

bool stamp_of(const std::string& dir, FolderStamp* out) {
  struct stat st;
  *out = {};
  if (::stat(dir.c_str(), &st) != 0) return errno == ENOENT;
  *out = {true, static_cast<int64_t>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
  return true;
}

bool is_regular_at(int dir, const char* name) {
  struct stat st;
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

bool is_regular_path(const std::string& p) { return is_regular_at(AT_FDCWD, p.c_str()); }

// Opens a message file for reading: never through a link, never blocking
// on a FIFO put in its place, and only when it is a regular file. -1 when
// it cannot be opened or is something else.
// *missing (when given) tells that no file of that name is there.
int open_message_at(int dir, const char* name, bool* missing = nullptr) {
  if (missing != nullptr) *missing = false;
  int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    if (missing != nullptr) *missing = errno == ENOENT || errno == ENOTDIR;
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool write_all(int fd, const std::string& data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// Whether the header block's Content-Type is multipart/*.
bool declares_multipart(const std::string& headers) {
  // The first line that starts with the field's name tells.
  auto starts_with = [&](size_t at, std::string_view word) {
    return headers.size() - at >= word.size() && strncasecmp(headers.data() + at, word.data(), word.size()) == 0;
  };
  for (size_t at = 0; at < headers.size(); at = headers.find('\n', at) + 1) {
    if (starts_with(at, "content-type:")) {
      size_t v = headers.find_first_not_of(" \t\r\n", at + 13);
      return v != std::string::npos && starts_with(v, "multipart/");
    }
    if (headers.find('\n', at) == std::string::npos) break;
  }
  return false;
}

bool read_header_part(const std::string& path, std::string* out, bool* missing) {
  return read_header_part_at(AT_FDCWD, path.c_str(), out, missing);
}

bool read_header_part_at(int dir, const char* name, std::string* out, bool* missing) {
  out->clear();
  int fd = open_message_at(dir, name, missing);
  if (fd < 0) return false;
  // Headers beyond this size are cut: the envelope of such a file is still
  // read, from what came before.
  constexpr size_t kMaxHeader = 32u << 20;
  // Most header parts fit in the first 4 KiB: the rest of the file is not
  // copied, and only the header part is kept.
  char buf[16384];
  size_t want = 4096;
  bool failed = false;
  while (out->size() < kMaxHeader) {
    ssize_t n = ::read(fd, buf, want);
    if (n < 0 && errno == EINTR) continue;
    // A read error is no end of file: what came before is not the header.
    if (n < 0) failed = true;
    if (n <= 0) break;
    want = sizeof buf;
    size_t old = out->size();
    size_t total = old + static_cast<size_t>(n);
    auto at = [&](size_t i) { return i < old ? (*out)[i] : buf[i - old]; };
    size_t end = std::string::npos;
    if (at(0) == '\n') {
      end = 1;
    } else if (total >= 2 && at(0) == '\r' && at(1) == '\n') {
      end = 2;
    } else if (old == 0) {
      // Mostly the whole header part is in the first piece.
      const char* e = buf + n;
      for (const char* p = buf; (p = static_cast<const char*>(std::memchr(p, '\n', e - p))) != nullptr && p + 1 < e; ++p) {
        if (p[1] == '\n') end = p - buf + 2;
        else if (p[1] == '\r' && p + 2 < e && p[2] == '\n') end = p - buf + 3;
        if (end != std::string::npos) break;
      }
    } else {
      // Looked for from a little before the new data, since the line ends
      // may straddle two reads.
      for (size_t i = old >= 3 ? old - 3 : 0; i + 1 < total && end == std::string::npos; ++i) {
        if (at(i) != '\n') continue;
        if (at(i + 1) == '\n') end = i + 2;
        else if (at(i + 1) == '\r' && i + 2 < total && at(i + 2) == '\n') end = i + 3;
      }
    }
    if (end != std::string::npos) {
      out->append(buf, end - old);
      break;
    }
    out->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (failed) out->clear();
  return !failed;
}

MaildirStore::MaildirStore(Options options)
    : m_options(std::move(options)), m_root_text(m_options.root.string()) {}

fs::path MaildirStore::Item::path(const fs::path& root) const {
  return root / (in_new ? "new" : "cur") / file_name;
}

std::string MaildirStore::folder_of(bool in_new) const {
  return m_root_text + (in_new ? "/new" : "/cur");
}

MaildirStore::~MaildirStore() { close_folders(); }

void MaildirStore::close_folders() {
  for (int& fd : m_folder_fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

MaildirStore::FileAt MaildirStore::file_at(const Item& item) {
  int& fd = m_folder_fds[item.in_new ? 1 : 0];
  if (fd < 0) fd = ::open(folder_of(item.in_new).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  FileAt at;
  if (fd >= 0) {
    at.dir = fd;
    at.relative = item.file_name.c_str();
  } else {
    at.whole = path_text(item);
  }
  return at;
}

std::string MaildirStore::path_text(const Item& item) const {
  return folder_of(item.in_new) + "/" + item.file_name;
}

bool MaildirStore::ensure_folder(const fs::path& folder) const {
  std::error_code ec;
  for (const char* sub : {"cur", "new", "tmp"}) {
    fs::create_directories(folder / sub, ec);
    if (!fs::is_directory(folder / sub, ec)) return false;
  }
  return true;
}

uint32_t MaildirStore::open() {
  return ensure_folder(m_options.root) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

std::string MaildirStore::id_from_file_name(const std::string& file_name) {
  std::string unique = unique_of(file_name);
  bool plain = !unique.empty() && unique.size() <= PB_MAPI_MAX_MSGID && unique[0] != '~';
  for (unsigned char c : unique) {
    if (c < 0x21 || c > 0x7e) plain = false;
  }
  if (plain) return unique;
  char buf[32];
  snprintf(buf, sizeof buf, "~%016llx", static_cast<unsigned long long>(fnv1a(unique)));
  return buf;
}

namespace {

// The first-seen times of messages whose names carry no time, per Maildir
// and for the life of the library rather than of one session: the
// notifier logs off and on again every day under its work-day rule, and a
// message touched meanwhile must still not look new.
struct FirstSeen {
  std::mutex lock;
  std::map<std::string, std::unordered_map<std::string, int64_t>> by_root;  // root -> id -> time
};

FirstSeen& first_seen() {
  static FirstSeen* f = new FirstSeen;
  return *f;
}

}  // namespace

int64_t MaildirStore::received_of(const std::string& id, const std::string& file_name,
                                  const std::string& dir) {
  int64_t t = time_from_name(file_name);
  if (t >= 0) return t;
  // Without a time in the name, the modification time when the message was
  // first seen stands, so that a touch does not make it a new message.
  FirstSeen& f = first_seen();
  std::lock_guard<std::mutex> g(f.lock);
  auto& times = f.by_root[m_options.root.lexically_normal().string()];
  auto hit = times.find(id);
  if (hit != times.end()) return hit->second;
  t = mtime_of(dir + "/" + file_name);
  times.emplace(id, t);
  return t;
}

bool MaildirStore::listing_unchanged(bool unread_only) {
  if (!m_listing.valid || m_listing.unread_only != unread_only) return false;
  FolderStamp now_new, now_cur;
  if (!stamp_of(folder_of(true), &now_new) || !stamp_of(folder_of(false), &now_cur)) return false;
  return now_new == m_listing.new_stamp && now_cur == m_listing.cur_stamp;
}

bool MaildirStore::list(bool unread_only, std::vector<Item>* items) {
  items->clear();
  m_listing.valid = false;
  // The folders are opened again for each listing, so that a folder put in
  // the place of another is the one read.
  close_folders();
  // The folders' times before the listing: a change made while it runs
  // then shows as a change at the next one.
  FolderStamp new_stamp, cur_stamp;
  bool stamped = stamp_of(folder_of(true), &new_stamp) && stamp_of(folder_of(false), &cur_stamp);
  struct timespec started;
  clock_gettime(CLOCK_REALTIME, &started);
  std::unordered_map<std::string, int64_t> kept;
  int listed = 0;
  for (bool in_new : {true, false}) {
    std::string dir = folder_of(in_new);
    bool missing = false;
    bool ok = for_each_name(dir, &missing, [&](int dir_fd, const struct dirent* e) {
      bool seen = seen_in_name(e->d_name);
      if (unread_only && !in_new && seen) return;
      if (!is_message_entry(dir_fd, e)) return;
      Item item;
      item.in_new = in_new;
      item.seen = seen;
      item.file_name = e->d_name;
      item.id = id_from_file_name(item.file_name);
      item.received = received_of(item.id, item.file_name, dir);
      if (time_from_name(item.file_name) < 0) kept.emplace(item.id, item.received);
      items->push_back(std::move(item));
    });
    // A folder that is not there holds no mail; the other one is still
    // walked. Any other failure leaves the walk unknown.
    if (!ok && missing) continue;
    if (!ok) return false;
    ++listed;
  }
  if (listed == 0) return false;  // the store itself has gone
  // The first-seen times are kept for what is still listed.
  {
    FirstSeen& f = first_seen();
    std::lock_guard<std::mutex> g(f.lock);
    f.by_root[m_options.root.lexically_normal().string()] = std::move(kept);
  }
  std::sort(items->begin(), items->end(), [](const Item& a, const Item& b) {
    return std::tie(a.received, a.id) < std::tie(b.received, b.id);
  });
  // The listing stands for later walks while neither folder changes. A
  // folder changed in the second the listing started may change again
  // within the same time stamp, so such a listing is not kept.
  auto settled = [&](const FolderStamp& st) { return !st.present || st.sec < started.tv_sec; };
  if (stamped && settled(new_stamp) && settled(cur_stamp)) {
    m_listing.valid = true;
    m_listing.unread_only = unread_only;
    m_listing.new_stamp = new_stamp;
    m_listing.cur_stamp = cur_stamp;
  }
  return true;
}

bool MaildirStore::stepped(const std::string& id) const {
  return !m_stepped_id.empty() && id == m_stepped_id;
}

bool MaildirStore::locate(const std::string& id, Item* item) {
  // The step that just gave this message saw its file there.
  if (stepped(id)) {
    *item = m_walk[m_stepped_index];
    return true;
  }
  auto hit = m_walk_index.find(id);
  if (hit != m_walk_index.end()) {
    const Item& known = m_walk[hit->second];
    FileAt at = file_at(known);
    if (::faccessat(at.dir, at.name(), F_OK, 0) == 0) {
      *item = known;
      return true;
    }
  }
  // Not in the walk, or moved since: look at the names (no times needed).
  bool found = false;
  for (bool in_new : {true, false}) {
    if (found) break;
    std::string dir = folder_of(in_new);
    bool missing = false;
    for_each_name(dir, &missing, [&](int dir_fd, const struct dirent* e) {
      if (found) return;
      std::string name = e->d_name;
      if (id_from_file_name(name) != id || !is_message_entry(dir_fd, e)) return;
      item->id = id;
      item->file_name = name;
      item->in_new = in_new;
      item->seen = flags_of(name).find('S') != std::string::npos;
      item->received = received_of(id, name, dir);
      found = true;
    });
  }
  if (!found) return false;
  if (hit != m_walk_index.end()) m_walk[hit->second] = *item;
  // The listing no longer says where this message is.
  m_listing.valid = false;
  return true;
}

const std::string* MaildirStore::type_of(const Item& item) {
  auto [hit, added] = m_types.try_emplace(item.id);
  if (!added) return &hit->second;
  std::string headers;
  std::string type = PB_MAPI_TYPE_NOTE;
  bool missing = false;
  FileAt at = file_at(item);
  if (read_header_part_at(at.dir, at.name(), &headers, &missing)) {
    type = message_type_of(headers);
    // The step that finds this message is mostly followed by its envelope
    // read: that read takes these headers instead of reading them again.
    m_last_headers = {item.id, item.file_name, std::move(headers)};
  } else if (missing) {
    m_types.erase(hit);
    return nullptr;
  }
  hit->second = std::move(type);
  return &hit->second;
}

MaildirStore::StepCheck MaildirStore::check_step(const FindQuery& query, const Item& item,
                                                 bool look) {
  // A message whose type is still to be learnt is looked at by reading its
  // header; the others need a look of their own.
  auto known = m_types.find(item.id);
  if (look && known != m_types.end()) {
    FileAt at = file_at(item);
    if (::faccessat(at.dir, at.name(), F_OK, 0) != 0) return StepCheck::Gone;
  }
  const std::string* type = known != m_types.end() ? &known->second : type_of(item);
  if (type == nullptr) return StepCheck::Gone;
  bool matches = query.message_type.empty()
                     ? strncasecmp(type->c_str(), "IPC.", 4) != 0
                     : strcasecmp(type->c_str(), query.message_type.c_str()) == 0;
  return matches ? StepCheck::Matches : StepCheck::Other;
}

uint32_t MaildirStore::find_next(const FindQuery& query, const std::string& seed_id,
                                 std::string* out) {
  // A new walk, or one made for other flags, lists the folders afresh.
  if (seed_id.empty() || !m_walk_valid || m_walk_unread_only != query.unread_only) {
    std::tuple<int64_t, std::string> seed_key{INT64_MIN, ""};
    bool have_seed = seed_id.empty();
    if (!seed_id.empty()) {
      // A seed the last listing knew keeps its place in the order even
      // when its file has gone (read or deleted meanwhile): the walk goes
      // on after it.
      auto known = m_walk_index.find(seed_id);
      Item seed;
      if (known != m_walk_index.end()) {
        seed_key = {m_walk[known->second].received, seed_id};
        have_seed = true;
      } else if (locate(seed_id, &seed)) {
        seed_key = {seed.received, seed.id};
        have_seed = true;
      }
    }
    if (!have_seed) return MAPI_E_INVALID_MESSAGE;
    m_walk_valid = false;
    m_stepped_id.clear();
    // An unchanged store keeps the last listing (and its index).
    bool reused = listing_unchanged(query.unread_only);
    if (!reused) {
      if (!list(query.unread_only, &m_walk)) return MAPI_E_FAILURE;
      m_walk_index.clear();
      m_walk_index.reserve(m_walk.size());
      m_types.reserve(m_walk.size());
      for (size_t i = 0; i < m_walk.size(); ++i) m_walk_index[m_walk[i].id] = i;
    }
    m_walk_unread_only = query.unread_only;
    m_walk_valid = true;
    size_t start = 0;
    if (!seed_id.empty()) {
      start = static_cast<size_t>(
          std::upper_bound(m_walk.begin(), m_walk.end(), seed_key,
                           [](const auto& key, const Item& it) {
                             return key < std::tie(it.received, it.id);
                           }) -
          m_walk.begin());
    }
    for (size_t i = start; i < m_walk.size(); ++i) {
      // A file gone since the listing makes a new listing. A listing kept
      // from an earlier walk is looked at like a later step of a walk; one
      // just made has seen the files it names.
      StepCheck check = check_step(query, m_walk[i], reused);
      if (check == StepCheck::Gone) {
        m_listing.valid = false;
        m_walk_valid = false;
        return find_next(query, seed_id, out);
      }
      if (check != StepCheck::Matches) continue;
      *out = m_walk[i].id;
      m_stepped_id = *out;
      m_stepped_index = i;
      return SUCCESS_SUCCESS;
    }
    m_stepped_id.clear();
    return MAPI_E_NO_MESSAGES;
  }

  size_t seed_at = m_stepped_index;
  if (!stepped(seed_id)) {
    auto hit = m_walk_index.find(seed_id);
    if (hit == m_walk_index.end()) {
      m_walk_valid = false;
      return find_next(query, seed_id, out);
    }
    seed_at = hit->second;
  }
  for (size_t i = seed_at + 1; i < m_walk.size(); ++i) {
    const Item& item = m_walk[i];
    // The file may have been read, renamed or deleted since the listing
    // (by us or by the user's mail client): then list again.
    StepCheck check = check_step(query, item, true);
    if (check == StepCheck::Gone) {
      m_walk_valid = false;
      m_listing.valid = false;
      return find_next(query, seed_id, out);
    }
    if (check != StepCheck::Matches) continue;
    *out = item.id;
    m_stepped_id = *out;
    m_stepped_index = i;
    return SUCCESS_SUCCESS;
  }
  // A walk that has ended vouches for no file: reads after it look (a
  // profile of several stores walks each to its end before any read).
  m_stepped_id.clear();
  return MAPI_E_NO_MESSAGES;
}

bool MaildirStore::listed_entry(const std::string& id, StoreEntry* entry) {
  Item item;
  if ((!stepped(id) && m_walk_index.count(id) == 0) || !locate(id, &item)) return false;
  entry->id = item.id;
  entry->unread = item.unread();
  entry->received = item.received;
  return true;
}

uint32_t MaildirStore::read_raw(const std::string& id, ReadPart part, std::string* raw,
                                StoreEntry* entry) {
  Item item;
  if (!locate(id, &item)) return MAPI_E_INVALID_MESSAGE;
  std::string p = path_text(item);
  FileAt at = file_at(item);
  // A multipart message's envelope is read whole (up to a bound), so that
  // the reader can count its files from the MIME structure.
  if (part == ReadPart::HeadersOnly) {
    // Still a regular file under that name: then it is still that message.
    if (m_last_headers.id == item.id && m_last_headers.file_name == item.file_name &&
        is_regular_at(at.dir, at.name())) {
      *raw = std::move(m_last_headers.text);
      m_last_headers = {};
    } else if (!read_header_part_at(at.dir, at.name(), raw)) {
      return MAPI_E_FAILURE;
    }
    std::error_code ec;
    constexpr uintmax_t kMaxStructureRead = 16u << 20;
    if (declares_multipart(*raw) && fs::file_size(fs::path(p), ec) <= kMaxStructureRead && !ec)
      part = ReadPart::Whole;
  }
  if (part == ReadPart::Whole) {
    int fd = open_message_at(at.dir, at.name());
    if (fd < 0) return MAPI_E_FAILURE;
    raw->clear();
    char buf[65536];
    bool failed = false;
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      if (n <= 0) break;
      raw->append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (failed) {
      raw->clear();
      return MAPI_E_FAILURE;
    }
  }
  if (entry != nullptr) {
    entry->id = item.id;
    entry->unread = item.unread();
    entry->received = item.received;
  }
  return SUCCESS_SUCCESS;
}

uint32_t MaildirStore::mark_read(const std::string& id) {
  Item item;
  if (!locate(id, &item)) return MAPI_E_INVALID_MESSAGE;
  if (!item.unread()) return SUCCESS_SUCCESS;
  std::string new_name = name_with_flag(item.file_name, 'S');
  fs::path from = item.path(m_options.root);
  fs::path to = m_options.root / "cur" / new_name;
  // Whatever has taken the message's name since it was listed stays put.
  if (!is_regular_path(from)) return MAPI_E_INVALID_MESSAGE;
  if (::rename(from.c_str(), to.c_str()) != 0) return MAPI_E_FAILURE;
  m_listing.valid = false;
  auto hit = m_walk_index.find(id);
  if (hit != m_walk_index.end()) {
    Item& known = m_walk[hit->second];
    known.file_name = new_name;
    known.in_new = false;
    known.seen = true;
  }
  return SUCCESS_SUCCESS;
}

std::string MaildirStore::make_unique_name() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  char host[256] = "localhost";
  gethostname(host, sizeof host - 1);
  host[sizeof host - 1] = '\0';
  // '/' and ':' cannot stand in a Maildir name; the usual escapes are used.
  std::string h;
  for (const char* c = host; *c; ++c) {
    if (*c == '/') h += "\\057";
    else if (*c == ':') h += "\\072";
    else h += *c;
  }
  char buf[128];
  snprintf(buf, sizeof buf, "%lld.M%06ldP%dQ%u.", static_cast<long long>(tv.tv_sec),
           static_cast<long>(tv.tv_usec), static_cast<int>(getpid()), ++m_counter);
  std::string name = buf + h;
  // Identifiers must stay short: a long host name is cut here rather than
  // turning every identifier into a hash.
  if (name.size() > PB_MAPI_MAX_MSGID) name.resize(PB_MAPI_MAX_MSGID);
  return name;
}

uint32_t MaildirStore::write_new_file(const fs::path& folder, const std::string& raw,
                                      bool unread, std::string* unique) {
  if (!ensure_folder(folder)) return MAPI_E_FAILURE;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = make_unique_name();
    fs::path tmp = folder / "tmp" / name;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return MAPI_E_FAILURE;
    }
    bool ok = write_all(fd, raw) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
      ::unlink(tmp.c_str());
      return MAPI_E_DISK_FULL;
    }
    fs::path dest = unread ? folder / "new" / name : folder / "cur" / (name + ":2,S");
    // link + unlink refuses to replace an existing file, which rename would.
    if (::link(tmp.c_str(), dest.c_str()) != 0) {
      ::unlink(tmp.c_str());
      if (errno == EEXIST) continue;
      return MAPI_E_FAILURE;
    }
    ::unlink(tmp.c_str());
    *unique = name;
    return SUCCESS_SUCCESS;
  }
  return MAPI_E_FAILURE;
}

uint32_t MaildirStore::save(const std::string& raw, bool unread, const std::string& replace_id,
                            std::string* new_id) {
  Item old;
  bool replacing = !replace_id.empty();
  if (replacing && !locate(replace_id, &old)) return MAPI_E_INVALID_MESSAGE;
  std::string unique;
  uint32_t rc = write_new_file(m_options.root, raw, unread, &unique);
  if (rc != SUCCESS_SUCCESS) return rc;
  // The old message goes only once the new one is safely in place.
  if (replacing) ::unlink(old.path(m_options.root).c_str());
  m_walk_valid = false;
  m_listing.valid = false;
  *new_id = id_from_file_name(unique);
  return SUCCESS_SUCCESS;
}

uint32_t MaildirStore::remove(const std::string& id) {
  Item item;
  if (!locate(id, &item)) return MAPI_E_INVALID_MESSAGE;
  fs::path from = item.path(m_options.root);
  if (!is_regular_path(from)) return MAPI_E_INVALID_MESSAGE;
  fs::path trash = m_options.root / m_options.trash_folder;
  if (!ensure_folder(trash)) return MAPI_E_FAILURE;
  fs::path to = trash / (item.in_new ? "new" : "cur") / item.file_name;
  // A message of the same name already in the trash is kept as well.
  for (int n = 1; ::access(to.c_str(), F_OK) == 0 && n < 1000; ++n) {
    to = trash / (item.in_new ? "new" : "cur") /
         (unique_of(item.file_name) + "-" + std::to_string(n) +
          item.file_name.substr(unique_of(item.file_name).size()));
  }
  if (::rename(from.c_str(), to.c_str()) != 0) return MAPI_E_FAILURE;
  m_types.erase(id);
  m_walk_valid = false;
  m_listing.valid = false;
  return SUCCESS_SUCCESS;
}

uint32_t MaildirStore::erase(const std::string& id) {
  Item item;
  if (!locate(id, &item)) return MAPI_E_INVALID_MESSAGE;
  fs::path from = item.path(m_options.root);
  if (!is_regular_path(from)) return MAPI_E_INVALID_MESSAGE;
  if (::unlink(from.c_str()) != 0) return MAPI_E_FAILURE;
  m_types.erase(id);
  m_walk_valid = false;
  m_listing.valid = false;
  return SUCCESS_SUCCESS;
}

uint32_t MaildirStore::keep_sent(const std::string& raw) {
  std::string unique;
  return write_new_file(m_options.root / m_options.sent_folder, raw, false, &unique);
}

}  // namespace pbmapi
