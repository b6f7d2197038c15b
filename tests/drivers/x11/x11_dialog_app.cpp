// A small program on the whole platform, run on either driver by the x11
// tests: it shows a dialog or a message box, prints what the user did to
// it, and on the headless driver saves what it drew.
//   x11_dialog_app dialog PNG|-      the dialog; PNG: save its render and end
//   x11_dialog_app msgbox PNG|-      a question box; prints its answer
//   x11_dialog_app find CLASS TITLE  posts WM_COMMAND 800 to that window
//   x11_dialog_app topmost           the dialog, made HWND_TOPMOST
//   x11_dialog_app iconic PNG|-      a main window shown minimised (its desktop icon)
// Lines on stdout: "ready", "ctl ID X Y W H" (window-relative), "command
// ID CODE", "check N", "text UTF8", "cancel", "answer N", "posted N".
// The check box's label and the iconic window's title carry a check mark,
// which no Liberation font has: both drivers draw it from the machine's
// fonts, in DC text and in the window core's own text.
#include <cstdio>
#include <cstring>
#include <string>

#include "headless_control.h"
#include "res/dialog_build.h"
#include "user/core/user_internal.h"
#include "win/windows.h"

namespace {

constexpr int kPush = 101, kCheck = 102, kEdit = 103, kOther = 104;

std::string g_png;
HWND g_dialog = nullptr;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool on_headless() { return std::strcmp(plat::drv::Driver().name, "headless") == 0; }

using plat::res::dialog_item;

plat::res::DialogTemplate options_template() {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template("Options", 20, 20, 160, 96);
  t.items = {
      dialog_item(kPush, "BUTTON", "&Push", BS_PUSHBUTTON | WS_TABSTOP, 8, 8, 50, 14),
      dialog_item(kOther, "BUTTON", "&Other", BS_PUSHBUTTON | WS_TABSTOP, 66, 8, 50, 14),
      dialog_item(kCheck, "BUTTON", "&Check me \xe2\x9c\x93", BS_AUTOCHECKBOX | WS_TABSTOP, 8, 30, 70, 10),
      dialog_item(-1, "STATIC", "&Name:", SS_LEFT, 8, 47, 30, 8),
      dialog_item(kEdit, "EDIT", "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 45, 100, 12),
      dialog_item(IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 72, 50, 14),
      dialog_item(IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 100, 72, 50, 14),
  };
  return t;
}

void print_controls(HWND dlg) {
  RECT outer{};
  GetWindowRect(dlg, &outer);
  for (int id : {kPush, kOther, kCheck, kEdit, IDOK, IDCANCEL}) {
    RECT r{};
    GetWindowRect(GetDlgItem(dlg, id), &r);
    say("ctl " + std::to_string(id) + " " + std::to_string(r.left - outer.left) + " " +
        std::to_string(r.top - outer.top) + " " + std::to_string(r.right - r.left) + " " +
        std::to_string(r.bottom - r.top));
  }
}

BOOL CALLBACK options_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  int id = LOWORD(wparam), code = HIWORD(wparam);
  say("command " + std::to_string(id) + " " + std::to_string(code));
  if (id == kCheck && code == BN_CLICKED) say("check " + std::to_string(IsDlgButtonChecked(dlg, kCheck)));
  if (id == kEdit && code == EN_CHANGE) {
    char text[256] = {};
    GetDlgItemText(dlg, kEdit, text, sizeof text);
    say(std::string("text ") + text);
  }
  if (id == IDCANCEL) {
    say("cancel");
    DestroyWindow(dlg);
    g_dialog = nullptr;
    PostQuitMessage(0);
  }
  return TRUE;
}

int run_loop() {
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0) > 0) {
    if (g_dialog && IsDialogMessage(g_dialog, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return 0;
}

int run_dialog(bool topmost) {
  static const plat::res::DialogTemplate tmpl = options_template();
  g_dialog = CreateDialogIndirect(GetModuleHandle(nullptr), &tmpl, nullptr, options_proc);
  if (!g_dialog) return 4;
  if (topmost) SetWindowPos(g_dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(g_dialog);
  plat::user::UpdateAllWindows();
  if (!g_png.empty() && on_headless()) {
    bool saved = pb::headless::SavePng(plat::user::IdFromWindow(g_dialog), g_png);
    say(saved ? "saved" : "not saved");
    return saved ? 0 : 5;
  }
  print_controls(g_dialog);
  say("ready");
  return run_loop();
}

// Inside the box's own loop, once it shows.
void CALLBACK box_shown(HWND, UINT, UINT id, DWORD) {
  KillTimer(nullptr, id);
  HWND box = FindWindow("#32770", "Postbell");
  if (!box) {
    say("no box");
    return;
  }
  plat::user::UpdateAllWindows();
  if (!g_png.empty() && on_headless()) {
    say(pb::headless::SavePng(plat::user::IdFromWindow(box), g_png) ? "saved" : "not saved");
    PostMessage(box, WM_COMMAND, IDNO, 0);
    return;
  }
  say("ready");
}

int run_box() {
  SetTimer(nullptr, 0, 300, box_shown);
  int answer = MessageBox(nullptr, "Stop Post Bell notification?", "Postbell", MB_YESNO | MB_ICONQUESTION);
  say("answer " + std::to_string(answer));
  return 0;
}

int run_iconic() {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hInstance = GetModuleHandle(nullptr);
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "PbIconic";
  if (!RegisterClass(&wc)) return 4;
  HWND main = CreateWindow("PbIconic", "Mail \xe2\x9c\x93 - 2 Unread", WS_OVERLAPPEDWINDOW, 100, 100, 300, 200, nullptr, nullptr,
                           wc.hInstance, nullptr);
  if (!main) return 4;
  ShowWindow(main, SW_SHOWMINIMIZED);
  UpdateWindow(main);
  plat::user::UpdateAllWindows();
  if (!g_png.empty() && on_headless()) {
    bool saved = pb::headless::SavePng(plat::user::IdFromWindow(main), g_png);
    say(saved ? "saved" : "not saved");
    return saved ? 0 : 5;
  }
  say("ready");
  return run_loop();
}

int run_find(const char* cls, const char* title) {
  HWND target = FindWindow(cls, title);
  if (!target) {
    say("not found");
    return 6;
  }
  say("posted " + std::to_string(PostMessage(target, WM_COMMAND, 800, 0)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string mode = argv[1];
  if (argc > 2 && std::strcmp(argv[2], "-") != 0) g_png = argv[2];
  if (mode == "dialog") return run_dialog(false);
  if (mode == "topmost") return run_dialog(true);
  if (mode == "msgbox") return run_box();
  if (mode == "iconic") return run_iconic();
  if (mode == "find" && argc > 3) return run_find(argv[2], argv[3]);
  return 2;
}
