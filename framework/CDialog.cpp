#include "CDialog.h"

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "afxres.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_HELP, OnHelpMessage)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

HWND CDialog::ParentHandle(CWnd* pParentWnd) const {
  if (pParentWnd && pParentWnd->m_hWnd) return pParentWnd->m_hWnd;
  CWnd* main = AfxGetMainWnd();
  return (main && main->m_hWnd && ::IsWindow(main->m_hWnd)) ? main->m_hWnd : nullptr;
}

void CDialog::AttachDialogWindow(HWND hWnd) {
  // From here on the dialog's messages pass our message map first; what
  // it leaves goes on to the dialog manager.
  SubclassWindow(hWnd);
}

BOOL CALLBACK CDialog::AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return FALSE;  // the message map had its turn already
  auto* dlg = reinterpret_cast<CDialog*>(lParam);
  if (!dlg) return TRUE;
  if (!CWnd::FromHandlePermanent(hWnd)) dlg->AttachDialogWindow(hWnd);
  return dlg->OnInitDialog();
}

void CDialog::OnHelp() {
  CWinApp* app = AfxGetApp();
  if (app && m_nIDHelp) app->WinHelp(HID_BASE_RESOURCE + m_nIDHelp, HELP_CONTEXT);
}

LRESULT CDialog::OnHelpMessage(WPARAM, LPARAM) {
  OnHelp();
  return TRUE;
}

int CDialog::DoModal() {
  if (!m_lpszTemplateName) return -1;
  m_bModal = TRUE;
  int result = ::DialogBoxParam(AfxGetResourceHandle(), m_lpszTemplateName, ParentHandle(m_pParentWnd),
                                &AfxDlgProc, reinterpret_cast<LPARAM>(this));
  m_bModal = FALSE;
  // The window is gone; its WM_NCDESTROY detached this object.
  return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_nIDHelp = nIDTemplate;
  return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd);
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_bModal = FALSE;
  // A dialog that fails after its WM_INITDIALOG has run PostNcDestroy
  // (and may have deleted itself); nothing here touches it afterwards.
  HWND h = ::CreateDialogParam(AfxGetResourceHandle(), lpszTemplateName, ParentHandle(pParentWnd), &AfxDlgProc,
                               reinterpret_cast<LPARAM>(this));
  return h != nullptr;
}

void CDialog::EndDialog(int nResult) {
  if (m_hWnd) ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A value that does not convert keeps the dialog open with the focus on it.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // A modal dialog's own loop does this; a modeless one needs us.
  if (m_bModal || !m_hWnd) return FALSE;
  if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) return FALSE;
  return ::IsDialogMessage(m_hWnd, pMsg);
}
