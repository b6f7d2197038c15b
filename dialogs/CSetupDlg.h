// The Setup dialog: "Do you wish to make the modification?" Yes writes the
// mail client's custom-command entry, says that Mail must be re-started,
// sets bMailActivation and re-reads AlwaysLogged with default 0 (the mail
// client now tells us of new mail); No changes nothing; Help opens the
// "Options Setup" topic.
#pragma once

#include "CDialog.h"

class CSetupDlg : public CDialog {
 public:
  // pParent null: owned by no window of ours but the application's main one.
  explicit CSetupDlg(CWnd* pParent = nullptr);

  void OnOK() override;

 protected:
  void OnHelp();

  DECLARE_MESSAGE_MAP()
};
