// Real postbell processes on a headless desktop, at the moments where the
// start-up runs loops of its own or races another copy: a close or a
// "-d NewMail" while the sign-in dialog or the spooler wait runs, copies
// started together, and a running copy that does not answer the desktop.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pb::test::Process;

namespace {

class StartupE2E : public e2e::DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    WriteSettings("AlertMinutes=10 min\n");
  }
  void TearDown() override {
    for (Process& p : started_) {
      if (p.pid > 0) kill(p.pid, SIGCONT);
      pb::test::KillAndReap(&p);
    }
  }

  void WriteSettings(const std::string& keys) {
    std::ofstream(desktop_.WinDir() + "/POSTBELL.INI") << "[Post Bell]\nSetup=1\n" << keys;
  }
  void AddMessage(int n) {
    e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n);
  }
  Process& Start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                 const std::string& program = "") {
    return Spawn(args, env, program);
  }
  // A copy the test stops, in a process group of its own so that nothing
  // but the test resumes it.
  Process& StartStoppable() { return Spawn({}, {}, "", pb::test::ProcessGroup::Own); }
  static int Count(const std::string& title_or_class) {
    int n = 0;
    for (const e2e::ListedWindow& w : e2e::ListWindows()) n += w.title == title_or_class || w.cls == title_or_class;
    return n;
  }
  static bool WaitCount(const std::string& name, int count, int seconds = 60) {
    for (int i = 0; i < seconds * 5; ++i) {
      if (Count(name) == count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  static bool Alive(const Process& p) { return p.pid > 0 && waitpid(p.pid, nullptr, WNOHANG) == 0; }

  pb::test::Watchdog watchdog_{280, "postbell start-up end-to-end test"};
};

TEST_F(StartupE2E, CloseDuringTheSignInNoLongerCrashesAndNewMailOpensNoSecondSignIn) {
  // "Work" signs in; the start asks for a profile Simple MAPI does not know.
  fs::create_directories(desktop_.WinDir() + "/mapi");
  std::ofstream(desktop_.WinDir() + "/mapi/profiles.ini") << "[Work]\nStore=" << maildir_ << "\n";
  WriteSettings("AlertMinutes=10 min\nMailExit=1\n");
  AddMessage(1);
  Process& first = Start({"-uNoSuchProfile"}, {"POSTBELL_MSGBOX_DEFAULT=ok"});
  ASSERT_TRUE(WaitCount("Mail Sign In", 1)) << first.Stderr();

  Process& newmail = Start({"-d", "NewMail"});
  EXPECT_EQ(pb::test::WaitExit(&newmail, 30), 0) << newmail.Stderr();
  Process& exiting = Start({"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&exiting, 30), 0) << exiting.Stderr();
  // The dialog's answer to these keys comes after both posts were handled.
  EXPECT_EQ(pb::test::RunDesktopctl({"key", "Mail Sign In", "shift+tab"}).status, 0);
  EXPECT_EQ(pb::test::RunDesktopctl({"type", "Mail Sign In", "Work"}).status, 0);
  EXPECT_TRUE(Alive(first)) << "closed inside the sign-in\n" << first.Stderr();
  EXPECT_EQ(Count("Mail Sign In"), 1) << "a second sign-in";

  // Signed in, the close waiting since then is carried out the normal way.
  EXPECT_EQ(pb::test::RunDesktopctl({"key", "Mail Sign In", "return"}).status, 0);
  EXPECT_EQ(pb::test::WaitExit(&first, 60), 0) << first.Stderr();
  EXPECT_NE(first.Stderr().find("Stop Post Bell notification?"), std::string::npos) << first.Stderr();
}

TEST_F(StartupE2E, ExitDuringTheSpoolerWaitEndsTheProgramInsteadOfLeavingItWithoutAWindow) {
  // Beside a MAPI.DLL of version 3 the client is Microsoft Mail, whose
  // logon waits for its spooler window: here one that never comes.
  std::string folder = desktop_.Root() + "/oldmapi";
  fs::create_directories(folder);
  fs::copy_file(pb::test::BinDir() + "/postbell", folder + "/postbell");
  fs::copy_file(std::string(PB_MAPI_COPIES) + "/v3/MAPI.DLL", folder + "/MAPI.DLL");
  WriteSettings("AlertMinutes=10 min\nMailExit=1\nRunWaitTime=5\n");
  Process& first = Start({}, {"POSTBELL_MSGBOX_DEFAULT=ok"}, folder + "/postbell");
  ASSERT_TRUE(WaitCount("Postbell", 1)) << first.Stderr();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(Alive(first)) << "the wait lasts minutes on its own\n" << first.Stderr();

  Process& exiting = Start({"-d", "Exit"});
  EXPECT_EQ(pb::test::WaitExit(&exiting, 30), 0) << exiting.Stderr();
  EXPECT_EQ(pb::test::WaitExit(&first, 30), 0) << "still running after the exit\n" << first.Stderr();
  EXPECT_NE(first.Stderr().find("Stop Post Bell notification?"), std::string::npos) << first.Stderr();
}

TEST_F(StartupE2E, CopiesStartedTogetherLeaveExactlyOneRunning) {
  for (int round = 0; round < 4; ++round) {
    std::vector<Process*> copies;
    for (int i = 0; i < 5; ++i) copies.push_back(&Start({}));
    // All but one end by themselves; the one left shows its window.
    int running = 0;
    Process* survivor = nullptr;
    for (Process* p : copies) {
      if (pb::test::WaitExit(p, 5) < 0) {
        ++running;
        survivor = p;
      }
    }
    ASSERT_EQ(running, 1) << "round " << round;
    ASSERT_TRUE(WaitCount("Postbell", 1, 30)) << "round " << round;
    pb::test::CommandResult list = pb::test::RunDesktopctl({"list"});
    EXPECT_EQ(list.status, 0) << list.err;
    pb::test::KillAndReap(survivor);
    ASSERT_TRUE(WaitCount("Postbell", 0, 30));
  }
}

TEST_F(StartupE2E, NewMailWhileTheRunningCopyDoesNotAnswerWaitsForItInsteadOfStartingASecond) {
  AddMessage(1);
  Process& first = StartStoppable();
  ASSERT_TRUE(e2e::WaitTitle("Postbell - 1 Unread")) << first.Stderr();
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);

  // The list names the copy that did not answer, and fails.
  pb::test::CommandResult list = pb::test::RunDesktopctl({"list"});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.err.find("process " + std::to_string(first.pid) + " did not answer"), std::string::npos)
      << list.err;

  AddMessage(2);
  Process& newmail = Start({"-d", "NewMail"});
  ASSERT_TRUE(pb::test::WaitForFileText(newmail.err_path, "does not answer yet; waiting", 30)) << newmail.Stderr();
  // A second notifier would answer the list with a window of its own; the
  // list itself waits for the stopped copy, and the new copy still waits
  // after it.
  EXPECT_EQ(Count("Postbell"), 0) << "a second notifier started";
  EXPECT_TRUE(Alive(newmail)) << newmail.Stderr();

  ASSERT_EQ(kill(first.pid, SIGCONT), 0);
  EXPECT_EQ(pb::test::WaitExit(&newmail, 30), 0) << newmail.Stderr();
  EXPECT_TRUE(e2e::WaitTitle("Postbell - 2 Unread", 30)) << e2e::MainTitle();
  EXPECT_EQ(Count("Postbell"), 1);
}

TEST_F(StartupE2E, NewMailGivesUpOnACopyThatNeverAnswersWithoutStartingASecond) {
  Process& first = StartStoppable();
  ASSERT_TRUE(WaitCount("Postbell", 1)) << first.Stderr();
  ASSERT_EQ(kill(first.pid, SIGSTOP), 0);
  Process& newmail = Start({"-d", "NewMail"});
  // It waits half a minute for an answer, saying so, then says why it ends.
  EXPECT_EQ(pb::test::WaitExit(&newmail, 90), 1) << newmail.Stderr();
  EXPECT_NE(newmail.Stderr().find("does not answer yet; waiting"), std::string::npos) << newmail.Stderr();
  EXPECT_NE(newmail.Stderr().find("did not answer; this one ends"), std::string::npos) << newmail.Stderr();
  ASSERT_EQ(kill(first.pid, SIGCONT), 0);
  EXPECT_TRUE(WaitCount("Postbell", 1, 30));
  EXPECT_TRUE(Alive(first));
}

}  // namespace
