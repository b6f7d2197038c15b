// The program's one Simple MAPI session: logging on and off, and the
// work-day policy applied before every mail check. Every call goes through
// MapiFns, where a null entry counts as a failed call.
#pragma once

#include <cstdint>

#include "mapi/include/mapi.h"
#include "win/windows.h"

extern LHANDLE lhSession;             // 0 exactly when logged off
extern int16_t bLoggedOn;             // 1 while a session is open
extern ULONG flLogonFlags;            // MAPI_LOGON_UI, plus MAPI_FORCE_DOWNLOAD (see MailLogon)
extern int16_t bNewMsgOnStartupRead;  // NewMsgonStartup is read once per run
extern HWND hSpoolWnd;                // the spooler window found after a logon, or 0

// Logs on with the logon profile and password. After a logon made while
// the mail program is not running, waits (on timer 2, dispatching every
// message meanwhile) for the mail spooler's window to show and hides it.
// The MAPILogon result: 0 = logged on.
ULONG MailLogon();

// The MAPILogoff result, or 0 when no logoff was made; logged off afterwards.
ULONG MailLogoff();

// 1 when a session is open and the check may go on, 0 otherwise. Outside
// the work-day window (WorkdayOnly) it logs off; otherwise it logs on when
// needed. A failed logon here is not reported.
int ApplyLogonPolicy();

// Whether a time of day lies in the work-day window. The window does not
// wrap past midnight: from 22:00 to 6:00 only hour 22 and 6:00 itself count.
bool WorkdayTimeCounts(int hour, int minute, int start_hour, int start_minute, int end_hour,
                       int end_minute);

// Forgets the session without calling Simple MAPI (tests only).
void ResetMailSession();
