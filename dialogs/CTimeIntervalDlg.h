// The "Time Interval" dialog: how often the mail is checked and alerts
// repeat, in minutes or in seconds below one minute. OK sets the interval
// values in memory, restarts the check timer (timer 1 of the main window)
// with the new period and writes AlertMinutes ("5 min", "59 sec").
//
// Accepted: 1 to 59 seconds, 1 to 16383 minutes (twice the minutes is the
// signed 16-bit tick count). Seconds of 60 or more get the "use Minutes"
// warning; any other text that is not such a number gets a range message;
// either way the dialog stays open and nothing changes.
#pragma once

#include "CDialog.h"

class CTimeIntervalDlg : public CDialog {
 public:
  explicit CTimeIntervalDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
};
