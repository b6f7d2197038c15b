#include "mail/MailSession.h"

#include <ctime>

#include "app/AppGlobals.h"
#include "app/MailProgram.h"
#include "app/NestedLoop.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MapiBinding.h"
#include "platform/kernel/clock.h"
#include "platform/user/core/message_loop.h"
#include "win/windows.h"

LHANDLE lhSession = 0;
int16_t bLoggedOn = 0;
ULONG flLogonFlags = MAPI_LOGON_UI;
int16_t bNewMsgOnStartupRead = 0;
HWND hSpoolWnd = nullptr;

namespace {

// Waits for the spooler that Simple MAPI starts when the mail program is
// not running, so that its window can be hidden. The wait counts on from
// the current nWaitTicks: only the mail-program launch resets it. A close
// asked for meanwhile ends it: it is carried out once the wait is over.
void wait_for_spooler() {
  NestedLoop guard(LoopKind::Wait);
  hSpoolWnd = nullptr;
  UINT timer = SetTimer(hMainWnd, kWaitTimerId, kWaitTimerMs, nullptr);
  bWaitExpired = 0;
  if (timer) {
    plat::user::MessageLoop loop(hMainWnd);
    loop.SetPollInterval(kWindowPollMs);
    auto spooler_shown = [] {
      hSpoolWnd = FindWindow(szSpoolWndClass, nullptr);
      return hSpoolWnd && IsWindowVisible(hSpoolWnd);
    };
    // A quit ends the wait at once; a spooler there by then is hidden all the same.
    if (!loop.Run([&] { return spooler_shown() || bWaitExpired || NestedLoop::ClosePending(); }))
      spooler_shown();
  }
  if (hSpoolWnd) ShowWindow(hSpoolWnd, SW_HIDE);
}

}  // namespace

ULONG MailLogon() {
  // The sign-in dialog runs a message loop: a tick or a command handled in
  // it must not open a second one. The session is not open yet, so the
  // caller skips its check.
  if (NestedLoop::LogonRunning()) return MAPI_E_FAILURE;
  if (!bNewMsgOnStartupRead) {
    if (GetPrivateProfileInt("Microsoft Mail", "NewMsgonStartup", 0, "MSMail.INI") != 0)
      flLogonFlags |= MAPI_FORCE_DOWNLOAD;
    bNewMsgOnStartupRead = 1;
  }
  ULONG result;
  {
    NestedLoop loop(LoopKind::Logon);
    result = MapiCall(MapiFns.MAPILogon, reinterpret_cast<ULONG_PTR>(hMainWnd), pszLogonProfile,
                      pszLogonPassword, flLogonFlags, ULONG(0), &lhSession);
  }
  if (result != SUCCESS_SUCCESS) {
    bLoggedOn = 0;
    return result;
  }
  bLoggedOn = 1;
  if (szSpoolWndClass[0] != '\0' && FindWindow(szMailWndClass, nullptr) == nullptr)
    wait_for_spooler();
  return SUCCESS_SUCCESS;
}

ULONG MailLogoff() {
  ULONG result = 0;
  if (MapiFns.MAPILogoff && bLoggedOn == 1) {
    result = MapiFns.MAPILogoff(lhSession, 0, 0, 0);
    lhSession = 0;
  }
  bLoggedOn = 0;
  return result;
}

bool WorkdayTimeCounts(int hour, int minute, int start_hour, int start_minute, int end_hour,
                       int end_minute) {
  if (hour > start_hour && hour < end_hour) return true;
  if (hour == start_hour && minute >= start_minute &&
      (start_hour != end_hour || minute <= end_minute))
    return true;
  // A window within one hour is decided above: its minutes before the
  // start do not count just because they are before the end.
  return start_hour != end_hour && hour == end_hour && minute <= end_minute;
}

int ApplyLogonPolicy() {
  if (AppSettings.WorkdayOnly != 0) {
    tNow = plat::kernel::WallClockMs() / 1000;
    time_t t = static_cast<time_t>(tNow);
    struct tm local {};
    localtime_r(&t, &local);
    bool weekend = local.tm_wday == 0 || local.tm_wday == 6;
    bool day = weekend ? AppSettings.Weekends == 1 : AppSettings.Weekdays == 1;
    bool time = WorkdayTimeCounts(local.tm_hour, local.tm_min, AppSettings.nDayStartHour,
                                  AppSettings.nDayStartMinute, AppSettings.nDayEndHour,
                                  AppSettings.nDayEndMinute);
    if (!day || !time) {
      if (bLoggedOn == 1) MailLogoff();
      return 0;
    }
  }
  if (bLoggedOn == 1) return 1;
  return MailLogon() == SUCCESS_SUCCESS ? 1 : 0;
}

void ResetMailSession() {
  lhSession = 0;
  bLoggedOn = 0;
  flLogonFlags = MAPI_LOGON_UI;
  bNewMsgOnStartupRead = 0;
  hSpoolWnd = nullptr;
}
