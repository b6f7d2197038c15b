// postbell-watch: tells a running Postbell of new mail the moment the
// store changes, for mail that arrives without a delivery hook. For a
// Maildir profile it waits on inotify; for an IMAP profile it holds an
// IDLE session on the profile's server, connecting again after a drop
// with a delay that doubles up to five minutes. A change calls PBELL.DLL's
// RUNPOSTBELL with the new-mail event, at most once per 250 ms. Nothing
// is polled: while the store is quiet the program sleeps in poll(), waking
// only to renew an IDLE session every 25 minutes.
//
//   postbell-watch [--profile NAME] [--from-notifier]
//
// --from-notifier: standard input is a pipe from the notifier. Its first
// line is the logon password (may be empty; used for IMAP before the
// profile's PasswordCommand), and its end means the notifier has ended,
// which ends this program too. Messages go to standard error; no password
// is ever written.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "BurstLimiter.h"
#include "ImapIdle.h"
#include "MaildirWatch.h"
#include "NotifierLink.h"
#include "Profile.h"
#include "Transport.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kBurst{250};
constexpr int kIdleRenewMs = 25 * 60 * 1000;
constexpr int kFirstRetryMs = 1000;
constexpr int kMaxRetryMs = 5 * 60 * 1000;

int g_lifeline = -1;  // the notifier's pipe, or -1

void say(const std::string& text) { std::fprintf(stderr, "postbell-watch: %s\n", text.c_str()); }

// The first line of the notifier's pipe, read a byte at a time so that
// nothing after it is taken.
std::string read_password_line() {
  std::string line;
  char c;
  while (::read(0, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

// True when the notifier's pipe has ended (or says anything at all: it
// never writes after the first line).
bool lifeline_gone(const pollfd& p) { return p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL); }

// Waits for fd (or only for the lifeline and the time when fd is -1); the
// poll result, with the lifeline's end reported as -2.
int wait_for(int fd, int timeout_ms, short* revents) {
  pollfd fds[2];
  int n = 0;
  fds[n++] = {fd, POLLIN, 0};
  int life = -1;
  if (g_lifeline >= 0) {
    life = n;
    fds[n++] = {g_lifeline, POLLIN, 0};
  }
  int rc;
  do {
    rc = ::poll(fds, static_cast<nfds_t>(n), timeout_ms);
  } while (rc < 0 && errno == EINTR);
  if (life >= 0 && rc > 0 && lifeline_gone(fds[life])) return -2;
  *revents = fds[0].revents;
  return rc;
}

int watch_maildir(const std::string& root, NotifierLink& link) {
  MaildirWatch watch(root);
  if (watch.fd() < 0) {
    say(std::string("inotify is not available: ") + std::strerror(errno));
    return 2;
  }
  say("watching the Maildir " + root + (watch.attached() ? "" : " (waiting for it to appear)"));
  BurstLimiter burst(kBurst);
  for (;;) {
    short revents = 0;
    int rc = wait_for(watch.fd(), burst.wait_ms(Clock::now()), &revents);
    if (rc == -2) return 0;
    if (rc > 0 && (revents & POLLIN) && watch.take_events()) {
      if (burst.change(Clock::now())) link.tell();
    }
    if (burst.due(Clock::now())) link.tell();
  }
}

// Sleeps for ms unless the notifier ends first; false then.
bool rest(int ms) {
  short revents = 0;
  return wait_for(-1, ms, &revents) != -2;
}

int watch_imap(const pbmapi::Profile& profile, std::string password, NotifierLink& link) {
  pbmapi::ImapTarget target;
  if (!pbmapi::parse_imap_url(profile.store, &target)) {
    say("the profile's store is not a usable IMAP URL");
    return 2;
  }
  if (password.empty() && !profile.password_command.empty() &&
      !pbmapi::run_for_output(profile.password_command, &password)) {
    say("the profile's PasswordCommand failed");
  }
  const std::string where = target.user + "@" + target.host + ":" + std::to_string(target.port) + "/" + target.folder;
  ImapIdle session(target, password, profile.trusted_certificate, profile.times);
  std::fill(password.begin(), password.end(), '\0');
  BurstLimiter burst(kBurst);
  int retry_ms = kFirstRetryMs;
  bool connected_before = false;
  for (;;) {
    ImapIdle::Open opened = session.open();
    if (opened == ImapIdle::Open::NoIdle) {
      say("the server " + where + " has no IDLE; nothing to wait on");
      return 2;
    }
    if (opened != ImapIdle::Open::Ok) {
      say(std::string(opened == ImapIdle::Open::Refused ? "the server refused the logon or the folder"
                                                         : "cannot reach the server") +
          " " + where + "; trying again in " + std::to_string(retry_ms / 1000) + " s");
      if (!rest(retry_ms)) return 0;
      retry_ms = std::min(retry_ms * 2, kMaxRetryMs);
      continue;
    }
    say("idling on " + where);
    retry_ms = kFirstRetryMs;
    // What arrived while the session was down.
    if (connected_before && burst.change(Clock::now())) link.tell();
    connected_before = true;
    bool dropped = false;
    while (!dropped) {
      if (!session.begin_idle()) break;
      auto renew_at = Clock::now() + std::chrono::milliseconds(kIdleRenewMs);
      bool news = false;
      while (!news) {
        int until_renew = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(renew_at - Clock::now()).count());
        if (until_renew <= 0) break;
        int timeout = burst.wait_ms(Clock::now());
        timeout = timeout < 0 ? until_renew : std::min(timeout, until_renew);
        short revents = 0;
        int rc = session.buffered() ? 1 : wait_for(session.fd(), timeout, &revents);
        if (rc == -2) return 0;
        if (rc > 0) news = true;
        if (burst.due(Clock::now())) link.tell();
      }
      ImapIdle::Wake wake = session.end_idle();
      if (wake == ImapIdle::Wake::Dropped) {
        dropped = true;
        say("the session with " + where + " ended; connecting again");
      }
      if (wake == ImapIdle::Wake::Changed && burst.change(Clock::now())) link.tell();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string profile_name;
  bool from_notifier = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--profile" && i + 1 < argc) {
      profile_name = argv[++i];
    } else if (a == "--from-notifier") {
      from_notifier = true;
    } else {
      say("usage: postbell-watch [--profile NAME] [--from-notifier]");
      return 2;
    }
  }
  std::string password;
  if (from_notifier) {
    // Ended with the notifier, also when it could not close the pipe.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    password = read_password_line();
    g_lifeline = 0;
  }
  NotifierLink link;
  std::string error;
  if (!link.load(&error)) {
    say(error);
    return 1;
  }
  pbmapi::Profile profile;
  if (!pbmapi::load_profile(profile_name, &profile)) {
    say("no profile " + profile_name);
    return 2;
  }
  if (profile.store_is_imap()) return watch_imap(profile, std::move(password), link);
  std::fill(password.begin(), password.end(), '\0');
  return watch_maildir(profile.maildir_path(), link);
}
