#include "dialogs/CConfigDlg.h"

#include "CDataExchange.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/SettingsWriter.h"
#include "resources/resource.h"

namespace {

// The default-button radios in the order OK tests them. There is no radio
// for the Del action (IDC_POP_DELETE): a stored one selects none and is kept.
constexpr int kDefaultButtons[] = {IDC_CFG_DEFAULT_NO, IDC_CFG_DEFAULT_REMIND, IDC_CFG_DEFAULT_MAIL,
                                   IDC_CFG_DEFAULT_WAIT, IDC_POP_DELETE};

}  // namespace

CConfigDlg::CConfigDlg(CWnd* pParent) : CDialog(IDD_CONFIG, pParent) {}

void CConfigDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CFG_USE_TRAY, m_btnUseTray);
}

BOOL CConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const AppSettingsRecord& s = AppSettings;
  if (s.IgnoreStartupMsgs) CheckDlgButton(IDC_CFG_IGNORE_STARTUP, 1);
  if (s.ChimeOnce) CheckDlgButton(IDC_CFG_CHIME_ONCE, 1);
  if (s.QuietOnTop && AppEnv.bWin31) CheckDlgButton(IDC_CFG_QUIET_ON_TOP, 1);
  if (s.Hide) CheckDlgButton(IDC_CFG_HIDE, 1);
  if (s.AllowDeletes) CheckDlgButton(IDC_CFG_ALLOW_DELETES, 1);
  if (s.ConfirmExits) CheckDlgButton(IDC_CFG_CONFIRM_EXITS, 1);
  if (s.NoFocus) CheckDlgButton(IDC_CFG_NO_FOCUS, 1);
  m_btnUseTray.EnableWindow(FALSE);
  AppSettings.UseTray = 0;
  if (s.MailExit) CheckDlgButton(IDC_CFG_MAIL_EXIT, 1);
  if (AppSettings.DefaultButton == 0) AppSettings.DefaultButton = IDC_CFG_DEFAULT_NO;
  // Floating windows need the window manager of 3.1 or later.
  if (!AppEnv.bWin31)
    if (CWnd* box = GetDlgItem(IDC_CFG_QUIET_ON_TOP)) box->EnableWindow(FALSE);
  CheckRadioButton(IDC_CFG_DEFAULT_NO, IDC_POP_DELETE, AppSettings.DefaultButton);
  return TRUE;
}

void CConfigDlg::OnOK() {
  auto on = [this](int id) { return IsDlgButtonChecked(id) ? 1 : 0; };
  SettingsWriter w;
  // Only the file: the current run keeps ignoring or showing what it found
  // at its start.
  w.WriteInt("IgnoreStartupMsgs", on(IDC_CFG_IGNORE_STARTUP));
  AppSettingsRecord& s = AppSettings;
  s.QuietOnTop = on(IDC_CFG_QUIET_ON_TOP);
  s.Hide = on(IDC_CFG_HIDE);
  s.ChimeOnce = on(IDC_CFG_CHIME_ONCE);
  s.AllowDeletes = on(IDC_CFG_ALLOW_DELETES);
  s.ConfirmExits = on(IDC_CFG_CONFIRM_EXITS);
  s.NoFocus = on(IDC_CFG_NO_FOCUS);
  s.MailExit = on(IDC_CFG_MAIL_EXIT);
  w.WriteInt("QuietOnTop", s.QuietOnTop);
  w.WriteInt("Hide", s.Hide);
  w.WriteInt("ChimeOnce", s.ChimeOnce);
  w.WriteInt("AllowDeletes", s.AllowDeletes);
  w.WriteInt("ConfirmExits", s.ConfirmExits);
  w.WriteInt("NoFocus", s.NoFocus);
  w.WriteInt("MailExit", s.MailExit);
  w.WriteInt("UseTray", 0);
  for (int id : kDefaultButtons) {
    if (IsDlgButtonChecked(id)) {
      s.DefaultButton = id;
      break;
    }
  }
  w.WriteInt("DefaultButton", s.DefaultButton);
  w.ReportFailure(m_hWnd);
  CDialog::OnOK();
}
