#include "dialogs/CUninstallDlg.h"

#include "CString.h"
#include "app/AppGlobals.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

CUninstallDlg::CUninstallDlg(CWnd* pParent) : CDialog(IDD_UNINSTALL, pParent) {}

void CUninstallDlg::OnOK() {
  if (!RemoveMailActivation()) {
    CString text;
    text.LoadString(IDS_MAILINI_NOT_WRITTEN);
    ::MessageBox(m_hWnd, text, szAppTitle, MB_OK | MB_ICONWARNING);
    EndDialog(IDCANCEL);
    return;
  }
  CString text, caption;
  text.LoadString(IDS_UNINSTALL_DONE);
  caption.LoadString(IDS_UNINSTALL_CAPTION);
  ::MessageBox(m_hWnd, text, caption, MB_ICONINFORMATION);
  AppEnv.bMailActivation = 0;
  CDialog::OnOK();
}
