// Real postbell processes on a headless desktop and a real Maildir: the
// unread count in the caption, a message read elsewhere, the second copy's
// commands, the single instance, and a logon that cannot succeed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using e2e::ListedWindow;
using pb::test::Process;

namespace {

class PostbellE2E : public e2e::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    // Checks every five seconds, no Setup offer.
    WriteSettings("AlertMinutes=5 sec\n");
  }

  void WriteSettings(const std::string& keys) {
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\n" << keys;
  }
  void AddMessage(int n) {
    e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n);
  }
  // As a mail client marks a message read.
  void MarkRead(int n) {
    std::string name = "1798000000.M" + std::to_string(n) + ".host";
    fs::rename(maildir_ + "/new/" + name, maildir_ + "/cur/" + name + ":2,S");
  }

  Process& Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const std::string& program = "") {
    return Spawn(args, env, program);
  }

  static std::vector<ListedWindow> List() { return e2e::ListWindows(); }
  static ListedWindow Main() {
    for (const ListedWindow& w : List())
      if (w.cls == "Postbell") return w;
    return {};
  }
  std::string Setting(const char* key) {
    char buf[260] = "";
    std::ifstream in(desktop_.WinDir() + "/POSTBELL.INI");
    std::string line, want = std::string(key) + "=";
    while (std::getline(in, line))
      if (line.rfind(want, 0) == 0) return line.substr(want.size());
    (void)buf;
    return "(absent)";
  }
  static std::string MainTitle() { return e2e::MainTitle(); }
  static bool WaitTitle(const std::string& title, int seconds = 60) {
    return e2e::WaitTitle(title, seconds);
  }
  static bool Alive(const Process& p) { return kill(p.pid, 0) == 0 && waitpid(p.pid, nullptr, WNOHANG) == 0; }

  pb::test::Watchdog watchdog_{280, "postbell end-to-end test"};
};

TEST_F(PostbellE2E, CaptionCountsUnreadAndFollowsAMessageReadElsewhere) {
  for (int n = 1; n <= 3; ++n) AddMessage(n);
  // Only the first -p is read; every password argument is wiped, the
  // text after a blank and the argument after a bare -p included.
  Process& first = Start({"-ps3cr3t", "-p", "t0p", "-Pm0re w0rd"});
  ASSERT_TRUE(WaitTitle("Postbell - 3 Unread")) << MainTitle() << "\n" << first.Stderr();
  // The password was read and is gone from what the process list shows.
  std::ifstream cmdline("/proc/" + std::to_string(first.pid) + "/cmdline", std::ios::binary);
  std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
  for (const char* secret : {"s3cr3t", "t0p", "m0re", "w0rd"}) EXPECT_EQ(args.find(secret), std::string::npos) << secret;
  EXPECT_NE(args.find("-p"), std::string::npos);
  EXPECT_EQ(first.Stderr().find("s3cr3t"), std::string::npos) << "never logged";
  MarkRead(2);
  EXPECT_TRUE(WaitTitle("Postbell - 2 Unread")) << MainTitle();
  // The scans only peek: the other messages are still unread in the store.
  EXPECT_TRUE(fs::exists(maildir_ + "/new/1798000000.M1.host"));
  EXPECT_TRUE(fs::exists(maildir_ + "/new/1798000000.M3.host"));
}

TEST_F(PostbellE2E, SecondCopyWithNewMailMakesTheFirstCheckAtOnceAndEnds) {
  WriteSettings("AlertMinutes=10 min\n");  // no regular check during the test
  AddMessage(1);
  Process& first = Start({});
  ASSERT_TRUE(WaitTitle("Postbell - 1 Unread"));
  ASSERT_TRUE(e2e::CheckNowScans(first)) << first.Stderr();
  AddMessage(2);
  Process& second = Start({"-d", "NewMail"});
  EXPECT_EQ(pb::test::WaitExit(&second, 30), 0);
  // Long before the ten minutes (generous for a loaded machine, where the
  // command might still meet the start phase and wait for the next tick).
  EXPECT_TRUE(WaitTitle("Postbell - 2 Unread", 45)) << MainTitle();
}

TEST_F(PostbellE2E, ExitFromTheMailClientClosesTheFirstOnlyWithMailExit) {
  AddMessage(1);
  // The running copy confirms its own close with OK.
  Process& first = Start({}, {"POSTBELL_MSGBOX_DEFAULT=ok"});
  ASSERT_TRUE(WaitTitle("Postbell - 1 Unread"));

  Process& ignored = Start({"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&ignored, 30), 0);
  // A later positive sign: a Check Now sent after the exit is answered.
  ASSERT_TRUE(e2e::CheckNowScans(first)) << first.Stderr();
  EXPECT_TRUE(Alive(first)) << "closed although MailExit is 0\n" << first.Stderr() << ignored.Stderr();

  WriteSettings("AlertMinutes=5 sec\nMailExit=1\n");
  Process& closer = Start({"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&closer, 30), 0);
  EXPECT_GE(pb::test::WaitExit(&first, 60), 0) << "the first copy did not end";
}

TEST_F(PostbellE2E, PlainSecondStartBringsTheFirstForwardButDllEventsDoNot) {
  WriteSettings("AlertMinutes=5 sec\nHide=1\n");
  AddMessage(1);
  Process& first = Start({});
  ASSERT_TRUE(WaitTitle("Postbell - 1 Unread"));
  auto visible = [] {
    for (const ListedWindow& w : List())
      if (w.cls == "Postbell") return w.visible;
    return false;
  };
  EXPECT_FALSE(visible()) << "Hide=1 hides the main window at start";
  // Events from the New-Mail DLL never bring it forward.
  for (const char* event : {"Startup", "NewMail"}) {
    Process& quiet = Start({"-d", event});
    EXPECT_EQ(pb::test::WaitExit(&quiet, 30), 0) << event;
  }
  // A later positive sign: a Check Now sent after the events is answered.
  ASSERT_TRUE(e2e::CheckNowScans(first)) << first.Stderr();
  EXPECT_FALSE(visible()) << "brought forward by a -d event";
  Process& second = Start({});
  EXPECT_EQ(pb::test::WaitExit(&second, 30), 0);
  bool shown = false;
  for (int i = 0; i < 50 && !shown; ++i) {
    shown = visible();
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(Alive(first));
}

TEST_F(PostbellE2E, NoLogonPossibleShowsTheMessageAndEnds) {
  // A copy of the program in a folder without MAPI.DLL, and a profile that
  // the real MAPI.DLL does not know.
  std::string lonely = desktop_.Root() + "/lonely";
  fs::create_directories(lonely);
  fs::copy_file(pb::test::BinDir() + "/postbell", lonely + "/postbell");
  struct Case {
    std::string program;
    std::vector<std::string> args;
  };
  for (const Case& c : {Case{lonely + "/postbell", {}}, Case{"", {"-uNoSuchProfile"}}}) {
    Process& p = Start(c.args, {"POSTBELL_MSGBOX_DEFAULT=ok"}, c.program);
    if (!c.args.empty()) {
      // Simple MAPI asks for the unknown profile's sign-in: the user cancels.
      bool asked = false;
      for (int i = 0; i < 100 && !asked; ++i) {
        for (const ListedWindow& w : List()) asked = asked || w.title == "Mail Sign In";
        if (!asked) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      ASSERT_TRUE(asked) << p.Stderr();
      pb::test::RunDesktopctl({"key", "Mail Sign In", "escape"});
    }
    // A failed start says so in its exit status (it was 0, as for an Exit).
    EXPECT_EQ(pb::test::WaitExit(&p, 60), 1) << p.Stderr();
    std::string err = p.Stderr();
    EXPECT_NE(err.find("Post Bell could not log in to Mail."), std::string::npos) << err;
    EXPECT_EQ(err.find("Stop Post Bell notification?"), std::string::npos) << "no exit question";
  }
}

TEST_F(PostbellE2E, MainWindowTakesItsSizeFromTheDialogUnitsAndWarnsWhenAllNotificationIsOff) {
  WriteSettings("AlertMinutes=5 sec\nSoundFileName=0\nPopup=No\nAlwaysOnTop=0\n");
  Process& first = Start({}, {"POSTBELL_MSGBOX_DEFAULT=ok"});
  ASSERT_TRUE(WaitTitle("Postbell"));
  ListedWindow w = Main();
  // Dialog base units of 6 x 13: x = 15 bx, y = 60 by / 8, width = 197 bx / 4,
  // height = 19 text lines.
  EXPECT_EQ(w.x, 90);
  EXPECT_EQ(w.y, 97);
  EXPECT_EQ(w.width, 295);
  EXPECT_EQ(w.height % 19, 0) << w.height;
  std::string err = first.Stderr();
  size_t at = err.find("You have disabled all notification!");
  EXPECT_NE(at, std::string::npos) << err;
  EXPECT_EQ(err.find("You have disabled all notification!", at + 1), std::string::npos) << "once";
}

TEST_F(PostbellE2E, MinimisedStartPutsTheIconAtItsSavedPlace) {
  WriteSettings("AlertMinutes=5 sec\nIconPosition=10 20 42 52\n");
  Start({}, {"POSTBELL_SHOWCMD=7"});
  ASSERT_TRUE(WaitTitle("Postbell"));
  ListedWindow w = Main();
  EXPECT_TRUE(w.iconic);
  // The desktop lists an icon with the room of its title under it: the
  // 32-pixel icon at left 20, top 10 stands centred in that cell.
  EXPECT_EQ(w.y, 10);
  EXPECT_EQ(w.x + w.width / 2, 20 + 32 / 2) << w.x << " " << w.width;
}

TEST_F(PostbellE2E, ExitWithoutARunningCopyStartsNothing) {
  fs::remove(desktop_.WinDir() + "/POSTBELL.INI");
  Process& p = Start({"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&p, 30), 0);
  EXPECT_TRUE(List().empty());
  EXPECT_FALSE(fs::exists(desktop_.WinDir() + "/POSTBELL.INI")) << "nothing written";
}

TEST_F(PostbellE2E, ExchangeDefaultProfileReplacesTheStoredOneAndLogsOn) {
  // MAPI.DLL of version 4 makes this the Exchange client's setting.
  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini")
      << "[Defaults]\nDefaultProfile=Work\n\n[Work]\nStore=" << maildir_ << "\n";
  WriteSettings("AlertMinutes=5 sec\nProfile=Old\n");
  AddMessage(1);
  // No MAILDIR: the store comes from the profile.
  Start({}, {"MAILDIR="});
  EXPECT_TRUE(WaitTitle("Postbell - 1 Unread")) << MainTitle();
  EXPECT_EQ(Setting("Profile"), "Work");
}

TEST_F(PostbellE2E, OldMapiOnWindows95AsksOnceWhetherTheClientIsMsMail32) {
  // A copy of the program beside a MAPI.DLL of version 3 (the old MAPI).
  std::string folder = desktop_.Root() + "/oldmapi";
  fs::create_directories(folder);
  fs::copy_file(pb::test::BinDir() + "/postbell", folder + "/postbell");
  fs::copy_file(std::string(PB_MAPI_COPIES) + "/v3/MAPI.DLL", folder + "/MAPI.DLL");
  AddMessage(1);
  Process& p = Start({}, {"POSTBELL_WINVER=3.95", "POSTBELL_MSGBOX_DEFAULT=yes"}, folder + "/postbell");
  EXPECT_TRUE(pb::test::WaitForFileText(desktop_.WinDir() + "/POSTBELL.INI", "Mail32=1", 60)) << p.Stderr();
  EXPECT_NE(p.Stderr().find("Is your mail program MSMAIL32.EXE?"), std::string::npos) << p.Stderr();
  // Microsoft Mail's logon then waits for its spooler; this test is done.
  pb::test::KillAndReap(&p);

  Process& again = Start({}, {"POSTBELL_WINVER=3.95", "POSTBELL_MSGBOX_DEFAULT=yes"}, folder + "/postbell");
  // The question comes before the main window is made: the window is the
  // later sign.
  bool made = false;
  for (int i = 0; i < 600 && !made; ++i) {
    for (const ListedWindow& w : List()) made = made || w.cls == "Postbell";
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(made) << again.Stderr();
  EXPECT_EQ(again.Stderr().find("MSMAIL32.EXE"), std::string::npos) << "asked again";
}

// SIGTERM, SIGHUP and SIGINT (the session ending, the terminal closed,
// Ctrl+C) killed the program past its close path: nothing was written and
// the mail session was not ended. Each now closes it as the end of the
// session does: no question, the settings of the close written, status 0.
TEST_F(PostbellE2E, SessionEndSignalsCloseThroughTheNormalPath) {
  AddMessage(1);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    WriteSettings("AlertMinutes=5 sec\nPopup=yes\n");
    Process& p = Start({});
    ASSERT_TRUE(WaitTitle("Postbell - 1 Unread")) << MainTitle() << "\n" << p.Stderr();
    EXPECT_EQ(Setting("AlwaysOnTop"), "(absent)") << "written only by the close";
    ASSERT_EQ(kill(p.pid, sig), 0);
    EXPECT_EQ(pb::test::WaitExit(&p, 30), 0) << "signal " << sig << "\n" << p.Stderr();
    EXPECT_EQ(Setting("AlwaysOnTop"), "1") << "signal " << sig;
    EXPECT_EQ(Setting("Popup"), "Yes") << "signal " << sig;
    EXPECT_EQ(p.Stderr().find("Stop Post Bell notification?"), std::string::npos) << "no exit question";
  }
}

}  // namespace
