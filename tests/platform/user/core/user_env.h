// The test desktop of the window-manager tests: the headless driver on a
// virtual clock in a private desktop folder, a clean window manager per
// test, and a recorder of the messages windows receive.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_control.h"
#include "user/core/user_internal.h"
#include "win/winuser.h"

namespace pbtest {

// One message seen by a window procedure.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  LPARAM lparam;
};

// The recorder keeps the messages of the windows it watches (all when it
// watches none), leaving out the noisy ones unless asked for.
class Recorder {
 public:
  Recorder();
  ~Recorder();
  void Watch(HWND hwnd) { m_watch.push_back(hwnd); }
  void Only(std::vector<UINT> msgs) { m_only = std::move(msgs); }
  void Clear() { m_seen.clear(); }
  const std::vector<Seen>& Seen_() const { return m_seen; }
  std::vector<UINT> Messages(HWND hwnd = nullptr) const;

  static void Hook(HWND, UINT, WPARAM, LPARAM);

 private:
  std::vector<HWND> m_watch;
  std::vector<UINT> m_only;
  std::vector<Seen> m_seen;
};

// An expected message: window, message, and whether it may be missing.
struct Expect {
  HWND hwnd;
  UINT msg;
  bool optional = false;
};

// Compares what was seen with the table; the failure names the first
// message that differs and its row.
::testing::AssertionResult SequenceIs(const std::vector<Seen>& seen, const std::vector<Expect>& want);

// Registers (once) and returns the name of a plain test class whose
// procedure is DefWindowProc unless a test subclasses the window.
const char* PlainClass();

// Runs the queue until it is empty, without moving the clock.
void Pump();

// Moves the virtual clock.
void Advance(uint64_t ms);

class UserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  HWND Top(const char* title, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND owner = nullptr,
           int x = 50, int y = 50, int cx = 200, int cy = 150);
  HWND Child(HWND parent, int id, int x = 10, int y = 10, int cx = 50, int cy = 20,
             DWORD style = WS_CHILD | WS_VISIBLE);
};

}  // namespace pbtest
