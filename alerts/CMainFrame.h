// The main window: its creation finishes the start-up (status bar, size,
// system-menu commands, menu check marks, logon, the first check), and its
// handlers route the check clock, command 800 and WM_USER + 2 to the check
// cycle.
//
// Not built yet: the system-menu commands, the menu commands and their
// dialogs, WM_INITMENUPOPUP and the colour change; the icon's saved place,
// the close question and the end of the session are here.
#pragma once

#include "CFrameWnd.h"
#include "CStatusBar.h"

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  CMainFrame() = default;
  ~CMainFrame() override;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnTimer(UINT nIDEvent);
  void OnCheckNow();
  LRESULT OnShowAgain(WPARAM, LPARAM);
  void OnSize(UINT nType, int cx, int cy);
  void OnClose();
  BOOL OnQueryEndSession();
  void OnEndSession(BOOL bEnding);
  void OnDestroy();

 protected:
  CStatusBar m_wndStatusBar;

  DECLARE_MESSAGE_MAP()
};
