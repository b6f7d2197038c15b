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
  int beeps = 0;
  int flashes_on = 0, flashes_off = 0;
  std::vector<HWND> z_orders;        // insert-after of each SetWindowPos on the main window
  std::vector<int> shows;            // ShowWindow commands on the main window
  std::vector<std::string> captions; // SetWindowText on the main window, in order
  uintptr_t next_handle = 0x100;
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
