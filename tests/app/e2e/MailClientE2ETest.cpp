// The notifier and a stand-in for the mail client on a headless desktop:
// the custom-command entry makes the mail client's start start Postbell,
// its new-mail event make the running Postbell check at once and its exit
// close it; the start-up check offers Setup once, repairs a moved program
// and drops an entry whose DLL is missing; an identifier from the mail
// client stays inert.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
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
using pb::test::Process;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class MailClientE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    maildir_ = desktop_.Root() + "/Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
    WriteSettings("Setup=1\n");
  }
  void TearDown() override {
    // Postbell copies the stand-in started are not ours to track by Spawn.
    for (pid_t pid : PostbellPids()) kill(pid, SIGKILL);
    for (Process& p : started_) pb::test::KillAndReap(&p);
  }

  // The mail client's window class, so that the reduced check sees it; ten
  // minutes between checks, so that only the mail client's events check.
  void WriteSettings(const std::string& keys) {
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI")
        << "[Post Bell]\nMailWndClass=MS Mail Appframe\nAlertMinutes=10 min\n" << keys;
  }
  void WriteEntry(const std::string& program) {
    std::string dir = program.substr(0, program.rfind('/') + 1);
    std::ofstream(MailIni()) << "[Custom Commands]\nOther=3.0;;;;/nowhere/OTHER.DLL;/nowhere/other;1;;\n"
                             << "Postbell=3.0;;;;" << dir << "PBELL.DLL;" << program << ";0110000000000000;;\n";
  }
  std::string MailIni() const { return desktop_.WinDir() + "/MSMAIL.INI"; }
  void AddMessage(int n) { e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n); }

  std::vector<std::string> Env(const std::vector<std::string>& more = {}) const {
    std::vector<std::string> env = {"MAILDIR=" + maildir_, "POSTBELL_ECHO=1", "POSTBELL_MSGBOX_DEFAULT=ok"};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  Process& Start(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}) {
    started_.push_back(pb::test::Spawn(program, args, Env(env), desktop_.Root()));
    return started_.back();
  }
  Process& StartMail(const std::vector<std::string>& args = {}) {
    return Start(std::string(PB_TESTS_DIR) + "/mail_standin", args);
  }
  Process& StartPostbell(const std::string& program = pb::test::BinDir() + "/postbell") {
    return Start(program, {});
  }
  static void Click(const std::string& window, int id) {
    pb::test::CommandResult r = pb::test::RunDesktopctl({"click", window, std::to_string(id)});
    EXPECT_EQ(r.status, 0) << r.err;
  }
  // The processes owning a "Postbell" main window, from desktopctl list.
  static std::vector<pid_t> PostbellPids() {
    std::vector<pid_t> pids;
    std::istringstream lines(pb::test::RunDesktopctl({"list"}).out);
    std::string line;
    while (std::getline(lines, line)) {
      std::vector<std::string> f;
      std::string field;
      std::istringstream fields(line);
      while (std::getline(fields, field, '\t')) f.push_back(field);
      if (f.size() >= 3 && f[2] == "Postbell") pids.push_back(std::stoi(f[1]));
    }
    return pids;
  }
  static bool WaitNoPostbell(int seconds) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (PostbellPids().empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static bool HasWindowTitled(const std::string& title) {
    for (const e2e::ListedWindow& w : e2e::ListWindows())
      if (w.title == title) return true;
    return false;
  }
  // Waits until `count` windows carry the title.
  static bool WaitWindowsTitled(const std::string& title, size_t count, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      size_t n = 0;
      for (const e2e::ListedWindow& w : e2e::ListWindows()) n += w.title == title ? 1 : 0;
      if (n >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The store watchers among the children of pid.
  static std::vector<pid_t> WatchersOf(pid_t parent) { return pb::test::ChildrenNamed(parent, "postbell-watch"); }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{280, "mail client end-to-end test"};
  std::string maildir_;
  std::deque<Process> started_;
};

TEST_F(MailClientE2E, MailClientStartStartsPostbellItsNewMailChecksAtOnceItsExitClosesIt) {
  // Watch=0: only the mail client's new-mail event can find the second
  // message. With the store watcher on, the watcher could count it first,
  // and the event's own copy, still starting, would then come after the
  // exit and the end of the test, and start a notifier of its own.
  WriteSettings("Setup=1\nMailExit=1\nWatch=0\n");
  WriteEntry(pb::test::BinDir() + "/postbell");
  AddMessage(1);
  Process& mail = StartMail({"--spooler"});
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << e2e::MainTitle() << "\n" << mail.Stdout() << mail.Stderr();
  EXPECT_NE(mail.Stdout().find("loaded Postbell"), std::string::npos);
  std::vector<pid_t> first = PostbellPids();
  ASSERT_EQ(first.size(), 1u);

  // Past the start phase, then a delivery the ten-minute interval would
  // not see for a long time.
  ASSERT_TRUE(e2e::CheckNowScans(mail)) << mail.Stderr();
  AddMessage(2);
  Click("MS Mail Appframe", 102);
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle();
  EXPECT_EQ(PostbellPids(), first) << "the event reached the running copy";

  Click("MS Mail Appframe", 101);
  EXPECT_GE(pb::test::WaitExit(&mail, 30), 0);
  EXPECT_TRUE(WaitNoPostbell(60)) << "Postbell did not end with the mail client";
}

TEST_F(MailClientE2E, FirstStartOffersSetupOnceAndItsYesInstallsTheEntry) {
  WriteSettings("");  // no Setup key: a first start
  AddMessage(1);
  Process& p = StartPostbell();
  ASSERT_NE(pb::test::WaitForRemoteWindow("#32770", 60), 0u) << p.Stderr();
  for (int i = 0; i < 100 && !HasWindowTitled("Postbell Setup"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(HasWindowTitled("Postbell Setup"));
  Click("Postbell Setup", 1);  // &Yes
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  EXPECT_NE(p.Stderr().find("You must re-start Mail for the modification to take effect.."), std::string::npos);
  std::string program = pb::test::BinDir() + "/postbell";
  EXPECT_NE(Slurp(MailIni()).find("Postbell=3.0;;;;" + pb::test::BinDir() + "/PBELL.DLL;" + program +
                                  ";0110000000000000;;"),
            std::string::npos)
      << Slurp(MailIni());
  EXPECT_NE(Slurp(desktop_.WinDir() + "/POSTBELL.INI").find("Setup=1"), std::string::npos);
  pb::test::KillAndReap(&p);

  // The next start: no offer, and the entry holds.
  fs::remove(MailIni());
  Process& again = StartPostbell();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << again.Stderr();
  EXPECT_FALSE(HasWindowTitled("Postbell Setup"));
  EXPECT_EQ(again.Stderr().find("Postbell Setup"), std::string::npos);
}

TEST_F(MailClientE2E, MovedProgramIsRepairedAndAMissingDllDropsTheEntry) {
  std::string folder = desktop_.Root() + "/moved";
  fs::create_directories(folder);
  for (const char* f : {"postbell", "MAPI.DLL"}) fs::copy_file(pb::test::BinDir() + "/" + f, folder + "/" + f);
  AddMessage(1);
  const std::string other = "Other=3.0;;;;/nowhere/OTHER.DLL;/nowhere/other;1;;\n";

  // Moved without the DLL: both messages, and the entry is gone.
  WriteEntry(pb::test::BinDir() + "/postbell");
  Process& p = StartPostbell(folder + "/postbell");
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  std::string err = p.Stderr();
  size_t moved = err.find("You have moved Postbell.EXE.");
  size_t missing = err.find("The " + folder + "/PBELL.DLL file is missing.");
  EXPECT_NE(moved, std::string::npos) << err;
  EXPECT_NE(missing, std::string::npos) << err;
  EXPECT_LT(moved, missing);
  EXPECT_EQ(Slurp(MailIni()).find("Postbell="), std::string::npos);
  EXPECT_NE(Slurp(MailIni()).find(other), std::string::npos);
  pb::test::KillAndReap(&p);

  // Moved with the DLL: the entry names the new place.
  fs::copy_file(pb::test::BinDir() + "/PBELL.DLL", folder + "/PBELL.DLL");
  WriteEntry(pb::test::BinDir() + "/postbell");
  Process& q = StartPostbell(folder + "/postbell");
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << q.Stderr();
  EXPECT_NE(q.Stderr().find("You have moved Postbell.EXE."), std::string::npos);
  EXPECT_EQ(q.Stderr().find("file is missing"), std::string::npos);
  EXPECT_NE(Slurp(MailIni()).find("Postbell=3.0;;;;" + folder + "/PBELL.DLL;" + folder + "/postbell;"),
            std::string::npos)
      << Slurp(MailIni());
  EXPECT_NE(Slurp(MailIni()).find(other), std::string::npos);
}

TEST_F(MailClientE2E, HostileIdentifierFromTheMailClientStaysInert) {
  WriteSettings("Setup=1\nMailExit=1\n");
  WriteEntry(pb::test::BinDir() + "/postbell");
  AddMessage(1);
  const std::string marker = desktop_.Root() + "/started";
  const std::string ids = desktop_.Root() + "/ids";
  std::ofstream(ids) << "x -d Exit -pstolen -uother \"; touch " << marker << "; $(touch " << marker << ") `touch "
                     << marker << "`\n" << std::string(300, 'z');
  // Its start already carries the identifier: "-d Exit" in it must not
  // stop the first copy from starting.
  Process& mail = StartMail({"--ids", ids});
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << mail.Stdout();
  std::vector<pid_t> first = PostbellPids();
  ASSERT_TRUE(e2e::CheckNowScans(mail)) << mail.Stderr();
  for (int code : {1, 2, 4, 5, 6, 7}) Click("MS Mail Appframe", code);
  // A later positive sign: a new-mail event is still answered by the same copy.
  AddMessage(2);
  Click("MS Mail Appframe", 102);
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle();
  EXPECT_EQ(PostbellPids(), first);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(MailClientE2E, DeliveryIntoTheMaildirGivesItsPopupThroughTheWatcherAlone) {
  WriteSettings("Setup=1\nPopup=yes\nMailExit=1\n");
  AddMessage(1);
  Process& p = StartPostbell();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  ASSERT_TRUE(WaitWindowsTitled("Mail For Me", 1, 10));  // the pop-ups name the one recipient
  std::vector<pid_t> watchers = WatchersOf(p.pid);
  ASSERT_EQ(watchers.size(), 1u) << p.Stderr();
  // Past the start phase; then a delivery agent's tmp/ and rename.
  ASSERT_TRUE(e2e::CheckNowScans(p)) << p.Stderr();
  std::string name = "1798000000.M2.host";
  e2e::WriteMessage(maildir_ + "/tmp/" + name, 2);
  fs::rename(maildir_ + "/tmp/" + name, maildir_ + "/new/" + name);
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle() << p.Stderr();
  EXPECT_TRUE(WaitWindowsTitled("Mail For Me", 2, 10)) << "no pop-up for the delivered message";

  // The watcher ends with the notifier.
  Process& exit = Start(pb::test::BinDir() + "/postbell", {"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&exit, 30), 0);
  EXPECT_GE(pb::test::WaitExit(&p, 60), 0) << "the notifier did not end";
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = kill(watchers[0], 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(gone) << "the watcher outlived the notifier";
}

TEST_F(MailClientE2E, WithWatchOffADeliveryHookStillChecksAtOnce) {
  WriteSettings("Setup=1\nWatch=0\n");
  AddMessage(1);
  Process& p = StartPostbell();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << p.Stderr();
  EXPECT_TRUE(WatchersOf(p.pid).empty()) << "a watcher although Watch is 0";
  ASSERT_TRUE(e2e::CheckNowScans(p)) << p.Stderr();
  AddMessage(2);
  Process& hook = Start(pb::test::BinDir() + "/postbell-notify", {});
  EXPECT_EQ(pb::test::WaitExit(&hook, 30), 0) << hook.Stderr();
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle();
}

}  // namespace
