// The shared fixture of the logon and check-cycle tests: a fresh headless
// desktop on the virtual clock (its wall clock is the program's), the
// settings at their defaults, an empty table and session, and the fake
// store behind MapiFns. The main window, when a test opens it, is the
// program's own: the main frame made from its document template, with
// the real pop-ups, timers, boxes and focus of the window core. A second
// window of the test's own ("the test clock") carries the test's timers,
// so that time passes and things happen at a given moment while the
// program waits in a loop of its own. Every test ends with no pop-up left
// and every envelope freed exactly once.
#pragma once

#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "FakeStore.h"
#include "alerts/CPopupDlg.h"
#include "alerts/PopupHandover.h"
#include "app/AppGlobals.h"
#include "app/NestedLoop.h"
#include "app/settings/AppSettings.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "resources/resource.h"

class CycleFixture : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the main window as the start-up does; its creation logs on and
  // posts the first tick, which is not dispatched yet.
  void OpenMainWindow();
  // Dispatches what is queued, as the main loop would, without letting
  // time pass.
  static void Pump();
  // Lets `ms` of virtual time pass in a message loop.
  void RunFor(unsigned ms);
  // Runs `what` on the test clock `ms` from now, from whatever loop is
  // running then.
  void At(unsigned ms, std::function<void()> what);
  // Removes the queued messages `msg` for `hwnd` and hands them back.
  static std::vector<MSG> Take(HWND hwnd, UINT msg);

  // A visible top-level window of `cls` (registered on first use); its
  // WM_SETFOCUS runs on_focus_ while that is set.
  HWND AddWindow(const char* cls, const char* title, bool visible = true);
  // Gives `hwnd` the activation and the keyboard, as a user's click would.
  static void Focus(HWND hwnd);

  static std::string Caption(HWND hwnd = nullptr);
  static std::string ItemText(HWND dlg, int id);
  static bool ItemShown(HWND dlg, int id);
  // Clicks a button of a pop-up.
  static void Click(HWND dlg, int id);
  // The pop-up window of record i, or null.
  static HWND Popup(int i);
  // Echo lines of the desktop since SetUp: "beep" lines, and lines that
  // end in `tail` ("\" flashes", "\" flash ends").
  int Beeps() const;
  int EchoesEndingIn(const std::string& tail) const;

  // Sets the program's wall clock to a local time.
  static void SetLocalTime(int year, int month, int day, int hour, int minute, int second = 0) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    wall_s_ = static_cast<int64_t>(mktime(&t));
    pb::headless::SetWallClock(wall_s_ * 1000);
  }

  static inline int64_t wall_s_ = 0;
  static inline CycleFixture* self_ = nullptr;
  HWND clock_ = nullptr;  // the test clock's window
  std::map<UINT, std::function<void()>> due_;
  UINT next_event_ = 1;
  std::function<void()> on_focus_;
  size_t echo_base_ = 0;

 private:
  static LRESULT CALLBACK TestProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
};
