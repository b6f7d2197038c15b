// The option dialogs run modally in process, each with a script run at
// the end of its initialisation that reads what it shows, works its
// controls and closes it: what the end-to-end suite cannot see from the
// outside (disabled controls, the session logged on or off, the values in
// memory after Cancel).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "AfxGlobals.h"
#include "CWinApp.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/CConfigDlg.h"
#include "dialogs/CLoginDlg.h"
#include "dialogs/CSetupDlg.h"
#include "dialogs/CTimeIntervalDlg.h"
#include "dialogs/CUninstallDlg.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "resources/resource.h"

namespace {

class DialogTestApp : public CWinApp {
 public:
  DialogTestApp() : CWinApp("Postbell") {}
};
// Built during static initialisation, so the application object already exists when the fixture's
// SetUp calls AfxWinInit.
DialogTestApp theTestApp;

// Counted by the stub mail functions that SetUp installs. Those lambdas capture nothing, so what
// they count has to live at namespace scope. SetUp zeroes both, and a test that logs on by itself
// zeroes logons again, so that what it checks later comes from the dialog alone.
int logons = 0, logoffs = 0;

// A dialog whose initialisation ends with the test's script.
template <class Dlg>
class Scripted : public Dlg {
 public:
  explicit Scripted(std::function<void(HWND)> script) : m_script(std::move(script)) {}
  // The dialog's own initialisation goes first, so the script finds the controls filled from the
  // settings and already enabled or disabled. The script runs inside DoModal, before its message
  // loop has handled anything, which is why it can only ask for the dialog to be closed and not
  // wait for it.
  BOOL OnInitDialog() override {
    BOOL result = Dlg::OnInitDialog();
    m_script(this->m_hWnd);
    return result;
  }

 private:
  std::function<void(HWND)> m_script;
};

bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }
bool On(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
// Sent, not posted: the dialog has dealt with the click when this returns, so the next line of a
// script can check its effect.
void Click(HWND dlg, int id) { SendMessage(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }
// Posted, not sent: the script is still inside OnInitDialog, so the command has to wait in the
// queue until initialisation has returned and the modal loop picks it up. DoModal then returns
// this id.
void Close(HWND dlg, int id) { PostMessage(dlg, WM_COMMAND, id, 0); }

class OptionsDialogs : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    static char empty_cmd[] = "";
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
    lstrcpy(szAppTitle, "Postbell");
    // This has to be the file that Settings writes and Ini() names, or Stored would look for the
    // dialogs' results in another one.
    SetAppProfileName("POSTBELL.INI");
    // Clears what an earlier test left, bMailActivation included; tests that need mail activation
    // set it themselves. Windows 3.1 is then the normal case, and the one test of older systems
    // clears that flag again.
    AppEnv = AppEnvRecord{};
    AppEnv.bWin31 = 1;
    ResetMailSession();
    szSpoolWndClass[0] = '\0';
    szLogonProfile[0] = '\0';
    logons = logoffs = 0;
    // Stands in for the mail system: it counts the call and hands back a non-zero session handle
    // with success, so the logon code goes on as after a real logon.
    MapiFns.MAPILogon = [](ULONG_PTR, char*, char*, FLAGS, ULONG, LPLHANDLE session) -> ULONG {
      ++logons;
      *session = 7;
      return SUCCESS_SUCCESS;
    };
    MapiFns.MAPILogoff = [](LHANDLE, ULONG_PTR, FLAGS, ULONG) -> ULONG {
      ++logoffs;
      return SUCCESS_SUCCESS;
    };
    pb::headless::ClearMessageBoxes();
  }
  // Takes the counting stubs out of the table, so that they do not stay in place for whatever runs
  // next in this program.
  void TearDown() override { MapiFns = MapiFunctions{}; }

  // The settings file holds keys; the settings in memory are loaded from it.
  void Settings(const std::string& keys) {
    // Opening with "w" empties the file, so keys that a test does not name are absent and take
    // their defaults when loaded. Each key in the argument needs its own line end.
    std::FILE* f = std::fopen(Ini().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "[Post Bell]\n%s", keys.c_str());
    std::fclose(f);
    PrivateProfile profile("POSTBELL.INI");
    // Cleared before loading, so that no value set in memory by an earlier test or dialog can pass
    // for one read from the file.
    AppSettings = AppSettingsRecord{};
    LoadSettings(profile, 0);
  }
  std::string Ini() const { return desktop.WinDir() + "/POSTBELL.INI"; }
  // Reads from the profile, not from AppSettings, so a test can tell what was written from what is
  // in memory. The default text keeps a missing key apart from a stored 0 or an empty value.
  static std::string Stored(const char* key) {
    return AppProfile().GetProfileString(szSettingsSection, key, "(absent)");
  }
};

TEST_F(OptionsDialogs, BeforeWindows31WaitQuietStaysOnTopIsOffAndDisabledAndOkWritesZero) {
  Settings("QuietOnTop=1\n");
  AppEnv.bWin31 = 0;
  Scripted<CConfigDlg> dlg([](HWND d) {
    EXPECT_FALSE(On(d, IDC_CFG_QUIET_ON_TOP));
    EXPECT_FALSE(Enabled(d, IDC_CFG_QUIET_ON_TOP));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_CFG_USE_TRAY)));
    EXPECT_FALSE(Enabled(d, IDC_CFG_USE_TRAY));
    Close(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(AppSettings.QuietOnTop, 0);
  EXPECT_EQ(Stored("QuietOnTop"), "0");
}

// Both runs start with NoFocus at 1. The first click on it is dropped by Cancel, so the second
// run's click again turns 1 into 0, and this time OK keeps it. IgnoreStartupMsgs goes from 0 to 1
// in the file only; the copy in memory stays 0.
TEST_F(OptionsDialogs, IgnoreStartupMessagesIsWrittenButNotTakenInThisRunAndCancelChangesNothing) {
  Settings("IgnoreStartupMsgs=0\nNoFocus=1\n");
  Scripted<CConfigDlg> cancel([](HWND d) {
    Click(d, IDC_CFG_NO_FOCUS);
    Close(d, IDCANCEL);
  });
  ASSERT_EQ(cancel.DoModal(), IDCANCEL);
  EXPECT_EQ(AppSettings.NoFocus, 1);
  EXPECT_EQ(Stored("NoFocus"), "1");

  Scripted<CConfigDlg> ok([](HWND d) {
    Click(d, IDC_CFG_IGNORE_STARTUP);
    Click(d, IDC_CFG_NO_FOCUS);
    Click(d, IDC_CFG_DEFAULT_WAIT);
    Close(d, IDOK);
  });
  ASSERT_EQ(ok.DoModal(), IDOK);
  EXPECT_EQ(Stored("IgnoreStartupMsgs"), "1");
  EXPECT_EQ(AppSettings.IgnoreStartupMsgs, 0) << "taken at the next start";
  EXPECT_EQ(AppSettings.NoFocus, 0);
  // The setting holds the control id of the chosen button itself, so renumbering that resource id
  // changes what the stored value means.
  EXPECT_EQ(AppSettings.DefaultButton, IDC_CFG_DEFAULT_WAIT);
}

TEST_F(OptionsDialogs, IntervalValuesFollowTheModeAndTheOtherModesValueStays) {
  Settings("AlertMinutes=5 min\n");
  hMainWnd = nullptr;
  Scripted<CTimeIntervalDlg> seconds([](HWND d) {
    // The number goes in before the mode is clicked, so the test also relies on the mode click
    // leaving the typed text alone.
    SetDlgItemText(d, IDC_TIME_VALUE, "59");
    Click(d, IDC_TIME_SECONDS);
    Close(d, IDOK);
  });
  ASSERT_EQ(seconds.DoModal(), IDOK);
  EXPECT_EQ(AppSettings.bAlertInSeconds, 1);
  EXPECT_EQ(AppSettings.nAlertSeconds, 59);
  EXPECT_EQ(AppSettings.nCheckTicks, 1);
  EXPECT_EQ(AppSettings.nAlertMinutes, 5) << "the minutes value stays";
  EXPECT_EQ(Stored("AlertMinutes"), "59 sec");

  Scripted<CTimeIntervalDlg> minutes([](HWND d) {
    // The first run left the seconds mode on, so the dialog opens with 59 and not with the 5
    // minutes still kept beside it.
    EXPECT_EQ(GetDlgItemInt(d, IDC_TIME_VALUE, nullptr, FALSE), 59u);
    SetDlgItemText(d, IDC_TIME_VALUE, "16383");
    Click(d, IDC_TIME_MINUTES);
    Close(d, IDOK);
  });
  ASSERT_EQ(minutes.DoModal(), IDOK);
  // A minute counts as two ticks: 16383 * 2 = 32766. One minute more would give 32768, past the
  // 32767 that a signed 16-bit count can hold.
  EXPECT_EQ(AppSettings.nCheckTicks, 32766) << "the largest count that fits";
  EXPECT_EQ(AppSettings.nAlertSeconds, 59);
  EXPECT_EQ(Stored("AlertMinutes"), "16383 min");
}

TEST_F(OptionsDialogs, WithoutMailActivationPostbellChecksEvenAfterCancel) {
  Settings("AlwaysLogged=0\n");
  Scripted<CLoginDlg> dlg([](HWND d) {
    EXPECT_FALSE(Enabled(d, IDC_LOGIN_PGM_CHECK));
    EXPECT_TRUE(On(d, IDC_LOGIN_SELF_CHECK));
    EXPECT_FALSE(Enabled(d, IDC_LOGIN_PROFILE)) << "no profile in use";
    EXPECT_FALSE(Enabled(d, IDC_LOGIN_FROM)) << "Log In Only is off";
    Click(d, IDC_LOGIN_WORKDAY_ONLY);
    for (int id : {IDC_LOGIN_WEEKDAYS, IDC_LOGIN_WEEKENDS, IDC_LOGIN_FROM, IDC_LOGIN_TO, IDC_LOGIN_FROM_LABEL,
                   IDC_LOGIN_TO_LABEL, IDC_LOGIN_FROM_PM, IDC_LOGIN_TO_PM})
      EXPECT_TRUE(Enabled(d, id)) << id;
    Close(d, IDCANCEL);
  });
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  // The file says 0 and the dialog was cancelled, yet memory now holds 1: without mail activation
  // the dialog corrects the setting outside its OK path, and does not write the correction to the
  // file.
  EXPECT_EQ(AppSettings.AlwaysLogged, 1);
  EXPECT_EQ(Stored("AlwaysLogged"), "0");
}

TEST_F(OptionsDialogs, ChangingTheLoginMethodLogsOffOrOnAtOnceUnlessTheWorkDayDecides) {
  AppEnv.bMailActivation = 1;
  Settings("AlwaysLogged=1\nWorkdayOnly=0\n");
  // There has to be a session before the dialog can end one. This logon goes through the stub too,
  // so the count is zeroed after it.
  ASSERT_EQ(MailLogon(), SUCCESS_SUCCESS);
  logons = 0;
  Scripted<CLoginDlg> to_pgm([](HWND d) {
    Click(d, IDC_LOGIN_PGM_CHECK);
    Close(d, IDOK);
  });
  ASSERT_EQ(to_pgm.DoModal(), IDOK);
  EXPECT_EQ(logoffs, 1);
  EXPECT_EQ(bLoggedOn, 0);
  EXPECT_EQ(Stored("AlwaysLogged"), "0");

  Scripted<CLoginDlg> back_in_workday([](HWND d) {
    EXPECT_TRUE(On(d, IDC_LOGIN_PGM_CHECK));
    Click(d, IDC_LOGIN_SELF_CHECK);
    Click(d, IDC_LOGIN_WORKDAY_ONLY);
    Close(d, IDOK);
  });
  ASSERT_EQ(back_in_workday.DoModal(), IDOK);
  EXPECT_EQ(logons, 0) << "the next check's policy decides";
  EXPECT_EQ(AppSettings.WorkdayOnly, 1);

  // Only memory is set back, so that the third run again changes the method from 0 to 1.
  // WorkdayOnly is still 1 from the second run, so the same click now clears it, and the dialog
  // logs on at once.
  AppSettings.AlwaysLogged = 0;
  Scripted<CLoginDlg> back([](HWND d) {
    Click(d, IDC_LOGIN_SELF_CHECK);
    Click(d, IDC_LOGIN_WORKDAY_ONLY);
    Close(d, IDOK);
  });
  ASSERT_EQ(back.DoModal(), IDOK);
  EXPECT_EQ(logons, 1);
  EXPECT_EQ(bLoggedOn, 1);
  EXPECT_EQ(Stored("WorkdayOnly"), "0");
}

TEST_F(OptionsDialogs, ANewWorkDayIsTakenByTheNextCheck) {
  AppEnv.bMailActivation = 1;
  Settings("AlwaysLogged=1\nWorkdayOnly=0\nWeekdays=0\nWeekends=0\n");
  ASSERT_EQ(ApplyLogonPolicy(), 1);
  ASSERT_EQ(bLoggedOn, 1);
  // The desktop's clock stands at 9:00, outside a day of one minute at
  // midnight.
  Scripted<CLoginDlg> dlg([](HWND d) {
    Click(d, IDC_LOGIN_WORKDAY_ONLY);
    Click(d, IDC_LOGIN_WEEKDAYS);
    Click(d, IDC_LOGIN_WEEKENDS);
    SetDlgItemText(d, IDC_LOGIN_FROM, "0:00");
    SetDlgItemText(d, IDC_LOGIN_TO, "0:01");
    Close(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // With both flags on, the day of the week cannot matter; only the hours keep 9:00 out of the
  // work day.
  ASSERT_EQ(AppSettings.Weekdays + AppSettings.Weekends, 2) << "every day counts";
  EXPECT_EQ(bLoggedOn, 1) << "the dialog itself does not log off";
  EXPECT_EQ(ApplyLogonPolicy(), 0);
  EXPECT_EQ(bLoggedOn, 0);
  EXPECT_EQ(logoffs, 1);
  EXPECT_EQ(Stored("DayEnds"), "0:01");
}

// IsDayTimeText is static, so no dialog is opened. An hour alone will do, from 0 to 23; after a
// colon there must be minutes below 60. Spaces around the text and a p or PM ending pass, but
// nothing may follow the ending.
TEST_F(OptionsDialogs, DayTimeTextForms) {
  struct Row {
    const char* text;
    bool ok;
  } rows[] = {{"9", true},      {"09:05", true}, {" 17:30 ", true}, {"5:30p", true},  {"5:30 PM", true},
              {"23:59", true},  {"0", true},     {"24", false},     {"25:70", false}, {"8:60", false},
              {"", false},      {"  ", false},   {"p", false},      {"-1", false},    {"8:", false},
              {"123", false},   {"8:5x", false}, {"8.30", false},   {"5:30pmx", false}};
  for (const Row& r : rows) EXPECT_EQ(CLoginDlg::IsDayTimeText(r.text), r.ok) << '"' << r.text << '"';
}

TEST_F(OptionsDialogs, SetupKeepsAStoredAlwaysLoggedAndUninstallLeavesItAsItIs) {
  Settings("AlwaysLogged=1\n");
  lstrcpy(szModulePath, (desktop.Root() + "/postbell").c_str());
  Scripted<CSetupDlg> setup([](HWND d) { Close(d, IDOK); });
  pb::headless::SetDefaultMessageBoxAnswer(IDOK);
  ASSERT_EQ(setup.DoModal(), IDOK);
  EXPECT_EQ(AppEnv.bMailActivation, 1);
  EXPECT_EQ(AppSettings.AlwaysLogged, 1);

  // Setup left 1 here. Setting 0 by hand makes it visible if uninstalling were to change the
  // value.
  AppSettings.AlwaysLogged = 0;
  Scripted<CUninstallDlg> uninstall([](HWND d) { Close(d, IDOK); });
  ASSERT_EQ(uninstall.DoModal(), IDOK);
  EXPECT_EQ(AppEnv.bMailActivation, 0);
  EXPECT_EQ(AppSettings.AlwaysLogged, 0);
  // One box from each dialog, in the order they ran, so index 1 is the one that uninstalling
  // showed.
  ASSERT_EQ(pb::headless::MessageBoxes().size(), 2u);
  EXPECT_EQ(pb::headless::MessageBoxes()[1].caption, "Uninstall");
  EXPECT_EQ(pb::headless::MessageBoxes()[1].flags & MB_ICONINFORMATION, unsigned(MB_ICONINFORMATION));
}

}  // namespace
