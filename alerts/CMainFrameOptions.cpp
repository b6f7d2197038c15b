// The Options menu's dialogs. Each runs modally over the main window and
// changes the settings in memory and in the file itself; the program
// follows at once (the check timer, the next pop-up's place and layout,
// the logon policy at the next tick).
#include "alerts/CMainFrame.h"
#include "app/AppGlobals.h"
#include "dialogs/CConfigDlg.h"
#include "dialogs/CLoginDlg.h"
#include "dialogs/CPopupSettingsDlg.h"
#include "dialogs/CSetupDlg.h"
#include "dialogs/CTimeIntervalDlg.h"
#include "dialogs/CUninstallDlg.h"

void CMainFrame::OnOptionsConfiguration() {
  CConfigDlg dlg(this);
  dlg.DoModal();
}

// Installed activation is offered for removal, else for installation.
void CMainFrame::OnOptionsSetup() {
  if (AppEnv.bMailActivation) {
    CUninstallDlg dlg(this);
    dlg.DoModal();
  } else {
    CSetupDlg dlg(this);
    dlg.DoModal();
  }
}

void CMainFrame::OnOptionsAlertTime() {
  CTimeIntervalDlg dlg(this);
  dlg.DoModal();
}

void CMainFrame::OnOptionsLogin() {
  CLoginDlg dlg(this);
  dlg.DoModal();
}

void CMainFrame::OnOptionsPopupDetails() {
  CPopupSettingsDlg dlg(this);
  dlg.DoModal();
}
