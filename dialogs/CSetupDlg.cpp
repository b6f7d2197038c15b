#include "dialogs/CSetupDlg.h"

#include "AfxGlobals.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/ActivationChange.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
ON_BN_CLICKED(IDC_SETUP_HELP, OnHelp)
END_MESSAGE_MAP()

CSetupDlg::CSetupDlg(CWnd* pParent) : CDialog(IDD_SETUP, pParent) {}

void CSetupDlg::OnOK() {
  if (!ApplyActivationChange(*this, InstallMailActivation, IDS_SETUP_DONE)) return;
  AppEnv.bMailActivation = 1;
  // Default 0, not the start-up default 1: without a stored choice the
  // mail program now does the checking.
  AppSettings.AlwaysLogged = static_cast<int>(AppProfile().GetProfileInt(szSettingsSection, "AlwaysLogged", 0));
  CDialog::OnOK();
}

void CSetupDlg::OnHelp() { ::WinHelp(hMainWnd, szHelpPath, HELP_KEY, reinterpret_cast<UINT_PTR>("Options Setup")); }
