#include "dialogs/CSetupDlg.h"

#include <string>

#include "AfxGlobals.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
ON_BN_CLICKED(IDC_SETUP_HELP, OnHelp)
END_MESSAGE_MAP()

namespace {

std::string load_string(UINT id, const char* fallback) {
  char buf[512];
  if (LoadString(AfxGetResourceHandle(), id, buf, sizeof buf) > 0) return buf;
  return fallback;
}

}  // namespace

CSetupDlg::CSetupDlg(CWnd* pParent) : CDialog(IDD_SETUP, pParent) {}

void CSetupDlg::OnOK() {
  InstallMailActivation();
  ::MessageBox(m_hWnd,
               load_string(IDS_SETUP_DONE,
                           "You must re-start Mail for the modification to take effect..\n\nTo remove the "
                           "modification, select the Options/Setup menu.")
                   .c_str(),
               load_string(IDS_UNINSTALL_CAPTION, "Uninstall").c_str(), MB_ICONINFORMATION);
  AppEnv.bMailActivation = 1;
  AppSettings.AlwaysLogged = static_cast<int>(AppProfile().GetProfileInt(szSettingsSection, "AlwaysLogged", 0));
  CDialog::OnOK();
}

void CSetupDlg::OnHelp() { ::WinHelp(hMainWnd, szHelpPath, HELP_KEY, reinterpret_cast<UINT_PTR>("Options Setup")); }
