// The check cycle: timer phases and interval, scans, the table kept in
// step, pop-up hand-over and limits, the audio alert, the caption.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "CycleFixture.h"
#include "win/windows.h"

namespace {

class CycleTest : public CycleFixture {
 protected:
  // What main-window creation does at its end: log on, force the first
  // check and post its tick.
  void Start() {
    ASSERT_EQ(MailLogon(), ULONG(SUCCESS_SUCCESS));
    bCheckNow = 1;
    nTicksSinceCheck = AppSettings.nCheckTicks;
    PostMessage(hMainWnd, WM_TIMER, 0, 0);
    fake::RunQueue();
  }
  // A tick of timer 1 after `seconds` of wall-clock time.
  void Tick(int seconds, UINT id = kCheckTimerId) {
    AdvanceWall(seconds);
    PostMessage(hMainWnd, WM_TIMER, id, 0);
    fake::RunQueue();
  }
  static int Scans() { return fake::S().full_scans; }
  static std::string Caption() { return fake::Caption(hMainWnd); }
  static void AddThree() {
    fake::AddMessage("id-1", "Ann", "One");
    fake::AddMessage("id-2", "Bob", "Two");
    fake::AddMessage("id-3", "Cy", "Three");
  }
};

TEST_F(CycleTest, FirstCheckOnThePostedTickNoneAtFiveSecondsThenByWallClock) {
  AppSettings.nCheckTicks = 4;  // "2 min"
  Start();
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(nTimerPhase, 1);
  EXPECT_EQ(fake::U().timers[kCheckTimerId], kStartPhaseMs);

  Tick(5);
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(nTimerPhase, 2);
  EXPECT_EQ(fake::U().timers[kCheckTimerId], kMinutesModeMs);

  // Then a check on the first 30-second tick at which the whole 30-second
  // steps since the last check reach four.
  struct Step {
    int seconds;  // wall-clock time before the tick
    int scans;    // full scans after it
  };
  const std::vector<Step> steps = {
      {30, 1}, {30, 1}, {30, 1}, {30, 2},  // two minutes after the first check's tick
      {30, 2}, {30, 2}, {30, 2}, {28, 2},  // 118 s since the last check: three whole steps
      {1, 3},                              // 119 s: (119 + 1) / 30 is four
      {125, 4},                            // a late tick does not stretch the interval
      {10, 4}, {10, 4}, {10, 4}, {88, 4},  // nor do early ones shorten it
      {1, 5},
      {12 * 86400, 6},                     // twelve days asleep: more steps than 16 bits hold
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Tick(steps[i].seconds);
    EXPECT_EQ(Scans(), steps[i].scans) << "step " << i;
  }
}

TEST_F(CycleTest, SecondsModeChecksOnEveryTick) {
  AppSettings.bAlertInSeconds = 1;
  AppSettings.nAlertSeconds = 5;
  AppSettings.nCheckTicks = 1;
  Start();
  Tick(5);
  EXPECT_EQ(fake::U().timers[kCheckTimerId], 5000u);
  EXPECT_EQ(Scans(), 1);
  for (int i = 0; i < 3; ++i) Tick(0);  // the wall clock does not matter
  EXPECT_EQ(Scans(), 4);
}

TEST_F(CycleTest, CheckNowDuringTheStartPhaseWaitsForTheNextTick) {
  Start();
  PostMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0);
  fake::RunQueue();
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(bCheckNow, 1);
  EXPECT_EQ(nTimerPhase, 2);
  Tick(30);
  EXPECT_EQ(Scans(), 2);
  // In the regular phase it checks at once.
  fake::AddMessage("id-9", "Dee", "New");
  OnCheckNow();
  EXPECT_EQ(Scans(), 3);
  EXPECT_EQ(Caption(), "Postbell - 1 Unread");
}

TEST_F(CycleTest, ScanCountsTracksAndForgetsMessages) {
  AddThree();
  Start();
  EXPECT_EQ(Caption(), "Postbell - 3 Unread");
  EXPECT_EQ(nMsgCount, 3);
  EXPECT_EQ(CPopupDlg::LiveCount(), 3);
  EXPECT_EQ(fake::S().last_read_flags, FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH));
  EXPECT_EQ(fake::U().flashes_on, 1);
  EXPECT_EQ(fake::U().flashes_off, 1);

  // Read in the mail program: the next scan removes its record and closes
  // its pop-up; the others keep their records at their new places.
  HWND other = fake::AddWindow("Notepad", "Notes");
  fake::U().focus = other;
  fake::MarkRead("id-2");
  OnCheckNow();
  Tick(5);
  OnCheckNow();
  EXPECT_EQ(Caption(), "Postbell - 2 Unread");
  ASSERT_EQ(nMsgCount, 2);
  EXPECT_STREQ(MsgRecordAt(1)->szMsgId, "id-3");
  EXPECT_NE(MsgRecordAt(1)->pPopup, nullptr);
  EXPECT_EQ(CPopupDlg::LiveCount(), 2);
  EXPECT_EQ(fake::U().focus, other);  // focus elsewhere stays there

  // An empty store: every record goes, every pop-up closes.
  fake::MarkRead("id-1");
  fake::MarkRead("id-3");
  OnCheckNow();
  EXPECT_EQ(Caption(), "Postbell");
  EXPECT_EQ(nMsgCount, 0);
  EXPECT_EQ(CPopupDlg::LiveCount(), 0);
}

TEST_F(CycleTest, PopupGetsTheHandOverAndItsSlotOnce) {
  fake::AddMessage("id-1", "Ann", "One");
  fake::S().msgs[0].to = {"Me"};
  fake::S().msgs[0].files = 2;
  fake::AddMessage("id-2", "Bob", "");
  fake::S().msgs[1].to = {"Me", "You"};
  std::vector<CPopupDlg*> made;
  static std::vector<CPopupDlg*>* seen;
  seen = &made;
  pfnNewPopupDlg = [](HWND parent) {
    CPopupDlg* p = default_new_popup(parent);
    seen->push_back(p);
    return p;
  };
  Start();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_STREQ(made[0]->From(), "Ann");
  EXPECT_STREQ(made[0]->To(), "Me");
  EXPECT_EQ(made[0]->Slot(), 1);
  EXPECT_STREQ(made[1]->Subject(), "");
  EXPECT_STREQ(made[1]->To(), "");  // two recipients: none named
  EXPECT_EQ(made[1]->Slot(), 2);
  EXPECT_EQ(nPopAttachments, 0);
  char key[kPopKeyReadSize];
  made[0]->GetMessageKey(key, sizeof key);
  EXPECT_EQ(FindMsgRecord(key), 0);
  EXPECT_EQ(nNextPopSlot, 3);
  // Still open at the next scan: no second pop-up.
  OnCheckNow();
  Tick(5);
  OnCheckNow();
  EXPECT_EQ(made.size(), 2u);
}

struct DeletableCase {
  int allow_deletes, exchange;
  const char* type;
  int deletable;
};

class DeletableTest : public CycleTest, public ::testing::WithParamInterface<DeletableCase> {};

TEST_P(DeletableTest, DeleteIsOfferedForReceiptsOrWhenAllowed) {
  const DeletableCase& c = GetParam();
  AppSettings.AllowDeletes = c.allow_deletes;
  AppEnv.bExchange = static_cast<int16_t>(c.exchange);
  fake::AddMessage("id-1", "Ann", "One");
  fake::S().msgs[0].type = c.type;
  static int got;
  got = -1;
  pfnNewPopupDlg = [](HWND parent) {
    CPopupDlg* p = default_new_popup(parent);
    got = p->Deletable();
    return p;
  };
  Start();
  EXPECT_EQ(got, c.deletable) << c.type;
}

INSTANTIATE_TEST_SUITE_P(Types, DeletableTest, ::testing::Values(
    DeletableCase{0, 0, "IPM.Note", 0},
    DeletableCase{1, 0, "IPM.Note", 1},
    DeletableCase{0, 0, "REPORT.IPM.Note.IPNRN:Read Receipt", 1},
    DeletableCase{0, 0, "IPM.read receipt", 0},  // Microsoft Mail's test minds the case
    DeletableCase{0, 1, "report.ipm.note.ipnrn", 1},
    DeletableCase{0, 1, "Report.IPM.Note.DR", 1},
    DeletableCase{0, 1, "IPM.Note", 0}));

TEST_F(CycleTest, PopCountLimitsPopupsAndForcesTheNextTickWhenTheMailProgramChecks) {
  for (int always_logged : {1, 0}) {
    SCOPED_TRACE(always_logged);
    SetUp();
    AppSettings.PopCount = 2;
    AppSettings.AlwaysLogged = always_logged;
    AddThree();
    Start();
    EXPECT_EQ(CPopupDlg::LiveCount(), 2);
    EXPECT_EQ(MsgRecordAt(2)->bPopupOpen, 0);
    EXPECT_EQ(bCheckNow, always_logged ? 0 : 1);
    EXPECT_EQ(nNextPopSlot, 1);  // wrapped after the last slot
    TearDown();
  }
}

TEST_F(CycleTest, IgnoreStartupMsgsQuietsTheStartPhaseButStillSoundsOnce) {
  AppSettings.IgnoreStartupMsgs = 1;
  AddThree();
  Start();
  EXPECT_EQ(CPopupDlg::LiveCount(), 0);
  EXPECT_EQ(fake::U().beeps, 1);
  for (int i = 0; i < nMsgCount; ++i) EXPECT_EQ(MsgRecordAt(i)->bSuppressed, 1);
  // Later new mail is announced; the quieted messages stay quiet.
  Tick(5);
  fake::AddMessage("id-4", "Dee", "Four");
  OnCheckNow();
  EXPECT_EQ(CPopupDlg::LiveCount(), 1);
  EXPECT_NE(MsgRecordAt(3)->pPopup, nullptr);
  EXPECT_EQ(fake::U().beeps, 2);
}

TEST_F(CycleTest, AudioAlertSoundsOncePerScanAndOncePerMessageWithChimeOnce) {
  struct Case {
    int chime_once;
    std::vector<int> beeps_after_scan;  // cumulative, over three scans
  };
  for (const Case& c : {Case{0, {1, 2, 3}}, Case{1, {1, 2, 2}}}) {
    SCOPED_TRACE(c.chime_once);
    SetUp();
    AppSettings.ChimeOnce = c.chime_once;
    fake::AddMessage("id-1", "Ann", "One");
    fake::AddMessage("id-2", "Bob", "Two");
    Start();
    EXPECT_EQ(fake::U().beeps, c.beeps_after_scan[0]);
    Tick(5);
    OnCheckNow();
    EXPECT_EQ(fake::U().beeps, c.beeps_after_scan[1]);
    OnCheckNow();
    EXPECT_EQ(fake::U().beeps, c.beeps_after_scan[2]);
    TearDown();
  }
}

TEST_F(CycleTest, WaveFileFallsBackToTheBeep) {
  static int played, answer;
  played = 0;
  AppSettings.bBeep = 0;
  AppSettings.bSoundFile = 1;
  lstrcpy(AppSettings.SoundFileName, "chime.wav");
  fake::AddMessage("id-1", "Ann", "One");
  Start();  // no multimedia library
  EXPECT_EQ(fake::U().beeps, 1);
  Tick(5);
  pfnSndPlaySound = [](LPCSTR name, UINT flags) -> BOOL {
    EXPECT_STREQ(name, "chime.wav");
    EXPECT_EQ(flags, UINT(SND_ASYNC));
    ++played;
    return answer;
  };
  for (int a : {1, 0}) {
    answer = a;
    OnCheckNow();
  }
  EXPECT_EQ(played, 2);
  EXPECT_EQ(fake::U().beeps, 2);  // only the refused one beeped
  AppSettings.bSoundFile = 0;     // "0": silent
  OnCheckNow();
  EXPECT_EQ(played, 2);
  EXPECT_EQ(fake::U().beeps, 2);
}

TEST_F(CycleTest, FailedScanKeepsRecordsDismissalsAndCaption) {
  // Only a scan that reached the end of the store (MAPI_E_NO_MESSAGES)
  // knows which messages are no longer unread.
  struct Case {
    const char* what;
    std::deque<ULONG> script;  // results of the scan's MAPIFindNext calls
    bool complete;
  };
  const Case cases[] = {
      {"first call, network failure", {MAPI_E_NETWORK_FAILURE}, false},
      {"first call, other failure", {MAPI_E_FAILURE}, false},
      {"failure after the first message", {SUCCESS_SUCCESS, MAPI_E_FAILURE}, false},
      {"seed refused after the second", {SUCCESS_SUCCESS, SUCCESS_SUCCESS, MAPI_E_INVALID_MESSAGE},
       false},
      {"end of the store at once", {MAPI_E_NO_MESSAGES}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    AddThree();
    Start();
    Tick(5);
    // The user dismissed id-3 for good (Do Not Remind).
    MsgRecordAt(2)->pPopup->ClosePopup("");
    MsgRecordAt(2)->bPopupOpen = 0;
    MsgRecordAt(2)->bSuppressed = 1;
    ASSERT_EQ(CPopupDlg::LiveCount(), 2);
    fake::S().findnext_script = c.script;
    OnCheckNow();
    if (c.complete) {
      EXPECT_EQ(Caption(), "Postbell");
      EXPECT_EQ(nMsgCount, 0);
      EXPECT_EQ(CPopupDlg::LiveCount(), 0);
    } else {
      EXPECT_EQ(Caption(), "Postbell - 3 Unread");
      ASSERT_EQ(nMsgCount, 3);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(MsgRecordAt(i)->bSeen, 1) << i;
      // The next complete scan finds the dismissal still in force.
      OnCheckNow();
      EXPECT_EQ(nMsgCount, 3);
      EXPECT_EQ(MsgRecordAt(2)->bSuppressed, 1);
      EXPECT_EQ(CPopupDlg::LiveCount(), 2);
    }
    TearDown();
  }
}

TEST_F(CycleTest, CountsBeyondSixteenBitsReachTheCaption) {
  // 33,000 unread messages, none of which can be read: each is counted,
  // none gets a record, so the scan stays cheap.
  static int found;
  found = 0;
  MapiFns.MAPIFindNext = [](LHANDLE, ULONG_PTR, char*, char* seed, FLAGS, ULONG, char* out) -> ULONG {
    int n = (seed && *seed) ? std::atoi(seed + 3) : 0;
    if (n >= 33000) return MAPI_E_NO_MESSAGES;
    ++found;
    std::snprintf(out, 512, "id-%d", n + 1);
    return SUCCESS_SUCCESS;
  };
  MapiFns.MAPIReadMail = [](LHANDLE, ULONG_PTR, char*, FLAGS, ULONG, lpMapiMessage*) -> ULONG {
    return MAPI_E_FAILURE;
  };
  Start();
  EXPECT_EQ(found, 33000);
  EXPECT_EQ(Caption(), "Postbell - 33000 Unread");
  EXPECT_EQ(SetUnreadCaption(-1), 1);
  EXPECT_EQ(Caption(), "Postbell - 32999 Unread");
}

TEST_F(CycleTest, UnreadableMessageStillCountsAndTheScanGoesOn) {
  AddThree();
  fake::S().unreadable = {"id-1"};
  Start();
  EXPECT_EQ(Caption(), "Postbell - 3 Unread");
  EXPECT_EQ(nMsgCount, 2);
  EXPECT_EQ(FindMsgRecord("id-3CyThree2024/03/01 08:00"), 1);
}

TEST_F(CycleTest, TimerTickDuringCompactionIsHandledAfterIt) {
  fake::AddMessage("id-1", "Ann", "One");
  fake::AddMessage("id-2", "Bob", "Two");
  Start();
  Tick(5);
  // Closing a pop-up hands the focus back, and messages run then: a tick of
  // timer 1 is dispatched in the middle of the compaction.
  HWND before = fake::AddWindow("Notepad", "Notes");
  MsgRecordAt(0)->hwndPrevFocus = before;
  fake::U().focus = nullptr;
  fake::MarkRead("id-1");
  fake::MarkRead("id-2");
  int scans_inside = -1;
  fake::U().on_set_focus = [&] {
    fake::U().on_set_focus = nullptr;
    scans_inside = Scans();
    bCheckNow = 1;  // so that a check, if it started, would scan
    MSG nested{hMainWnd, WM_TIMER, kCheckTimerId, 0, 0, {0, 0}};
    DispatchMessage(&nested);
    EXPECT_EQ(Scans(), scans_inside) << "a check started on a half-compacted table";
  };
  OnCheckNow();
  ASSERT_NE(scans_inside, -1);
  EXPECT_EQ(nMsgCount, 0);
  EXPECT_EQ(fake::U().focus, before);
  ASSERT_EQ(fake::U().queue.size(), 1u);  // posted again
  EXPECT_EQ(fake::U().queue.front().message, UINT(WM_TIMER));
  fake::AddMessage("id-3", "Cy", "Three");
  fake::RunQueue();
  EXPECT_EQ(Scans(), scans_inside + 1);
  EXPECT_EQ(Caption(), "Postbell - 1 Unread");
}

TEST_F(CycleTest, RelativeCaptionUpdates) {
  struct Case {
    int shown_before, update;
    const char* caption;
    int changed;
  };
  const Case cases[] = {
      {3, -1, "Postbell - 2 Unread", 1},
      {1, -1, "Postbell", 1},
      {0, -1, "Postbell", 1},
      {0, 0, "", 0},  // an absolute 0 after a relative one reached 0
      {2, 2, "", 0},
      {2, 5, "Postbell - 5 Unread", 1},
      {40000, -1, "Postbell - 39999 Unread", 1},
  };
  for (const Case& c : cases) {
    fake::U().captions.clear();
    nShownUnread = c.shown_before;
    EXPECT_EQ(SetUnreadCaption(c.update), c.changed) << c.shown_before << " " << c.update;
    std::string got = fake::U().captions.empty() ? "" : fake::U().captions.back();
    EXPECT_EQ(got, c.caption) << c.shown_before << " " << c.update;
  }
}

TEST_F(CycleTest, PopupsOffFloatsTheMainWindowUntilTheCountIsZero) {
  AppSettings.bPopup = 0;
  AppSettings.AlwaysOnTop = 1;
  HWND other = fake::AddWindow("Notepad", "Notes");
  fake::U().focus = other;
  fake::AddMessage("id-1", "Ann", "One");
  Start();
  EXPECT_EQ(CPopupDlg::LiveCount(), 0);
  ASSERT_EQ(fake::U().z_orders.size(), 1u);
  EXPECT_EQ(fake::U().z_orders[0], HWND_TOPMOST);
  EXPECT_EQ(fake::U().focus, other);
  fake::MarkRead("id-1");
  Tick(5);
  OnCheckNow();
  ASSERT_EQ(fake::U().z_orders.size(), 2u);
  EXPECT_EQ(fake::U().z_orders[1], HWND_NOTOPMOST);
  EXPECT_EQ(bOnTopForMail, 0);
}

TEST_F(CycleTest, ReducedCheckWhileTheMailProgramWatches) {
  AddThree();
  Start();
  Tick(5);
  Tick(30);  // the first regular tick starts the wall-clock count
  AppEnv.bMailActivation = 1;
  AppSettings.AlwaysLogged = 0;
  for (int i = 0; i < nMsgCount; ++i) MsgRecordAt(i)->bChimed = 1;  // no open, chiming pop-up
  fake::AddWindow("MS Mail Appframe", "Mail");
  fake::MarkRead("id-1");
  fake::AddMessage("id-4", "Dee", "Four");  // announced later by command 800, not found now
  int scans = Scans();
  Tick(120);
  EXPECT_EQ(Scans(), scans);
  EXPECT_EQ(Caption(), "Postbell - 2 Unread");
  EXPECT_EQ(nMsgCount, 3);
  EXPECT_EQ(MsgRecordAt(0)->bSeen, 0);

  // An open pop-up that still chimes makes the check a full scan.
  MsgRecordAt(1)->bChimed = 0;
  Tick(120);
  EXPECT_EQ(Scans(), scans + 1);
  EXPECT_EQ(Caption(), "Postbell - 3 Unread");
}

// The reduced check re-reads records by the identifier the scan stored;
// with pop-ups off the scan once stored none, so every record failed to
// read and the caption fell to "Postbell" with mail still unread.
TEST_F(CycleTest, ReducedCheckWithPopupsOffReadsTheIdentifiersTheScanStored) {
  for (int popups : {1, 0}) {
    ResetMsgTable();
    ResetCheckCycle();
    fake::Reset();
    fake::ResetStore();
    AppSettings.bPopup = static_cast<int16_t>(popups);
    AppEnv.bMailActivation = 0;
    AddThree();
    Start();
    Tick(5);
    Tick(30);
    ASSERT_EQ(Caption(), "Postbell - 3 Unread");
    for (int i = 0; i < nMsgCount; ++i) MsgRecordAt(i)->bChimed = 1;
    AppEnv.bMailActivation = 1;
    AppSettings.AlwaysLogged = 0;
    fake::AddWindow("MS Mail Appframe", "Mail");
    fake::MarkRead("id-2");
    int scans = Scans();
    Tick(120);
    EXPECT_EQ(Scans(), scans) << "popups " << popups;
    EXPECT_EQ(Caption(), "Postbell - 2 Unread") << "popups " << popups;
    for (int i = 0; i < nMsgCount; ++i)
      if (MsgRecordAt(i)->pPopup) MsgRecordAt(i)->pPopup->ClosePopup("");
  }
}

TEST_F(CycleTest, ExchangeHidesTheMainWindowDuringFindNextAndShowsItWithoutActivation) {
  AppEnv.bExchange = 1;
  fake::AddMessage("id-1", "Ann", "One");
  Start();  // the posted WM_USER + 2 messages run with the queue
  EXPECT_TRUE(IsWindowVisible(hMainWnd));
  ASSERT_GE(fake::U().shows.size(), 2u);
  EXPECT_EQ(fake::U().shows[0], SW_HIDE);
  EXPECT_EQ(fake::U().shows.back(), SW_SHOWNOACTIVATE);
  fake::U().windows[hMainWnd].iconic = true;
  OnShowAgain();
  EXPECT_EQ(fake::U().shows.back(), SW_SHOWMINNOACTIVE);
}

TEST_F(CycleTest, ExchangeScanNoLongerLeavesTheMainWindowInactiveWhenTheUserWorkedInIt) {
  AppEnv.bExchange = 1;
  fake::AddMessage("id-1", "Ann", "One");
  HWND other = fake::AddWindow("Other", "Other");
  struct Case {
    HWND active_before;      // where the user worked when the scan began
    HWND activated_meantime; // what the user activated before the show, or null
    HWND active_after;
  } cases[] = {
      {hMainWnd, nullptr, hMainWnd},  // the hide took the activation: it comes back
      {other, nullptr, other},        // the scan never activates the main window itself
      {hMainWnd, other, other},       // the user's own choice stands
  };
  for (const Case& c : cases) {
    fake::U().active = c.active_before;
    szSeedMsgId[0] = '\0';
    FindNextUnread();
    EXPECT_FALSE(IsWindowVisible(hMainWnd));
    if (c.activated_meantime) SetActiveWindow(c.activated_meantime);
    fake::RunQueue();
    EXPECT_TRUE(IsWindowVisible(hMainWnd));
    EXPECT_EQ(GetActiveWindow(), c.active_after);
  }
}

TEST_F(CycleTest, NoCheckWhileSendMailIsUpOrWithoutFindNext) {
  fake::AddMessage("id-1", "Ann", "One");
  bSendMailActive = 1;
  Start();
  EXPECT_EQ(Scans(), 0);
  bSendMailActive = 0;
  MapiFns.MAPIFindNext = nullptr;
  OnCheckNow();
  EXPECT_EQ(fake::U().captions.size(), 0u);
  EXPECT_EQ(nMsgCount, 0);
}

TEST_F(CycleTest, SuccessWithoutAnIdentifierEndsTheScanInsteadOfLoopingForEver) {
  // A store that answers success but writes no identifier would be asked
  // the same question again and again.
  static int calls;
  calls = 0;
  MapiFns.MAPIFindNext = [](LHANDLE, ULONG_PTR, char*, char*, FLAGS, ULONG, char* out) -> ULONG {
    out[0] = '\0';
    return ++calls > 1000 ? MAPI_E_NO_MESSAGES : SUCCESS_SUCCESS;
  };
  Start();
  EXPECT_EQ(calls, 1);
  // Such a scan never reached the end of the store: it shows no count.
  EXPECT_TRUE(fake::U().captions.empty());
}

TEST_F(CycleTest, RemindCountdownUnsuppressesAndForcesACheck) {
  fake::AddMessage("id-1", "Ann", "One");
  Start();
  Tick(5);
  MsgRecord* r = MsgRecordAt(0);
  r->pPopup->ClosePopup("");  // the Remind action: closed, suppressed, counting down
  r = MsgRecordAt(0);
  r->bPopupOpen = 0;
  r->bSuppressed = 1;
  r->nRemindTicks = 2;
  int scans = Scans();
  Tick(1);
  EXPECT_EQ(Scans(), scans);
  EXPECT_EQ(CPopupDlg::LiveCount(), 0);
  Tick(1);
  EXPECT_EQ(Scans(), scans + 1);
  EXPECT_EQ(MsgRecordAt(0)->bSuppressed, 0);
  EXPECT_EQ(CPopupDlg::LiveCount(), 1);  // announced again
}

}  // namespace
