// The resident memory of the notifier's process after its first check over
// a store of 0, 100 and 10,000 unread messages (among as many read ones):
// a Maildir, and an IMAP folder of a private Dovecot on 127.0.0.1 (when
// Dovecot is installed), through the real MAPI.DLL, with mmsystem.dll
// loaded as the program loads it, and the main window on the headless
// driver and on a private Xvfb. Pop-ups are off: what is measured is the
// provider, the message table and the libraries, not pop-up windows
// (bench_app_popup measures those). Each figure comes from a fresh process.
//   bench_app_memory                                  every driver, store and count
//   bench_app_memory headless|x11 COUNT               one Maildir, in this process
//   bench_app_memory headless|x11 COUNT PORT USER     one IMAP folder, in this process
// The test messages have headers of about 170 bytes; PB_BENCH_HEADER_BYTES
// pads each header with Received: lines to about that many bytes, as real
// mail has (1-4 KB).
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "../../tests/mapi/imap/DovecotServer.h"
#ifdef PB_BENCH_X11
#include "x_server.h"
#endif

namespace fs = std::filesystem;

namespace {

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("Postbell") {}
};
BenchApp theBenchApp;

void write_message(const fs::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\nTo: Reader <reader@example.org>\n"
      << "Subject: Message number " << n << " about things\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n"
      << "Message-ID: <" << n << "@example.org>\n";
  static const long padded = [] {
    const char* v = std::getenv("PB_BENCH_HEADER_BYTES");
    return v ? std::atol(v) : 0L;
  }();
  for (long done = 170; done < padded; done += 100)
    out << "Received: from relay" << done << ".example.net by mx.example.org with ESMTPS id "
        << n << "; Tue, 22 Dec 2026 10:00:00 +0000\n";
  out << "\n";
  for (int i = 0; i < 50; ++i) out << "Line " << i << " of the body of message " << n << "\n";
}

void pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

void fill_maildir(const fs::path& md, int unread, bool for_dovecot) {
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
  for (int i = 0; i < unread; ++i) {
    fs::path u = md / "new" / ("1798000000.U" + std::to_string(i) + ".bench");
    fs::path r = md / "cur" / ("1798000000.R" + std::to_string(i) + ".bench:2,S");
    write_message(u, i);
    write_message(r, unread + i);
    if (for_dovecot) {
      chown(u.c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
      chown(r.c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
    }
  }
  if (for_dovecot)
    for (const char* sub : {"", "cur", "new", "tmp"})
      chown((md / sub).c_str(), imaptest::DovecotServer::kNobody, imaptest::DovecotServer::kNobody);
}

// `imap_port` 0: a Maildir of `unread` made here; else the IMAP folder of
// `imap_user` on that port, filled by the caller.
int run_one(const char* driver, int unread, const fs::path& root, int imap_port, const char* imap_user) {
  fs::path md = root / "Maildir";
  if (imap_port == 0) fill_maildir(md, unread, false);
  fs::create_directories(root / "windows" / "mapi");
  if (imap_port != 0) {
    std::ofstream(root / "windows" / "mapi" / "profiles.ini")
        << "[Defaults]\nDefaultProfile=Mail\n\n[Mail]\nStore=imap://" << imap_user << "@127.0.0.1:" << imap_port
        << "/INBOX?tls=none\n";
    std::snprintf(szLogonPassword, sizeof szLogonPassword, "%s", imaptest::DovecotServer::password().c_str());
    pszLogonPassword = szLogonPassword;
  }
  fs::create_directories(root / "windows");
  setenv("MAILDIR", md.c_str(), 1);
  bench::SetProgramEnv(root, driver, root / "desktop");
  static char empty[] = "";
  AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty, SW_SHOWNORMAL);
  if (!bench::BindMapiAndLoadSettings()) return 1;
  // As the program does at start: the sound library, kept loaded.
  hMmsystem = LoadLibrary("mmsystem.dll");
  AppSettings.bPopup = 0;
  AppSettings.bBeep = 0;
  bench::CreateMainWindow();
  nTimerPhase = 2;
  pump();
  long before = bench::RssKb();
  bCheckNow = 1;
  CheckMail();
  pump();
  long after = bench::RssKb();
  if (nUnreadFound != unread) {
    std::fprintf(stderr, "found %d of %d\n", nUnreadFound, unread);
    return 1;
  }
  std::printf("%-9s %-8s %8d %14ld %14ld %12lu\n", driver, imap_port ? "IMAP" : "Maildir", unread, before, after,
              static_cast<unsigned long>(hMsgTable ? GlobalSize(hMsgTable) : 0) / 1024);
  std::fflush(stdout);
  MailLogoff();
  return 0;
}

int run_child(const char* self, const char* driver, int unread, int imap_port = 0, const std::string& user = "") {
  pid_t pid = fork();
  if (pid == 0) {
    std::string n = std::to_string(unread), port = std::to_string(imap_port);
    if (imap_port)
      execl(self, self, driver, n.c_str(), port.c_str(), user.c_str(), static_cast<char*>(nullptr));
    else
      execl(self, self, driver, n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

constexpr int kCounts[] = {0, 100, 10000};

// The IMAP rows: one Dovecot user per count, filled once for both drivers.
int run_imap(const char* self, const std::vector<const char*>& drivers) {
  imaptest::DovecotServer server;
  if (!server.prepare() || !server.start()) {
    std::printf("IMAP      not measured: Dovecot did not start\n");
    server.remove();
    return 0;
  }
  int rc = 0;
  for (size_t i = 0; i < std::size(kCounts); ++i)
    fill_maildir(server.maildir(int(i) + 1), kCounts[i], true);
  for (const char* driver : drivers)
    for (size_t i = 0; i < std::size(kCounts); ++i)
      rc |= run_child(self, driver, kCounts[i], server.imap_port, imaptest::DovecotServer::user(int(i) + 1));
  server.stop();
  server.remove();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/pbmem-bench-XXXXXX";
  if (argc == 3 || argc == 5) {
    if (!mkdtemp(tmpl)) return 1;
    int rc = run_one(argv[1], std::atoi(argv[2]), tmpl, argc == 5 ? std::atoi(argv[3]) : 0,
                     argc == 5 ? argv[4] : "");
    fs::remove_all(tmpl);
    return rc;
  }
  std::printf("Resident memory of one process before and after its first check (KiB); targets on x11:\n"
              "under 15 MB with 100 unread, under 25 MB with 10,000\n");
  std::printf("%-9s %-8s %8s %14s %14s %12s\n", "driver", "store", "unread", "RSS before", "RSS after", "table KiB");
  std::fflush(stdout);
  int rc = 0;
  std::vector<const char*> drivers = {"headless"};
  for (int n : kCounts) rc |= run_child(argv[0], "headless", n);
#ifdef PB_BENCH_X11
  std::string why;
  auto server = pb::x11test::XServer::Start(&why);
  if (server) {
    drivers.push_back("x11");
    for (int n : kCounts) rc |= run_child(argv[0], "x11", n);
  } else {
    std::printf("x11       not measured: %s\n", why.c_str());
  }
#else
  std::printf("x11       not measured: built without the x11 test support\n");
#endif
  rc |= run_imap(argv[0], drivers);
  return rc;
}
