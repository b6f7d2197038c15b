#include "MaildirWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t kEntryEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF |
                                  IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t kWaitEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

std::string parent_of(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

MaildirWatch::MaildirWatch(std::string root) : m_root(std::move(root)) {
  while (m_root.size() > 1 && m_root.back() == '/') m_root.pop_back();
  m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd >= 0) attach();
}

MaildirWatch::~MaildirWatch() {
  if (m_fd >= 0) ::close(m_fd);
}

void MaildirWatch::detach() {
  for (int* wd : {&m_wd_new, &m_wd_cur, &m_wd_wait}) {
    if (*wd >= 0) inotify_rm_watch(m_fd, *wd);
    *wd = -1;
  }
}

void MaildirWatch::attach() {
  // Until both folders are watched, the nearest existing folder above the
  // missing one is; a folder made in the meantime is seen by trying once
  // more after that watch is in place.
  for (int round = 0; round < 2; ++round) {
    detach();
    m_wd_new = inotify_add_watch(m_fd, (m_root + "/new").c_str(), kEntryEvents);
    m_wd_cur = inotify_add_watch(m_fd, (m_root + "/cur").c_str(), kEntryEvents);
    if (attached()) return;
    if (m_wd_new >= 0) inotify_rm_watch(m_fd, m_wd_new);
    if (m_wd_cur >= 0) inotify_rm_watch(m_fd, m_wd_cur);
    m_wd_new = m_wd_cur = -1;
    struct stat st;
    std::string dir = ::stat(m_root.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? m_root : parent_of(m_root);
    while (dir != "/" && !(::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) dir = parent_of(dir);
    m_wd_wait = inotify_add_watch(m_fd, dir.c_str(), kWaitEvents);
    if (round == 0) {
      // Try again at once: the folders may have appeared since the first try.
      int wd_new = inotify_add_watch(m_fd, (m_root + "/new").c_str(), kEntryEvents);
      int wd_cur = inotify_add_watch(m_fd, (m_root + "/cur").c_str(), kEntryEvents);
      bool both = wd_new >= 0 && wd_cur >= 0;
      if (wd_new >= 0) inotify_rm_watch(m_fd, wd_new);
      if (wd_cur >= 0) inotify_rm_watch(m_fd, wd_cur);
      if (!both) return;
    }
  }
}

bool MaildirWatch::take_events() {
  bool changed = false;
  bool reattach = false;
  alignas(struct inotify_event) char buf[8192];
  for (;;) {
    ssize_t n = ::read(m_fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (char* p = buf; p < buf + n;) {
      auto* ev = reinterpret_cast<struct inotify_event*>(p);
      p += sizeof(struct inotify_event) + ev->len;
      if (ev->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      if (ev->wd == m_wd_wait) {
        reattach = true;
        continue;
      }
      if (ev->wd != m_wd_new && ev->wd != m_wd_cur) continue;  // a watch already given up
      if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        // The folder went: its messages are gone from the store.
        reattach = true;
        changed = true;
        continue;
      }
      changed = true;
    }
  }
  if (reattach) {
    bool was = attached();
    attach();
    if (!was && attached()) changed = true;  // back, perhaps with mail
  }
  return changed;
}
