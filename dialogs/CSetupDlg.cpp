#include "dialogs/CSetupDlg.h"

#include "AfxGlobals.h"
#include "CString.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
ON_BN_CLICKED(IDC_SETUP_HELP, OnHelp)
END_MESSAGE_MAP()

CSetupDlg::CSetupDlg(CWnd* pParent) : CDialog(IDD_SETUP, pParent) {}

void CSetupDlg::OnOK() {
  if (!InstallMailActivation()) {
    // Telling the user to re-start Mail would promise an entry that is not
    // there: nothing changes, and the dialog ends as if No was chosen.
    CString text;
    text.LoadString(IDS_MAILINI_NOT_WRITTEN);
    ::MessageBox(m_hWnd, text, szAppTitle, MB_OK | MB_ICONWARNING);
    EndDialog(IDCANCEL);
    return;
  }
  CString text, caption;
  text.LoadString(IDS_SETUP_DONE);
  caption.LoadString(IDS_UNINSTALL_CAPTION);
  ::MessageBox(m_hWnd, text, caption, MB_ICONINFORMATION);
  AppEnv.bMailActivation = 1;
  // Default 0, not the start-up default 1: without a stored choice the
  // mail program now does the checking.
  AppSettings.AlwaysLogged = static_cast<int>(AppProfile().GetProfileInt(szSettingsSection, "AlwaysLogged", 0));
  CDialog::OnOK();
}

void CSetupDlg::OnHelp() { ::WinHelp(hMainWnd, szHelpPath, HELP_KEY, reinterpret_cast<UINT_PTR>("Options Setup")); }
