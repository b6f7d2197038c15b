/*
 * Implements the window calls on one static User record, which the tests read and change directly.
 * Posted messages wait in its queue until RunQueue or a loop of the program takes them out and
 * passes them to DispatchMessage, which calls the check cycle's handlers for the main window.
 * SetTimer only notes a period and no clock runs, so a tick happens when a test posts WM_TIMER.
 * Reset must come first, since timers, dispatch and several records depend on hMainWnd.
 */
#include "FakeUser.h"

#include <cstring>

#include "app/AppGlobals.h"
#include "mail/CheckCycle.h"
#include "resources/resource.h"
#include "win/commdlg.h"
#include "win/winres.h"

namespace fake {

User& U() {
  static User u;
  return u;
}

HWND AddWindow(const std::string& cls, const std::string& title, bool visible, HWND parent) {
  HWND h = reinterpret_cast<HWND>(U().next_handle);
  // Handles run 0x100, 0x110, 0x120 and are not reused before the next Reset, so the handle of a
  // removed window stays invalid.
  U().next_handle += 0x10;
  U().windows[h] = Window{cls, title, visible, false, parent};
  return h;
}

void RemoveWindow(HWND hwnd) { U().windows.erase(hwnd); }

HWND Reset() {
  U() = User{};
  hMainWnd = AddWindow("Postbell", "Postbell");
  return hMainWnd;
}

std::string Caption(HWND hwnd) {
  auto it = U().windows.find(hwnd);
  return it == U().windows.end() ? std::string() : it->second.title;
}

void RunQueue() {
  while (!U().queue.empty()) {
    MSG m = U().queue.front();
    // Taken out before dispatch, so a handler may post more; those messages are dispatched in this
    // same run.
    U().queue.pop_front();
    DispatchMessage(&m);
  }
}

}  // namespace fake

using fake::U;

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC) {
  if (U().refuse_timers || hwnd != hMainWnd) return 0;
  // Setting an id again replaces its period, so there is one entry per timer.
  U().timers[id] = elapse_ms;
  return id;
}

BOOL KillTimer(HWND, UINT id) { return U().timers.erase(id) ? TRUE : FALSE; }

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  MSG m{hwnd, msg, wparam, lparam, 0, {0, 0}};
  U().queue.push_back(m);
  U().posted.push_back(m);
  return TRUE;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT remove) {
  // The queue is looked at again afterwards, so a message posted by the hook is returned by this
  // same call.
  if (U().queue.empty() && U().idle) U().idle();
  if (U().queue.empty()) return FALSE;
  *msg = U().queue.front();
  if (remove & PM_REMOVE) U().queue.pop_front();
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT) {
  // Returns at once on an empty queue where the real call would block, so a GetMessage loop ends
  // instead of hanging the test.
  if (U().queue.empty()) return FALSE;
  *msg = U().queue.front();
  U().queue.pop_front();
  return msg->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

// Queued behind the messages already waiting, and not noted in posted, which lists PostMessage
// calls alone.
void PostQuitMessage(int exit_code) { U().queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0, 0, {0, 0}}); }

// Time passes only through the idle hook; nothing to wait for here.
DWORD MsgWaitForMultipleObjects(DWORD, const HANDLE*, BOOL, DWORD, DWORD) { return WAIT_OBJECT_0; }

// The main window's message map.
LRESULT DispatchMessage(const MSG* msg) {
  // Messages for other windows, and a WM_QUIT with its null window, are dropped here.
  if (msg->hwnd != hMainWnd) return 0;
  switch (msg->message) {
    case WM_TIMER:
      OnMainTimer(static_cast<UINT>(msg->wParam));
      return 0;
    case WM_COMMAND:
      if (LOWORD(msg->wParam) == ID_CHECK_NOW) OnCheckNow();
      return 0;
    case WM_PB_SHOWAGAIN:
      return OnShowAgain();
    default:
      return 0;
  }
}

HWND FindWindow(LPCSTR class_name, LPCSTR) {
  ++U().searches;
  // Top-level windows only, class compared without regard to case. A null class name matches
  // nothing, and the title argument is ignored.
  for (auto& [h, w] : U().windows)
    if (class_name && w.parent == nullptr && lstrcmpi(w.cls.c_str(), class_name) == 0) return h;
  return nullptr;
}

BOOL IsWindow(HWND hwnd) { return U().windows.count(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  auto it = U().windows.find(hwnd);
  return it != U().windows.end() && it->second.visible;
}

BOOL IsIconic(HWND hwnd) {
  auto it = U().windows.find(hwnd);
  return it != U().windows.end() && it->second.iconic;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // Climbs from parent to parent, so a grandchild counts too. It stops at a top-level window,
  // whose null parent has no record; a window is not its own child.
  for (auto it = U().windows.find(hwnd); it != U().windows.end(); it = U().windows.find(it->second.parent))
    if (it->second.parent == parent) return TRUE;
  return FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  auto it = U().windows.find(hwnd);
  if (it == U().windows.end()) return FALSE;
  bool was = it->second.visible;
  it->second.visible = cmd != SW_HIDE;
  if (cmd == SW_HIDE && U().active == hwnd) U().active = nullptr;
  // The three no-activate commands show the window but leave the active one as it was.
  bool activates = cmd != SW_HIDE && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWMINNOACTIVE && cmd != SW_SHOWNA;
  if (activates) U().active = hwnd;
  if (hwnd == hMainWnd) U().shows.push_back(cmd);
  return was;
}

HWND GetActiveWindow() { return U().active; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = U().active;
  // An unknown handle changes nothing; the previous active window is returned either way.
  if (U().windows.count(hwnd)) U().active = hwnd;
  return old;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  auto it = U().windows.find(hwnd);
  if (it == U().windows.end()) return FALSE;
  it->second.title = text;
  if (hwnd == hMainWnd) U().captions.push_back(text);
  return TRUE;
}

BOOL FlashWindow(HWND, BOOL invert) {
  (invert ? U().flashes_on : U().flashes_off)++;
  return FALSE;
}

HWND GetFocus() { return U().focus; }

HWND SetFocus(HWND hwnd) {
  HWND old = U().focus;
  U().focus = hwnd;
  if (U().on_set_focus) U().on_set_focus();
  return old;
}

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int, int, int, int, UINT) {
  if (hwnd == hMainWnd) U().z_orders.push_back(insert_after);
  return TRUE;
}

BOOL MessageBeep(UINT) {
  ++U().beeps;
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC fn, LPARAM lparam) {
  ++U().searches;
  // The handles are collected first, so the callback may add or remove windows without upsetting
  // the walk. A window removed meanwhile is still passed on.
  std::vector<HWND> tops;
  for (auto& [h, w] : U().windows)
    if (w.parent == nullptr) tops.push_back(h);
  for (HWND h : tops)
    if (!fn(h, lparam)) return FALSE;
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  auto it = U().windows.find(hwnd);
  if (it == U().windows.end()) return 0;
  lstrcpyn(buffer, it->second.cls.c_str(), size);
  // The length after cutting: "Postbell" into a buffer of 5 gives "Post" and returns 4.
  return lstrlen(buffer);
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  auto it = U().windows.find(hwnd);
  if (it == U().windows.end()) return 0;
  lstrcpyn(buffer, it->second.title.c_str(), size);
  return lstrlen(buffer);
}

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT flags) {
  U().boxes.push_back({text ? text : "", caption ? caption : "(null)", flags});
  if (U().box_answers.empty()) return IDOK;
  int a = U().box_answers.front();
  U().box_answers.pop_front();
  return a;
}

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  ++U().ofn_calls;
  // Saved before the choice below overwrites the same buffer.
  U().ofn_file_in = ofn->lpstrFile;
  U().ofn_initial_dir = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
  U().ofn_title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
  U().ofn_def_ext = ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
  U().ofn_flags = ofn->Flags;
  if (U().ofn_choices.empty()) return FALSE;
  lstrcpyn(ofn->lpstrFile, U().ofn_choices.front().c_str(), static_cast<int>(ofn->nMaxFile));
  U().ofn_choices.pop_front();
  return TRUE;
}
