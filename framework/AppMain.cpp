// The program's entry, called by its main(): the command line and show
// command of the original platform, then the application's start-up
// sequence and message loop.
#include <cstdlib>
#include <string>

#include "AfxGlobals.h"
#include "CWinApp.h"

namespace {

// The show command WinExec handed down (POSTBELL_SHOWCMD), once: a
// program this one starts gets its own.
int take_show_command() {
  const char* v = std::getenv("POSTBELL_SHOWCMD");
  int show = SW_SHOWNORMAL;
  if (v && *v) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end && *end == '\0' && n >= SW_HIDE && n <= SW_SHOWDEFAULT) show = static_cast<int>(n);
  }
  ::unsetenv("POSTBELL_SHOWCMD");
  return show;
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // The command line lives as long as the program: m_lpCmdLine points into it.
  static std::string cmd_line;
  cmd_line = AfxJoinCommandLine(argc, argv);
  if (!AfxWinInit(::GetModuleHandle(nullptr), nullptr, cmd_line.data(), take_show_command())) return -1;
  if (!app->InitApplication()) return -1;
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
