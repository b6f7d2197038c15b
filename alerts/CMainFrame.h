// The main window: its creation finishes the start-up (status bar, size,
// system-menu commands, menu check marks, logon, the first check), and its
// handlers route the check clock, ID_CHECK_NOW and WM_PB_SHOWAGAIN to the
// check cycle.
//
// The menu commands, the system-menu commands and the menu states are in
// CMainFrameMenus.cpp.
//
// The option dialogs' commands are in CMainFrameOptions.cpp.
//
// Not built yet: the read windows' part in closing (a reply dialog keeping the program
// open, the read windows closed with the frame).
#pragma once

#include "CFrameWnd.h"
#include "CStatusBar.h"

class CCmdUI;
class CMenu;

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
  void OnSysColorChange();

  // Menu and system-menu commands (CMainFrameMenus.cpp).
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  void OnOptionsPopup();
  void OnUpdateOptionsPopup(CCmdUI* pCmdUI);
  void OnOptionsAlwaysOnTop();
  void OnUpdateOptionsAlwaysOnTop(CCmdUI* pCmdUI);
  void OnUpdateOptionsSetup(CCmdUI* pCmdUI);
  // The option dialogs (CMainFrameOptions.cpp), each run modally.
  void OnOptionsConfiguration();
  void OnOptionsSetup();
  void OnOptionsAlertTime();
  void OnOptionsLogin();
  void OnOptionsPopupDetails();
  void OnHelpIndex();
  void OnAbout();
  void OnSaveIconPos();
  void OnAutoIconPos();
  void OnHideIcon();
  void OnCloseAllPopups();
  void OnRunMail();
  void OnSendMail();
  void OnShowHide();
  // The audio alert's two commands.
  void OnSoundFile();
  void OnUpdateSoundFile(CCmdUI* pCmdUI);
  void OnBeep();
  void OnUpdateBeep(CCmdUI* pCmdUI);

 protected:
  CStatusBar m_wndStatusBar;

  DECLARE_MESSAGE_MAP()
};
