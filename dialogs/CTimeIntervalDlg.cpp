/*
 * Turns the typed number and its unit into the timer period and tick count for the mail check.
 * OnOK refuses bad input before it touches anything, then updates AppSettings, restarts the timer
 * and stores the text. In seconds mode the timer period is the interval itself; in minutes mode
 * the period is fixed and nCheckTicks says how many periods make up the interval.
 */
#include "dialogs/CTimeIntervalDlg.h"

#include <cstdio>

#include "CString.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/SettingsWriter.h"
#include "mail/CheckCycle.h"
#include "resources/resource.h"

namespace {

constexpr UINT kMaxMinutes = 16383;  // 2 x minutes must fit the signed 16-bit tick count

}  // namespace

CTimeIntervalDlg::CTimeIntervalDlg(CWnd* pParent) : CDialog(IDD_TIME_INTERVAL, pParent) {}

BOOL CTimeIntervalDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool seconds = AppSettings.bAlertInSeconds != 0;
  CheckRadioButton(IDC_TIME_MINUTES, IDC_TIME_SECONDS, seconds ? IDC_TIME_SECONDS : IDC_TIME_MINUTES);
  ::SetDlgItemInt(m_hWnd, IDC_TIME_VALUE, UINT(seconds ? AppSettings.nAlertSeconds : AppSettings.nAlertMinutes),
                  FALSE);
  return TRUE;
}

void CTimeIntervalDlg::OnOK() {
  BOOL translated = FALSE;
  UINT n = GetDlgItemInt(IDC_TIME_VALUE, &translated, FALSE);
  // Unreadable text becomes 0 and so falls to the range check below in either unit.
  if (!translated) n = 0;
  const bool seconds = IsDlgButtonChecked(IDC_TIME_SECONDS) != 0;
  // Tested first, so that 75 seconds gets the advice about the unit and not the range message.
  if (seconds && n >= 60) {
    CString text, caption;
    text.LoadString(IDS_SECONDS_LIMIT);
    caption.LoadString(IDS_TIME_CAPTION);
    MessageBox(text, caption, MB_ICONWARNING);
    return;
  }
  // A period of 0 would stop the clock (and Remind divides by the seconds);
  // the file must never hold an interval the program cannot run with.
  if (n == 0 || (!seconds && n > kMaxMinutes)) {
    CString text, caption;
    text.LoadString(IDS_INTERVAL_RANGE);
    caption.LoadString(IDS_TIME_CAPTION);
    MessageBox(text, caption, MB_ICONWARNING);
    if (CWnd* edit = GetDlgItem(IDC_TIME_VALUE)) GotoDlgCtrl(edit);
    return;
  }
  char text[32];
  UINT period;
  if (seconds) {
    AppSettings.nAlertSeconds = short(n);
    AppSettings.bAlertInSeconds = 1;
    AppSettings.nCheckTicks = 1;
    std::snprintf(text, sizeof text, "%u sec", n);
    period = n * 1000;
  } else {
    AppSettings.bAlertInSeconds = 0;
    AppSettings.nAlertMinutes = short(n);
    // 5 minutes give 10 ticks; the largest entry, 16383, gives 32766, just inside a short's 32767.
    AppSettings.nCheckTicks = short(2 * n);
    std::snprintf(text, sizeof text, "%u min", n);
    period = kMinutesModeMs;
  }
  ::KillTimer(hMainWnd, kCheckTimerId);
  ::SetTimer(hMainWnd, kCheckTimerId, period, nullptr);
  lstrcpyn(AppSettings.AlertMinutes, text, sizeof AppSettings.AlertMinutes);
  SettingsWriter w;
  w.WriteText("AlertMinutes", text);
  w.ReportFailure(m_hWnd);
  CDialog::OnOK();
}
