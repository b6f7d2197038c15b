#include "mail/CheckCycle.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "alerts/PopupHandover.h"
#include "alerts/SoundAlert.h"
#include "app/AppGlobals.h"
#include "app/NestedLoop.h"
#include "app/settings/AppSettings.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "platform/kernel/clock.h"
#include "resources/resource.h"

int16_t nTimerPhase = 0;
int16_t bCheckNow = 0;
int16_t nTicksSinceCheck = 0;
int64_t tNow = 0;
int64_t tLastCheck = 0;
int32_t nUnreadFound = 0;
int16_t nPopupsOpen = 0;
int16_t bSoundedThisScan = 0;
int32_t nShownUnread = 0;
int16_t bOnTopForMail = 0;
int16_t bSendMailActive = 0;

namespace {

// How often a long scan lets other programs run.
constexpr int kScanYieldMs = 20;

// The active window just before and just after the Exchange-mode hide
// around MAPIFindNext, until the main window is shown again.
HWND g_active_before_hide = nullptr;
HWND g_active_after_hide = nullptr;

}  // namespace

char szFoundMsgId[kMsgIdBufferSize] = "";
char szSeedMsgId[kMsgIdBufferSize] = "";
lpMapiMessage lpCurMsg = nullptr;

namespace {

const char* text_or_empty(const char* s) { return s ? s : ""; }

// Counts stop at their largest value instead of wrapping round.
template <typename T>
void count_up(T* n) {
  if (*n < std::numeric_limits<T>::max()) ++*n;
}

// Moves the main window to or from the topmost band, leaving the focus
// where it was.
void set_topmost(HWND where) {
  HWND focus = GetFocus();
  SetWindowPos(hMainWnd, where, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  if (focus) SetFocus(focus);
}

bool popup_deletable(const MapiMessage& msg) {
  if (AppSettings.AllowDeletes) return true;
  char type[kMsgIdBufferSize];
  CopyTextCut(type, sizeof type, text_or_empty(msg.lpszMessageType));
  if (AppEnv.bExchange) {
    AnsiUpper(type);
    return std::strstr(type, "REPORT.IPM.NOTE.IPNRN") || std::strstr(type, "REPORT.IPM.NOTE.DR");
  }
  return std::strstr(type, "Read Receipt") != nullptr;
}

// Fills the hand-over and constructs the pop-up of record i.
void open_popup(int i, const char* key) {
  MsgRecord* rec = MsgRecordAt(i);
  rec->bPopupOpen = 1;
  count_up(&nPopupsOpen);
  if (rec->nPopupSlot == 0) {
    rec->nPopupSlot = nNextPopSlot;
    if (++nNextPopSlot > AppSettings.PopCount) nNextPopSlot = 1;
  }
  nPopSlot = rec->nPopupSlot;
  rec->hwndPrevFocus = GetFocus();
  hwndPopPrevFocus = rec->hwndPrevFocus;
  CopyTextCut(szPopKey, sizeof szPopKey, key);
  // The constructor may run a message loop of its own; the record is found
  // again afterwards rather than trusted through the old pointer.
  CPopupDlg* popup = pfnNewPopupDlg(hMainWnd);
  int j = FindMsgRecord(key);
  if (j >= 0) MsgRecordAt(j)->pPopup = popup;
}

void fill_handover(const MapiMessage& msg) {
  const char* from = msg.lpOriginator ? text_or_empty(msg.lpOriginator->lpszName) : "";
  CopyTextCut(szPopFrom, sizeof szPopFrom, from);
  CopyTextCut(szPopSubject, sizeof szPopSubject, text_or_empty(msg.lpszSubject));
  const char* to = (msg.nRecipCount == 1 && msg.lpRecips) ? text_or_empty(msg.lpRecips[0].lpszName) : "";
  CopyTextCut(szPopTo, sizeof szPopTo, to);
  wPopMsgFlags = static_cast<uint16_t>(msg.flFlags & 0xffff);
  nPopAttachments = static_cast<uint16_t>(msg.nFileCount & 0xffff);
  bPopDeletable = popup_deletable(msg) ? 1 : 0;
}

}  // namespace

int TimerBookkeeping(UINT id) {
  if (bCompacting == 1) {
    // No check may start on a half-compacted table: handle the tick later.
    PostMessage(hMainWnd, WM_TIMER, id, 0);
    return 1;
  }
  if (id == kWaitTimerId) {
    ++nWaitTicks;
    if (nWaitTicks >= 2 * AppSettings.RunWaitTime) {
      KillTimer(hMainWnd, kWaitTimerId);
      bWaitExpired = 1;
      return 1;
    }
    return 0;
  }
  switch (nTimerPhase) {
    case 0:
      SetTimer(hMainWnd, kCheckTimerId, kStartPhaseMs, nullptr);
      nTimerPhase = 1;
      return 0;
    case 1:
      KillTimer(hMainWnd, kCheckTimerId);
      SetTimer(hMainWnd, kCheckTimerId,
               AppSettings.bAlertInSeconds ? UINT(AppSettings.nAlertSeconds) * 1000 : kMinutesModeMs,
               nullptr);
      nTimerPhase = 2;
      return 1;
    default:
      return 0;
  }
}

void CountDown() {
  for (int i = 0; i < nMsgCount; ++i) {
    MsgRecord* rec = MsgRecordAt(i);
    if (rec->nRemindTicks == 0) continue;
    if (--rec->nRemindTicks <= 0) {
      rec->bSuppressed = 0;
      bCheckNow = 1;
    }
  }
  if (AppSettings.bAlertInSeconds || bCheckNow) return;
  // Minutes mode measures the interval by the wall clock, so late or lost
  // ticks do not stretch it.
  tNow = plat::kernel::WallClockMs() / 1000;
  if (tLastCheck != 0) {
    // Held to the 16-bit range: a long gap (a suspended machine) still
    // counts as due rather than wrapping round to "not yet".
    int64_t steps = (tNow - tLastCheck + 1) / 30;
    nTicksSinceCheck = static_cast<int16_t>(std::clamp<int64_t>(steps, INT16_MIN, INT16_MAX));
  } else {
    ++nTicksSinceCheck;
    tLastCheck = tNow - 30;
  }
}

void CheckMail() {
  nUnreadFound = 0;
  nPopupsOpen = 0;
  if (nTicksSinceCheck < AppSettings.nCheckTicks && !AppSettings.bAlertInSeconds && !bCheckNow) return;
  nTicksSinceCheck = 0;
  tLastCheck = tNow;
  if (!ApplyLogonPolicy()) return;

  // An open pop-up whose message still chimes needs the full scan.
  for (int i = 0; i < nMsgCount && !bCheckNow; ++i) {
    const MsgRecord* rec = MsgRecordAt(i);
    if (rec->bPopupOpen && !rec->bChimed) bCheckNow = 1;
  }

  if (AppEnv.bMailActivation && AppSettings.AlwaysLogged == 0 && !bCheckNow) {
    if (FindWindow(szMailWndClass, nullptr)) {
      if (IsWindowVisible(hMainWnd)) RefreshKnownMessages();
      return;
    }
  }

  bCheckNow = 0;
  szSeedMsgId[0] = '\0';
  if (!MapiFns.MAPIFindNext) return;
  bSoundedThisScan = 0;
  FlashWindow(hMainWnd, TRUE);
  // The marks of the last complete scan, by key, to be put back when this
  // one fails part way (the reduced check re-reads only marked records).
  std::vector<std::string> marked;
  for (int i = 0; i < nMsgCount; ++i)
    if (MsgRecordAt(i)->bSeen) marked.emplace_back(MsgRecordAt(i)->szKey);
  bool first = true;
  ULONG result;
  // Other programs get their turn at the first message and then every
  // kScanYieldMs of the scan, rather than at each message: a look at the
  // desktop's queue costs more than finding a message that is known.
  auto last_yield = std::chrono::steady_clock::now() - std::chrono::milliseconds(kScanYieldMs);
  do {
    result = FindNextUnread();
    auto now = std::chrono::steady_clock::now();
    if (now - last_yield >= std::chrono::milliseconds(kScanYieldMs)) {
      MSG msg;
      PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);  // let other programs run
      last_yield = now;
    }
    if (first) {
      first = false;
      // A network failure keeps the marks of the previous scan.
      if (result != MAPI_E_NETWORK_FAILURE)
        for (int i = 0; i < nMsgCount; ++i) MsgRecordAt(i)->bSeen = 0;
    }
    if (result == SUCCESS_SUCCESS) {
      ProcessFoundMessage();
      // A success without an identifier gives no seed to go on from: the
      // same answer would come back for ever.
      if (szFoundMsgId[0] == '\0') break;
    }
  } while (result == SUCCESS_SUCCESS);
  FlashWindow(hMainWnd, FALSE);
  if (result != MAPI_E_NO_MESSAGES) {
    // The scan did not reach the end of the store: the messages it did not
    // reach are not known to be read, so no record goes (with it the
    // user's dismissals), and a partial count is not shown.
    for (const std::string& key : marked) {
      int i = FindMsgRecord(key.c_str());
      if (i >= 0) MsgRecordAt(i)->bSeen = 1;
    }
    return;
  }
  SetUnreadCaption(nUnreadFound);
  if (nUnreadFound < nMsgCount) CompactMsgTable();
}

ULONG FindNextUnread() {
  bool hidden = false;
  if (AppEnv.bExchange && IsWindowVisible(hMainWnd) && AppSettings.Hide == 0) {
    // Hiding the active main window leaves no window active; the show
    // after the scan gives the activation back to where it was.
    g_active_before_hide = GetActiveWindow();
    ShowWindow(hMainWnd, SW_HIDE);
    g_active_after_hide = GetActiveWindow();
    hidden = true;
  }
  ULONG result = MapiCall(MapiFns.MAPIFindNext, lhSession, ULONG_PTR(0), static_cast<char*>(nullptr),
                          szSeedMsgId, FLAGS(MAPI_UNREAD_ONLY), ULONG(0), szFoundMsgId);
  if (hidden) PostMessage(hMainWnd, WM_PB_SHOWAGAIN, 0, 0);
  return result;
}

ULONG ReadFoundMessage() {
  lpCurMsg = nullptr;
  return MapiCall(MapiFns.MAPIReadMail, lhSession, ULONG_PTR(0), szFoundMsgId,
                  FLAGS(MAPI_PEEK | MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH), ULONG(0), &lpCurMsg);
}

void ProcessFoundMessage() {
  count_up(&nUnreadFound);
  if (szFoundMsgId[0] == '\0') return;
  if (ReadFoundMessage() == SUCCESS_SUCCESS && lpCurMsg) {
    const MapiMessage& msg = *lpCurMsg;
    char key[kMsgKeySize];
    BuildMsgKey(key, sizeof key, szFoundMsgId, AppEnv.bExchange != 0,
                msg.lpOriginator ? msg.lpOriginator->lpszName : nullptr, msg.lpszSubject,
                msg.lpszDateReceived);
    int i = FindMsgRecord(key);
    bool suppressed = false;
    if (i >= 0) {
      MsgRecordAt(i)->bSeen = 1;
      suppressed = MsgRecordAt(i)->bSuppressed != 0;
    } else {
      i = AddMsgRecord(key);
      if (i >= 0) MsgRecordAt(i)->bSeen = 1;
    }
    // The reduced check re-reads records by this identifier, also those
    // that never get a pop-up (pop-ups off, or dismissed).
    if (i >= 0) CopyTextCut(MsgRecordAt(i)->szMsgId, sizeof MsgRecordAt(i)->szMsgId, szFoundMsgId);
    if (!suppressed) {
      if (!AppSettings.bPopup) {
        if (AppSettings.AlwaysOnTop && !bOnTopForMail && AppEnv.bWin31) {
          set_topmost(HWND_TOPMOST);
          bOnTopForMail = 1;
        }
      } else if (i >= 0) {
        MsgRecord* rec = MsgRecordAt(i);
        if (nTimerPhase == 1 && AppSettings.IgnoreStartupMsgs) rec->bSuppressed = 1;
        if (rec->bPopupOpen) count_up(&nPopupsOpen);
        if (rec->bPopupOpen || nPopupsOpen >= AppSettings.PopCount) {
          // More new messages than pop-ups allowed: retry at the next tick
          // when nothing else would check.
          if (!rec->bPopupOpen && nPopupsOpen >= AppSettings.PopCount && AppSettings.AlwaysLogged == 0)
            bCheckNow = 1;
        } else {
          fill_handover(msg);
          if (!rec->bSuppressed) open_popup(i, key);
        }
      }
      SoundAlert(i);
    }
    MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(lpCurMsg));
    lpCurMsg = nullptr;
  }
  CopyTextCut(szSeedMsgId, sizeof szSeedMsgId, szFoundMsgId);
}

void CompactMsgTable() {
  bCompacting = 1;
  // The pop-ups of the records that go are closed first, in table order;
  // then the records go in one pass, so that removing many of a large table
  // costs one move of each record that stays.
  for (int i = 0; i < nMsgCount; ++i) {
    MsgRecord* rec = MsgRecordAt(i);
    if (rec->bSeen) continue;
    if (HWND pop = PopupWindow(rec->pPopup)) {
      // Focus elsewhere stays there; focus in the pop-up goes back to where
      // it was when the pop-up appeared.
      HWND focus = GetFocus();
      if (focus && focus != pop && !IsChild(pop, focus)) rec->hwndPrevFocus = focus;
      char key[kMsgKeySize];
      CopyTextCut(key, sizeof key, rec->szKey);
      ClosePopupOf(rec->pPopup, key);
    }
  }
  RemoveUnseenMsgRecords();
  bCompacting = 0;
}

void RefreshKnownMessages() {
  for (int i = 0; i < nMsgCount; ++i) {
    if (!MsgRecordAt(i)->bSeen || !MsgRecordAt(i)->szMsgId[0]) continue;
    CopyTextCut(szFoundMsgId, sizeof szFoundMsgId, MsgRecordAt(i)->szMsgId);
    if (ReadFoundMessage() != SUCCESS_SUCCESS || !lpCurMsg) continue;
    if (lpCurMsg->flFlags & MAPI_UNREAD)
      count_up(&nUnreadFound);
    else
      MsgRecordAt(i)->bSeen = 0;
    MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(lpCurMsg));
    lpCurMsg = nullptr;
  }
  SetUnreadCaption(nUnreadFound);
}

int SetUnreadCaption(int n) {
  if (n == nShownUnread) return 0;
  char caption[96] = "Postbell";
  int64_t shown = n;
  if (n < 0) {
    shown = int64_t(n) + nShownUnread;
    if (shown < 0) shown = 0;
  }
  if (shown != 0) {
    std::string unread = LoadAppString(IDS_UNREAD);
    std::snprintf(caption, sizeof caption, "Postbell - %lld%s", static_cast<long long>(shown),
                  unread.c_str());
  }
  if (n == 0 && AppSettings.AlwaysOnTop && !AppSettings.bPopup && AppEnv.bWin31) {
    set_topmost(HWND_NOTOPMOST);
    bOnTopForMail = 0;
  }
  SetWindowText(hMainWnd, caption);
  nShownUnread = static_cast<int32_t>(shown);
  return 1;
}

void OnMainTimer(UINT id) {
  if (TimerBookkeeping(id) == 0 && !bSendMailActive) {
    CountDown();
    CheckMail();
  }
}

void OnCheckNow() {
  // Inside a logon or a wait the check would run nested in it (a second
  // sign-in, a scan in the middle of the start-up): it runs once they end.
  if (NestedLoop::DeferCheckNow()) return;
  bCheckNow = 1;
  nTicksSinceCheck = AppSettings.nCheckTicks;
  OnMainTimer(kCheckTimerId);
}

LRESULT OnShowAgain() {
  ShowWindow(hMainWnd, IsIconic(hMainWnd) ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
  // The window that was active before the scan's hide is active again,
  // unless the user has activated another one since.
  HWND before = g_active_before_hide;
  bool unchanged = GetActiveWindow() == g_active_after_hide;
  g_active_before_hide = g_active_after_hide = nullptr;
  if (before && unchanged && before != GetActiveWindow() && IsWindow(before) && IsWindowVisible(before))
    SetActiveWindow(before);
  return 0;
}

void ResetCheckCycle() {
  nTimerPhase = 0;
  bCheckNow = 0;
  nTicksSinceCheck = 0;
  tNow = 0;
  tLastCheck = 0;
  nUnreadFound = 0;
  nPopupsOpen = 0;
  bSoundedThisScan = 0;
  nShownUnread = 0;
  bOnTopForMail = 0;
  bSendMailActive = 0;
  g_active_before_hide = g_active_after_hide = nullptr;
  szFoundMsgId[0] = '\0';
  szSeedMsgId[0] = '\0';
  lpCurMsg = nullptr;
}
