#include "alerts/CMainFrame.h"

#include <cstring>

#include "alerts/CPopupDlg.h"
#include "alerts/SoundCommands.h"
#include "app/AppGlobals.h"
#include "app/CPbellApp.h"
#include "app/NestedLoop.h"
#include "app/StartupOptions.h"
#include "app/settings/AppSettings.h"
#include "AfxGlobals.h"
#include "CCmdUI.h"
#include "CMenu.h"
#include "CWinApp.h"
#include "afxres.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mailext/MailActivation.h"
#include "read/ReadWindows.h"
#include "resources/resource.h"
#include "win/ctl3d.h"
#include "win/wingdi.h"
#include "win/winres.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_TIMER()
ON_COMMAND(ID_CHECK_NOW, OnCheckNow)
ON_MESSAGE(WM_PB_SHOWAGAIN, OnShowAgain)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_QUERYENDSESSION()
ON_WM_ENDSESSION()
ON_WM_DESTROY()
ON_WM_SYSCOLORCHANGE()
ON_WM_SYSCOMMAND()
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_OPTIONS_POPUP, OnOptionsPopup)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_POPUP, OnUpdateOptionsPopup)
ON_COMMAND(ID_OPTIONS_ALWAYS_ON_TOP, OnOptionsAlwaysOnTop)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_ALWAYS_ON_TOP, OnUpdateOptionsAlwaysOnTop)
ON_COMMAND(ID_OPTIONS_SETUP, OnOptionsSetup)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_SETUP, OnUpdateOptionsSetup)
ON_COMMAND(ID_OPTIONS_CONFIGURATION, OnOptionsConfiguration)
ON_COMMAND(ID_OPTIONS_ALERT_TIME, OnOptionsAlertTime)
ON_COMMAND(ID_OPTIONS_LOGIN, OnOptionsLogin)
ON_COMMAND(ID_OPTIONS_POPUP_DETAILS, OnOptionsPopupDetails)
ON_COMMAND(IDM_HELP_INDEX, OnHelpIndex)
ON_COMMAND(IDM_ABOUT, OnAbout)
ON_COMMAND(IDM_CLOSE_ALL_POPUPS, OnCloseAllPopups)
ON_COMMAND(IDM_RUN_MAIL, OnRunMail)
ON_COMMAND(IDM_SEND_MAIL, OnSendMail)
ON_COMMAND(ID_SHOW_HIDE, OnShowHide)
ON_COMMAND(ID_OPTIONS_SOUND_FILE, OnSoundFile)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_SOUND_FILE, OnUpdateSoundFile)
ON_COMMAND(ID_OPTIONS_BEEP, OnBeep)
ON_UPDATE_COMMAND_UI(ID_OPTIONS_BEEP, OnUpdateBeep)
END_MESSAGE_MAP()

namespace {

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};

// The commands the main window adds to its system menu, after the
// system's own items.
void add_system_menu_items(HWND hwnd) {
  HMENU sys = GetSystemMenu(hwnd, FALSE);
  if (!sys) return;
  struct Item {
    UINT id;
    UINT string_id;  // 0 for a separator
  };
  const Item items[] = {
      {IDM_SYS_SEPARATOR, 0},
      {IDM_SAVE_ICON_POS, IDS_SAVE_ICON_POS},
      {IDM_AUTO_ICON_POS, IDS_AUTO_ICON_POS},
      {IDM_HIDE_ICON, IDS_HIDE_ICON},
      {IDM_SYS_SEPARATOR, 0},
      {IDM_RUN_MAIL, IDS_RUN_MAIL},
      {IDM_SEND_MAIL, IDS_SEND_MAIL},
      {IDM_CLOSE_ALL_POPUPS, IDS_CLOSE_ALL_POPUPS},
  };
  for (const Item& item : items) {
    if (item.string_id == 0)
      AppendMenu(sys, MF_SEPARATOR, item.id, nullptr);
    else
      AppendMenu(sys, MF_STRING, item.id, LoadAppString(item.string_id).c_str());
  }
}

void set_menu_marks(HWND hwnd) {
  HMENU menu = GetMenu(hwnd);
  if (!AppEnv.bWin31 && menu) EnableMenuItem(menu, ID_OPTIONS_ALWAYS_ON_TOP, MF_BYCOMMAND | MF_GRAYED);
  char first = AppSettings.SoundFileName[0];
  if (first != '\0' && first != '0' && first != '1') {
    AppSettings.bSoundFile = 1;
    if (menu) CheckMenuItem(menu, ID_OPTIONS_SOUND_FILE, MF_BYCOMMAND | MF_CHECKED);
  } else if (first == '1' || first == '\0') {
    AppSettings.bBeep = 1;
    if (menu) CheckMenuItem(menu, ID_OPTIONS_BEEP, MF_BYCOMMAND | MF_CHECKED);
  }
  // The New-Mail DLL cannot serve the 32-bit mail client.
  if (AppEnv.bWinNT && AppEnv.bMail32 && menu) DeleteMenu(menu, ID_OPTIONS_SETUP, MF_BYCOMMAND);
  if (AppSettings.bPopup && menu) CheckMenuItem(menu, ID_OPTIONS_POPUP, MF_BYCOMMAND | MF_CHECKED);
  if (AppSettings.AlwaysOnTop) {
    if (AppEnv.bWin31) {
      if (menu) CheckMenuItem(menu, ID_OPTIONS_ALWAYS_ON_TOP, MF_BYCOMMAND | MF_CHECKED);
    } else {
      AppSettings.AlwaysOnTop = 0;
    }
  }
  DrawMenuBar(hwnd);
}

// The read window whose reply dialog is open, given the focus; null when
// there is none.
HWND focus_replying_read_window() { return FocusReplyingReadWindow(); }

// bExitNoConfirm as it was before a session end set it, for a session end
// that another window refused.
int16_t g_exit_no_confirm_before = 0;

// Under Exchange the mail system's default profile replaces the stored
// one at every start; a "-u" option later wins over both.
void settle_logon_profile() {
  if (AppEnv.bExchange) {
    char ini[kPathSize + 32];
    UINT n = GetWindowsDirectory(ini, kPathSize);
    if (n == 0 || n >= kPathSize) ini[0] = '\0';
    lstrcat(ini, "\\mapi\\profiles.ini");
    if (GetPrivateProfileString("Defaults", "DefaultProfile", "", szLogonProfile, sizeof szLogonProfile, ini) <= 0)
      szLogonProfile[0] = '\0';
    if (szLogonProfile[0]) AppProfile().WriteProfileString(szSettingsSection, "Profile", szLogonProfile);
  }
  std::string stored = AppProfile().GetProfileString(szSettingsSection, "Profile", "");
  if (!stored.empty()) {
    CopySettingText(szLogonProfile, sizeof szLogonProfile, stored);
    pszLogonProfile = szLogonProfile;
  }
}

void release_libraries() {
  if (hMmsystem) {
    pfnWaveOutGetNumDevs = nullptr;
    pfnSndPlaySound = nullptr;
    FreeLibrary(hMmsystem);
    hMmsystem = nullptr;
  }
  ReleaseMapi();
}

}  // namespace

CMainFrame::~CMainFrame() {
  // A sign-in dialog may still be running MAPI.DLL's code further down
  // the stack: the libraries go once it has returned.
  NestedLoop::ReleaseWhenIdle(release_libraries);
  if (pMainFrame == this) pMainFrame = nullptr;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  // The caption is the program's own: the unread count, never a document name.
  return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle & ~FWS_ADDTOTITLE, pParentWnd, pContext);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The class registered under the application title, so that a second
  // copy finds this window with FindWindow.
  cs.lpszClass = AfxGetAppName();
  return CFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 4))
    return -1;
  hMainWnd = m_hWnd;
  pMainFrame = this;
  // What the boxes, the Setup offer and the sign-in below dispatch must not
  // close the half-made window or check before the first check is queued.
  NestedLoop creating(LoopKind::Creation);

  LONG units = GetDialogBaseUnits();
  int bx = LOWORD(units), by = HIWORD(units);
  HDC dc = ::GetDC(m_hWnd);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ::MoveWindow(m_hWnd, 15 * bx, (60 * by) / 8, (197 * bx) / 4, 19 * (tm.tmHeight + tm.tmExternalLeading), FALSE);
  nCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  nSizeBoxWidth = GetSystemMetrics(SM_CXSIZE);
  nScreenWidth = GetDeviceCaps(dc, HORZRES);
  nScreenHeight = GetDeviceCaps(dc, VERTRES);
  ::ReleaseDC(m_hWnd, dc);
  nNextPopSlot = 1;

  // The window manager makes a frame iconic only after its creation; the
  // start-up show command says whether it is about to be.
  CWinApp* app = AfxGetApp();
  bool started_minimised = app && (app->m_nCmdShow == SW_SHOWMINIMIZED || app->m_nCmdShow == SW_MINIMIZE ||
                                   app->m_nCmdShow == SW_SHOWMINNOACTIVE);
  if (IsIconic() || started_minimised) {
    std::string pos = AppProfile().GetProfileString(szSettingsSection, "IconPosition", nullptr);
    if (!pos.empty()) {
      ParseIconPosition(pos.c_str(), &rcIconPos);
      bIconPosFixed = 1;
      IconPlace at = IconPlaceOnScreen(rcIconPos, nScreenWidth, nScreenHeight);
      ::MoveWindow(m_hWnd, at.x, at.y, at.width, at.height, TRUE);
      if (IsIconic() || started_minimised) {
        // Setting the same caption again draws the icon title at the new place.
        char caption[kPathSize];
        ::GetWindowText(m_hWnd, caption, sizeof caption);
        ::SetWindowText(m_hWnd, caption);
      }
    }
  }

  add_system_menu_items(m_hWnd);
  if (AppSettings.Hide) ShowWindow(SW_HIDE);
  set_menu_marks(m_hWnd);
  WarnIfNoNotification();
  CheckMailActivation();

  settle_logon_profile();
  if (app && app->m_lpCmdLine && app->m_lpCmdLine[0]) {
    ParseLogonOptions(app->m_lpCmdLine);
  }

  if (MailLogon() != SUCCESS_SUCCESS) {
    ::MessageBox(m_hWnd, LoadAppString(IDS_LOGON_FAILED).c_str(), szAppTitle, MB_ICONSTOP);
    return 0;
  }
  bCheckNow = 1;
  nTicksSinceCheck = AppSettings.nCheckTicks;
  ::PostMessage(hMainWnd, WM_TIMER, 0, 0);
  return 0;
}

void CMainFrame::OnTimer(UINT nIDEvent) {
  // A paint still waiting (the window's first frame above all: the first
  // check is a posted tick, which the queue hands out before WM_PAINT) is
  // drawn before the check runs, as a check of a large store takes a while.
  ::UpdateWindow(m_hWnd);
  OnMainTimer(nIDEvent);
  CFrameWnd::OnTimer(nIDEvent);
}

void CMainFrame::OnCheckNow() { ::OnCheckNow(); }

LRESULT CMainFrame::OnShowAgain(WPARAM, LPARAM) { return ::OnShowAgain(); }

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  // An iconic main window always lands at its saved place.
  if (nType == SIZE_MINIMIZED && bIconPosFixed) {
    IconPlace at = IconPlaceOnScreen(rcIconPos, nScreenWidth, nScreenHeight);
    ::MoveWindow(m_hWnd, at.x, at.y, at.width, at.height, TRUE);
  }
  CFrameWnd::OnSize(nType, cx, cy);
}

void CMainFrame::OnClose() {
  // A reply being written keeps the program going: its window is shown.
  if (focus_replying_read_window()) return;
  // Inside a logon or a wait the window must stay: the close is carried
  // out once they have returned.
  if (NestedLoop::DeferClose()) return;
  if (!bExitNoConfirm && AppSettings.ConfirmExits) {
    std::string text = LoadAppString(IDS_CONFIRM_EXIT);
    if (::MessageBox(m_hWnd, text.c_str(), szAppTitle, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  }
  CFrameWnd::OnClose();
}

BOOL CMainFrame::OnQueryEndSession() {
  // A reply being written keeps the session, and the program, going.
  if (focus_replying_read_window()) return FALSE;
  if (!CFrameWnd::OnQueryEndSession()) return FALSE;
  // The close that follows asks nothing.
  g_exit_no_confirm_before = bExitNoConfirm;
  bExitNoConfirm = 1;
  return TRUE;
}

void CMainFrame::OnEndSession(BOOL bEnding) {
  if (!bEnding) {
    // Another window refused: a later Exit asks again.
    bExitNoConfirm = g_exit_no_confirm_before;
    return;
  }
  // The session ends the way an Exit does, through the close path: the
  // settings are written and the session with the mail system ends.
  SendMessage(WM_CLOSE);
}

void CMainFrame::OnDestroy() {
  ::KillTimer(m_hWnd, kCheckTimerId);
  // The read windows go while the session is still there: their messages
  // are released and their attachment files deleted before the logoff.
  CloseAllReadWindows();
  if (MapiFns.MAPILogoff && bLoggedOn == 1) MailLogoff();
  if (bCtl3dRegistered) Ctl3dUnregister(AfxGetInstanceHandle());
  AppProfile().WriteProfileString(szSettingsSection, "Popup", AppSettings.bPopup ? "Yes" : "No");
  AppProfile().WriteProfileInt(szSettingsSection, "AlwaysOnTop", AppSettings.AlwaysOnTop);
  CFrameWnd::OnDestroy();
}

void CMainFrame::OnSysColorChange() {
  CFrameWnd::OnSysColorChange();
  if (bCtl3dRegistered) Ctl3dColorChange();
}
void CMainFrame::OnSoundFile() { SoundFileCommand(this); }
void CMainFrame::OnUpdateSoundFile(CCmdUI* pCmdUI) { UpdateSoundFileCommand(pCmdUI); }
void CMainFrame::OnBeep() { BeepCommand(); }
void CMainFrame::OnUpdateBeep(CCmdUI* pCmdUI) { UpdateBeepCommand(pCmdUI); }
