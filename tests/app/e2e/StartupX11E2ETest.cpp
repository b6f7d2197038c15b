// The notifier on an X display of the test's own: the keyboard reaches the
// main window after a normal start and after every scan that hides and
// shows it (the Exchange client's mode, which MAPI.DLL of version 4 gives),
// and a scan never takes the keyboard from a window the user works in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "e2e_support.h"
#include "test_support.h"
#include "x_server.h"

namespace fs = std::filesystem;
using pb::x11test::Child;
using pb::x11test::RunTool;
using pb::x11test::XServer;

namespace {

bool wait_for(const std::function<bool()>& done, int seconds = 30) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

class StartupX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) GTEST_SKIP() << s_why;
    if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    root_ = (fs::temp_directory_path() / ("pbstartx11-" + std::to_string(getpid()))).string();
    maildir_ = root_ + "/Maildir";
    for (const char* sub : {"new", "cur", "tmp"}) fs::create_directories(maildir_ + "/" + sub);
    fs::create_directories(root_ + "/windows");
    std::ofstream(root_ + "/windows/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=5 sec\n";
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = pb::x11test::ProgramEnv(root_, "x11");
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

  static std::unique_ptr<XServer> s_server;
  static std::string s_why;
  std::string root_, maildir_;
};

std::unique_ptr<XServer> StartupX11::s_server;
std::string StartupX11::s_why;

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
