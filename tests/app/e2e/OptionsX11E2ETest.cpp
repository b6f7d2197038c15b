// The Options menu's dialogs drawn by a real postbell on the x11 driver
// (an Xvfb display of the test's own) and by another on the headless
// desktop, opened with the same keys: the two pictures of each dialog are
// the same pixel for pixel. Both are written to x11_renders/ for a look.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"
#include "x11_e2e_support.h"

namespace fs = std::filesystem;
using pb::x11test::Child;
using pb::x11test::RunTool;
using x11e2e::wait_for;
using x11e2e::XWindowNamed;

namespace {

class OptionsX11 : public x11e2e::Test {
 protected:
  void SetUp() override {
    Begin("pbx11options", {"windows", "Maildir/new", "Maildir/cur", "Maildir/tmp"});
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(desktop_.Root() + "/Maildir/new");
  }

  // The same settings (and MSMAIL.INI) in both Windows directories.
  void WriteFiles(const std::string& settings, const std::string& msmail) {
    for (const std::string& dir : {m_root + "/windows", desktop_.WinDir()}) {
      std::ofstream(dir + "/POSTBELL.INI") << settings;
      if (!msmail.empty()) std::ofstream(dir + "/MSMAIL.INI") << msmail;
    }
  }

  // Both programs: the x11 one with the keyboard on its main window.
  void StartBoth() {
    std::vector<std::string> env = pb::x11test::ProgramEnv(m_root, "x11");
    env.push_back("MAILDIR=" + m_root + "/Maildir");
    env.push_back("LC_ALL=C.UTF-8");
    x_.emplace_back(std::vector<std::string>{pb::test::BinDir() + "/postbell"}, env);
    ASSERT_TRUE(wait_for([&] { return x11e2e::MainWindowFocused(m_dpy); })) << x_.back().Output();
    headless_.push_back(pb::test::Spawn(pb::test::BinDir() + "/postbell", {},
                                        {"MAILDIR=" + desktop_.Root() + "/Maildir", "LC_ALL=C.UTF-8"},
                                        desktop_.Root()));
    ASSERT_EQ(pb::test::RunDesktopctl({"wait", "Postbell", "60"}, {}, 65).status, 0);
  }
  void StopBoth() {
    for (pb::test::Process& p : headless_) pb::test::KillAndReap(&p);
    headless_.clear();
    x_.clear();
    wait_for([&] { return pb::x11test::FindByClass(m_dpy, "Postbell") == 0; }, 10);
  }

  // Opens the dialog in both programs with the same keys and compares the
  // two pictures of it; the texts of its controls are read on the
  // headless one.
  void Compare(const std::string& caption, const std::vector<std::string>& x_keys, const std::string& keys,
               const std::string& shot_name) {
    SCOPED_TRACE(caption);
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "60"};
    argv.insert(argv.end(), x_keys.begin(), x_keys.end());
    ASSERT_EQ(RunTool(argv).status, 0);
    ASSERT_EQ(pb::test::RunDesktopctl({"key", "Postbell", keys}).status, 0);
    ASSERT_EQ(pb::test::RunDesktopctl({"wait", caption, "30"}, {}, 35).status, 0) << "headless";
    Window xw = 0;
    ASSERT_TRUE(wait_for([&] { return (xw = XWindowNamed(caption)) != 0; })) << "x11";

    ASSERT_NO_FATAL_FAILURE(x11e2e::ExpectSameAsHeadless(m_dpy, xw, caption, shot_name));

    RunTool({"xdotool", "key", "Escape"});
    pb::test::RunDesktopctl({"key", caption, "escape"});
    EXPECT_TRUE(wait_for([&] { return XWindowNamed(caption) == 0; }, 10));
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{190, "options x11 test"};
  std::deque<Child> x_;
  std::deque<pb::test::Process> headless_;
};

TEST_F(OptionsX11, EachDialogLooksTheSameOnXAsOnTheHeadlessDesktop) {
  WriteFiles("[Post Bell]\nSetup=1\nWatch=0\nAlertMinutes=10 min\nWorkdayOnly=1\n", "");
  StartBoth();
  Compare("Configuration", {"alt+o", "c"}, "alt+o c", "options_configuration");
  Compare("Time Interval", {"alt+o", "t"}, "alt+o t", "options_time_interval");
  Compare("Network Access", {"alt+o", "l"}, "alt+o l", "options_login");
  Compare("Popup Settings", {"alt+o", "d"}, "alt+o d", "options_popup_settings");
  Compare("Postbell Setup", {"alt+o", "Down", "Return"}, "alt+o down return", "options_setup");
  StopBoth();

  // With mail activation installed, Setup asks about removing it. The
  // entry names each program's own file, so start-up keeps it.
  const std::string bin = pb::test::BinDir();
  WriteFiles("[Post Bell]\nSetup=1\nWatch=0\n",
             "[Custom Commands]\nPostbell=3.0;;;;" + bin + "/PBELL.DLL;" + bin + "/postbell;0110000000000000;;\n");
  StartBoth();
  Compare("UnInstall", {"alt+o", "Down", "Return"}, "alt+o down return", "options_uninstall");
}

}  // namespace
