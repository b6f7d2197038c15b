// Small helpers for the dialog, control and file-dialog tests: templates
// written as structs, a record of the commands a dialog hears, and input
// through the headless driver with a message loop that gives the dialog
// keyboard its chance (IsDialogMessage), as a program's loop does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "headless_control.h"
#include "headless_fixture.h"
#include "res/dialog_build.h"
#include "user/core/user_internal.h"
#include "win/windows.h"

namespace uitest {

inline plat::res::DialogItem Item(int id, const char* cls, const char* text, DWORD style, int x, int y, int cx,
                                  int cy) {
  return plat::res::dialog_item(id, cls, text, style, x, y, cx, cy);
}

inline plat::res::DialogTemplate Dialog(std::vector<plat::res::DialogItem> items, int cx = 160, int cy = 100,
                                        const char* caption = "Test") {
  plat::res::DialogTemplate t = plat::res::modal_dialog_template(caption, 10, 10, cx, cy);
  t.items = std::move(items);
  return t;
}

// What dialogs made with RecordingProc heard.
struct Heard {
  std::vector<std::pair<int, int>> commands;  // (id, notification code) of WM_COMMAND
  int init_result = TRUE;                     // what WM_INITDIALOG returns
  bool end_on_command = false;                // EndDialog(id) on every WM_COMMAND
};
inline Heard& heard() {
  static Heard h;
  return h;
}

inline BOOL CALLBACK RecordingProc(HWND dlg, UINT msg, WPARAM wparam, LPARAM) {
  if (msg == WM_INITDIALOG) return heard().init_result;
  if (msg == WM_COMMAND) {
    heard().commands.push_back({LOWORD(wparam), HIWORD(wparam)});
    if (heard().end_on_command) EndDialog(dlg, LOWORD(wparam));
    return TRUE;
  }
  return FALSE;
}

inline int CountCommand(int id, int code) {
  int n = 0;
  for (auto& c : heard().commands) n += c.first == id && c.second == code;
  return n;
}

// Runs the queue dry, with the dialog keyboard for `dlg` (null: none).
inline void Pump(HWND dlg) {
  for (int i = 0; i < 10000; ++i) {
    MSG m;
    if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) break;
    if (dlg && IsDialogMessage(dlg, &m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

inline HWND TopOf(HWND hwnd) {
  HWND h = hwnd;
  while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

inline plat::drv::WinId IdOf(HWND hwnd) { return plat::user::IdFromWindow(TopOf(hwnd)); }

inline void Key(HWND dlg, unsigned vk, unsigned mods = 0) {
  pb::headless::KeyPress(IdOf(dlg), vk, mods);
  Pump(dlg);
}

inline void Type(HWND dlg, const std::string& text) {
  pb::headless::TypeText(IdOf(dlg), text);
  Pump(dlg);
}

// The window-relative point of (x, y) in `hwnd`'s client area, as the
// driver's mouse events give it.
inline POINT WindowPoint(HWND hwnd, int x, int y) {
  HWND top = TopOf(hwnd);
  RECT wr;
  GetWindowRect(top, &wr);
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return POINT{p.x - wr.left, p.y - wr.top};
}

inline void ClickAt(HWND hwnd, int x, int y, HWND dlg) {
  POINT p = WindowPoint(hwnd, x, y);
  pb::headless::Click(IdOf(hwnd), p.x, p.y);
  Pump(dlg);
}

inline void Click(HWND ctl, HWND dlg) {
  RECT rc;
  GetClientRect(ctl, &rc);
  ClickAt(ctl, rc.right / 2, rc.bottom / 2, dlg);
}

// Where test renders go: beside the test programs, in renders/.
inline std::string RenderDir() {
  std::string dir = std::string(PB_BIN_DIR) + "/../tests/renders";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

}  // namespace uitest
