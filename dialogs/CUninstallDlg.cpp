/*
 * Passes the removal to ApplyActivationChange and clears bMailActivation only once that succeeds;
 * a failure leaves the flag as it was.
 */
#include "dialogs/CUninstallDlg.h"

#include "app/AppGlobals.h"
#include "dialogs/ActivationChange.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

CUninstallDlg::CUninstallDlg(CWnd* pParent) : CDialog(IDD_UNINSTALL, pParent) {}

void CUninstallDlg::OnOK() {
  if (!ApplyActivationChange(*this, RemoveMailActivation, IDS_UNINSTALL_DONE)) return;
  AppEnv.bMailActivation = 0;
  CDialog::OnOK();
}
