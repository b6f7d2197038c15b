/*
 * Runs the platform's open and save dialogs. The constructor fills m_ofn with pointers into the
 * object's own buffers, and DoModal runs the dialog on it. The hook procedure finds the object
 * again through lCustData, attaches it to the dialog's window and turns selection changes into a
 * virtual call. The name getters all read m_ofn.lpstrFile, so they follow a buffer the caller has
 * put there.
 */
#include "CFileDialog.h"

#include <cstring>

#include "AfxGlobals.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
END_MESSAGE_MAP()

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog) {
  m_pParentWnd = pParentWnd;
  std::memset(&m_ofn, 0, sizeof m_ofn);
  std::memset(m_szFileName, 0, sizeof m_szFileName);
  std::memset(m_szFileTitle, 0, sizeof m_szFileTitle);
  // The buffer is already zeroed and its last byte is never written here, so a name longer than
  // 259 characters is cut but still ends in a zero.
  if (lpszFileName) std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
  if (lpszDefExt) m_strDefExt = lpszDefExt;
  if (lpszFilter) {
    // "desc|pattern|desc|pattern||" becomes zero-separated pairs ended by
    // two zeros, whatever the number of bars at the end.
    for (const char* p = lpszFilter; *p; ++p) m_filter.push_back(*p == '|' ? '\0' : *p);
    m_filter.push_back('\0');
    m_filter.push_back('\0');
  }
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  // Points into the vector's storage, so m_filter must not grow after this.
  m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.data();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrDefExt = m_strDefExt.empty() ? nullptr : m_strDefExt.c_str();
  m_ofn.Flags = dwFlags | OFN_ENABLEHOOK;
  m_ofn.lpfnHook = &AfxFileHookProc;
  m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
  m_ofn.hInstance = AfxGetInstanceHandle();
}

CFileDialog::~CFileDialog() = default;

int CFileDialog::DoModal() {
  // Taken at each run, so the parent's window need not exist yet when the object is constructed.
  m_ofn.hwndOwner = ParentHandle(m_pParentWnd);
  // The hook must stay ours: it connects the dialog to this object.
  m_ofn.Flags |= OFN_ENABLEHOOK;
  m_ofn.lpfnHook = &AfxFileHookProc;
  m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
  m_bModal = TRUE;
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
  m_bModal = FALSE;
  // The platform returns FALSE for an error as well as for Cancel, and both come back as IDCANCEL.
  return ok ? IDOK : IDCANCEL;
}

UINT CALLBACK CFileDialog::AfxFileHookProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAME*>(lParam);
    auto* dlg = ofn ? reinterpret_cast<CFileDialog*>(ofn->lCustData) : nullptr;
    if (!dlg) return TRUE;
    // Attaching makes the later messages reach this object's message map; a window that already
    // has its object is left alone.
    if (!CWnd::FromHandlePermanent(hWnd)) dlg->AttachDialogWindow(hWnd);
    return static_cast<UINT>(dlg->OnInitDialog());
  }
  if (message == WM_COMMDLG_LBSELCHANGED) {
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFileDialog))) {
      // The cast through short keeps the sign of the notification code: 0xFFFF in the high word
      // arrives as -1 widened to UINT, not as 65535.
      static_cast<CFileDialog*>(wnd)->OnLBSelChangedNotify(static_cast<UINT>(wParam), LOWORD(lParam),
                                                           static_cast<UINT>(static_cast<short>(HIWORD(lParam))));
    }
    return 0;
  }
  // Every other message has been through the message map already (the
  // dialog window is subclassed); the dialog's own handling goes on.
  return 0;
}

BOOL CFileDialog::OnInitDialog() { return CDialog::OnInitDialog(); }

void CFileDialog::OnLBSelChangedNotify(UINT, UINT, UINT) {}

BOOL CFileDialog::OnFileNameOK() { return FALSE; }

// Default hands the command on to the platform's dialog, which checks the name and closes itself.
void CFileDialog::OnOK() { Default(); }

void CFileDialog::OnCancel() { Default(); }

CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile ? m_ofn.lpstrFile : ""); }

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  int a = path.ReverseFind('/'), b = path.ReverseFind('\\');
  // Without a separator both searches give -1, so the name starts at 0 and is the whole path.
  return path.Mid((a > b ? a : b) + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last dot counts: "a.tar.gz" gives "gz" here and "a.tar" from GetFileTitle.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}
