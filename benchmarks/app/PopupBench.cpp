// The new-mail pop-up's latency and memory, with the real check cycle over
// a real Maildir through MAPI.DLL: for each of 8 messages arriving one
// scan after another, the time from MAPIFindNext handing the scan the new
// message to the pop-up's first frame reaching the driver (Present), on
// the headless driver and on a private Xvfb; and the resident memory with
// the 8 pop-ups open. Target: under 20 ms to the first frame.
//   bench_app_popup               both drivers, one process each
//   bench_app_popup headless|x11  one driver, in this process
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "alerts/CPopupDlg.h"
#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "driver/driver.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "user/core/user_internal.h"
#ifdef PB_BENCH_X11
#include "x_server.h"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Times pop-ups by wrapping two function pointers: the MAPI find-next entry, which stamps a
// message id when the scan receives it, and the driver's Present, which stamps a window when it
// first draws. The measuring run installs both wrappers, then delivers one message at a time,
// checks the mail and pumps until the new pop-up has a stamp. The message table joins the two
// maps, since a record holds both the id and the pop-up. Without an argument the program starts
// itself again with a driver name, so no driver inherits another's memory.
class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("Postbell") {}
};
BenchApp theBenchApp;

std::map<std::string, Clock::time_point> g_found;      // message id -> when the scan got it
std::map<plat::drv::WinId, Clock::time_point> g_first;  // window -> its first frame
// Must hold the real entry before timed_present is registered, because the wrapper calls it
// without a null check; g_find_next has the same rule.
void (*g_present)(plat::drv::WinId, const uint8_t*, int, int, int, int, int, int, int) = nullptr;
LPMAPIFINDNEXT g_find_next = nullptr;

void timed_present(plat::drv::WinId id, const uint8_t* px, int stride, int w, int h, int dx, int dy, int dw, int dh) {
  // The frame is stamped after the real Present returns, so the driver's own work counts. emplace
  // leaves an existing entry alone, so later repaints of the window do not move its stamp.
  g_present(id, px, stride, w, h, dx, dy, dw, dh);
  g_first.emplace(id, Clock::now());
}

ULONG FAR PASCAL timed_find_next(LHANDLE s, ULONG_PTR ui, LPSTR type, LPSTR seed, FLAGS f, ULONG r, LPSTR id) {
  ULONG rc = g_find_next(s, ui, type, seed, f, r, id);
  // Stamped only on success, when id names a message. A later scan that returns the same id
  // overwrites the stamp, which is why run_one reads it in the round that delivered the message.
  if (rc == SUCCESS_SUCCESS && id) g_found[id] = Clock::now();
  return rc;
}

void write_message(const fs::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\nTo: Reader <reader@example.org>\n"
      << "Subject: Message number " << n << "\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n"
      << "Message-ID: <" << n << "@example.org>\n\nBody of message " << n << "\n";
}

int run_one(const char* driver, const fs::path& root) {
  fs::path md = root / (std::string("Maildir-") + driver);
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
  fs::create_directories(root / "windows");
  // The 1 replaces a MAILDIR inherited from the shell, which would otherwise stay in force.
  setenv("MAILDIR", md.c_str(), 1);
  bench::SetProgramEnv(root, driver, root / (std::string("desktop-") + driver));
  static char empty[] = "";
  AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty, SW_SHOWNORMAL);
  if (!bench::BindMapiAndLoadSettings()) return 1;
  AppSettings.bBeep = 0;
  AppEnv.bWin31 = 1;
  // Saved after the binding has succeeded and swapped before the first CheckMail, so the scans of
  // this run go through the wrapper.
  g_find_next = MapiFns.MAPIFindNext;
  MapiFns.MAPIFindNext = timed_find_next;

  // t is a copy of the driver's table, so the changed entry takes effect only once it is
  // registered. This precedes the main window, so windows created from here on draw through the
  // wrapper.
  plat::drv::DriverTable t = plat::drv::Driver();
  g_present = t.Present;
  t.Present = timed_present;
  plat::drv::RegisterDriver(t);

  bench::CreateMainWindow();
  HDC dc = GetDC(hMainWnd);
  nScreenWidth = GetDeviceCaps(dc, HORZRES);
  nScreenHeight = GetDeviceCaps(dc, VERTRES);
  ReleaseDC(hMainWnd, dc);
  nCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  nSizeBoxWidth = GetSystemMetrics(SM_CXSIZE);
  nNextPopSlot = 1;
  nTimerPhase = 2;
  bench::Pump(theBenchApp);

  // A first scan with an empty store: the session and the libraries are warm.
  bCheckNow = 1;
  CheckMail();
  bench::Pump(theBenchApp);
  // Read after the empty scan, so that what the first check loads is not charged to the pop-ups.
  long rss_before = bench::RssKb();

  std::vector<double> ms;
  for (int n = 1; n <= 8; ++n) {
    // Written straight into new/ without the usual rename from tmp/: the file is closed before
    // CheckMail runs on this same thread, so the scan cannot meet half a message.
    write_message(md / "new" / ("1798000000.M" + std::to_string(n) + ".bench"), n);
    bCheckNow = 1;
    CheckMail();
    auto deadline = Clock::now() + std::chrono::seconds(10);
    HWND pop = nullptr;
    while (Clock::now() < deadline) {
      bench::Pump(theBenchApp);
      // Message n is expected at index n - 1: for n = 3 the loop waits until the table has 3
      // records and then looks at record 2.
      if (nMsgCount >= n) pop = PopupWindow(MsgRecordAt(n - 1)->pPopup);
      if (pop && g_first.count(plat::user::IdFromWindow(pop))) break;
      usleep(200);
    }
    // The loop also ends at the deadline, with no pop-up or with one that has not drawn, so both
    // conditions are tested again.
    if (!pop || !g_first.count(plat::user::IdFromWindow(pop))) {
      std::fprintf(stderr, "%s: pop-up %d never drew\n", driver, n);
      return 1;
    }
    auto found = g_found[MsgRecordAt(n - 1)->szMsgId];
    ms.push_back(std::chrono::duration<double, std::milli>(g_first[plat::user::IdFromWindow(pop)] - found).count());
  }
  long rss_after = bench::RssKb();
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("%-9s", driver);
  for (double v : ms) std::printf(" %6.2f", v);
  // With eight values the median is the mean of the fourth and fifth: 4, 5, 6, 7, 9, 10, 11, 20
  // give (7 + 9) / 2 = 8, and a maximum of 20.
  std::printf("   median %6.2f  max %6.2f ms   RSS %ld KiB before, %ld KiB with 8 pop-ups (+%ld KiB, %ld KiB each)\n",
              (sorted[3] + sorted[4]) / 2, sorted.back(), rss_before, rss_after, rss_after - rss_before,
              (rss_after - rss_before) / 8);
  std::fflush(stdout);
  MailLogoff();
  return 0;
}

int run_child(const char* self, const char* driver) {
  pid_t pid = fork();
  if (pid == 0) {
    execl(self, self, driver, static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit skips the exit handlers copied from the parent.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and counts as a failure.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/pbpopup-bench-XXXXXX";
  if (argc == 2) {
    if (!mkdtemp(tmpl)) return 1;
    int rc = run_one(argv[1], tmpl);
    fs::remove_all(tmpl);
    return rc;
  }
  std::printf("From the scan finding a new message to its pop-up's first frame, ms, for 8 messages\n"
              "arriving one scan after another (target: under 20 ms); resident memory.\n");
  // A redirected stdout is buffered, so without the flush the child's row could come out before
  // this heading.
  std::fflush(stdout);
  int rc = run_child(argv[0], "headless");
#ifdef PB_BENCH_X11
  std::string why;
  auto server = pb::x11test::XServer::Start(&why);
  if (server) {
    // The exit codes are combined with |=, so a failure on either driver reaches the caller, while
    // a missing X server leaves rc as it was.
    rc |= run_child(argv[0], "x11");
  } else {
    std::printf("x11       not measured: %s\n", why.c_str());
  }
#else
  std::printf("x11       not measured: built without the x11 test support\n");
#endif
  return rc;
}
