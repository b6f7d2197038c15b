// The read window's latency with the real check cycle over a real Maildir
// through MAPI.DLL, on the headless driver: the time from Read on a
// message's pop-up to the read window's first frame showing the message
// (split into the load, which reads the whole message, writes its files
// and marks it read, and the paint that follows), for a 4 KB and a 20 MB
// message; and the resident memory with the large one open.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AfxGlobals.h"
#include "CDocTemplate.h"
#include "CMultiDocTemplate.h"
#include "CWinApp.h"
#include "afxres.h"
#include "alerts/CPopupDlg.h"
#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "driver/driver.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "read/CReadDoc.h"
#include "read/CReadMsg.h"
#include "read/CReadView.h"
#include "read/ReadWindows.h"
#include "resources/resource.h"
#include "user/core/user_internal.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Times the opening of a read window by pressing Read on a pop-up and watching the driver's
// Present calls. For each size, main delivers a message, checks the mail so that its pop-up
// appears, sends the Read command and pumps until the new window draws. The return of SendMessage
// ends the load, and the window's first frame at or after that moment ends the paint. The document
// template, the Present wrapper and the main window must all be in place before the first check.
class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("Postbell") {}
  void OnNew() {
    // Template 0 is the one main adds. A null path asks for a new, empty document, and without a
    // template nothing happens.
    if (CDocTemplate* t = GetDocTemplate(0)) t->OpenDocumentFile(nullptr, TRUE);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BenchApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, OnNew)
END_MESSAGE_MAP()
BenchApp theBenchApp;

// Every frame is kept, not just the first, because a window may draw before its load has finished.
// The lists are not emptied between repetitions; the comparison with the load time passes over old
// entries.
std::map<plat::drv::WinId, std::vector<Clock::time_point>> g_frames;
void (*g_present)(plat::drv::WinId, const uint8_t*, int, int, int, int, int, int, int) = nullptr;

void timed_present(plat::drv::WinId id, const uint8_t* px, int stride, int w, int h, int dx, int dy, int dw, int dh) {
  g_present(id, px, stride, w, h, dx, dy, dw, dh);
  g_frames[id].push_back(Clock::now());
}

void write_message(const fs::path& p, int n, size_t body_bytes) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\nTo: Reader <reader@example.org>\n"
      << "Subject: Message number " << n << "\nDate: Tue, 22 Dec 2026 10:00:00 +0000\n"
      << "Message-ID: <" << n << "@example.org>\n\n";
  std::string line = "Words of a long letter that wrap in the read window, line after line of them.\n";
  // Whole lines are written until the size is reached, so the body may run slightly over: with
  // 78-byte lines, 4,096 bytes take 53 lines, or 4,134 bytes.
  for (size_t done = 0; done < body_bytes; done += line.size()) out << line;
}

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
  char tmpl[] = "/tmp/pbread-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  fs::path root = tmpl;
  fs::path md = root / "Maildir";
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
  fs::create_directories(root / "windows");
  fs::create_directories(root / "run");
  // The XDG rules want the runtime folder open to its owner alone; replace drops the group and
  // other bits that the umask left.
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("MAILDIR", md.c_str(), 1);
  bench::SetProgramEnv(root, "headless", root / "desktop");
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  static char empty[] = "";
  AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty, SW_SHOWNORMAL);
  if (!bench::BindMapiAndLoadSettings()) return 1;
  AppSettings.bBeep = 0;
  // Pop-ups must be on here, since the Read button being pressed belongs to one.
  AppSettings.bPopup = 1;
  AppEnv.bWin31 = 1;
  theBenchApp.AddDocTemplate(
      new CMultiDocTemplate(IDR_READTYPE, RUNTIME_CLASS(CReadDoc), RUNTIME_CLASS(CReadMsg), RUNTIME_CLASS(CReadView)));
  plat::drv::DriverTable t = plat::drv::Driver();
  // The real entry is saved before it is overwritten in the copied table, or timed_present would
  // call itself without end.
  g_present = t.Present;
  t.Present = timed_present;
  plat::drv::RegisterDriver(t);
  bench::CreateMainWindow();
  nTimerPhase = 2;
  bCheckNow = 1;
  CheckMail();  // the session and the libraries are warm
  bench::Pump(theBenchApp);

  std::printf("From Read on a pop-up to the read window's first frame with the message, ms (load + paint),\n"
              "headless driver, real Maildir through MAPI.DLL; three messages of each size.\n");
  struct Size {
    const char* name;
    size_t bytes;
  } sizes[] = {{"4 KB", 4u << 10}, {"20 MB", 20u << 20}};
  int n = 0;
  for (const Size& size : sizes) {
    std::vector<double> total, load;
    // The baseline is read once per size, while rss_open is overwritten in each repetition. The
    // printed growth is therefore the third window's reading, including whatever the first two
    // left behind.
    long rss_open = 0, rss_before = bench::RssKb();
    for (int rep = 0; rep < 3; ++rep) {
      // Counts on across both sizes, 1 to 3 and then 4 to 6, so file names and Message-IDs do not
      // repeat.
      ++n;
      write_message(md / "new" / ("1798000000.M" + std::to_string(n) + ".bench"), n, size.bytes);
      bCheckNow = 1;
      CheckMail();
      bench::Pump(theBenchApp);
      // The newest record is taken from the end of the table rather than by n, because messages
      // already read may have left it. The count is tested first to avoid index -1.
      HWND pop = nMsgCount > 0 ? PopupWindow(MsgRecordAt(nMsgCount - 1)->pPopup) : nullptr;
      if (!pop) {
        std::fprintf(stderr, "%s: no pop-up\n", size.name);
        return 1;
      }
      size_t before = aReadWindows.size();
      auto t0 = Clock::now();
      // Carries what a real click would: the control's id and BN_CLICKED in wParam, its handle in
      // lParam. SendMessage returns only after the handler has finished, so the next clock reading
      // marks the end of the load; a posted message would return at once.
      SendMessage(pop, WM_COMMAND, MAKEWPARAM(IDC_POP_READ, BN_CLICKED), LPARAM(GetDlgItem(pop, IDC_POP_READ)));
      auto loaded = Clock::now();
      if (aReadWindows.size() <= before) {
        std::fprintf(stderr, "%s: no read window\n", size.name);
        return 1;
      }
      plat::drv::WinId id = plat::user::IdFromWindow(aReadWindows.back()->m_hWnd);
      auto deadline = Clock::now() + std::chrono::seconds(30);
      Clock::time_point first{};
      while (Clock::now() < deadline && first == Clock::time_point{}) {
        bench::Pump(theBenchApp);
        // Frames are stored in time order, so the first one not earlier than loaded is the
        // earliest that counts. One drawn during the load is passed over, as it may not show the
        // message yet.
        for (auto at : g_frames[id])
          if (at >= loaded) {
            first = at;
            break;
          }
      }
      if (first == Clock::time_point{}) {
        std::fprintf(stderr, "%s: the read window never drew\n", size.name);
        return 1;
      }
      // The total includes the load: 30 ms of load and a frame 12 ms later give 42.
      total.push_back(ms(first - t0));
      load.push_back(ms(loaded - t0));
      // Must be read before the windows are closed, as the figure is for an open one.
      rss_open = bench::RssKb();
      CloseAllReadWindows();
      bench::Pump(theBenchApp);
    }
    std::sort(total.begin(), total.end());
    std::sort(load.begin(), load.end());
    // Of three sorted values, index 1 is the median and index 2 the maximum: 12, 15, 40 print 15
    // and 40. The two lists are sorted separately, so the median load may come from another
    // repetition than the median total.
    std::printf("%-6s  median %8.2f ms (load %8.2f)   max %8.2f ms   RSS +%ld KiB with the window open\n", size.name,
                total[1], load[1], total[2], rss_open - rss_before);
  }
  MailLogoff();
  fs::remove_all(root);
  return 0;
}
