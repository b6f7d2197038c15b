// The mail check cycle of the main window: timer 1 is the check clock,
// timer 2 bounds the waits for another program's window. Each tick counts
// down the remind timers and, when a check is due, scans the store for
// unread messages, keeps the message table in step, opens pop-ups, sounds
// the alert once per scan and shows the unread count in the caption.
//
// The algorithms are free functions over the program-wide state below, so
// that CMainFrame's handlers only route to them and tests can drive them.
#pragma once

#include <cstdint>

#include "mapi/include/mapi.h"
#include "win/windows.h"

constexpr UINT kCheckTimerId = 1;
constexpr UINT kStartPhaseMs = 5000;      // timer 1 during the start phase
constexpr UINT kMinutesModeMs = 30000;    // timer 1 in minutes mode
constexpr UINT WM_PB_SHOWAGAIN = WM_USER + 2;  // show the main window without activating it
constexpr int kMsgIdBufferSize = 512;

// Cycle state.
extern int16_t nTimerPhase;       // 0 before the first tick, 1 start phase, 2 regular
extern int16_t bCheckNow;         // the next tick checks whatever the elapsed time
extern int16_t nTicksSinceCheck;  // 30-second steps since the last check (minutes mode)
// Times are 64-bit so that they go on past 2038; counts are 32-bit and
// saturate, so that no store is large enough to make the caption wrong.
extern int64_t tNow;              // seconds since 1970, taken by CountDown and the work-day test
extern int64_t tLastCheck;        // tNow when the last check started; 0 = none yet
extern int32_t nUnreadFound;      // unread messages counted by the current check
extern int16_t nPopupsOpen;       // open pop-ups counted by the current scan so far
extern int16_t bSoundedThisScan;
extern int32_t nShownUnread;      // the count last put into the caption
extern int16_t bOnTopForMail;     // made topmost for new mail while pop-ups are off
extern int16_t bSendMailActive;   // the Send Mail dialog is up: ticks skip the check

// Scan buffers.
extern char szFoundMsgId[kMsgIdBufferSize];
extern char szSeedMsgId[kMsgIdBufferSize];
extern lpMapiMessage lpCurMsg;

// 0 to go on and check, 1 to stop here: re-posts ticks during compaction,
// counts the wait timer, and moves the timer phases along.
int TimerBookkeeping(UINT id);

// Counts the remind timers down and, in minutes mode, measures the time
// since the last check by the wall clock.
void CountDown();

// The check itself, when one is due: a full scan, or the reduced check
// while the mail program watches for new mail. A full scan sets the
// caption and removes records only when it ran to the end of the store
// (MAPI_E_NO_MESSAGES); after a failed one the table, its marks and the
// caption stay as the last complete scan left them.
void CheckMail();

// MAPIFindNext for the next unread message after szSeedMsgId.
ULONG FindNextUnread();

// Peeks at the envelope of szFoundMsgId into lpCurMsg; the message stays unread.
ULONG ReadFoundMessage();

// One message found by the full scan: its record, its pop-up, the alert.
void ProcessFoundMessage();

// Removes the records that the last full scan did not find, closing their
// pop-ups.
void CompactMsgTable();

// The reduced check: re-reads the known messages to update the count only.
void RefreshKnownMessages();

// Puts the unread count into the caption; n < 0 adjusts the shown count.
// 1 when the caption changed, 0 when not.
int SetUnreadCaption(int n);

// The main window's entry points (CMainFrame routes to these).
void OnMainTimer(UINT id);  // WM_TIMER, before the default processing
void OnCheckNow();          // WM_COMMAND ID_CHECK_NOW
LRESULT OnShowAgain();      // WM_USER + 2

// Back to the state of a fresh start (tests only).
void ResetCheckCycle();
