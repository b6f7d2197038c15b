// The start-up sequence of AfxWinMain and the application's own INI file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FrameworkTestSupport.h"
#include "user/core/message_loop.h"

namespace {

std::string base_name(const char* path) {
  std::string p = path ? path : "";
  return p.substr(p.find_last_of('/') + 1);
}

class AppMainTest : public FrameworkTest {
 protected:
  void TearDown() override {
    theTestApp.init_result = TRUE;
    ::unsetenv("POSTBELL_SHOWCMD");
    FrameworkTest::TearDown();
  }
  int RunMain(std::vector<std::string> args) {
    argv_store = std::move(args);
    std::vector<char*> argv{const_cast<char*>("framework_core")};
    for (std::string& a : argv_store) argv.push_back(a.data());
    HandlerLog().clear();
    return AfxWinMain(static_cast<int>(argv.size()), argv.data());
  }
  std::vector<std::string> argv_store;
};

TEST_F(AppMainTest, RunsTheStartUpSequenceAndTheLoopUntilQuit) {
  ::setenv("POSTBELL_SHOWCMD", "7", 1);
  // The loop's first message ends it, with the code of the quit.
  ::PostQuitMessage(7);
  EXPECT_EQ(RunMain({"-d", "NewMail"}), 7);
  EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"InitInstance", "ExitInstance"}));
  EXPECT_STREQ(theTestApp.m_lpCmdLine, "-d NewMail");
  EXPECT_EQ(theTestApp.m_hPrevInstance, nullptr);
  EXPECT_EQ(theTestApp.m_nCmdShow, SW_SHOWMINNOACTIVE) << "the show command WinExec handed down";
  EXPECT_EQ(std::getenv("POSTBELL_SHOWCMD"), nullptr) << "not passed on to programs this one starts";
  EXPECT_STREQ(theTestApp.m_pszAppName, "TestApp");
  EXPECT_STREQ(theTestApp.m_pszExeName, "framework_core");
  // The profile name is in capitals whatever the program file's case, as
  // the README and users expect (a lower-case name made a second file).
  EXPECT_STREQ(theTestApp.m_pszProfileName, "FRAMEWORK_CORE.INI");
  EXPECT_EQ(base_name(theTestApp.m_pszHelpFilePath), "framework_core.HLP");
  EXPECT_STREQ(AfxGetAppName(), "TestApp");

  // The framework's window classes exist for programs to copy.
  WNDCLASS wc{};
  EXPECT_TRUE(::GetClassInfo(AfxGetInstanceHandle(), "AfxFrameOrView", &wc));
  EXPECT_EQ(wc.lpfnWndProc, &CWnd::AfxWndProc);
}

TEST_F(AppMainTest, FailedInitInstanceEndsWithoutTheLoop) {
  theTestApp.init_result = FALSE;
  ::setenv("POSTBELL_SHOWCMD", "not a number", 1);
  // A loop would block on this queue forever; a FALSE start never runs one.
  EXPECT_EQ(RunMain({}), 0);
  EXPECT_EQ(HandlerLog(), (std::vector<std::string>{"InitInstance", "ExitInstance"}));
  EXPECT_STREQ(theTestApp.m_lpCmdLine, "");
  EXPECT_EQ(theTestApp.m_nCmdShow, SW_SHOWNORMAL) << "a bad show command falls back to normal";
}

// A handler that waits in a loop of its own, inside which a second handler
// runs a loop too (a dialog during a wait); the inner one is ended by a
// quit, and its cleanup quits once more, as the end of the main window
// does.
LRESULT CALLBACK nested_loops(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) {
    plat::user::MessageLoop wait;
    ::PostMessage(hwnd, WM_USER + 1, 0, 0);
    EXPECT_FALSE(wait.Run(nullptr)) << "the wait ends on the quit the inner loop gave back";
    return 0;
  }
  if (msg == WM_USER + 1) {
    plat::user::MessageLoop dialog;
    ::PostQuitMessage(4);
    EXPECT_FALSE(dialog.Run(nullptr));
    ::PostQuitMessage(4);
    return 0;
  }
  return ::DefWindowProc(hwnd, msg, wparam, lparam);
}

TEST_F(AppMainTest, QuitTakenByNestedLoopsEndsTheProgramsLoopOnce) {
  WNDCLASS wc{};
  wc.lpfnWndProc = nested_loops;
  wc.hInstance = AfxGetInstanceHandle();
  wc.lpszClassName = "NestedLoops";
  ASSERT_NE(::RegisterClass(&wc), 0);
  HWND hwnd = ::CreateWindow("NestedLoops", "nested", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(hwnd, nullptr);
  ::PostMessage(hwnd, WM_USER, 0, 0);
  HandlerLog().clear();
  EXPECT_EQ(theTestApp.Run(), 4);
  EXPECT_EQ(HandlerLog(), std::vector<std::string>{"ExitInstance"});
  MSG m;
  EXPECT_FALSE(::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "a second quit is left for a loop";
  ::DestroyWindow(hwnd);
  ::UnregisterClass("NestedLoops", AfxGetInstanceHandle());
}

TEST_F(FrameworkTest, ProfileFunctionsWorkOnTheProgramsOwnIniFile) {
  EXPECT_EQ(theTestApp.GetProfileInt("Post Bell", "PopCount", 3), 3u);
  EXPECT_STREQ(theTestApp.GetProfileString("Post Bell", "Profile", "none"), "none");
  EXPECT_STREQ(theTestApp.GetProfileString("Post Bell", "Profile"), "");

  EXPECT_TRUE(theTestApp.WriteProfileInt("Post Bell", "PopCount", -8));
  EXPECT_EQ(static_cast<int>(theTestApp.GetProfileInt("Post Bell", "PopCount", 3)), -8);
  // Long values come back whole.
  std::string long_value(3000, 'v');
  EXPECT_TRUE(theTestApp.WriteProfileString("Post Bell", "MailPgmName", long_value.c_str()));
  EXPECT_EQ(theTestApp.GetProfileString("Post Bell", "mailpgmname").str(), long_value);
  // A null value deletes the key.
  EXPECT_TRUE(theTestApp.WriteProfileString("Post Bell", "MailPgmName", nullptr));
  EXPECT_STREQ(theTestApp.GetProfileString("Post Bell", "MailPgmName", "gone"), "gone");

  // The file is the program's base name with .INI in the Windows directory.
  char buf[32] = "";
  ::GetPrivateProfileString("Post Bell", "PopCount", "", buf, sizeof buf, "FRAMEWORK_CORE.ini");
  EXPECT_STREQ(buf, "-8");
}

}  // namespace
