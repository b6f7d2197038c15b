// The resident memory of the notifier's process after its first check over
// a Maildir of 0, 100 and 10,000 unread messages (among as many read ones),
// through the real MAPI.DLL, with the main window on the headless driver
// and on a private Xvfb. Pop-ups are off: what is measured is the
// provider, the message table and the libraries, not pop-up windows
// (bench_app_popup measures those). Each figure comes from a fresh process.
//   bench_app_memory                        every driver and count
//   bench_app_memory headless|x11 COUNT     one, in this process
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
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
      << "Message-ID: <" << n << "@example.org>\n\n";
  for (int i = 0; i < 50; ++i) out << "Line " << i << " of the body of message " << n << "\n";
}

void pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
}

int run_one(const char* driver, int unread, const fs::path& root) {
  fs::path md = root / "Maildir";
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
  for (int i = 0; i < unread; ++i) {
    write_message(md / "new" / ("1798000000.U" + std::to_string(i) + ".bench"), i);
    write_message(md / "cur" / ("1798000000.R" + std::to_string(i) + ".bench:2,S"), unread + i);
  }
  fs::create_directories(root / "windows");
  setenv("MAILDIR", md.c_str(), 1);
  bench::SetProgramEnv(root, driver, root / "desktop");
  static char empty[] = "";
  AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty, SW_SHOWNORMAL);
  if (!bench::BindMapiAndLoadSettings()) return 1;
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
  std::printf("%-9s %8d %14ld %14ld %12lu\n", driver, unread, before, after,
              static_cast<unsigned long>(hMsgTable ? GlobalSize(hMsgTable) : 0) / 1024);
  std::fflush(stdout);
  MailLogoff();
  return 0;
}

int run_child(const char* self, const char* driver, int unread) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string n = std::to_string(unread);
    execl(self, self, driver, n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/pbmem-bench-XXXXXX";
  if (argc == 3) {
    if (!mkdtemp(tmpl)) return 1;
    int rc = run_one(argv[1], std::atoi(argv[2]), tmpl);
    fs::remove_all(tmpl);
    return rc;
  }
  std::printf("Resident memory of one process before and after its first check (KiB); targets on x11:\n"
              "under 15 MB with 100 unread, under 25 MB with 10,000\n");
  std::printf("%-9s %8s %14s %14s %12s\n", "driver", "unread", "RSS before", "RSS after", "table KiB");
  std::fflush(stdout);
  int rc = 0;
  for (int n : {0, 100, 10000}) rc |= run_child(argv[0], "headless", n);
#ifdef PB_BENCH_X11
  std::string why;
  auto server = pb::x11test::XServer::Start(&why);
  if (server) {
    for (int n : {0, 100, 10000}) rc |= run_child(argv[0], "x11", n);
  } else {
    std::printf("x11       not measured: %s\n", why.c_str());
  }
#else
  std::printf("x11       not measured: built without the x11 test support\n");
#endif
  return rc;
}
