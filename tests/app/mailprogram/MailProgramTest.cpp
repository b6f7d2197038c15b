// The mail-program launcher: finding the client's window, starting it and
// waiting on timer 2, locating a missing program in the open-file dialog,
// and the longer wait. It runs on the real window core:
// the client's windows are real windows of its class, timer 2 is a real
// timer of a main window that hands its ticks to the check cycle's timer
// handler, and time passes on the virtual clock while the launcher waits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/AppGlobals.h"
#include "app/MailProgram.h"
#include "app/NestedLoop.h"
#include "app/settings/AppSettings.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "mail/CheckCycle.h"
#include "win/commdlg.h"
#include "win/windows.h"

namespace {

constexpr char kMailClass[] = "MS Mail Appframe";
constexpr UINT kProbeTimerId = 77;  // the test's own timer: shows that time has passed
constexpr UINT kDialogTimerId = 78;  // answers the open-file dialog, one step at a time
constexpr char kLocateTitle[] = "Please locate your mail program";

class MailProgramTest : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    std::remove((desktop.WinDir() + "/POSTBELL.INI").c_str());
    SetAppProfileName("POSTBELL.INI");
    PrivateProfile profile("POSTBELL.INI");
    AppSettings = AppSettingsRecord{};
    LoadSettings(profile, 0);
    AppEnv = AppEnvRecord{};
    AppEnv.bWin31 = 1;
    lstrcpy(szMailWndClass, kMailClass);
    szSpoolWndClass[0] = '\0';
    bWaitExpired = 0;
    nWaitTicks = 0;
    NestedLoop::Reset();
    ResetCheckCycle();
    pb::headless::ClearMessageBoxes();
    // A box nobody scripted is answered at once instead of waiting for a user.
    pb::headless::SetDefaultMessageBoxAnswer(IDNO);
    getcwd(cwd_, sizeof cwd_);
    self_ = this;

    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "MailProgramTestMain";
    RegisterClass(&wc);
    WNDCLASS mail{};
    mail.lpfnWndProc = DefWindowProc;
    mail.lpszClassName = kMailClass;
    RegisterClass(&mail);
    hMainWnd = CreateWindowEx(0, "MailProgramTestMain", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                              200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hMainWnd, nullptr);
  }
  void TearDown() override {
    for (HWND w : made_) DestroyWindow(w);
    DestroyWindow(hMainWnd);
    hMainWnd = nullptr;
    pb::headless::SetDefaultMessageBoxAnswer(0);
    chdir(cwd_);
    self_ = nullptr;
  }

  // The main window: timer ticks go to the check cycle's handler, as the
  // main frame hands them on. The client's window appears at the wait tick
  // the test names.
  static LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_TIMER && self_) {
      UINT id = static_cast<UINT>(wparam);
      if (id == kProbeTimerId) {
        KillTimer(hwnd, kProbeTimerId);
        self_->probe_fired_ = true;
        return 0;
      }
      if (id == kDialogTimerId) {
        self_->DialogStep();
        return 0;
      }
      OnMainTimer(id);
      if (id == kWaitTimerId && ++self_->wait_ticks_seen_ == self_->window_after_ticks_)
        self_->AddWindow(kMailClass, "Microsoft Mail");
      return 0;
    }
    return DefWindowProc(hwnd, msg, wparam, lparam);
  }

  // What the open-file dialog showed as it came up, and how the test
  // answered it: the next of `choices_` typed into the file name, or Cancel
  // once they run out. One step per tick of the test's timer, which fires
  // only once the dialog has dealt with the step before.
  struct DialogSeen {
    std::string caption, file, folder;
    std::vector<std::string> files;  // the file list
    bool read_only_shown = true;
  };
  void DialogStep() {
    HWND dlg = FindWindow(nullptr, kLocateTitle);
    if (!dlg) return;
    if (dialogs_.empty() || dialogs_.back().first != dlg) {
      DialogSeen seen;
      char buf[1024] = "";
      GetWindowText(dlg, buf, sizeof buf);
      seen.caption = buf;
      GetDlgItemText(dlg, edt1, buf, sizeof buf);
      seen.file = buf;
      GetDlgItemText(dlg, stc1, buf, sizeof buf);
      seen.folder = buf;
      int n = static_cast<int>(SendDlgItemMessage(dlg, lst1, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char item[256] = "";
        SendDlgItemMessage(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        seen.files.push_back(item);
      }
      seen.read_only_shown = IsWindowVisible(GetDlgItem(dlg, chx1)) != FALSE;
      dialogs_.push_back({dlg, seen});
    }
    if (choices_.empty()) {
      PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    SetDlgItemText(dlg, edt1, choices_.front().c_str());
    choices_.erase(choices_.begin());
    PostMessage(dlg, WM_COMMAND, IDOK, 0);
  }
  void AnswerDialogs() { ASSERT_TRUE(SetTimer(hMainWnd, kDialogTimerId, 200, nullptr)); }

  HWND AddWindow(const char* cls, const char* title, bool visible = true) {
    HWND w = CreateWindowEx(0, cls, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 10, 10, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    if (w) made_.push_back(w);
    return w;
  }
  // Lets `ms` of virtual time pass, dispatching what comes meanwhile.
  void RunFor(UINT ms) {
    probe_fired_ = false;
    ASSERT_TRUE(SetTimer(hMainWnd, kProbeTimerId, ms, nullptr));
    MSG m;
    for (int guard = 0; guard < 100000 && !probe_fired_ && GetMessage(&m, nullptr, 0, 0) > 0; ++guard)
      DispatchMessage(&m);
    ASSERT_TRUE(probe_fired_);
  }
  static std::vector<pb::headless::MessageBoxRecord> Boxes() { return pb::headless::MessageBoxes(); }

  void SetProgram(const std::string& cmd) { lstrcpy(AppSettings.MailPgmName, cmd.c_str()); }
  // A program that notes each start in a file, one line per start.
  std::string CountingProgram() {
    std::string script = desktop.Root() + "/mail.sh";
    count_file_ = desktop.Root() + "/starts";
    std::ofstream(script) << "echo started >> " << count_file_ << "\n";
    return "/bin/sh " + script;
  }
  int Starts(int expect) {
    for (int i = 0; i < 200; ++i) {  // the started shells end in their own time
      std::ifstream in(count_file_);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      int n = 0;
      for (char c : all) n += c == '\n';
      if (n >= expect) return n;
      usleep(20000);
    }
    return -1;
  }
  static int Profile(const char* key) { return static_cast<int>(GetPrivateProfileInt("Post Bell", key, -1, "POSTBELL.INI")); }

  static inline MailProgramTest* self_ = nullptr;
  char cwd_[4096] = "";
  std::vector<HWND> made_;
  int wait_ticks_seen_ = 0;
  int window_after_ticks_ = 0;
  bool probe_fired_ = false;
  std::vector<std::pair<HWND, DialogSeen>> dialogs_;
  std::vector<std::string> choices_;
  std::string count_file_;
};

TEST_F(MailProgramTest, OnlyAVisibleTitledWindowOfTheClassCounts) {
  struct Case {
    const char* wanted;  // the class the settings name
    const char* cls;
    const char* title;
    bool visible;
    bool counts;
  };
  WNDCLASS spooler{};
  spooler.lpfnWndProc = DefWindowProc;
  spooler.lpszClassName = "MS Mail Spooler";
  RegisterClass(&spooler);
  const Case cases[] = {
      {kMailClass, kMailClass, "Microsoft Mail", true, true},
      {"ms mail APPFRAME", kMailClass, "Microsoft Mail", true, true},  // letter case ignored
      {kMailClass, kMailClass, "Microsoft Mail", false, false},
      {kMailClass, kMailClass, "", true, false},
      {kMailClass, "MS Mail Spooler", "Spooler", true, false},
  };
  for (const Case& c : cases) {
    lstrcpy(szMailWndClass, c.wanted);
    HWND w = AddWindow(c.cls, c.title, c.visible);
    ASSERT_NE(w, nullptr);
    HWND found = reinterpret_cast<HWND>(1);
    EXPECT_EQ(FindMailWindow(w, reinterpret_cast<LPARAM>(&found)), c.counts ? FALSE : TRUE) << c.cls << c.title;
    EXPECT_EQ(found, c.counts ? w : nullptr) << c.cls << c.title;
  }
}

TEST_F(MailProgramTest, RunningClientIsFoundAndNothingStarted) {
  HWND mail = AddWindow(kMailClass, "Microsoft Mail");
  AddWindow(kMailClass, "");  // an untitled one as well, the newest: skipped
  SetProgram(CountingProgram());
  HWND hwnd = nullptr;
  int twice = -1;
  EXPECT_EQ(RunMailProgram(nullptr, &hwnd, &twice), 33);
  EXPECT_EQ(hwnd, mail);
  EXPECT_EQ(twice, 0);
  usleep(100000);
  EXPECT_FALSE(std::ifstream(count_file_).good()) << "started although running";
}

TEST_F(MailProgramTest, SecurityStartsTheClientTwiceEvenWhenItRuns) {
  HWND mail = AddWindow(kMailClass, "Microsoft Mail");
  AppSettings.bMailSecurity = 1;
  SetProgram(CountingProgram());
  HWND hwnd = nullptr;
  int twice = 0;
  EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
  EXPECT_EQ(twice, 1);
  EXPECT_EQ(hwnd, mail);
  EXPECT_EQ(Starts(2), 2);
  // No wait in the two-step start: a whole wait period passes with no tick
  // of timer 2.
  RunFor(kWaitTimerMs + 1000);
  EXPECT_EQ(wait_ticks_seen_, 0) << "no wait in the two-step start";
}

TEST_F(MailProgramTest, StartsTheClientAndWaitsOnTimerTwoForItsWindow) {
  SetProgram(CountingProgram());
  window_after_ticks_ = 1;
  AppSettings.RunWaitTime = 2;
  nWaitTicks = 5;  // left by an earlier wait: this one counts from 0
  HWND hwnd = nullptr;
  int twice = 0;
  EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
  EXPECT_NE(hwnd, nullptr);
  EXPECT_EQ(hwnd, FindWindow(kMailClass, nullptr));
  EXPECT_EQ(nWaitTicks, 1);  // the tick that ran while the window came, of four
  RunFor(kWaitTimerMs + 1000);
  EXPECT_EQ(nWaitTicks, 2) << "the timer runs on until its own count ends";
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Starts(1), 1);
}

TEST_F(MailProgramTest, NoWindowWithinTheWaitAsksToWaitLongerAndYesAddsAMinute) {
  SetProgram(CountingProgram());
  AppSettings.RunWaitTime = 1;
  for (int answer : {IDYES, IDYES, IDNO}) {
    pb::headless::ScriptMessageBox("Could not run", answer);
    HWND hwnd = reinterpret_cast<HWND>(1);
    int twice = 0;
    EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_EQ(bWaitExpired, 1);
  }
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  const auto& box = boxes[0];
  EXPECT_EQ(box.text.rfind("Could not run /bin/sh ", 0), 0u) << box.text;
  EXPECT_NE(box.text.find("\n\nThe time that Postbell waits for Mail to start can be adjusted."), std::string::npos);
  EXPECT_EQ(box.flags, unsigned(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(boxes[2].answer, IDNO);
  // Two YES answers: from 1 to 3 minutes, in memory and in the file; the
  // waits were two, four and six ticks long.
  EXPECT_EQ(wait_ticks_seen_, 2 + 4 + 6);
  EXPECT_EQ(AppSettings.RunWaitTime, 3);
  EXPECT_EQ(Profile("RunWaitTime"), 3);
  EXPECT_EQ(Starts(3), 3);
}

TEST_F(MailProgramTest, MissingProgramOffersTheLocateDialogForTheClientInUse) {
  struct Case {
    int outlook, exchange, mail32;
    const char* offered;
  };
  // A program in the Windows directory, so that the dialog's list shows
  // which folder it opened in.
  std::ofstream(desktop.WinDir() + "/marker.exe") << "";
  AnswerDialogs();
  for (const Case& c : {Case{1, 1, 0, "Outlook.exe"}, Case{0, 1, 1, "Exchng.exe"}, Case{0, 0, 1, "MSMail32.EXE"},
                        Case{0, 0, 0, "MSMail.EXE"}}) {
    AppEnv.bOutlook = static_cast<int16_t>(c.outlook);
    AppEnv.bExchange = static_cast<int16_t>(c.exchange);
    AppEnv.bMail32 = static_cast<int16_t>(c.mail32);
    SetProgram(desktop.Root() + "/no/such/msmail.exe");
    pb::headless::ClearMessageBoxes();
    pb::headless::ScriptMessageBox("locate Mail Executable", IDOK);
    dialogs_.clear();
    HWND hwnd = nullptr;
    int twice = 0;
    int r = RunMailProgram(nullptr, &hwnd, &twice);
    EXPECT_TRUE(r == 2 || r == 3) << r;  // cancelled: the start's error
    ASSERT_EQ(dialogs_.size(), 1u) << c.offered;
    EXPECT_EQ(dialogs_[0].second.file, c.offered);
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not run Mail.\nPress OK to locate Mail Executable file");
    EXPECT_EQ(boxes[0].caption, "Error") << "no caption given: the box's own";
  }
  char windir[260];
  GetWindowsDirectory(windir, sizeof windir);
  const DialogSeen& seen = dialogs_[0].second;
  // The folder label is shortened to fit; the list shows the folder's files.
  std::string last = "/" + std::filesystem::path(windir).filename().string();
  EXPECT_EQ(seen.folder.substr(seen.folder.size() - std::min(seen.folder.size(), last.size())), last) << seen.folder;
  EXPECT_NE(std::find(seen.files.begin(), seen.files.end(), "marker.exe"), seen.files.end());
  EXPECT_EQ(seen.caption, kLocateTitle);
  EXPECT_FALSE(seen.read_only_shown);
  EXPECT_EQ(Profile("MailNotOnPath"), -1) << "nothing written on cancel";
}

TEST_F(MailProgramTest, ChosenProgramIsStoredAndStartedAtOnce) {
  SetProgram("/no/such/msmail.exe");
  // The first choice is missing as well: asked again, then a real one,
  // typed without its extension.
  std::string script = desktop.Root() + "/mailprog.exe";
  count_file_ = desktop.Root() + "/starts";
  choices_ = {desktop.Root() + "/also/missing.exe", desktop.Root() + "/mailprog"};
  window_after_ticks_ = 1;
  pb::headless::ScriptMessageBox("locate Mail Executable", IDOK);
  pb::headless::ScriptMessageBox("missing.exe", IDOK);
  AnswerDialogs();
  // The chosen file is started as it stands: make it a program. It notes
  // the folder it runs in before it counts its start.
  std::string its_folder = desktop.Root() + "/its_folder";
  std::ofstream(script) << "#!/bin/sh\npwd > " << its_folder << "\necho started >> " << count_file_ << "\n";
  chmod(script.c_str(), 0755);
  HWND hwnd = nullptr;
  int twice = 0;
  EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
  EXPECT_NE(hwnd, nullptr);
  EXPECT_TRUE(choices_.empty()) << "both choices given";
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("missing.exe"), std::string::npos) << boxes[1].text;
  EXPECT_STREQ(AppSettings.MailPgmName, script.c_str());
  EXPECT_EQ(AppSettings.MailNotOnPath, 1);
  EXPECT_EQ(Profile("MailNotOnPath"), 1);
  char stored[260];
  GetPrivateProfileString("Post Bell", "MailPgmName", "", stored, sizeof stored, "POSTBELL.INI");
  EXPECT_EQ(script, stored);
  EXPECT_EQ(Starts(1), 1);
  // With MailNotOnPath the mail program starts in its own folder; the
  // notifier stays in its folder, where its relative paths point.
  char now[4096];
  getcwd(now, sizeof now);
  EXPECT_STREQ(now, cwd_);
  std::ifstream in(its_folder);
  std::string ran_in;
  std::getline(in, ran_in);
  EXPECT_EQ(ran_in, std::filesystem::canonical(desktop.Root()).string());
}

TEST_F(MailProgramTest, PendingQuitEndsTheWait) {
  SetProgram(CountingProgram());
  PostMessage(nullptr, WM_QUIT, 0, 0);
  HWND hwnd = reinterpret_cast<HWND>(1);
  int twice = 0;
  EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
  EXPECT_EQ(hwnd, nullptr);
  EXPECT_EQ(bWaitExpired, 0);
  EXPECT_EQ(wait_ticks_seen_, 0);
  // The quit stays queued, once.
  MSG m;
  int quits = 0;
  for (int guard = 0; guard < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) quits += m.message == WM_QUIT;
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Starts(1), 1);
}

}  // namespace
