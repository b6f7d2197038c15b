// What the notifier's benchmarks share: the program's environment on a
// private folder, MAPI.DLL and the settings, a plain main window, the
// message pump, a timed check and the process's resident memory.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "CWinApp.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MapiBinding.h"

namespace bench {

// The program's environment: windows/ below `root` as its Windows
// directory, `desktop` as its desktop, on `driver`, without the echo
// channel.
inline void SetProgramEnv(const std::filesystem::path& root, const char* driver,
                          const std::filesystem::path& desktop) {
  setenv("POSTBELL_DRIVER", driver, 1);
  setenv("POSTBELL_WINDIR", (root / "windows").c_str(), 1);
  setenv("POSTBELL_DESKTOP", desktop.c_str(), 1);
  setenv("POSTBELL_ECHO", "0", 1);
}

// MAPI.DLL beside the benchmark, as beside the program, then the settings
// from POSTBELL.INI; false, said on stderr, when MAPI.DLL is not there.
inline bool BindMapiAndLoadSettings() {
  if (BindMapi() != 0) {
    std::fprintf(stderr, "MAPI.DLL not found beside the benchmark\n");
    return false;
  }
  PrivateProfile profile("POSTBELL.INI");
  LoadSettings(profile, 0);
  return true;
}

// A plain visible window of class "Postbell" as the main window.
inline void CreateMainWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Postbell";
  RegisterClass(&wc);
  hMainWnd = CreateWindowEx(0, "Postbell", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
}

// Dispatches every queued message, through the application's own
// translation first.
inline void Pump(CWinApp& app) {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!app.PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}

// One whole check, in milliseconds.
inline double TimedCheck() {
  auto t0 = std::chrono::steady_clock::now();
  bCheckNow = 1;
  CheckMail();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The process's resident memory in KiB, -1 when unknown.
inline long RssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace bench
