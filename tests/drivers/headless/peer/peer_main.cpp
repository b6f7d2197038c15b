// A program on the headless desktop, built on the window manager.
//   pb_peer_test window   a top-level window of class "PbPeerTest" with a
//                         check box (104), a push button (105), an edit
//                         (106) and a plain child (107, focused) that appends
//                         the characters it gets to its text; prints each
//                         WM_COMMAND it receives, and on WM_COMMAND 500 asks
//                         "Really quit?" in a message box
//   pb_peer_test dialog   a modal dialog "Peer Dialog" with buttons "&Yes"
//                         (6, default) and "&No" (7); prints each command
//                         and how the dialog ended
//   pb_peer_test two      two top-level windows "Peer First" and "Peer
//                         Second" (shown last, so active), each with a
//                         focused child that prints "<title> got <char>"
//                         for each character, and a hidden "Peer Hidden"
//   pb_peer_test post CLASS WPARAM
//                         finds a window of CLASS and posts it WM_COMMAND
//                         WPARAM; exit 0 when posted, 1 when not found
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "res/dialog_build.h"
#include "win/windows.h"
#include "win/winctl.h"
#include "win/winuser.h"

namespace {

LRESULT CALLBACK peer_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      std::printf("WM_COMMAND %u %ld\n", static_cast<unsigned>(LOWORD(wparam)),
                  static_cast<long>(lparam ? 1 : 0));
      std::fflush(stdout);
      if (LOWORD(wparam) == 500) {
        int answer = MessageBox(hwnd, "Really quit?", "Peer Test", MB_YESNO | MB_ICONQUESTION);
        std::printf("box answered %d\n", answer);
        std::fflush(stdout);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

LRESULT CALLBACK text_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CHAR) {
    char buf[256] = "";
    GetWindowText(hwnd, buf, sizeof buf);
    std::string text = buf;
    text += static_cast<char>(wparam);
    SetWindowText(hwnd, text.c_str());
    return 0;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

int run_window() {
  HINSTANCE inst = GetModuleHandle(nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = peer_proc;
  wc.hInstance = inst;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "PbPeerTest";
  if (!RegisterClass(&wc)) return 3;
  wc.lpfnWndProc = text_proc;
  wc.lpszClassName = "PbPeerText";
  if (!RegisterClass(&wc)) return 3;
  HWND main = CreateWindow("PbPeerTest", "Peer Test", WS_OVERLAPPEDWINDOW, 40, 30, 300, 200, nullptr, nullptr,
                           inst, nullptr);
  if (!main) return 4;
  auto child = [&](const char* cls, const char* text, DWORD style, int id, int y) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 150, 24, main,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), inst, nullptr);
  };
  HWND check = child("BUTTON", "&Remember", BS_AUTOCHECKBOX, 104, 10);
  child("BUTTON", "&Go", BS_PUSHBUTTON, 105, 40);
  HWND edit = child("EDIT", "", ES_LEFT | WS_BORDER, 106, 70);
  HWND text = child("PbPeerText", "Peer text", 0, 107, 100);
  if (!check || !edit || !text) return 5;
  ShowWindow(main, SW_SHOW);
  UpdateWindow(main);
  SetFocus(text);
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

LRESULT CALLBACK typed_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CHAR) {
    char title[64] = "";
    GetWindowText(GetParent(hwnd), title, sizeof title);
    std::printf("%s got %c\n", title, static_cast<char>(wparam));
    std::fflush(stdout);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

// A frame hands the focus it gets on activation to its child, as an
// application's frame does.
LRESULT CALLBACK top_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_SETFOCUS) {
    if (HWND child = GetWindow(hwnd, GW_CHILD)) SetFocus(child);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

int run_two() {
  HINSTANCE inst = GetModuleHandle(nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = top_proc;
  wc.hInstance = inst;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "PbPeerTop";
  if (!RegisterClass(&wc)) return 3;
  wc.lpfnWndProc = typed_proc;
  wc.lpszClassName = "PbPeerTyped";
  if (!RegisterClass(&wc)) return 3;
  auto top = [&](const char* title, int x, bool show) {
    HWND w = CreateWindow("PbPeerTop", title, WS_OVERLAPPEDWINDOW, x, 30, 200, 120, nullptr, nullptr, inst, nullptr);
    HWND typed = CreateWindow("PbPeerTyped", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 24, w, nullptr, inst, nullptr);
    if (show) {
      ShowWindow(w, SW_SHOW);
      SetFocus(typed);
    }
    return w && typed;
  };
  if (!top("Peer Hidden", 10, false) || !top("Peer First", 20, true) || !top("Peer Second", 240, true)) return 4;
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return 0;
}

BOOL CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  std::printf("dialog command %u\n", static_cast<unsigned>(LOWORD(wparam)));
  std::fflush(stdout);
  if (LOWORD(wparam) == IDCANCEL) EndDialog(dlg, IDCANCEL);
  return TRUE;
}

int run_dialog() {
  plat::res::DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t.x = 10;
  t.y = 10;
  t.cx = 160;
  t.cy = 60;
  t.caption = "Peer Dialog";
  auto button = [](int id, const char* text, DWORD style, int x) {
    return plat::res::dialog_item(id, "BUTTON", text, WS_TABSTOP | style, x, 30, 50, 14);
  };
  t.items.push_back(button(IDYES, "&Yes", BS_DEFPUSHBUTTON, 20));
  t.items.push_back(button(IDNO, "&No", BS_PUSHBUTTON, 90));
  std::printf("ready\n");
  std::fflush(stdout);
  int result = DialogBoxIndirect(GetModuleHandle(nullptr), &t, nullptr, dialog_proc);
  std::printf("dialog ended %d\n", result);
  return 0;
}

int run_post(const char* cls, const char* wparam) {
  HWND target = FindWindow(cls, nullptr);
  if (!target) {
    std::printf("not found\n");
    return 1;
  }
  if (!PostMessage(target, WM_COMMAND, static_cast<WPARAM>(std::atoi(wparam)), 0)) {
    std::printf("post failed\n");
    return 2;
  }
  std::printf("posted\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "window") == 0) return run_window();
  if (argc == 2 && std::strcmp(argv[1], "dialog") == 0) return run_dialog();
  if (argc == 2 && std::strcmp(argv[1], "two") == 0) return run_two();
  if (argc == 4 && std::strcmp(argv[1], "post") == 0) return run_post(argv[2], argv[3]);
  std::fprintf(stderr, "usage: pb_peer_test window | post CLASS WPARAM\n");
  return 2;
}
