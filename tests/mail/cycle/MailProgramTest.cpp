// The mail-program launcher's locate dialog for a missing program, still on
// the stand-in window manager (its open-file dialog is scripted there); the
// rest of the launcher is tested on the real window core in tests/app.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CycleFixture.h"
#include "app/MailProgram.h"
#include "win/windows.h"

namespace {

class MailProgramTest : public CycleFixture {
 protected:
  void SetUp() override {
    CycleFixture::SetUp();
    SetAppProfileName("POSTBELL.INI");
    getcwd(cwd_, sizeof cwd_);
    // Time passes while the launcher waits: an armed timer 2 ticks once
    // per round of its search for the window.
    fake::U().idle = [this] {
      if (fake::U().searches == searched_) return;
      searched_ = fake::U().searches;
      ++idles_;
      if (window_after_idles_ && idles_ == window_after_idles_)
        fake::AddWindow("MS Mail Appframe", "Microsoft Mail");
      if (fake::U().timers.count(kWaitTimerId)) PostMessage(hMainWnd, WM_TIMER, kWaitTimerId, 0);
    };
  }
  void TearDown() override {
    chdir(cwd_);
    CycleFixture::TearDown();
  }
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

  char cwd_[4096] = "";
  int idles_ = 0;
  int searched_ = 0;
  int window_after_idles_ = 0;
  std::string count_file_;
};

TEST_F(MailProgramTest, MissingProgramOffersTheLocateDialogForTheClientInUse) {
  struct Case {
    int outlook, exchange, mail32;
    const char* offered;
  };
  for (const Case& c : {Case{1, 1, 0, "Outlook.exe"}, Case{0, 1, 1, "Exchng.exe"}, Case{0, 0, 1, "MSMail32.EXE"},
                        Case{0, 0, 0, "MSMail.EXE"}}) {
    AppEnv.bOutlook = static_cast<int16_t>(c.outlook);
    AppEnv.bExchange = static_cast<int16_t>(c.exchange);
    AppEnv.bMail32 = static_cast<int16_t>(c.mail32);
    SetProgram(desktop.Root() + "/no/such/msmail.exe");
    fake::U().boxes.clear();
    HWND hwnd = nullptr;
    int twice = 0;
    int r = RunMailProgram(nullptr, &hwnd, &twice);
    EXPECT_TRUE(r == 2 || r == 3) << r;  // cancelled: the start's error
    EXPECT_EQ(fake::U().ofn_file_in, c.offered);
    ASSERT_EQ(fake::U().boxes.size(), 1u);
    EXPECT_EQ(fake::U().boxes[0].text, "Could not run Mail.\nPress OK to locate Mail Executable file");
    EXPECT_EQ(fake::U().boxes[0].caption, "(null)");
  }
  char windir[260];
  GetWindowsDirectory(windir, sizeof windir);
  EXPECT_EQ(fake::U().ofn_initial_dir, windir);
  EXPECT_EQ(fake::U().ofn_title, "Please locate your mail program");
  EXPECT_EQ(fake::U().ofn_flags, DWORD(0x1804));
  EXPECT_EQ(fake::U().ofn_def_ext, "exe");
  EXPECT_EQ(Profile("MailNotOnPath"), -1) << "nothing written on cancel";
}

TEST_F(MailProgramTest, ChosenProgramIsStoredAndStartedAtOnce) {
  SetProgram("/no/such/msmail.exe");
  // The first choice is missing as well: asked again, then a real one.
  std::string good = CountingProgram();
  std::string script = good.substr(std::string("/bin/sh ").size());
  fake::U().ofn_choices = {desktop.Root() + "/also/missing.exe", script};
  window_after_idles_ = 1;
  // The chosen file is started as it stands: make it a program. It notes
  // the folder it runs in before it counts its start.
  std::string its_folder = desktop.Root() + "/its_folder";
  std::ofstream(script) << "#!/bin/sh\npwd > " << its_folder << "\necho started >> " << count_file_ << "\n";
  chmod(script.c_str(), 0755);
  HWND hwnd = nullptr;
  int twice = 0;
  EXPECT_GT(RunMailProgram(nullptr, &hwnd, &twice), 32);
  EXPECT_NE(hwnd, nullptr);
  EXPECT_EQ(fake::U().ofn_calls, 2);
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

}  // namespace
