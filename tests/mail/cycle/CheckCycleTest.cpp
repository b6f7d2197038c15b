// The check cycle: timer phases and interval, scans, the table kept in
// step, pop-up hand-over and limits, the audio alert, the caption. It runs
// in the program's main window: timer 1 ticks for real on the virtual
// clock, Check Now is the menu command, and what the cycle does shows in
// the caption, the pop-ups, the focus and the desktop's echo lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "CycleFixture.h"
#include "alerts/PopupPlacement.h"
#include "win/windows.h"

namespace {

class CycleTest : public CycleFixture {
 protected:
  // The start-up: the main window's creation logs on, forces the first
  // check and posts its tick, which the main loop then dispatches.
  void Start() {
    OpenMainWindow();
    ASSERT_EQ(bLoggedOn, 1);
    Pump();
    last_tick_ms_ = GetTickCount();
  }
  // The next tick of timer 1, with the wall clock `seconds` after the
  // previous tick's. The time between the two ticks of timer 1 is kept in
  // tick_gap_ms_.
  void Tick(int seconds) {
    wall_s_ += seconds;
    MSG m;
    for (int guard = 0; guard < 100000; ++guard) {
      if (GetMessage(&m, nullptr, 0, 0) <= 0) break;
      bool check_tick = m.message == WM_TIMER && m.hwnd == hMainWnd && m.wParam == kCheckTimerId;
      if (check_tick) {
        DWORD now = GetTickCount();
        tick_gap_ms_ = now - last_tick_ms_;
        last_tick_ms_ = now;
        pb::headless::SetWallClock(wall_s_ * 1000);
      }
      TranslateMessage(&m);
      DispatchMessage(&m);
      if (check_tick) {
        Pump();  // what the check posted
        return;
      }
    }
    ADD_FAILURE() << "timer 1 did not tick";
  }
  // The menu command, handled before this returns.
  static void CheckNow() { SendMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0); }
  static int Scans() { return fake::S().full_scans; }
  // A caption no check writes, to see that none was written.
  static constexpr char kMarker[] = "(caption untouched)";
  static void MarkCaption() { SetWindowText(hMainWnd, kMarker); }
  static void AddThree() {
    fake::AddMessage("id-1", "Ann", "One");
    fake::AddMessage("id-2", "Bob", "Two");
    fake::AddMessage("id-3", "Cy", "Three");
  }
  static POINT Origin(HWND pop, int slot) {
    RECT r{};
    GetWindowRect(pop, &r);
    PopupPlaceInput in{nScreenWidth, nScreenHeight, nCaptionHeight, nSizeBoxWidth, r.right - r.left,
                       r.bottom - r.top, AppSettings.PopCount, slot, AppSettings.PopLocn, AppSettings.PopStagger};
    return PopupOrigin(in);
  }

  DWORD last_tick_ms_ = 0;
  DWORD tick_gap_ms_ = 0;
};

TEST_F(CycleTest, FirstCheckOnThePostedTickNoneAtFiveSecondsThenByWallClock) {
  AppSettings.nCheckTicks = 4;  // "2 min"
  Start();
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(nTimerPhase, 1);

  Tick(5);
  EXPECT_EQ(tick_gap_ms_, kStartPhaseMs);
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(nTimerPhase, 2);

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
    EXPECT_EQ(tick_gap_ms_, kMinutesModeMs) << "step " << i;
    EXPECT_EQ(Scans(), steps[i].scans) << "step " << i;
  }
}

TEST_F(CycleTest, SecondsModeChecksOnEveryTick) {
  AppSettings.bAlertInSeconds = 1;
  AppSettings.nAlertSeconds = 5;
  AppSettings.nCheckTicks = 1;
  Start();
  Tick(5);
  EXPECT_EQ(Scans(), 1);
  for (int i = 0; i < 3; ++i) {
    Tick(0);  // the wall clock does not matter
    EXPECT_EQ(tick_gap_ms_, 5000u);
  }
  EXPECT_EQ(Scans(), 4);
}

TEST_F(CycleTest, CheckNowDuringTheStartPhaseWaitsForTheNextTick) {
  Start();
  PostMessage(hMainWnd, WM_COMMAND, ID_CHECK_NOW, 0);
  Pump();
  EXPECT_EQ(Scans(), 1);
  EXPECT_EQ(bCheckNow, 1);
  EXPECT_EQ(nTimerPhase, 2);
  Tick(30);
  EXPECT_EQ(Scans(), 2);
  // In the regular phase it checks at once.
  fake::AddMessage("id-9", "Dee", "New");
  CheckNow();
  EXPECT_EQ(Scans(), 3);
  EXPECT_EQ(Caption(), "Postbell - 1 Unread");
}

TEST_F(CycleTest, ScanCountsTracksAndForgetsMessages) {
  AddThree();
  Start();
  EXPECT_EQ(Caption(), "Postbell - 3 Unread");
  EXPECT_EQ(nMsgCount, 3);
  EXPECT_EQ(LivePopupCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsWindowVisible(Popup(i))) << i;
  EXPECT_EQ(fake::S().last_read_flags, FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH));
  // The scan is bracketed by one flash of the main window.
  EXPECT_EQ(EchoesEndingIn("\" flashes"), 1);
  EXPECT_EQ(EchoesEndingIn("\" flash ends"), 1);

  // Read in the mail program: the next scan removes its record and closes
  // its pop-up; the others keep their records at their new places.
  HWND other = AddWindow("Notepad", "Notes");
  Focus(other);
  HWND second = Popup(1);
  fake::MarkRead("id-2");
  CheckNow();
  Tick(5);
  CheckNow();
  EXPECT_EQ(Caption(), "Postbell - 2 Unread");
  ASSERT_EQ(nMsgCount, 2);
  EXPECT_STREQ(MsgRecordAt(1)->szMsgId, "id-3");
  EXPECT_NE(Popup(1), nullptr);
  EXPECT_EQ(LivePopupCount(), 2);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(GetFocus(), other);  // focus elsewhere stays there

  // An empty store: every record goes, every pop-up closes.
  fake::MarkRead("id-1");
  fake::MarkRead("id-3");
  CheckNow();
  EXPECT_EQ(Caption(), "Postbell");
  EXPECT_EQ(nMsgCount, 0);
  EXPECT_EQ(LivePopupCount(), 0);
}

TEST_F(CycleTest, PopupGetsTheHandOverAndItsSlotOnce) {
  fake::AddMessage("id-1", "Ann", "One");
  fake::S().msgs[0].to = {"Me"};
  fake::S().msgs[0].files = 2;
  fake::AddMessage("id-2", "Bob", "");
  fake::S().msgs[1].to = {"Me", "You"};
  Start();
  ASSERT_EQ(LivePopupCount(), 2);
  HWND first = Popup(0), second = Popup(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ItemText(first, IDC_POP_FROM), "Ann");
  EXPECT_EQ(Caption(first), "Mail For Me");
  EXPECT_EQ(ItemText(first, IDC_POP_ATTACH_TEXT), "2 Files Attached");
  EXPECT_EQ(ItemText(second, IDC_POP_SUBJECT), "");
  EXPECT_EQ(Caption(second), "You Have Mail");  // two recipients: none named
  EXPECT_FALSE(ItemShown(second, IDC_POP_ATTACH_TEXT)) << "the first message's files handed on";
  // Each stands at its own stagger slot.
  RECT r1{}, r2{};
  GetWindowRect(first, &r1);
  GetWindowRect(second, &r2);
  POINT at1 = Origin(first, 1), at2 = Origin(second, 2);
  EXPECT_EQ(r1.left, at1.x);
  EXPECT_EQ(r1.top, at1.y);
  EXPECT_EQ(r2.left, at2.x);
  EXPECT_EQ(r2.top, at2.y);
  EXPECT_NE(r1.left, r2.left);
  // The pop-up holds its record's key.
  EXPECT_EQ(FindMsgRecord(ItemText(first, IDC_POP_KEY).c_str()), 0);
  EXPECT_EQ(nNextPopSlot, 3);
  // Still open at the next scan: no second pop-up.
  CheckNow();
  Tick(5);
  CheckNow();
  EXPECT_EQ(LivePopupCount(), 2);
  EXPECT_EQ(Popup(0), first);
  EXPECT_EQ(Popup(1), second);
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
  Start();
  ASSERT_NE(Popup(0), nullptr);
  EXPECT_EQ(ItemShown(Popup(0), IDC_POP_DELETE), c.deletable != 0) << c.type;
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
    EXPECT_EQ(LivePopupCount(), 2);
    EXPECT_EQ(Popup(2), nullptr);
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
  EXPECT_EQ(LivePopupCount(), 0);
  EXPECT_EQ(Beeps(), 1);
  for (int i = 0; i < nMsgCount; ++i) EXPECT_EQ(MsgRecordAt(i)->bSuppressed, 1);
  // Later new mail is announced; the quieted messages stay quiet.
  Tick(5);
  fake::AddMessage("id-4", "Dee", "Four");
  CheckNow();
  EXPECT_EQ(LivePopupCount(), 1);
  EXPECT_NE(Popup(3), nullptr);
  EXPECT_EQ(Beeps(), 2);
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
    EXPECT_EQ(Beeps(), c.beeps_after_scan[0]);
    Tick(5);
    CheckNow();
    EXPECT_EQ(Beeps(), c.beeps_after_scan[1]);
    CheckNow();
    EXPECT_EQ(Beeps(), c.beeps_after_scan[2]);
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
  EXPECT_EQ(Beeps(), 1);
  Tick(5);
  pfnSndPlaySound = [](LPCSTR name, UINT flags) -> BOOL {
    EXPECT_STREQ(name, "chime.wav");
    EXPECT_EQ(flags, UINT(SND_ASYNC));
    ++played;
    return answer;
  };
  for (int a : {1, 0}) {
    answer = a;
    CheckNow();
  }
  EXPECT_EQ(played, 2);
  EXPECT_EQ(Beeps(), 2);       // only the refused one beeped
  AppSettings.bSoundFile = 0;  // "0": silent
  CheckNow();
  EXPECT_EQ(played, 2);
  EXPECT_EQ(Beeps(), 2);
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
    ASSERT_NE(Popup(2), nullptr);
    Click(Popup(2), IDC_POP_NO);
    ASSERT_EQ(MsgRecordAt(2)->bSuppressed, 1);
    ASSERT_EQ(LivePopupCount(), 2);
    fake::S().findnext_script = c.script;
    CheckNow();
    if (c.complete) {
      EXPECT_EQ(Caption(), "Postbell");
      EXPECT_EQ(nMsgCount, 0);
      EXPECT_EQ(LivePopupCount(), 0);
    } else {
      EXPECT_EQ(Caption(), "Postbell - 3 Unread");
      ASSERT_EQ(nMsgCount, 3);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(MsgRecordAt(i)->bSeen, 1) << i;
      // The next complete scan finds the dismissal still in force.
      CheckNow();
      EXPECT_EQ(nMsgCount, 3);
      EXPECT_EQ(MsgRecordAt(2)->bSuppressed, 1);
      EXPECT_EQ(Popup(2), nullptr);
      EXPECT_EQ(LivePopupCount(), 2);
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
  // timer 1 reaches the main window in the middle of the compaction.
  HWND before = AddWindow("Notepad", "Notes");
  MsgRecordAt(0)->hwndPrevFocus = before;
  SetFocus(nullptr);
  fake::MarkRead("id-1");
  fake::MarkRead("id-2");
  int scans_inside = -1;
  on_focus_ = [&] {
    on_focus_ = nullptr;
    scans_inside = Scans();
    bCheckNow = 1;  // so that a check, if it started, would scan
    SendMessage(hMainWnd, WM_TIMER, kCheckTimerId, 0);
    EXPECT_EQ(Scans(), scans_inside) << "a check started on a half-compacted table";
  };
  CheckNow();
  ASSERT_NE(scans_inside, -1);
  EXPECT_EQ(nMsgCount, 0);
  EXPECT_EQ(GetFocus(), before);
  // The tick was posted again.
  std::vector<MSG> ticks = Take(hMainWnd, WM_TIMER);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].wParam, WPARAM(kCheckTimerId));
  fake::AddMessage("id-3", "Cy", "Three");
  DispatchMessage(&ticks[0]);
  Pump();
  EXPECT_EQ(Scans(), scans_inside + 1);
  EXPECT_EQ(Caption(), "Postbell - 1 Unread");
}

TEST_F(CycleTest, RelativeCaptionUpdates) {
  struct Case {
    int shown_before, update;
    const char* caption;  // "" when the caption is not written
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
  Start();
  for (const Case& c : cases) {
    MarkCaption();
    nShownUnread = c.shown_before;
    EXPECT_EQ(SetUnreadCaption(c.update), c.changed) << c.shown_before << " " << c.update;
    std::string got = Caption() == kMarker ? "" : Caption();
    EXPECT_EQ(got, c.caption) << c.shown_before << " " << c.update;
  }
}

TEST_F(CycleTest, PopupsOffFloatsTheMainWindowUntilTheCountIsZero) {
  AppSettings.bPopup = 0;
  AppSettings.AlwaysOnTop = 1;
  fake::AddMessage("id-1", "Ann", "One");
  OpenMainWindow();
  HWND other = AddWindow("Notepad", "Notes");
  Focus(other);
  EXPECT_FALSE(GetWindowLong(hMainWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  Pump();  // the first check
  last_tick_ms_ = GetTickCount();
  EXPECT_EQ(LivePopupCount(), 0);
  EXPECT_TRUE(GetWindowLong(hMainWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetFocus(), other);
  fake::MarkRead("id-1");
  Tick(5);
  CheckNow();
  EXPECT_FALSE(GetWindowLong(hMainWnd, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(bOnTopForMail, 0);
  EXPECT_EQ(GetFocus(), other);
}

TEST_F(CycleTest, ReducedCheckWhileTheMailProgramWatches) {
  AddThree();
  Start();
  Tick(5);
  Tick(30);  // the first regular tick starts the wall-clock count
  AppEnv.bMailActivation = 1;
  AppSettings.AlwaysLogged = 0;
  for (int i = 0; i < nMsgCount; ++i) MsgRecordAt(i)->bChimed = 1;  // no open, chiming pop-up
  AddWindow("MS Mail Appframe", "Mail");
  fake::MarkRead("id-1");
  fake::AddMessage("id-4", "Dee", "Four");  // announced later by the mail program's command, not found now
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
    SCOPED_TRACE(popups);
    SetUp();
    AppSettings.bPopup = static_cast<int16_t>(popups);
    AddThree();
    Start();
    Tick(5);
    Tick(30);
    ASSERT_EQ(Caption(), "Postbell - 3 Unread");
    for (int i = 0; i < nMsgCount; ++i) MsgRecordAt(i)->bChimed = 1;
    AppEnv.bMailActivation = 1;
    AppSettings.AlwaysLogged = 0;
    AddWindow("MS Mail Appframe", "Mail");
    fake::MarkRead("id-2");
    int scans = Scans();
    Tick(120);
    EXPECT_EQ(Scans(), scans);
    EXPECT_EQ(Caption(), "Postbell - 2 Unread");
    TearDown();
  }
}

// Records whether the main window was visible at each MAPIFindNext.
std::vector<bool> g_visible_at_find;
decltype(MapiFunctions::MAPIFindNext) g_store_find = nullptr;
void WatchFindNext() {
  g_visible_at_find.clear();
  g_store_find = MapiFns.MAPIFindNext;
  MapiFns.MAPIFindNext = [](LHANDLE s, ULONG_PTR ui, char* type, char* seed, FLAGS f, ULONG r, char* out) -> ULONG {
    g_visible_at_find.push_back(IsWindowVisible(hMainWnd) != FALSE);
    return g_store_find(s, ui, type, seed, f, r, out);
  };
}

TEST_F(CycleTest, ExchangeHidesTheMainWindowDuringFindNextAndShowsItWithoutActivation) {
  AppEnv.bExchange = 1;
  fake::AddMessage("id-1", "Ann", "One");
  WatchFindNext();
  Start();  // the posted shows run with the queue
  ASSERT_EQ(g_visible_at_find.size(), 2u);
  EXPECT_FALSE(g_visible_at_find[0]);
  EXPECT_FALSE(g_visible_at_find[1]);
  EXPECT_TRUE(IsWindowVisible(hMainWnd));
  // Shown without activation, at its size or as an icon.
  HWND other = AddWindow("Other", "Other");
  Focus(other);
  Tick(5);
  CheckNow();
  Pump();
  EXPECT_TRUE(IsWindowVisible(hMainWnd));
  EXPECT_FALSE(IsIconic(hMainWnd));
  EXPECT_EQ(GetActiveWindow(), other);
  ShowWindow(hMainWnd, SW_SHOWMINNOACTIVE);
  g_visible_at_find.clear();
  CheckNow();
  Pump();
  ASSERT_FALSE(g_visible_at_find.empty());
  EXPECT_FALSE(g_visible_at_find[0]);
  EXPECT_TRUE(IsWindowVisible(hMainWnd));
  EXPECT_TRUE(IsIconic(hMainWnd));
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(CycleTest, ExchangeScanNoLongerLeavesTheMainWindowInactiveWhenTheUserWorkedInIt) {
  AppEnv.bExchange = 1;
  fake::AddMessage("id-1", "Ann", "One");
  Start();
  HWND other = AddWindow("Other", "Other");
  HWND third = AddWindow("Third", "Third");
  enum Meantime { kNone, kAnother };
  struct Case {
    HWND active_before;  // where the user worked when the scan began
    Meantime meantime;   // whether the user activated another window before the show
    HWND active_after;   // null: the one activated meantime
  } cases[] = {
      {hMainWnd, kNone, hMainWnd},  // the hide took the activation: it comes back
      {other, kNone, other},        // the scan never activates the main window itself
      {hMainWnd, kAnother, nullptr},  // the user's own choice stands
  };
  for (const Case& c : cases) {
    Focus(c.active_before);
    szSeedMsgId[0] = '\0';
    FindNextUnread();
    EXPECT_FALSE(IsWindowVisible(hMainWnd));
    HWND expected = c.active_after;
    if (c.meantime == kAnother) {
      // One that the window core did not activate itself at the hide.
      expected = GetActiveWindow() == other ? third : other;
      Focus(expected);
    }
    Pump();
    EXPECT_TRUE(IsWindowVisible(hMainWnd));
    EXPECT_EQ(GetActiveWindow(), expected);
  }
}

TEST_F(CycleTest, NoCheckWhileSendMailIsUpOrWithoutFindNext) {
  fake::AddMessage("id-1", "Ann", "One");
  bSendMailActive = 1;
  OpenMainWindow();
  MarkCaption();
  Pump();  // the first tick
  EXPECT_EQ(Scans(), 0);
  bSendMailActive = 0;
  MapiFns.MAPIFindNext = nullptr;
  CheckNow();
  EXPECT_EQ(Caption(), kMarker);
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
  OpenMainWindow();
  MarkCaption();
  Pump();  // the first check
  EXPECT_EQ(calls, 1);
  // Such a scan never reached the end of the store: it shows no count.
  EXPECT_EQ(Caption(), kMarker);
}

TEST_F(CycleTest, RemindCountdownUnsuppressesAndForcesACheck) {
  fake::AddMessage("id-1", "Ann", "One");
  Start();
  Tick(5);
  // Remind in one minute: closed, suppressed, two ticks to count down.
  ASSERT_NE(Popup(0), nullptr);
  SetDlgItemText(Popup(0), IDC_POP_REMIND_MINUTES, "1");
  Click(Popup(0), IDC_POP_REMIND);
  ASSERT_EQ(LivePopupCount(), 0);
  ASSERT_EQ(MsgRecordAt(0)->nRemindTicks, 2);
  int scans = Scans();
  Tick(1);
  EXPECT_EQ(Scans(), scans);
  EXPECT_EQ(LivePopupCount(), 0);
  Tick(1);
  EXPECT_EQ(Scans(), scans + 1);
  EXPECT_EQ(MsgRecordAt(0)->bSuppressed, 0);
  EXPECT_EQ(LivePopupCount(), 1);  // announced again
  EXPECT_NE(Popup(0), nullptr);
}

}  // namespace
