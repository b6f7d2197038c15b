/*
 * Fills the controls from the settings in memory, lets two check boxes switch the fields that
 * depend on them, and on OK checks, applies and stores the result. OnOK runs in three stages: read
 * and check the fields, change the session and AppSettings, then write the keys. IsDayTimeText
 * guards the first stage, so ParseDayTime later gets text already known to have the form of a
 * time. The old AlwaysLogged value must survive until the log-off decision is made.
 */
#include "dialogs/CLoginDlg.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "AfxGlobals.h"
#include "CDataExchange.h"
#include "CString.h"
#include "CWinApp.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/SettingsWriter.h"
#include "mail/MailSession.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
ON_BN_CLICKED(IDC_LOGIN_HELP, OnHelpButton)
ON_BN_CLICKED(IDC_LOGIN_WORKDAY_ONLY, OnWorkdayOnly)
ON_BN_CLICKED(IDC_LOGIN_USE_PROFILE, OnUseProfile)
END_MESSAGE_MAP()

namespace {

// The controls that "Log In Only:" enables and disables.
constexpr int kWorkdayControls[] = {IDC_LOGIN_WEEKDAYS,   IDC_LOGIN_WEEKENDS,   IDC_LOGIN_FROM,
                                    IDC_LOGIN_TO,         IDC_LOGIN_FROM_LABEL, IDC_LOGIN_TO_LABEL,
                                    IDC_LOGIN_FROM_PM,    IDC_LOGIN_TO_PM};

constexpr int kTimeTextSize = 260;  // what OK reads of a time edit

// Sizes the buffer from the control instead of a fixed limit, so a name that is too long arrives
// whole and can be refused rather than cut. A missing control gives an empty string.
std::string item_text(HWND dlg, int id) {
  HWND item = ::GetDlgItem(dlg, id);
  int len = item ? ::GetWindowTextLength(item) : 0;
  std::string text(size_t(len) + 1, '\0');
  if (len > 0) ::GetWindowText(item, text.data(), len + 1);
  // The reported length can exceed what is copied, so the string is cut at the first null;
  // otherwise padding nulls would count in size().
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

CLoginDlg::CLoginDlg(CWnd* pParent) : CDialog(IDD_LOGIN, pParent) {}

void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LOGIN_USE_PROFILE, m_btnUseProfile);
  DDX_Control(pDX, IDC_LOGIN_PROFILE, m_editProfile);
}

bool CLoginDlg::IsDayTimeText(const char* text) {
  const char* p = text;
  // Reads a number at p and moves p past it; -1 means no digit, too many digits or a value above
  // max. Stopping at three digits is enough to tell "123" from "12" and keeps value from
  // overflowing.
  auto number = [&p](int max) {
    int value = 0, digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && digits < 3) value = value * 10 + (*p++ - '0'), ++digits;
    return (digits >= 1 && digits <= 2 && value <= max) ? value : -1;
  };
  while (*p == ' ' || *p == '\t') ++p;
  if (number(23) < 0) return false;
  if (*p == ':') {
    ++p;
    if (number(59) < 0) return false;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == 'p' || *p == 'P') {
    ++p;
    if (*p == 'm' || *p == 'M') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Anything left over refuses the text: "7:30 pm" has reached the null here, while "7:30 x" stops
  // at the x.
  return *p == '\0';
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  if (!AppEnv.bMailActivation) {
    // Without the custom-command entry the mail program cannot tell us of
    // new mail, so Postbell must check itself, even after Cancel.
    if (CWnd* pgm = GetDlgItem(IDC_LOGIN_PGM_CHECK)) pgm->EnableWindow(FALSE);
    AppSettings.AlwaysLogged = 1;
  }
  // Comes after the override above, so that a forced AlwaysLogged shows as the selected button.
  CheckRadioButton(IDC_LOGIN_SELF_CHECK, IDC_LOGIN_PGM_CHECK,
                   AppSettings.AlwaysLogged ? IDC_LOGIN_SELF_CHECK : IDC_LOGIN_PGM_CHECK);
  if (AppSettings.WorkdayOnly) CheckDlgButton(IDC_LOGIN_WORKDAY_ONLY, 1);
  if (AppSettings.Weekends) CheckDlgButton(IDC_LOGIN_WEEKENDS, 1);
  if (AppSettings.Weekdays) CheckDlgButton(IDC_LOGIN_WEEKDAYS, 1);
  // The hours are shown in 24-hour form; the PM boxes start cleared.
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", AppSettings.nDayStartHour, AppSettings.nDayStartMinute);
  ::SetDlgItemText(m_hWnd, IDC_LOGIN_FROM, text);
  std::snprintf(text, sizeof text, "%d:%02d", AppSettings.nDayEndHour, AppSettings.nDayEndMinute);
  ::SetDlgItemText(m_hWnd, IDC_LOGIN_TO, text);
  if (!AppSettings.WorkdayOnly) OnWorkdayOnly();
  if (szLogonProfile[0]) {
    m_btnUseProfile.SetCheck(1);
    m_editProfile.SetWindowText(szLogonProfile);
  } else {
    m_editProfile.EnableWindow(FALSE);
  }
  return FALSE;
}

void CLoginDlg::OnWorkdayOnly() {
  const BOOL on = IsDlgButtonChecked(IDC_LOGIN_WORKDAY_ONLY) ? TRUE : FALSE;
  for (int id : kWorkdayControls)
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(on);
}

void CLoginDlg::OnUseProfile() { m_editProfile.EnableWindow(m_btnUseProfile.GetCheck() ? TRUE : FALSE); }

void CLoginDlg::OnHelpButton() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(reinterpret_cast<uintptr_t>("Options Login"), HELP_KEY);
}

void CLoginDlg::OnOK() {
  const bool selfCheck = IsDlgButtonChecked(IDC_LOGIN_SELF_CHECK) != 0;
  const bool workdayOnly = IsDlgButtonChecked(IDC_LOGIN_WORKDAY_ONLY) != 0;
  const bool useProfile = m_btnUseProfile.GetCheck() != 0;

  // Everything is checked before anything changes, so that a refused field
  // leaves the session, the settings and the file as they were.
  auto refuse = [this](UINT message, int focus) {
    CString text;
    text.LoadString(message);
    MessageBox(text, szAppTitle, MB_ICONWARNING);
    if (CWnd* c = GetDlgItem(focus)) GotoDlgCtrl(c);
  };
  // A read fills at most 259 bytes including its null, which leaves one spare for the "p" that may
  // be appended below.
  char from[kTimeTextSize] = "", to[kTimeTextSize] = "";
  if (workdayOnly) {
    ::GetDlgItemText(m_hWnd, IDC_LOGIN_FROM, from, kTimeTextSize - 1);
    ::GetDlgItemText(m_hWnd, IDC_LOGIN_TO, to, kTimeTextSize - 1);
    if (!IsDayTimeText(from)) return refuse(IDS_DAYTIME_FORM, IDC_LOGIN_FROM);
    if (!IsDayTimeText(to)) return refuse(IDS_DAYTIME_FORM, IDC_LOGIN_TO);
  }
  std::string profile;
  if (useProfile) {
    // Blanks around a profile name are never part of it.
    profile = trimmed(item_text(m_hWnd, IDC_LOGIN_PROFILE));
    if (profile.size() >= size_t(kLogonTextSize)) return refuse(IDS_PROFILE_TOO_LONG, IDC_LOGIN_PROFILE);
  }

  AppSettingsRecord& s = AppSettings;
  s.WorkdayOnly = workdayOnly ? 1 : 0;
  // Compares the old setting with the new choice, so it must run before AlwaysLogged is
  // overwritten.
  if (s.AlwaysLogged && !selfCheck) MailLogoff();
  // With a work day set there is no logon here, since the present time may lie outside it.
  if (!bLoggedOn && selfCheck && !s.WorkdayOnly) MailLogon();
  s.AlwaysLogged = selfCheck ? 1 : 0;
  // With the work day off the days and hours in memory keep their values, and the writes below
  // store them unchanged.
  if (s.WorkdayOnly) {
    s.Weekdays = IsDlgButtonChecked(IDC_LOGIN_WEEKDAYS) ? 1 : 0;
    s.Weekends = IsDlgButtonChecked(IDC_LOGIN_WEEKENDS) ? 1 : 0;
    int hour = 0, minute = 0;
    // A ticked PM box counts as a typed suffix: "5:30" becomes "5:30p" before it is parsed.
    if (IsDlgButtonChecked(IDC_LOGIN_FROM_PM)) lstrcat(from, "p");
    ParseDayTime(from, &hour, &minute);
    s.nDayStartHour = short(hour);
    s.nDayStartMinute = short(minute);
    if (IsDlgButtonChecked(IDC_LOGIN_TO_PM)) lstrcat(to, "p");
    ParseDayTime(to, &hour, &minute);
    s.nDayEndHour = short(hour);
    s.nDayEndMinute = short(minute);
  }
  SettingsWriter w;
  w.WriteInt("AlwaysLogged", s.AlwaysLogged);
  w.WriteInt("WorkdayOnly", s.WorkdayOnly);
  w.WriteInt("Weekdays", s.Weekdays);
  w.WriteInt("Weekends", s.Weekends);
  char text[32];
  // Rebuilt from the parsed numbers, so file and memory hold one form whatever was typed: hour 7
  // and minute 5 give "7:05".
  std::snprintf(text, sizeof text, "%d:%02d", s.nDayStartHour, s.nDayStartMinute);
  lstrcpyn(s.DayStarts, text, sizeof s.DayStarts);
  w.WriteText("DayStarts", text);
  std::snprintf(text, sizeof text, "%d:%02d", s.nDayEndHour, s.nDayEndMinute);
  lstrcpyn(s.DayEnds, text, sizeof s.DayEnds);
  w.WriteText("DayEnds", text);
  // The running program keeps the profile it logged on with; the key is
  // for the next start.
  w.WriteText("Profile", useProfile ? profile.c_str() : nullptr);
  // Comes before CDialog::OnOK, while this window can still own the warning.
  w.ReportFailure(m_hWnd);
  CDialog::OnOK();
}
