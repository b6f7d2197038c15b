/*
 * Carries lists of strings between processes of one user over Unix sockets, and finds the folder
 * where those sockets live. A request connects to the socket named after the peer's pid, checks
 * the user at the other end, sends one frame, reads one frame back and closes. Frames are
 * length-prefixed, and the decoder takes them from a growing buffer, so it serves both blocking
 * callers and a server reading in pieces. Window rows travel as consecutive strings whose order
 * the writer and the reader share. The key parser turns text such as "ctrl+s" into key codes and
 * modifier bits.
 */
#include "desktop_protocol.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/real_clock.h"

namespace pb::desktop {
namespace {

// Numbers go out in the machine's own byte order, which suits a Unix socket because both ends are
// on one machine.
void put_u32(std::string* out, uint32_t v) { out->append(reinterpret_cast<const char*>(&v), 4); }

// Copied with memcpy because a length inside a frame can sit at any address, not just one aligned
// for a 32-bit read.
uint32_t get_u32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Uses the real clock rather than the driver's Tick(), so a virtual clock that stands still or
// jumps does not affect the timeouts.
int64_t now_ms() { return static_cast<int64_t>(plat::drv::RealTickMs()); }

// Waits for `events` on fd until the absolute deadline; false on timeout or error.
bool wait_fd(int fd, short events, int64_t deadline_ms) {
  for (;;) {
    int64_t left = deadline_ms - now_ms();
    // A negative timeout would make poll wait without limit, so a deadline already past becomes 0
    // and the descriptor is still checked once.
    if (left < 0) left = 0;
    pollfd p{fd, events, 0};
    int r = poll(&p, 1, static_cast<int>(left));
    // Also true when the peer hung up or the socket failed; the send or recv that follows reports
    // which.
    if (r > 0) return true;
    if (r == 0) return false;
    // After a signal the loop works out the remaining time again, so interruptions do not extend
    // the wait.
    if (errno != EINTR) return false;
  }
}

bool is_dir_private(const struct stat& st, const std::string& dir, std::string* error) {
  if (!S_ISDIR(st.st_mode)) {
    *error = "the desktop folder " + dir + " is not a folder";
    return false;
  }
  if (st.st_uid != getuid()) {
    *error = "the desktop folder " + dir + " belongs to another user";
    return false;
  }
  // Any permission bit for group or others is refused: 0750 leaves 050 after the mask, while 0700
  // leaves 0.
  if (st.st_mode & 077) {
    *error = "the desktop folder " + dir + " may be entered by other users (mode must be 0700)";
    return false;
  }
  return true;
}

}  // namespace

// The layout is the body length, the field count, then each field as its length and bytes.
// {"list"} has a body of 4 + 4 + 4 = 12 bytes and makes a frame of 16. Fields may hold any bytes,
// since nothing is terminated by a character.
std::string EncodeFrame(const Fields& fields) {
  std::string body;
  put_u32(&body, static_cast<uint32_t>(fields.size()));
  for (const auto& f : fields) {
    put_u32(&body, static_cast<uint32_t>(f.size()));
    body += f;
  }
  std::string out;
  put_u32(&out, static_cast<uint32_t>(body.size()));
  return out + body;
}

Take TakeFrame(std::string* buffer, Fields* out) {
  // NeedMore and Bad leave the buffer as it was, so the caller can append and call again. Only a
  // whole frame is removed, and the bytes of a following one stay.
  if (buffer->size() < 4) return Take::NeedMore;
  uint32_t len = get_u32(buffer->data());
  // Checked before waiting for the body, so an absurd length is refused at once and the buffer is
  // not filled in the hope of completing it. The minimum of 4 is the field count.
  if (len > kMaxFrame || len < 4) return Take::Bad;
  if (buffer->size() < 4 + static_cast<size_t>(len)) return Take::NeedMore;
  const char* p = buffer->data() + 4;
  const char* end = p + len;
  uint32_t count = get_u32(p);
  p += 4;
  Fields fields;
  // Each field needs at least its 4-byte length, which bounds the count
  // before anything is reserved.
  if (count > (len - 4) / 4) return Take::Bad;
  fields.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 4) return Take::Bad;
    uint32_t n = get_u32(p);
    p += 4;
    // Compares with the bytes left instead of adding n to the pointer, which could run past the
    // end for a large n.
    if (static_cast<size_t>(end - p) < n) return Take::Bad;
    fields.emplace_back(p, n);
    p += n;
  }
  // The fields must fill the body exactly; leftover bytes mean the lengths do not agree.
  if (p != end) return Take::Bad;
  buffer->erase(0, 4 + static_cast<size_t>(len));
  *out = std::move(fields);
  return Take::Frame;
}

bool SendFrame(int fd, const Fields& fields, int timeout_ms) {
  std::string data = EncodeFrame(fields);
  // One deadline covers the whole frame, so a peer that reads a few bytes at a time cannot stretch
  // the wait.
  int64_t deadline = now_ms() + timeout_ms;
  size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // process. MSG_DONTWAIT leaves all waiting to wait_fd, whatever mode the socket is in. After a
    // failure part of the frame may be out, so the connection cannot be used for another.
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!wait_fd(fd, POLLOUT, deadline)) return false;
      continue;
    }
    return false;
  }
  return true;
}

bool RecvFrame(int fd, Fields* out, int timeout_ms) {
  int64_t deadline = now_ms() + timeout_ms;
  // The buffer lasts for this call only, so bytes after the first frame are lost; this fits
  // connections that carry a single reply.
  std::string buffer;
  for (;;) {
    switch (TakeFrame(&buffer, out)) {
      case Take::Frame: return true;
      case Take::Bad: return false;
      case Take::NeedMore: break;
    }
    if (!wait_fd(fd, POLLIN, deadline)) return false;
    char chunk[65536];
    ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n > 0) {
      buffer.append(chunk, static_cast<size_t>(n));
    } else if (n == 0) {
      return false;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return false;
    }
  }
}

std::string DesktopFolder() {
  // An explicit setting wins, then the runtime folder, then the home folder. Empty variables count
  // as unset. An empty result means no folder was found, and PrepareFolder turns it into an error.
  if (const char* d = std::getenv("POSTBELL_DESKTOP"); d && *d) return d;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/postbell-desktop";
  // No runtime folder: one in the user's own home. A fixed name in the
  // shared temporary folder could be made first by another user, and the
  // desktop would then not be shared at all.
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h == '/') home = h;
  else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir == '/') home = pw->pw_dir;
  if (home.empty()) return "";
  while (home.size() > 1 && home.back() == '/') home.pop_back();
  return (home == "/" ? "" : home) + "/.cache/postbell-desktop";
}

bool PrepareFolder(const std::string& dir, bool create, std::string* error) {
  if (dir.empty()) {
    *error = "there is no folder for the desktop (no XDG_RUNTIME_DIR and no home folder)";
    return false;
  }
  struct stat st{};
  // lstat does not follow a symbolic link, so a link in place of the folder is refused as not
  // being a folder.
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      *error = "cannot use the desktop folder " + dir + ": " + std::strerror(errno);
      return false;
    }
    if (!create) {
      *error = "there is no desktop at " + dir;
      return false;
    }
    // The folders above it (~/.cache) are made as needed, private too.
    for (size_t slash = dir.find('/', 1); slash != std::string::npos; slash = dir.find('/', slash + 1))
      if (mkdir(dir.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) break;
    // EEXIST is accepted because another process may be creating the same folder at this moment.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = "cannot create the desktop folder " + dir + ": " + std::strerror(errno);
      return false;
    }
    // Looked at again after creation, so the checks below apply to what is really there, whoever
    // made it.
    if (lstat(dir.c_str(), &st) != 0) {
      *error = "cannot use the desktop folder " + dir + ": " + std::strerror(errno);
      return false;
    }
  }
  return is_dir_private(st, dir, error);
}

std::string SocketPath(const std::string& dir, int pid) { return dir + "/" + std::to_string(pid) + ".sock"; }

// A socket in the folder does not prove that its process still runs; that shows only on
// connecting. A folder that cannot be read gives an empty list, and the sorting gives a stable
// order.
std::vector<int> PeerPids(const std::string& dir, int self_pid) {
  std::vector<int> pids;
  DIR* d = opendir(dir.c_str());
  if (!d) return pids;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
    std::string num = name.substr(0, name.size() - 5);
    // At most nine digits, so the number fits an int and atoi cannot overflow.
    if (num.empty() || !std::all_of(num.begin(), num.end(), ::isdigit) || num.size() > 9) continue;
    int pid = std::atoi(num.c_str());
    if (pid > 0 && pid != self_pid) pids.push_back(pid);
  }
  closedir(d);
  std::sort(pids.begin(), pids.end());
  return pids;
}

// The kernel supplies these credentials, so the peer cannot claim another user. A failed query
// counts as a stranger.
bool PeerIsOurUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

int ConnectPeer(const std::string& dir, int pid, int timeout_ms) {
  std::string path = SocketPath(dir, pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path and its terminating zero must fit the fixed array in the address; a folder with a
  // longer path cannot be reached.
  if (path.size() >= sizeof addr.sun_path) return -1;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    bool ok = false;
    if (err == EAGAIN || err == EINPROGRESS) {
      // A full backlog: the peer is busy; give it the time we have.
      ok = wait_fd(fd, POLLOUT, now_ms() + timeout_ms);
      int soerr = 0;
      socklen_t len = sizeof soerr;
      if (ok && (getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &len) != 0 || soerr != 0)) ok = false;
    } else if (err == ECONNREFUSED) {
      // Nobody listens: the process ended without removing its socket.
      unlink(path.c_str());
    }
    if (!ok) {
      close(fd);
      return -1;
    }
  }
  // Done before anything is sent, so a process of another user receives no request. On success the
  // descriptor is non-blocking and the caller must close it.
  if (!PeerIsOurUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool Request(const std::string& dir, int pid, const Fields& request, int timeout_ms, Fields* reply) {
  int fd = ConnectPeer(dir, pid, timeout_ms);
  if (fd < 0) return false;
  // Connecting, sending and receiving each get the full timeout, so a limit of 200 ms can take up
  // to 600. An empty reply counts as failure, which lets callers read the status in reply[0].
  bool ok = SendFrame(fd, request, timeout_ms) && RecvFrame(fd, reply, timeout_ms) && !reply->empty();
  close(fd);
  return ok;
}

// Adds exactly twelve strings. ParseRows reads them by position, so a change in order or number
// must be made in both, together with kRowFields.
void AppendRow(const WindowRow& r, Fields* out) {
  out->push_back(std::to_string(r.serial));
  out->push_back(r.class_name);
  out->push_back(r.title);
  out->push_back(std::to_string(r.x));
  out->push_back(std::to_string(r.y));
  out->push_back(std::to_string(r.width));
  out->push_back(std::to_string(r.height));
  out->push_back(r.visible ? "1" : "0");
  out->push_back(r.iconic ? "1" : "0");
  out->push_back(r.topmost ? "1" : "0");
  out->push_back(r.message_box ? "1" : "0");
  out->push_back(std::to_string(r.created_ns));
}

bool ParseRows(const Fields& reply, std::vector<WindowRow>* rows) {
  // The first string is the status, "0" for success, and the rest must be whole rows: 25 strings
  // are the status and two rows of twelve. A status alone is a valid empty list.
  if (reply.empty() || reply[0] != "0" || (reply.size() - 1) % kRowFields != 0) return false;
  rows->clear();
  for (size_t i = 1; i < reply.size(); i += kRowFields) {
    const std::string* f = &reply[i];
    WindowRow r;
    int64_t v[5];
    uint64_t serial;
    // Windows are numbered from 1 in 32 bits, so 0 or a larger number cannot name one. A bad row
    // fails the whole reply, though rows read before it stay in the output.
    if (!ParseU64(f[0], &serial) || serial == 0 || serial > UINT32_MAX) return false;
    for (int k = 0; k < 4; ++k)
      if (!ParseInt(f[3 + k], &v[k])) return false;
    if (!ParseInt(f[11], &v[4])) return false;
    r.serial = static_cast<uint32_t>(serial);
    r.class_name = f[1];
    r.title = f[2];
    r.x = static_cast<int>(v[0]);
    r.y = static_cast<int>(v[1]);
    r.width = static_cast<int>(v[2]);
    r.height = static_cast<int>(v[3]);
    r.visible = f[7] == "1";
    r.iconic = f[8] == "1";
    r.topmost = f[9] == "1";
    r.message_box = f[10] == "1";
    r.created_ns = v[4];
    rows->push_back(std::move(r));
  }
  return true;
}

bool ListPeer(const std::string& dir, int pid, int timeout_ms, std::vector<WindowRow>* rows) {
  Fields reply;
  return Request(dir, pid, {"list"}, timeout_ms, &reply) && ParseRows(reply, rows);
}

bool ParseInt(const std::string& s, int64_t* out) {
  // Twenty characters hold the longest 64-bit value, a minus sign and 19 digits.
  if (s.empty() || s.size() > 20) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || *end) return false;
  *out = v;
  return true;
}

bool ParseU64(const std::string& s, uint64_t* out) {
  // Signs are refused because strtoull accepts "-1" and wraps it to the largest value.
  if (s.empty() || s.size() > 20 || s[0] == '-' || s[0] == '+' || std::isspace(static_cast<unsigned char>(s[0])))
    return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8.
  unsigned long long v = std::strtoull(s.c_str(), &end, 0);
  if (errno || *end) return false;
  *out = v;
  return true;
}

namespace {

// Names must be in lower case, because parse_one lowers the word before comparing. Several names
// may share one code.
struct NamedKey {
  const char* name;
  unsigned vk;
};

// Virtual-key codes of the keys a dialog is driven with.
constexpr NamedKey kKeys[] = {
    {"return", 0x0D}, {"enter", 0x0D},    {"escape", 0x1B},   {"esc", 0x1B},      {"tab", 0x09},
    {"space", 0x20},  {"backspace", 0x08}, {"delete", 0x2E},  {"del", 0x2E},      {"insert", 0x2D},
    {"home", 0x24},   {"end", 0x23},      {"pageup", 0x21},   {"pagedown", 0x22}, {"left", 0x25},
    {"up", 0x26},     {"right", 0x27},    {"down", 0x28},
};

// Splits off the modifiers from the left and looks up what remains. "Ctrl+Shift+F4" gives mods 2 |
// 1 = 3 and key code 0x70 + 3 = 0x73. Error messages quote the word as it was typed.
bool parse_one(const std::string& word, KeyStroke* k, std::string* error) {
  std::string w;
  for (char c : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  unsigned mods = 0;
  size_t start = 0;
  for (;;) {
    size_t plus = w.find('+', start);
    // A trailing "+" is the key itself only when nothing follows it.
    if (plus == std::string::npos || plus + 1 == w.size()) break;
    std::string m = w.substr(start, plus - start);
    if (m == "shift") mods |= 1;
    else if (m == "ctrl" || m == "control") mods |= 2;
    else if (m == "alt") mods |= 4;
    else {
      *error = "unknown modifier \"" + m + "\" in \"" + word + "\"";
      return false;
    }
    start = plus + 1;
  }
  std::string key = w.substr(start);
  k->mods = mods;
  if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
    k->vk = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(key[0])));
    return true;
  }
  if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0]))) {
    k->vk = static_cast<unsigned>(key[0]);
    return true;
  }
  // Reached only with two or three characters, as a lone "f" was taken as a letter above. "f13"
  // fails the range test, is not in the table either, and ends as an unknown key.
  if (key.size() >= 2 && key[0] == 'f' && std::all_of(key.begin() + 1, key.end(), ::isdigit) && key.size() <= 3) {
    int n = std::atoi(key.c_str() + 1);
    if (n >= 1 && n <= 12) {
      k->vk = 0x70 + static_cast<unsigned>(n - 1);
      return true;
    }
  }
  for (const auto& nk : kKeys)
    if (key == nk.name) {
      k->vk = nk.vk;
      return true;
    }
  *error = "unknown key \"" + word + "\"";
  return false;
}

}  // namespace

bool ParseKeys(const std::string& text, std::vector<KeyStroke>* out, std::string* error) {
  out->clear();
  std::string word;
  auto flush = [&]() {
    // An empty word is no error, so runs of separators such as ", " produce nothing.
    if (word.empty()) return true;
    KeyStroke k;
    if (!parse_one(word, &k, error)) return false;
    out->push_back(k);
    word.clear();
    return true;
  };
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!flush()) return false;
    } else {
      word += c;
    }
  }
  // The last word has no separator after it and would be lost without this call. "tab, tab return"
  // gives three strokes.
  if (!flush()) return false;
  if (out->empty()) {
    *error = "no keys given";
    return false;
  }
  return true;
}

}  // namespace pb::desktop
