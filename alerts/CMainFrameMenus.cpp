// The main window's commands: the Options and Help menus with their menu
// states, the commands added to the system menu (icon position, hide, run
// mail, send mail, close all pop-ups) and the show/hide command. The menu
// states follow the settings in memory at every opening of a menu; the
// system menu's icon-position items follow the settings file.
#include <cstdio>

#include "AfxGlobals.h"
#include "CCmdUI.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "alerts/CAboutDlg.h"
#include "alerts/CMainFrame.h"
#include "alerts/CPopupDlg.h"
#include "app/AppGlobals.h"
#include "app/CPbellApp.h"
#include "app/MailProgram.h"
#include "app/StartupOptions.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mailext/MailActivation.h"
#include "resources/resource.h"

void CMainFrame::OnOptionsPopup() {
  if (AppSettings.bPopup) {
    AppSettings.bPopup = 0;
    WarnIfNoNotification();
    AppProfile().WriteProfileString(szSettingsSection, "Popup", "No");
  } else {
    AppSettings.bPopup = 1;
    AppProfile().WriteProfileString(szSettingsSection, "Popup", "Yes");
  }
}

void CMainFrame::OnUpdateOptionsPopup(CCmdUI* pCmdUI) { pCmdUI->SetCheck(AppSettings.bPopup ? 1 : 0); }

// Only the flag changes: it is saved when the window is destroyed, and the
// next pop-up or new-mail event takes it up.
void CMainFrame::OnOptionsAlwaysOnTop() {
  if (AppSettings.AlwaysOnTop) {
    AppSettings.AlwaysOnTop = 0;
    WarnIfNoNotification();
  } else {
    AppSettings.AlwaysOnTop = 1;
  }
}

void CMainFrame::OnUpdateOptionsAlwaysOnTop(CCmdUI* pCmdUI) {
  // Floating windows need the window manager of 3.1 or later; creation
  // greyed the item otherwise, and it stays so.
  pCmdUI->Enable(AppEnv.bWin31 ? TRUE : FALSE);
  pCmdUI->SetCheck(AppSettings.AlwaysOnTop ? 1 : 0);
}

// The check mark shows whether mail activation is in force; the command
// then offers to remove it.
void CMainFrame::OnUpdateOptionsSetup(CCmdUI* pCmdUI) { pCmdUI->SetCheck(AppEnv.bMailActivation ? 1 : 0); }

void CMainFrame::OnHelpIndex() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(0, HELP_INDEX);
}

void CMainFrame::OnAbout() {
  CAboutDlg dlg(this);
  dlg.DoModal();
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam) {
  // The program's own items are compared whole: the platform's commands
  // carry flags in their low bits, ours do not.
  switch (nID) {
    case IDM_SAVE_ICON_POS: return OnSaveIconPos();
    case IDM_AUTO_ICON_POS: return OnAutoIconPos();
    case IDM_CLOSE_ALL_POPUPS: return OnCloseAllPopups();
    case IDM_HIDE_ICON: return OnHideIcon();
    case IDM_RUN_MAIL: return OnRunMail();
    case IDM_SEND_MAIL: return OnSendMail();
    default: CFrameWnd::OnSysCommand(nID, lParam);
  }
}

void CMainFrame::OnSaveIconPos() {
  // Only an icon has a place worth keeping; the item is greyed otherwise.
  if (!IsIconic()) return;
  bIconPosFixed = 1;
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  char text[64];
  std::snprintf(text, sizeof text, "%d %d %d %d", static_cast<int>(rc.top), static_cast<int>(rc.left),
                static_cast<int>(rc.bottom), static_cast<int>(rc.right));
  AppProfile().WriteProfileString(szSettingsSection, "IconPosition", text);
  ParseIconPosition(text, &rcIconPos);
}

void CMainFrame::OnAutoIconPos() {
  bIconPosFixed = 0;
  AppProfile().WriteProfileString(szSettingsSection, "IconPosition", nullptr);
}

void CMainFrame::OnHideIcon() { ::ShowWindow(m_hWnd, SW_HIDE); }

void CMainFrame::OnCloseAllPopups() {
  HWND focus = DismissAllPopups(-1);
  if (::IsWindowVisible(m_hWnd))
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  if (focus && ::IsWindow(focus) && ::IsWindowVisible(focus)) ::SetFocus(focus);
}

void CMainFrame::OnRunMail() {
  DismissAllPopups(-1);
  HWND mail = nullptr;
  int double_start = 0;
  RunMailProgram(m_hWnd, &mail, &double_start);
  // The launcher has told the user already when the program could not be
  // found or started; a program that started but never showed a window
  // leaves nothing to bring forward either.
  if (!mail) return;
  if (!AppSettings.bMailSecurity) {
    ::ShowWindow(mail, SW_SHOWNORMAL);
    ::BringWindowToTop(mail);
  }
  ::SetFocus(mail);
}

void CMainFrame::OnSendMail() {
  // MAPI shows its own messages when the logon or the sending fails.
  if (!bLoggedOn) MailLogon();
  // The compose dialog runs its own message loop; the check cycle skips
  // its checks meanwhile.
  bSendMailActive = 1;
  MapiMessage empty{};
  MapiCall(MapiFns.MAPISendMail, lhSession, ULONG_PTR(0), &empty, FLAGS(MAPI_DIALOG), ULONG(0));
  bSendMailActive = 0;
}

void CMainFrame::OnShowHide() {
  if (::IsWindowVisible(m_hWnd)) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
  if (!IsIconic()) ::BringWindowToTop(m_hWnd);
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu) {
  CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
  if (!bSysMenu || !pPopupMenu) return;
  HMENU sys = pPopupMenu->m_hMenu;
  ::EnableMenuItem(sys, IDM_SAVE_ICON_POS, MF_BYCOMMAND | (IsIconic() ? MF_ENABLED : (MF_GRAYED | MF_DISABLED)));
  // Exactly one of the two is checked: the settings file says which.
  bool saved = !AppProfile().GetProfileString(szSettingsSection, "IconPosition", nullptr).empty();
  ::CheckMenuItem(sys, IDM_SAVE_ICON_POS, MF_BYCOMMAND | (saved ? MF_CHECKED : MF_UNCHECKED));
  ::CheckMenuItem(sys, IDM_AUTO_ICON_POS, MF_BYCOMMAND | (saved ? MF_UNCHECKED : MF_CHECKED));
}
