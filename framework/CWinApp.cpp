#include "CWinApp.h"

#include <cstdlib>
#include <cstring>

#include "AfxGlobals.h"
#include "CDocTemplate.h"
#include "CDC.h"
#include "CFileDialog.h"
#include "CFrameWnd.h"
#include "CGdiObject.h"
#include "CMenu.h"
#include "ListPosition.h"
#include "CStatusBar.h"
#include "CWnd.h"
#include "afxres.h"

void pb_set_app(CWinApp* app);

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_HELP_INDEX, OnHelpIndex)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
  pb_set_app(this);
  if (lpszAppName) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName.c_str();
  }
}

CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  if (AfxGetApp() == this) pb_set_app(nullptr);
}

void CWinApp::SetCurrentHandles() {
  char path[260] = "";
  ::GetModuleFileName(m_hInstance, path, sizeof path);
  std::string full = path;
  size_t slash = full.find_last_of("/\\");
  std::string base = slash == std::string::npos ? full : full.substr(slash + 1);
  size_t dot = base.rfind('.');
  m_strExeName = dot == std::string::npos ? base : base.substr(0, dot);
  m_pszExeName = m_strExeName.c_str();

  if (m_strAppName.empty()) {
    CString title;
    m_strAppName = title.LoadString(AFX_IDS_APP_TITLE) ? std::string(title.GetString()) : m_strExeName;
  }
  m_pszAppName = m_strAppName.c_str();

  // The help file sits beside the program: its extension becomes .HLP.
  size_t full_dot = full.rfind('.');
  bool has_ext = full_dot != std::string::npos && (slash == std::string::npos || full_dot > slash);
  m_strHelpPath = (has_ext ? full.substr(0, full_dot) : full) + ".HLP";
  m_pszHelpFilePath = m_strHelpPath.c_str();

  // No folder: the profile lives in the Windows directory. Its name is in
  // capitals, as module names are on the original platform, so that the
  // file the program makes is the POSTBELL.INI a user looks for.
  m_strProfileName = m_strExeName + ".INI";
  for (char& c : m_strProfileName)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  m_pszProfileName = m_strProfileName.c_str();
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, int nCmdShow) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  app->m_hInstance = hInstance;
  app->m_hPrevInstance = hPrevInstance;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  app->m_nExitCode = 0;
  app->SetCurrentHandles();
  return AfxRegisterStandardClasses();
}

BOOL CWinApp::InitApplication() { return TRUE; }

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PumpMessage() {
  MSG msg;
  if (!::GetMessage(&msg, nullptr, 0, 0)) {
    m_nExitCode = static_cast<int>(msg.wParam);
    return FALSE;
  }
  if (!PreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return TRUE;
}

int CWinApp::Run() {
  BOOL idle = TRUE;
  LONG idle_count = 0;
  MSG msg;
  for (;;) {
    while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idle_count++)) idle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Mouse moves and timer ticks do not change what idle time updates.
      if (msg.message != WM_MOUSEMOVE && msg.message != WM_TIMER && msg.message != WM_NCMOUSEMOVE) {
        idle = TRUE;
        idle_count = 0;
      }
    } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  // From the window the message is for up to its top-level window: a
  // modeless dialog takes its keys, a frame its accelerators.
  HWND top = nullptr;
  for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
    CWnd* wnd = CWnd::FromHandlePermanent(h);
    if (wnd && wnd->PreTranslateMessage(pMsg)) return TRUE;
    if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) {
      top = h;
      break;
    }
  }
  // The main window's accelerators work from its other windows too.
  if (m_pMainWnd && m_pMainWnd->m_hWnd && m_pMainWnd->m_hWnd != top &&
      ::IsWindow(m_pMainWnd->m_hWnd) && pMsg->hwnd) {
    return m_pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount == 0) {
    CStatusBar::UpdateAllIndicators();
    return TRUE;
  }
  // Temporary objects made since the last idle time go now: no handler
  // that made them is still running.
  CWnd::DeleteTempMap();
  CMenu::DeleteTempMap();
  CDC::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  return FALSE;
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  // Values are read whole: the buffer grows until the text fits.
  for (int size = 260;; size *= 4) {
    CString value;
    char* buf = value.GetBuffer(size);
    int n = ::GetPrivateProfileString(lpszSection, lpszEntry, lpszDefault ? lpszDefault : "", buf, size,
                                      m_pszProfileName);
    if (n < size - 2 || size >= (1 << 20)) {
      value.ReleaseBuffer(n);
      return value;
    }
  }
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", nValue);
  return ::WritePrivateProfileString(lpszSection, lpszEntry, buf, m_pszProfileName);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (pTemplate) m_templates.push_back(pTemplate);
}

CDocTemplate* CWinApp::GetDocTemplate(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetDocTemplateCount()) return nullptr;
  return m_templates[static_cast<size_t>(nIndex)];
}

POSITION CWinApp::GetFirstDocTemplatePosition() const { return first_position(m_templates); }

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& rPosition) const { return next_at(m_templates, rPosition); }

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  if (m_templates.empty()) return;
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "All Files (*.*)|*.*||");
  if (dlg.DoModal() == IDOK) m_templates.front()->OpenDocumentFile(dlg.GetPathName());
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  // Closing one document may close others (a main window that closes the
  // read windows), so each template is asked again after every close.
  for (size_t i = 0; i < m_templates.size(); ++i) m_templates[i]->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_templates) {
    if (!t->SaveAllModified()) return FALSE;
  }
  return TRUE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const { return ::LoadIcon(AfxGetResourceHandle(), lpszResourceName); }

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const {
  return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource));
}

void CWinApp::WinHelp(uintptr_t dwData, UINT nCmd) {
  HWND owner = (m_pMainWnd && m_pMainWnd->m_hWnd) ? m_pMainWnd->m_hWnd : nullptr;
  if (!::WinHelp(owner, m_pszHelpFilePath, nCmd, dwData)) {
    AfxMessageBox("Failed to launch help.", MB_OK | MB_ICONEXCLAMATION);
  }
}

void CWinApp::OnHelpIndex() { WinHelp(0, HELP_INDEX); }
