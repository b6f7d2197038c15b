// A stand-in for the window manager in the check-cycle tests: windows are
// records (class, title, visibility), timers and posted messages are
// recorded, and DispatchMessage routes the main window's messages the way
// CMainFrame's message map does. When the queue is empty, PeekMessage asks
// the test's idle hook once, so a test can let time pass inside a waiting
// loop (post a timer tick, make a window appear).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win/windows.h"

namespace fake {

struct Window {
  std::string cls, title;
  bool visible = true;
  bool iconic = false;
  HWND parent = nullptr;
};

struct User {
  std::map<HWND, Window> windows;
  std::map<UINT, UINT> timers;       // id -> period of the main window's timers
  bool refuse_timers = false;        // SetTimer fails
  std::deque<MSG> queue;             // posted, not yet dispatched
  std::vector<MSG> posted;           // every PostMessage, in order
  std::function<void()> idle;        // called when PeekMessage finds the queue empty
  std::function<void()> on_set_focus;  // called by SetFocus, after the change
  HWND focus = nullptr;
  HWND active = nullptr;             // the active window; hiding it leaves none
  int beeps = 0;
  int searches = 0;                  // FindWindow and EnumWindows calls
  int flashes_on = 0, flashes_off = 0;
  std::vector<HWND> z_orders;        // insert-after of each SetWindowPos on the main window
  std::vector<int> shows;            // ShowWindow commands on the main window
  std::vector<std::string> captions; // SetWindowText on the main window, in order
  uintptr_t next_handle = 0x100;
  // Message boxes: what was asked, and the answers to give in turn (IDOK
  // once they run out).
  struct Box {
    std::string text, caption;
    UINT flags;
  };
  std::vector<Box> boxes;
  std::deque<int> box_answers;
  // The open-file dialog: what it was given, and the file to choose (none:
  // cancelled).
  std::string ofn_file_in, ofn_initial_dir, ofn_title, ofn_def_ext;
  DWORD ofn_flags = 0;
  int ofn_calls = 0;
  std::deque<std::string> ofn_choices;
};

User& U();

// Clears the fake and makes the main window (class "Postbell", visible);
// sets hMainWnd.
HWND Reset();
HWND AddWindow(const std::string& cls, const std::string& title, bool visible = true, HWND parent = nullptr);
void RemoveWindow(HWND hwnd);
std::string Caption(HWND hwnd);
// Dispatches what is queued, as the message loop would.
void RunQueue();

}  // namespace fake
