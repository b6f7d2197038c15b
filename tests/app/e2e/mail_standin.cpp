// A stand-in for the Microsoft Mail client, playing its part towards the
// New-Mail DLL: at its start it reads the [Custom Commands] entries of
// MSMAIL.INI, loads the DLL each one names (field 5) and calls its
// RUNPOSTBELL with the entry's command text (field 6) and event 100; it
// shows a main window of the mail client's class and, with --spooler, a
// spooler window; every WM_COMMAND it gets (desktopctl click WINDOW ID)
// calls RUNPOSTBELL with that event code, 101 (its exit) then ends it.
//   mail_standin [--class NAME] [--spooler] [--ids FILE]
// --ids: at each event the file's text is the identifier, with a message
// count of 1; without the file the count is 0.
// Lines on stdout: "loaded KEY", "ready", "event N".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pbell.h"
#include "win/windows.h"

namespace {

struct Extension {
  std::string command;
  RUNPOSTBELLPROC run = nullptr;
};
std::vector<Extension> g_extensions;
std::string g_ids_file;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::vector<std::string> fields_of(const std::string& value) {
  std::vector<std::string> f;
  std::string part;
  std::istringstream in(value);
  while (std::getline(in, part, ';')) f.push_back(part);
  return f;
}

void load_extensions() {
  char keys[4096] = "";
  GetPrivateProfileString("Custom Commands", nullptr, "", keys, sizeof keys, "MSMAIL.INI");
  for (const char* key = keys; *key; key += std::strlen(key) + 1) {
    char value[1024] = "";
    GetPrivateProfileString("Custom Commands", key, "", value, sizeof value, "MSMAIL.INI");
    std::vector<std::string> f = fields_of(value);
    if (f.size() < 6 || f[0] != "3.0") continue;
    HINSTANCE lib = LoadLibrary(f[4].c_str());
    if (reinterpret_cast<uintptr_t>(lib) < 32) {
      say(std::string("cannot load ") + key);
      continue;
    }
    auto run = reinterpret_cast<RUNPOSTBELLPROC>(GetProcAddress(lib, "RUNPOSTBELL"));
    if (!run) continue;
    g_extensions.push_back({f[5], run});
    say(std::string("loaded ") + key);
  }
}

void send_event(uint16_t code) {
  std::string ids;
  bool have_ids = false;
  if (!g_ids_file.empty()) {
    std::ifstream in(g_ids_file, std::ios::binary);
    if (in) {
      ids.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      have_ids = true;
    }
  }
  for (const Extension& e : g_extensions) {
    MailParamBlock block{};
    block.wCommand = code;
    block.lpszCommandLine = e.command.c_str();
    block.lpszMessageIds = have_ids ? ids.c_str() : nullptr;
    block.wMessageCount = have_ids ? 1 : 0;
    e.run(&block);
  }
  say("event " + std::to_string(code));
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND: {
      auto code = static_cast<uint16_t>(LOWORD(wparam));
      send_event(code);
      if (code == PBELL_EXIT) DestroyWindow(hwnd);
      return 0;
    }
    case WM_CLOSE:
      send_event(PBELL_EXIT);
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

HWND make_window(const char* cls, const char* title, bool visible) {
  WNDCLASS wc{};
  wc.lpfnWndProc = main_proc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  HWND hwnd = CreateWindow(cls, title, WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr, nullptr,
                           GetModuleHandle(nullptr), nullptr);
  if (hwnd && visible) ShowWindow(hwnd, SW_SHOWNORMAL);
  return hwnd;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cls = "MS Mail Appframe";
  bool spooler = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--class" && i + 1 < argc) cls = argv[++i];
    else if (a == "--spooler") spooler = true;
    else if (a == "--ids" && i + 1 < argc) g_ids_file = argv[++i];
  }
  load_extensions();
  HWND main = make_window(cls.c_str(), "Mail", true);
  if (!main) return 2;
  if (spooler) make_window("MS Mail Spooler", "Spooler", false);
  // The mail client tells its extensions of its start once its window is up.
  send_event(PBELL_STARTUP);
  say("ready");
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}
