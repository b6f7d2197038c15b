// What the help costs the user: WinHelp from the request to the contents
// drawn (reading and checking the file, making the window, laying out and
// painting), following a link, and laying out a topic of one 100 000
// letter word, which the layout breaks into lines.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "headless_control.h"
#include "user/core/user_internal.h"
#include "user/help/help_viewer.h"
#include "user/help/help_window.h"
#include "win/windows.h"

namespace {

double Ms(std::chrono::steady_clock::time_point since, int n = 1) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count() / n;
}

void Pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  plat::user::UpdateAllWindows();
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/pb_bench_help_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) return 1;
  setenv("POSTBELL_DRIVER", "headless", 1);
  setenv("POSTBELL_DESKTOP", (std::string(dir) + "/desktop").c_str(), 1);
  pb::headless::UseVirtualClock(1000, 1700000000000);

  const int kRounds = 20;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    WinHelp(nullptr, PB_HELP_FILE, HELP_INDEX, 0);
    Pump();
    WinHelp(nullptr, PB_HELP_FILE, HELP_QUIT, 0);
    Pump();
  }
  std::printf("WinHelp(HELP_INDEX) to the contents drawn, new window: %.2f ms\n", Ms(t0, kRounds));

  WinHelp(nullptr, PB_HELP_FILE, HELP_INDEX, 0);
  Pump();
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    WinHelp(nullptr, PB_HELP_FILE, HELP_KEY, reinterpret_cast<UINT_PTR>("Options Login"));
    Pump();
    plat::user::help::go_back(plat::user::help::viewer());
    Pump();
  }
  std::printf("HELP_KEY in the open window and back, both drawn: %.2f ms\n", Ms(t0, 2 * kRounds));

  std::string huge_path = std::string(dir) + "/huge.hlp";
  std::ofstream(huge_path) << "POSTBELL HELP 1\n== a | Huge\n" << std::string(100000, 'W') << "\n";
  t0 = std::chrono::steady_clock::now();
  WinHelp(nullptr, huge_path.c_str(), HELP_INDEX, 0);
  Pump();
  std::printf("a topic of one 100 000 letter word, laid out and drawn: %.2f ms (%zu pieces placed)\n", Ms(t0),
              plat::user::help::viewer()->layout.words.size());
  plat::user::help::close_help_window();
  std::filesystem::remove_all(dir);
  return 0;
}
