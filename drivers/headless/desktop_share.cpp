/*
 * Lets processes of one user see and drive each other's windows through a Unix socket per process.
 * On the serving side Serve polls the sockets, read_conn collects a frame and handle answers it or
 * queues an event for our message loop; some automation requests stay open until Reply. On the
 * asking side Enum, Post, Show, Raise and LastActivePopup go through ask, which keeps serving
 * while it waits. Both sides share m_conns, which holds the accepted sockets by descriptor, and
 * m_queued, which records that a peer gave us an event. A connection carries one request and is
 * then closed.
 */
#include "desktop_share.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "driver/real_clock.h"
#include "headless_state.h"

namespace pb::headless {
namespace {

using desktop::Fields;

// A peer answers "list" and "post" from its message loop at once; one
// second is long for a live process and short enough for a hung one.
constexpr int kAskTimeoutMs = 1000;
// How long a connection may stay open without a complete request before drop_stale closes it; one
// that waits for an automation answer is exempt.
constexpr int kSilentPeerMs = 10000;
// Counts connections waiting for an automation answer too; at the limit a new one is closed as
// soon as it is accepted.
constexpr size_t kMaxConns = 64;

int64_t now_ms() { return static_cast<int64_t>(plat::drv::RealTickMs()); }

// The first field of a reply is its status: "1" here with the reason after it, "0" for success.
Fields fail(const std::string& why) { return {"1", why}; }

bool parse_serial(const std::string& s, uint32_t* out) {
  uint64_t v;
  // The range is checked before the cast, since 4294967296 would otherwise be cut to serial 0. On
  // failure *out is left alone.
  if (!desktop::ParseU64(s, &v) || v > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

std::unique_ptr<DesktopShare> DesktopShare::Open(std::string* error) {
  std::string dir = desktop::DesktopFolder();
  if (!desktop::PrepareFolder(dir, true, error)) return nullptr;
  std::unique_ptr<DesktopShare> s(new DesktopShare);
  s->m_dir = dir;
  s->m_owner_pid = getpid();
  s->m_path = desktop::SocketPath(dir, s->m_owner_pid);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // Equal length is refused as well, because the terminating null needs a byte of sun_path.
  if (s->m_path.size() >= sizeof addr.sun_path) {
    *error = "the desktop folder " + dir + " has too long a path for a socket";
    return nullptr;
  }
  std::memcpy(addr.sun_path, s->m_path.c_str(), s->m_path.size() + 1);
  // Non-blocking, because accept_all calls accept4 until it fails; a blocking socket would hang
  // there once the queue is empty.
  s->m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s->m_listen < 0) {
    *error = std::string("cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  // A socket of our pid can only be left over from an earlier process.
  unlink(s->m_path.c_str());
  if (bind(s->m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(s->m_listen, 16) != 0) {
    *error = "cannot listen on " + s->m_path + ": " + std::strerror(errno);
    // Closed and reset here so that the destructor does not close the same descriptor number a
    // second time.
    close(s->m_listen);
    s->m_listen = -1;
    return nullptr;
  }
  return s;
}

DesktopShare::~DesktopShare() {
  for (auto& [fd, c] : m_conns) close(fd);
  if (m_listen >= 0) close(m_listen);
  // A forked child inherits this object but has another pid; without the test its destructor would
  // remove the socket file the parent still listens on.
  if (getpid() == m_owner_pid && !m_path.empty()) unlink(m_path.c_str());
}

// Destroys the Conn, so a reference or iterator to it is dead afterwards. Callers pass the
// descriptor by value and do not touch the entry again.
void DesktopShare::close_conn(int fd) {
  close(fd);
  m_conns.erase(fd);
}

void DesktopShare::accept_all() {
  for (;;) {
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    // Only our own user's processes may post into our windows.
    if (!desktop::PeerIsOurUser(fd) || m_conns.size() >= kMaxConns) {
      close(fd);
      continue;
    }
    Conn& c = m_conns[fd];
    c.fd = fd;
    c.opened_ms = now_ms();
    // A new connection usually carries its request already.
    if (!read_conn(c)) close_conn(fd);
  }
}

// Reads until the socket is empty or one request is complete. False tells the caller to close the
// connection: the peer hung up, the frame was bad, or the request has been answered. True keeps it
// open for more bytes or for Reply.
bool DesktopShare::read_conn(Conn& c) {
  char buf[4096];
  for (;;) {
    ssize_t n = recv(c.fd, buf, sizeof buf, 0);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // While an automation request waits for its answer the peer has
    // nothing more to say; anything else from it is ignored.
    if (c.request) continue;
    c.in.append(buf, static_cast<size_t>(n));
    Fields req;
    switch (desktop::TakeFrame(&c.in, &req)) {
      case desktop::Take::NeedMore: continue;
      case desktop::Take::Bad: return false;
      case desktop::Take::Frame: return handle(c, req);
    }
  }
}

// Returns false once an answer has been sent and true when Reply will send it later. A "0" for
// post, show or raise means that the event is queued, not that the window has handled it.
bool DesktopShare::handle(Conn& c, const Fields& req) {
  State& st = S();
  Fields reply;
  const std::string verb = req.empty() ? "" : req[0];
  uint32_t serial = 0;
  WindowImage* w = nullptr;
  // "list" names no window and "auto" may give serial 0 for none, so both skip this lookup; past
  // it, the other verbs have a non-null w.
  if (verb != "list" && verb != "auto") {
    if (req.size() < 2 || !parse_serial(req[1], &serial) || !(w = FindSerial(serial))) {
      desktop::SendFrame(c.fd, fail("no such window"), kAskTimeoutMs);
      return false;
    }
  }
  plat::drv::Event e;
  // What reaches a window of ours waits for our next message loop, which
  // must then be told that the desktop gave it something.
  auto deliver = [this](const plat::drv::Event& ev) {
    Enqueue(ev);
    m_queued = true;
  };
  if (verb == "list") {
    reply.push_back("0");
    for (const auto& win : st.windows) {
      desktop::WindowRow r;
      r.serial = win->serial;
      r.class_name = win->info.class_name;
      r.title = win->info.title;
      r.x = win->info.x;
      r.y = win->info.y;
      r.width = win->info.width;
      r.height = win->info.height;
      r.visible = win->info.visible;
      r.iconic = win->info.iconic;
      r.topmost = win->info.topmost;
      r.message_box = win->info.message_box;
      r.created_ns = win->created_ns;
      desktop::AppendRow(r, &reply);
    }
  } else if (verb == "post" && req.size() == 5) {
    int64_t msg, wp, lp;
    if (!desktop::ParseInt(req[2], &msg) || !desktop::ParseInt(req[3], &wp) || !desktop::ParseInt(req[4], &lp)) {
      reply = fail("bad post request");
    } else {
      e.type = plat::drv::EventType::RemotePost;
      e.window = w->info.id;
      // Numbers arrive as decimal text and are narrowed to the widths Post sends; lparam stays
      // signed, so -1 travels as "-1" and comes back as -1.
      e.msg = static_cast<uint32_t>(msg);
      e.wparam = static_cast<uint32_t>(wp);
      e.lparam = static_cast<int32_t>(lp);
      deliver(e);
      reply = {"0"};
    }
  } else if (verb == "show" && req.size() == 3) {
    int64_t cmd;
    if (!desktop::ParseInt(req[2], &cmd)) {
      reply = fail("bad show request");
    } else {
      e.type = plat::drv::EventType::RemoteShow;
      e.window = w->info.id;
      e.show_cmd = static_cast<int>(cmd);
      deliver(e);
      reply = {"0"};
    }
  } else if (verb == "raise" && req.size() == 2) {
    e.type = plat::drv::EventType::RemoteRaise;
    e.window = w->info.id;
    deliver(e);
    reply = {"0"};
  } else if (verb == "popup" && req.size() == 2) {
    // The most recently activated visible window it owns, else itself.
    const WindowImage* best = w;
    for (const auto& win : st.windows)
      if (win->info.owner == w->info.id && win->info.visible && win->activated > best->activated) best = win.get();
    reply = {"0", std::to_string(best->serial)};
  } else if (verb == "auto" && req.size() >= 3) {
    if (!parse_serial(req[1], &serial) || (serial && !(w = FindSerial(serial)))) {
      reply = fail("no such window");
    } else {
      Fields args(req.begin() + 2, req.end());
      // A reference into args, so it must not be read after args is moved into the event; both
      // branches that move it return straight away.
      const std::string& what = args[0];
      std::string error;
      if (what == "answer" && !w) {
        // No box named: the newest one of ours.
        for (const auto& win : st.windows)
          if (win->info.message_box && win->info.visible && (!w || win->created_ns > w->created_ns)) w = win.get();
      }
      // Keys and pictures need the driver itself: keys go through the
      // normal input path (so the dialog manager and GetKeyState see them),
      // and the pixels are the ones this driver was last given. The keys
      // reach whatever has the keyboard, so the core first makes the named
      // window the active one, as a user would, and answers whether it
      // could; only then are they typed (in Reply).
      if (what == "key") {
        // The key text starts at the third argument, and its pieces are joined with single blanks.
        // It is parsed before anything is queued, so a bad key string is refused without
        // activating the window.
        std::string keys;
        for (size_t i = 2; i < args.size(); ++i) keys += (i > 2 ? " " : "") + args[i];
        std::vector<desktop::KeyStroke> strokes;
        if (!w) {
          reply = fail("no window named");
        } else if (!desktop::ParseKeys(keys, &strokes, &error)) {
          reply = fail(error);
        } else {
          e.type = plat::drv::EventType::Automation;
          e.window = w->info.id;
          e.request = m_next_request++;
          e.args = std::move(args);
          // The same number goes into the event and the connection; it is how Reply finds the peer
          // to answer. Setting it also exempts the connection from drop_stale.
          c.request = e.request;
          c.key_window = w->info.id;
          c.keys = std::move(strokes);
          deliver(e);
          return true;  // answered later, by Reply
        }
      } else if (what == "shot") {
        if (!w) reply = fail("no window named");
        else if (args.size() != 3) reply = fail("usage: shot WINDOW FILE.png");
        else if (!SaveWindowPng(w->info.id, args[2], &error)) reply = fail(error);
        else reply = {"0", ""};
      } else {
        e.type = plat::drv::EventType::Automation;
        e.window = w ? w->info.id : 0;
        e.request = m_next_request++;
        e.args = std::move(args);
        c.request = e.request;
        deliver(e);
        return true;  // answered later, by Reply
      }
    }
  } else {
    reply = fail("unknown request");
  }
  desktop::SendFrame(c.fd, reply, kAskTimeoutMs);
  return false;
}

// Finishes a request that handle left open. If the peer has hung up meanwhile, no connection holds
// the number and nothing happens, so its keys are not typed either. For requests other than "key"
// the key list is empty.
void DesktopShare::Reply(uint64_t request, int status, const std::string& text) {
  for (auto& [fd, c] : m_conns)
    if (c.request == request) {
      // Queued behind what the core did to answer (the activation), so
      // the keys reach the window it activated.
      if (status == 0)
        for (const auto& k : c.keys) QueueKeyPress(c.key_window, k.vk, k.mods);
      desktop::SendFrame(fd, {std::to_string(status), text}, kAskTimeoutMs);
      // Erases the element the loop stands on, so the return must follow at once.
      close_conn(fd);
      return;
    }
}

void DesktopShare::drop_stale() {
  int64_t now = now_ms();
  // Collected first, because closing inside the loop would erase the entry being visited.
  std::vector<int> stale;
  for (auto& [fd, c] : m_conns)
    if (!c.request && now - c.opened_ms > kSilentPeerMs) stale.push_back(fd);
  for (int fd : stale) close_conn(fd);
}

// Waits up to timeout_ms for peers and returns whether this call queued an event for our windows;
// a timeout or poll error gives false. wake_fd, if not negative, merely ends the wait: it is not
// read here, so the caller must drain it.
bool DesktopShare::Serve(int timeout_ms, int wake_fd) {
  m_queued = false;
  drop_stale();
  std::vector<pollfd> fds;
  fds.push_back({m_listen, POLLIN, 0});
  for (auto& [fd, c] : m_conns) fds.push_back({fd, POLLIN, 0});
  const size_t conns_end = fds.size();
  if (wake_fd >= 0) fds.push_back({wake_fd, POLLIN, 0});
  int r;
  do {
    r = poll(fds.data(), fds.size(), timeout_ms);
  } while (r < 0 && errno == EINTR);
  if (r <= 0) return false;
  // Existing connections come before accept_all: a descriptor closed in this loop can be given to
  // a new connection at once, and the old poll result would then be applied to the wrong peer.
  // Slot 0 is the listening socket.
  for (size_t i = 1; i < conns_end; ++i) {
    if (!fds[i].revents) continue;
    auto it = m_conns.find(fds[i].fd);
    if (it != m_conns.end() && !read_conn(it->second)) close_conn(fds[i].fd);
  }
  if (fds[0].revents) accept_all();
  return m_queued;
}

// Sends one request to a peer and waits for its reply. Our own socket is served meanwhile, since
// two processes asking each other at the same moment would otherwise both wait until they time
// out.
bool DesktopShare::ask(int pid, const Fields& req, Fields* reply) {
  int fd = desktop::ConnectPeer(m_dir, pid, kAskTimeoutMs);
  if (fd < 0) return false;
  bool ok = desktop::SendFrame(fd, req, kAskTimeoutMs);
  std::string in;
  int64_t deadline = now_ms() + kAskTimeoutMs;
  // Serve clears m_queued on entry, so the results of several calls are gathered here and put back
  // at the end.
  bool queued = false;
  while (ok) {
    // Worked out anew on each pass, so that interruptions, served peers and partial replies cannot
    // stretch the wait beyond the deadline.
    int64_t left = deadline - now_ms();
    if (left <= 0) {
      ok = false;
      break;
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {m_listen, POLLIN, 0}};
    int r = poll(p, 2, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    if (p[1].revents || !m_conns.empty()) {
      // The peer may be asking us the same thing right now.
      queued |= Serve(0);
    }
    if (p[0].revents) {
      char buf[65536];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        ok = false;
        break;
      }
      in.append(buf, static_cast<size_t>(n));
      auto t = desktop::TakeFrame(&in, reply);
      if (t == desktop::Take::Bad) ok = false;
      if (t == desktop::Take::Frame) break;
    }
  }
  close(fd);
  m_queued = queued;
  // An empty reply counts as failure, which lets callers read reply[0] without a test of their
  // own.
  return ok && !reply->empty();
}

void DesktopShare::Enum(plat::drv::RemoteEnumFn fn, void* context) {
  for (int pid : desktop::PeerPids(m_dir, m_owner_pid)) {
    Fields reply;
    std::vector<desktop::WindowRow> rows;
    // A peer that has exited, hangs or answers badly is skipped, and the listing goes on with the
    // next one.
    if (!ask(pid, {"list"}, &reply) || !desktop::ParseRows(reply, &rows)) continue;
    for (const auto& r : rows) {
      plat::drv::RemoteWindow w;
      w.id = desktop::MakeRemoteId(pid, r.serial);
      w.pid = pid;
      w.ours = true;
      w.class_name = r.class_name;
      w.title = r.title;
      w.x = r.x;
      w.y = r.y;
      w.width = r.width;
      w.height = r.height;
      w.visible = r.visible;
      w.iconic = r.iconic;
      w.topmost = r.topmost;
      w.message_box = r.message_box;
      if (!fn(w, context)) return;
    }
  }
}

bool DesktopShare::ask_status(plat::drv::RemoteId id, Fields req) {
  int pid = desktop::RemotePid(id);
  // Our own pid is refused, because these requests are meant for windows of other processes.
  if (pid <= 0 || pid == m_owner_pid || desktop::RemoteSerial(id) == 0) return false;
  Fields reply;
  return ask(pid, req, &reply) && reply[0] == "0";
}

bool DesktopShare::Post(plat::drv::RemoteId id, uint32_t msg, uint32_t wparam, int32_t lparam) {
  return ask_status(id, {"post", std::to_string(desktop::RemoteSerial(id)), std::to_string(msg),
                         std::to_string(wparam), std::to_string(lparam)});
}

bool DesktopShare::Show(plat::drv::RemoteId id, int cmd) {
  return ask_status(id, {"show", std::to_string(desktop::RemoteSerial(id)), std::to_string(cmd)});
}

bool DesktopShare::Raise(plat::drv::RemoteId id) {
  return ask_status(id, {"raise", std::to_string(desktop::RemoteSerial(id))});
}

// Falls back to id itself whenever the peer gives no usable answer, so the caller gets the window
// it asked about instead of an error.
plat::drv::RemoteId DesktopShare::LastActivePopup(plat::drv::RemoteId id) {
  int pid = desktop::RemotePid(id);
  Fields reply;
  uint64_t serial;
  if (pid <= 0 || pid == m_owner_pid || !ask(pid, {"popup", std::to_string(desktop::RemoteSerial(id))}, &reply) ||
      reply[0] != "0" || reply.size() != 2 || !desktop::ParseU64(reply[1], &serial) || serial == 0 ||
      serial > UINT32_MAX)
    return id;
  return desktop::MakeRemoteId(pid, static_cast<uint32_t>(serial));
}

}  // namespace pb::headless
