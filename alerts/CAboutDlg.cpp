#include "alerts/CAboutDlg.h"

#include "CString.h"
#include "resources/resource.h"

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUT, pParent) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The texts come from the string table, so that the name and version
  // shown here are the ones the rest of the program uses.
  CString name, version;
  if (name.LoadString(IDS_PRODUCT_NAME)) ::SetDlgItemText(m_hWnd, IDC_ABOUT_PRODUCT, name);
  if (version.LoadString(IDS_VERSION_TEXT)) ::SetDlgItemText(m_hWnd, IDC_ABOUT_VERSION, version);
  CenterWindow();
  return TRUE;
}
