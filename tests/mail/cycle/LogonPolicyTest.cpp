// The logon session and the work-day policy.
#include <gtest/gtest.h>

#include "CycleFixture.h"
#include "platform/user/core/message_loop.h"
#include "win/windows.h"

namespace {

class LogonTest : public CycleFixture {};

TEST_F(LogonTest, LogonHandsOverProfileAndPasswordAndOpensTheSession) {
  lstrcpy(szLogonProfile, "Work");
  pszLogonProfile = szLogonProfile;
  EXPECT_EQ(MailLogon(), ULONG(SUCCESS_SUCCESS));
  EXPECT_EQ(bLoggedOn, 1);
  EXPECT_NE(lhSession, LHANDLE(0));
  EXPECT_EQ(fake::S().last_profile, "Work");
  EXPECT_EQ(fake::S().last_password, "(null)");
  EXPECT_EQ(fake::S().last_logon_flags, FLAGS(MAPI_LOGON_UI));

  EXPECT_EQ(MailLogoff(), ULONG(SUCCESS_SUCCESS));
  EXPECT_EQ(bLoggedOn, 0);
  EXPECT_EQ(lhSession, LHANDLE(0));
  EXPECT_EQ(fake::S().logoffs, 1);
  MailLogoff();  // logged off already: no call
  EXPECT_EQ(fake::S().logoffs, 1);
}

TEST_F(LogonTest, RefusedOrUnboundLogonFails) {
  fake::S().logon_result = MAPI_E_LOGON_FAILURE;
  EXPECT_EQ(MailLogon(), ULONG(MAPI_E_LOGON_FAILURE));
  EXPECT_EQ(bLoggedOn, 0);

  MapiFns.MAPILogon = nullptr;  // no MAPI.DLL: a failed call, not a crash
  EXPECT_NE(MailLogon(), ULONG(SUCCESS_SUCCESS));
  EXPECT_EQ(bLoggedOn, 0);
  EXPECT_EQ(ApplyLogonPolicy(), 0);
}

TEST_F(LogonTest, UnboundLogoffOnlyForgetsTheFlag) {
  ASSERT_EQ(MailLogon(), ULONG(SUCCESS_SUCCESS));
  MapiFns.MAPILogoff = nullptr;
  EXPECT_EQ(MailLogoff(), ULONG(0));
  EXPECT_EQ(bLoggedOn, 0);
  EXPECT_EQ(fake::S().logoffs, 0);
}

TEST_F(LogonTest, NewMsgOnStartupIsReadAtTheFirstLogonOnly) {
  WritePrivateProfileString("Microsoft Mail", "NewMsgonStartup", "1", "MSMail.INI");
  MailLogon();
  EXPECT_EQ(fake::S().last_logon_flags, FLAGS(MAPI_LOGON_UI | MAPI_FORCE_DOWNLOAD));
  MailLogoff();
  WritePrivateProfileString("Microsoft Mail", "NewMsgonStartup", "0", "MSMail.INI");
  MailLogon();
  EXPECT_EQ(fake::S().last_logon_flags, FLAGS(MAPI_LOGON_UI | MAPI_FORCE_DOWNLOAD));

  ResetMailSession();  // a new run reads the file again
  MailLogon();
  EXPECT_EQ(fake::S().last_logon_flags, FLAGS(MAPI_LOGON_UI));
}

struct WorkdayCase {
  const char* what;
  int day;                 // of March 2024: 1 is a Friday, 2 a Saturday
  int hour, minute;
  const char* starts;
  const char* ends;
  int weekdays, weekends;
  int logged_on;           // ApplyLogonPolicy's answer, and the session after it
  int year = 2024;         // the day is of March of this year
};

class WorkdayTest : public CycleFixture, public ::testing::WithParamInterface<WorkdayCase> {};

TEST_P(WorkdayTest, PolicyFollowsTheWindow) {
  const WorkdayCase& c = GetParam();
  int h, m;
  AppSettings.WorkdayOnly = 1;
  AppSettings.Weekdays = c.weekdays;
  AppSettings.Weekends = c.weekends;
  ParseDayTime(c.starts, &h, &m);
  AppSettings.nDayStartHour = static_cast<short>(h);
  AppSettings.nDayStartMinute = static_cast<short>(m);
  ParseDayTime(c.ends, &h, &m);
  AppSettings.nDayEndHour = static_cast<short>(h);
  AppSettings.nDayEndMinute = static_cast<short>(m);
  ASSERT_EQ(MailLogon(), ULONG(SUCCESS_SUCCESS));  // logged on from the start
  SetLocalTime(c.year, 3, c.day, c.hour, c.minute, 59);
  EXPECT_EQ(ApplyLogonPolicy(), c.logged_on) << c.what;
  EXPECT_EQ(bLoggedOn, c.logged_on) << c.what;
  EXPECT_EQ(fake::S().logoffs, 1 - c.logged_on) << c.what;
  // Inside the window a session is opened when there is none.
  if (c.logged_on) {
    MailLogoff();
    EXPECT_EQ(ApplyLogonPolicy(), 1) << c.what;
    EXPECT_EQ(fake::S().logons, 2) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, WorkdayTest, ::testing::Values(
    WorkdayCase{"start of the day", 1, 8, 0, "8:00", "5:00p", 1, 0, 1},
    WorkdayCase{"before the start", 1, 7, 59, "8:00", "5:00p", 1, 0, 0},
    WorkdayCase{"17:00 counts", 1, 17, 0, "8:00", "5:00p", 1, 0, 1},
    WorkdayCase{"17:01 does not", 1, 17, 1, "8:00", "5:00p", 1, 0, 0},
    WorkdayCase{"same hour, at its end", 1, 8, 30, "8:00", "8:30", 1, 0, 1},
    WorkdayCase{"same hour, after its end", 1, 8, 31, "8:00", "8:30", 1, 0, 0},
    WorkdayCase{"same hour, before its start", 1, 8, 14, "8:15", "8:30", 1, 0, 0},
    WorkdayCase{"same hour, at its start", 1, 8, 15, "8:15", "8:30", 1, 0, 1},
    // A 32-bit time taken after 2038-01-19 reads as a Sunday morning in 1904.
    WorkdayCase{"a Wednesday noon after 2038", 7, 12, 0, "8:00", "5:00p", 1, 0, 1, 2040},
    WorkdayCase{"a Saturday noon after 2038", 3, 12, 0, "8:00", "5:00p", 1, 0, 0, 2040},
    WorkdayCase{"across midnight, its first hour", 1, 22, 59, "22:00", "6:00", 1, 0, 1},
    WorkdayCase{"across midnight, no wrap at 23:00", 1, 23, 0, "22:00", "6:00", 1, 0, 0},
    WorkdayCase{"across midnight, no wrap at 3:00", 1, 3, 0, "22:00", "6:00", 1, 0, 0},
    WorkdayCase{"across midnight, 6:00 itself", 1, 6, 0, "22:00", "6:00", 1, 0, 1},
    WorkdayCase{"across midnight, 6:01", 1, 6, 1, "22:00", "6:00", 1, 0, 0},
    WorkdayCase{"Saturday without weekends", 2, 12, 0, "8:00", "5:00p", 1, 0, 0},
    WorkdayCase{"Saturday with weekends", 2, 12, 0, "8:00", "5:00p", 0, 1, 1},
    WorkdayCase{"Sunday with weekends", 3, 12, 0, "8:00", "5:00p", 0, 1, 1},
    WorkdayCase{"Friday without weekdays", 1, 12, 0, "8:00", "5:00p", 0, 1, 0}));

TEST_F(LogonTest, WithoutWorkdayOnlyThePolicyLogsOnWhenNeeded) {
  EXPECT_EQ(ApplyLogonPolicy(), 1);
  EXPECT_EQ(ApplyLogonPolicy(), 1);
  EXPECT_EQ(fake::S().logons, 1);
  SetLocalTime(2024, 3, 2, 3, 0);  // any time counts
  EXPECT_EQ(ApplyLogonPolicy(), 1);
  fake::S().logon_result = MAPI_E_USER_ABORT;
  MailLogoff();
  EXPECT_EQ(ApplyLogonPolicy(), 0);
}

// The spooler wait: timer 2 bounds it, every message is dispatched
// meanwhile. The first logon is the main window's creation's.
class SpoolerWaitTest : public CycleFixture {
 protected:
  void SetUp() override {
    CycleFixture::SetUp();
    lstrcpy(szSpoolWndClass, "MS Mail Spooler");
  }
};

TEST_F(SpoolerWaitTest, HidesTheSpoolerOnceItShows) {
  HWND spooler = nullptr;
  bool shown = false;
  At(1000, [&] { spooler = AddWindow("MS Mail Spooler", "Spooler", false); });
  At(2000, [&] {
    ShowWindow(spooler, SW_SHOWNOACTIVATE);
    shown = true;
  });
  OpenMainWindow();
  ASSERT_NE(spooler, nullptr);
  EXPECT_TRUE(shown) << "a hidden spooler window does not end the wait";
  EXPECT_EQ(hSpoolWnd, spooler);
  EXPECT_FALSE(IsWindowVisible(spooler));
  EXPECT_EQ(bLoggedOn, 1);
  // Its own count ends it: timer 2 still ticks.
  EXPECT_EQ(nWaitTicks, 0);
  RunFor(kWaitTimerMs + 1000);
  EXPECT_EQ(nWaitTicks, 1);
}

TEST_F(SpoolerWaitTest, EndsWhenTheWaitTimerExpiresCountingOnFromEarlierWaits) {
  AppSettings.RunWaitTime = 2;  // four ticks of 30 seconds
  nWaitTicks = 1;               // left over from an earlier wait
  DWORD start = GetTickCount();
  OpenMainWindow();
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 3 * kWaitTimerMs) << "three ticks";
  EXPECT_LT(waited, 4 * kWaitTimerMs);
  EXPECT_EQ(nWaitTicks, 4);
  EXPECT_EQ(bWaitExpired, 1);
  EXPECT_EQ(hSpoolWnd, nullptr);
  RunFor(kWaitTimerMs + 1000);
  EXPECT_EQ(nWaitTicks, 4) << "timer 2 is killed";
}

TEST_F(SpoolerWaitTest, NoWaitWhileTheMailProgramRunsOrWithoutASpoolerClass) {
  HWND mail = AddWindow("MS Mail Appframe", "Mail");
  DWORD start = GetTickCount();
  OpenMainWindow();
  EXPECT_EQ(GetTickCount(), start) << "waited although the mail program runs";
  EXPECT_EQ(bLoggedOn, 1);
  szSpoolWndClass[0] = '\0';  // the Exchange client has no spooler window
  DestroyWindow(mail);
  MailLogoff();
  MailLogon();
  EXPECT_EQ(GetTickCount(), start) << "waited without a spooler class";
  RunFor(kWaitTimerMs + 1000);
  EXPECT_EQ(nWaitTicks, 0) << "timer 2 was set";
}

TEST_F(SpoolerWaitTest, PendingQuitEndsTheWait) {
  At(1000, [] { PostQuitMessage(0); });
  DWORD start = GetTickCount();
  OpenMainWindow();
  EXPECT_LT(GetTickCount() - start, kWaitTimerMs);
  EXPECT_EQ(bLoggedOn, 1);
  EXPECT_EQ(bWaitExpired, 0);
  // The quit stays queued for the main loop, once.
  MSG m;
  int quits = 0;
  for (int guard = 0; guard < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (m.message == WM_QUIT) {
      ++quits;
    } else {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
  }
  EXPECT_EQ(quits, 1);
}

// What the nested loops of a logon and a wait dispatch: a check-now or a
// close waits until they return, and no second sign-in opens.
class NestedLoopTest : public CycleFixture {};

TEST_F(NestedLoopTest, CheckNowOrTickDuringTheSignInOpensNoSecondSignInAndChecksAfterIt) {
  OpenMainWindow();
  Pump();  // the first check
  RunFor(kStartPhaseMs);  // past the start phase
  ASSERT_EQ(nTimerPhase, 2);
  fake::AddMessage("m1", "Ann", "Hello");
  MailLogoff();  // the next check signs in again
  int logons = fake::S().logons, scans = fake::S().full_scans;
  int scans_during = -1;
  fake::S().during_logon = [&] {
    // The sign-in dialog's loop dispatches a "-d NewMail" and a due tick
    // of timer 1.
    bCheckNow = 1;
    PostMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0);
    plat::user::MessageLoop loop;
    bool ticked = false;
    loop.Run([&] { return ticked; }, [&](MSG& m) {
      if (m.message == WM_TIMER && m.hwnd == hMainWnd && m.wParam == kCheckTimerId) {
        DispatchMessage(&m);
        ticked = true;
        return true;
      }
      return false;
    });
    scans_during = fake::S().full_scans - scans;
  };
  EXPECT_EQ(ApplyLogonPolicy(), 1);
  fake::S().during_logon = nullptr;
  EXPECT_EQ(fake::S().logons, logons + 1) << "a second sign-in from inside the first";
  EXPECT_EQ(scans_during, 0);
  // The check-now comes back once the sign-in has returned, and checks.
  std::vector<MSG> commands = Take(hMainWnd, WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(LOWORD(commands[0].wParam), ID_CHECK_NOW);
  DispatchMessage(&commands[0]);
  Pump();
  EXPECT_EQ(fake::S().full_scans, scans + 1);
  EXPECT_EQ(Caption(), "Postbell - 1 Unread");

  // With no logon running, check-now checks at once and posts nothing.
  SendMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0);
  EXPECT_EQ(fake::S().full_scans, scans + 2);
  EXPECT_TRUE(Take(hMainWnd, WM_COMMAND).empty());
}

TEST_F(NestedLoopTest, CloseDuringTheSpoolerWaitEndsItAndIsCarriedOutAfter) {
  lstrcpy(szSpoolWndClass, "MS Mail Spooler");
  // The close arrives in the wait's loop, inside the main window's creation.
  At(1000, [] { PostMessage(hMainWnd, WM_CLOSE, 0, 0); });
  DWORD start = GetTickCount();
  OpenMainWindow();
  EXPECT_LT(GetTickCount() - start, kWaitTimerMs) << "the wait went on after the close";
  EXPECT_EQ(nWaitTicks, 0);
  EXPECT_EQ(bWaitExpired, 0);
  EXPECT_TRUE(IsWindow(hMainWnd)) << "closed in the middle of its creation";
  std::vector<MSG> closes = Take(hMainWnd, WM_CLOSE);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_FALSE(NestedLoop::ClosePending());
  // Outside every loop nothing is deferred.
  EXPECT_FALSE(NestedLoop::DeferClose());
  EXPECT_FALSE(NestedLoop::DeferCheckNow());
  EXPECT_TRUE(Take(hMainWnd, WM_CLOSE).empty());
  // Carried out, the close ends the program (its question answered OK).
  DispatchMessage(&closes[0]);
  Pump();
  EXPECT_FALSE(IsWindow(hMainWnd));
}

}  // namespace
