// The notifier on an X display of the test's own: the keyboard reaches the
// main window after a normal start and after every scan that hides and
// shows it (the Exchange client's mode, which MAPI.DLL of version 4 gives),
// and a scan never takes the keyboard from a window the user works in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"
#include "x11_e2e_support.h"

using pb::x11test::Child;
using pb::x11test::RunTool;
using x11e2e::wait_for;

namespace {

class StartupX11 : public x11e2e::Test {
 protected:
  void SetUp() override {
    Begin("pbstartx11", {"Maildir/new", "Maildir/cur", "Maildir/tmp", "windows"}, false);
    if (IsSkipped() || HasFatalFailure()) return;
    maildir_ = m_root + "/Maildir";
    std::ofstream(m_root + "/windows/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = pb::x11test::ProgramEnv(m_root, "x11");
    env.push_back("MAILDIR=" + maildir_);
    return env;
  }
  void AddMessage(int n) { e2e::WriteMessage(maildir_ + "/new/1798000000.M" + std::to_string(n) + ".host", n); }
  static bool TitleShown(const std::string& title) {
    return RunTool({"xdotool", "search", "--name", "^" + title + "$"}).status == 0;
  }
  static bool MenuOpen() {
    auto r = RunTool({"xdotool", "search", "--onlyvisible", "--classname", "#32768"});
    return r.status == 0 && !r.out.empty();
  }
  static std::string FocusName() {
    std::string out = RunTool({"xdotool", "getwindowfocus", "getwindowname"}).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  // Alt+O opens the main window's Options menu only when the keyboard
  // reaches that window; Escape closes it again.
  static bool KeysReachTheMainWindow() {
    RunTool({"xdotool", "key", "alt+o"});
    bool opened = wait_for(MenuOpen, 5);
    RunTool({"xdotool", "key", "Escape", "Escape"});
    wait_for([] { return !MenuOpen(); }, 5);
    return opened;
  }

  std::string maildir_;
};

TEST_F(StartupX11, ScansThatHideAndShowTheMainWindowNoLongerLeaveTheKeyboardNowhere) {
  pb::test::Watchdog dog(170, "the x11 start-up test");
  AddMessage(1);
  Child notifier({pb::test::BinDir() + "/postbell"}, Env());
  // The first scan runs at once and hides and shows the window.
  ASSERT_TRUE(wait_for([] { return TitleShown("Postbell - 1 Unread"); })) << notifier.Output();
  EXPECT_TRUE(KeysReachTheMainWindow()) << "after the start";
  AddMessage(2);
  ASSERT_TRUE(wait_for([] { return TitleShown("Postbell - 2 Unread"); }));
  EXPECT_TRUE(KeysReachTheMainWindow()) << "after a later scan";

  // A window the user works in keeps the keyboard through a scan.
  Child other({std::string(PB_TESTS_DIR) + "/pb_x11_peer", "PbOther", "Other"}, Env());
  ASSERT_TRUE(other.WaitForLine("ready", 30)) << other.Output();
  auto found = RunTool({"xdotool", "search", "--sync", "--name", "^Other$"});
  ASSERT_EQ(found.status, 0);
  RunTool({"xdotool", "windowfocus", "--sync", found.out.substr(0, found.out.find('\n'))});
  ASSERT_EQ(FocusName(), "Other");
  AddMessage(3);
  ASSERT_TRUE(wait_for([] { return TitleShown("Postbell - 3 Unread"); }));
  EXPECT_EQ(FocusName(), "Other") << "the scan took the keyboard";
}

}  // namespace
