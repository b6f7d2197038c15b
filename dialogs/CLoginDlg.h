// The "Network Access" dialog: who checks for new mail (Postbell itself or
// the mail program through the New-Mail DLL), the work day outside which
// Postbell stays logged off, and the logon profile for the next start.
// OK logs off or on at once when the login method changes, puts the work
// day into the settings in memory (the next tick applies it) and writes
// the keys; "Login Using Profile" off removes the Profile key.
//
// Input that cannot be stored keeps the dialog open with a message and
// the focus on the field: a work-day time that is not "h", "h:mm", either
// with "p" or "pm" (hour 0-23, minute 0-59), and a profile name longer
// than the 127 characters of the profile buffer.
#pragma once

#include "CButton.h"
#include "CDialog.h"
#include "CEdit.h"

class CLoginDlg : public CDialog {
 public:
  explicit CLoginDlg(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;

  // Whether text is a work-day time this dialog stores as typed: blanks
  // around it are allowed, nothing else.
  static bool IsDayTimeText(const char* text);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnHelpButton();
  void OnWorkdayOnly();
  void OnUseProfile();

  CButton m_btnUseProfile;  // "Login Using Profile:"
  CEdit m_editProfile;      // the profile name

  DECLARE_MESSAGE_MAP()
};
