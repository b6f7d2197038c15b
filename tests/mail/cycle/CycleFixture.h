// The shared fixture of the logon and check-cycle tests: a fresh headless
// desktop on the virtual clock (its wall clock is the program's), the
// settings at their defaults, an empty table and session, the fake window
// manager and the fake store. Every test ends with every envelope freed
// exactly once.
#pragma once

#include <ctime>

#include "FakeStore.h"
#include "FakeUser.h"
#include "FakePopup.h"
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
  void SetUp() override {
    PrivateProfile profile("POSTBELL.INI");
    AppSettings = AppSettingsRecord{};
    LoadSettings(profile, 0);
    AppSettings.bBeep = 1;  // what main-window creation derives from an empty SoundFileName
    AppEnv = AppEnvRecord{};
    AppEnv.bWin31 = 1;
    lstrcpy(szMailWndClass, "MS Mail Appframe");
    szSpoolWndClass[0] = '\0';
    pszLogonProfile = pszLogonPassword = nullptr;
    bWaitExpired = 0;
    nWaitTicks = 0;
    pfnSndPlaySound = nullptr;
    pfnNewPopupDlg = default_new_popup;
    nNextPopSlot = 1;
    ResetMsgTable();
    ResetCheckCycle();
    ResetMailSession();
    NestedLoop::Reset();
    fake::Reset();
    fake::ResetStore();
    SetLocalTime(2024, 3, 1, 9, 0);  // a Friday morning
  }

  void TearDown() override {
    // Pop-ups still open belong to records; close them so none outlives the test.
    for (int i = 0; i < nMsgCount; ++i)
      if (MsgRecordAt(i)->pPopup) MsgRecordAt(i)->pPopup->ClosePopup("");
    ResetMsgTable();
    EXPECT_EQ(fake::S().outstanding, 0) << "envelopes not freed";
    EXPECT_EQ(fake::S().bad_frees, 0) << "frees of something not handed out";
    EXPECT_EQ(CPopupDlg::LiveCount(), 0);
  }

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
  static void AdvanceWall(int seconds) {
    wall_s_ += seconds;
    pb::headless::SetWallClock(wall_s_ * 1000);
  }

  static inline int64_t wall_s_ = 0;
  static inline CPopupDlg* (*default_new_popup)(HWND) = pfnNewPopupDlg;
};
