// One full mail check of the notifier over a Maildir of 100, 1,000 and
// 10,000 unread messages (among as many read ones), through the real
// MAPI.DLL: the first check creates every record, the next one finds them
// all again (the steady state of every later check), and the last one,
// after all were read, removes them. Prints the times, the cost per
// message and the memory of the message table.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"

namespace fs = std::filesystem;

namespace {

void write_message(const fs::path& p, int n) {
  std::ofstream out(p, std::ios::binary);
  out << "From: Sender " << n << " <sender" << n << "@example.org>\n"
      << "To: Reader <reader@example.org>\n"
      << "Subject: Message number " << n << " about things\n"
      << "Date: Tue, 22 Dec 2026 10:00:00 +0000\nMessage-ID: <" << n << "@example.org>\n\n";
  for (int i = 0; i < 50; ++i) out << "Line " << i << " of the body of message " << n << "\n";
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/pbapp-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  fs::path root = tmpl;
  bench::SetProgramEnv(root, "headless", root / "desktop");
  // MAPI.DLL beside the benchmark, as beside the program.
  if (!bench::BindMapiAndLoadSettings()) return 1;
  AppSettings.bPopup = 0;  // pop-ups and sound are not what is measured
  AppSettings.bBeep = 0;

  for (bool indexed : {false, true}) {
  SetMsgTableIndexed(indexed);
  std::printf("\nlook-up: %s\n", indexed ? "key index beside the linear scan" : "linear scan only");
  std::printf("%-8s %13s %13s %13s %15s %12s %10s\n", "unread", "first ms", "next ms", "removal ms",
              "next us/msg", "table bytes", "bytes/msg");
  for (int unread : {100, 1000, 10000}) {
    fs::path md = root / ("Maildir-" + std::to_string(unread));
    for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(md / sub);
    for (int i = 0; i < unread; ++i) {
      write_message(md / "new" / ("1798000000.U" + std::to_string(i) + ".bench"), i);
      write_message(md / "cur" / ("1798000000.R" + std::to_string(i) + ".bench:2,S"), unread + i);
    }
    setenv("MAILDIR", md.c_str(), 1);
    ResetMsgTable();
    SetMsgTableIndexed(indexed);
    ResetCheckCycle();
    double first = bench::TimedCheck();
    double next = bench::TimedCheck();
    int found = nUnreadFound;
    DWORD bytes = GlobalSize(hMsgTable);
    int records = nMsgCount;
    // All read elsewhere: the next check removes every record.
    for (auto& e : fs::directory_iterator(md / "new"))
      fs::rename(e.path(), md / "cur" / (e.path().filename().string() + ":2,S"));
    double removal = bench::TimedCheck();
    MailLogoff();
    if (found != unread || records != unread || nMsgCount != 0) {
      std::fprintf(stderr, "found %d, %d records of %d, %d left\n", found, records, unread, nMsgCount);
      return 1;
    }
    std::printf("%-8d %13.1f %13.1f %13.1f %15.1f %12lu %10lu\n", unread, first, next, removal,
                next * 1000.0 / unread, static_cast<unsigned long>(bytes),
                static_cast<unsigned long>(bytes / unread));
    fs::remove_all(md);
  }
  }
  fs::remove_all(root);
  return 0;
}
