// The notifier's whole check over a Maildir of 100,000 messages, with 1,000,
// 10,000 and 100,000 of them unread (100,000 unread: all of them), through
// the real MAPI.DLL, each figure beside its floor measured in the same run
// on the same files:
// - the first count (a fresh logon, so a cold provider, with the files in
//   the page cache) against reading the first 4 KiB of each unread file;
// - an unchanged check (the steady state of every later check) against
//   listing new/ and cur/ with readdir.
// The unchanged check must grow linearly with the unread count.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTotal = 100000;

void write_message(const fs::path& p, int n) {
  char text[4096];
  int len = std::snprintf(text, sizeof text,
                          "From: Sender %d <sender%d@example.org>\nTo: Reader <reader@example.org>\n"
                          "Subject: Message number %d about things\n"
                          "Date: Tue, 22 Dec 2026 10:00:00 +0000\nMessage-ID: <%d@example.org>\n\n",
                          n, n, n, n);
  for (int i = 0; i < 50 && len < 3000; ++i)
    len += std::snprintf(text + len, sizeof text - len, "Line %d of the body of message %d\n", i, n);
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, text, len) != len) std::perror(p.c_str());
  if (fd >= 0) ::close(fd);
}

double ms_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The floor of an unchanged check: one listing of both folders.
double list_floor(const fs::path& md, int* names) {
  auto t0 = std::chrono::steady_clock::now();
  *names = 0;
  for (const char* sub : {"new", "cur"}) {
    DIR* d = ::opendir((md / sub).c_str());
    if (!d) continue;
    while (struct dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++*names;
    ::closedir(d);
  }
  return ms_since(t0);
}

// The floor of a first count: the listing, then the first 4 KiB of each
// unread file.
double read_floor(const fs::path& md) {
  auto t0 = std::chrono::steady_clock::now();
  char buf[4096];
  for (const char* sub : {"new", "cur"}) {
    DIR* d = ::opendir((md / sub).c_str());
    if (!d) continue;
    int dfd = ::dirfd(d);
    bool in_new = sub[0] == 'n';
    while (struct dirent* e = ::readdir(d)) {
      if (e->d_name[0] == '.') continue;
      if (!in_new && std::strstr(e->d_name, ":2,S")) continue;
      int fd = ::openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (::read(fd, buf, sizeof buf) < 0) std::perror(e->d_name);
      ::close(fd);
    }
    ::closedir(d);
  }
  return ms_since(t0);
}

// The least of several runs: the figure least disturbed by the rest of the
// machine.
template <typename F>
double best_of(int runs, F f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) best = std::min(best, f());
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/pbmd-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  fs::path root = tmpl;
  bench::SetProgramEnv(root, "headless", root / "desktop");
  if (!bench::BindMapiAndLoadSettings()) return 1;
  AppSettings.bPopup = 0;  // pop-ups and sound are not what is measured
  AppSettings.bBeep = 0;

  std::printf("Maildir of %d messages; times in ms (best of 5; the first count best of 3)\n", kTotal);
  std::printf("%-8s %11s %11s %7s %11s %11s %7s %11s\n", "unread", "first", "read floor", "ratio",
              "unchanged", "list floor", "ratio", "us/unread");
  // Unread counts may be given on the command line (default 1,000, 10,000
  // and 100,000).
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::clamp(std::atoi(argv[i]), 1, kTotal));
  if (counts.empty()) counts = {1000, 10000, 100000};
  for (int unread : counts) {
    fs::path md = root / ("Maildir-" + std::to_string(unread));
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
    for (int i = 0; i < unread; ++i)
      write_message(md / "new" / ("1798000000.U" + std::to_string(i) + ".bench"), i);
    for (int i = unread; i < kTotal; ++i)
      write_message(md / "cur" / ("1798000000.R" + std::to_string(i) + ".bench:2,S"), i);
    setenv("MAILDIR", md.c_str(), 1);
    // Everything once, so that the page cache holds the files and folders;
    // then a second goes by, as between a delivery and the checks after it.
    read_floor(md);
    ::sleep(1);

    double first = best_of(3, [&] {
      MailLogoff();
      ResetMsgTable();
      ResetCheckCycle();
      return bench::TimedCheck();
    });
    double unchanged = best_of(5, bench::TimedCheck);
    int found = nUnreadFound, records = nMsgCount;
    int names = 0;
    double lfloor = best_of(5, [&] { return list_floor(md, &names); });
    double rfloor = best_of(3, [&] { return read_floor(md); });
    MailLogoff();
    // The table holds at most 32,767 records; the count goes on beyond.
    if (found != unread || records != std::min(unread, 32767) || names != kTotal) {
      std::fprintf(stderr, "found %d, %d records, %d names, of %d unread\n", found, records, names,
                   unread);
      return 1;
    }
    std::printf("%-8d %11.1f %11.1f %7.2f %11.1f %11.1f %7.2f %11.2f\n", unread, first, rfloor,
                first / rfloor, unchanged, lfloor, unchanged / lfloor, unchanged * 1000.0 / unread);
    std::fflush(stdout);
    fs::remove_all(md);
  }
  fs::remove_all(root);
  return 0;
}
