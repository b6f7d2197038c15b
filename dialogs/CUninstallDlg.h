// The "UnInstall" dialog: "Remove Mail activation of Postbell?" Yes removes
// the mail client's custom-command entry, says that Mail must be
// re-started and clears bMailActivation; AlwaysLogged stays as it is.
// Cancel changes nothing. When MSMAIL.INI cannot be written it says so and
// mail activation stays in force.
#pragma once

#include "CDialog.h"

class CUninstallDlg : public CDialog {
 public:
  explicit CUninstallDlg(CWnd* pParent = nullptr);

  void OnOK() override;
};
