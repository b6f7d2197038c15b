// Real processes on one headless desktop, through the window manager: one
// finds another's window by class and posts it WM_COMMAND; a process of
// another desktop cannot; desktopctl works the window and its message box.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "driver/driver.h"
#include "test_support.h"
#include "win/windows.h"
#include "win/winuser.h"

namespace {

using pb::test::Process;
using pb::test::TestDesktop;

std::string peer() { return std::string(PB_TESTS_DIR) + "/pb_peer_test"; }

Process start_window(const TestDesktop& desk) {
  Process p = pb::test::Spawn(peer(), {"window"}, {}, desk.Root());
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "ready\n", 30)) << p.Stdout() << p.Stderr();
  return p;
}

TEST(TwoProcesses, SecondFindsTheFirstByClassAndPostsItACommandAThirdOnAnotherDesktopCannot) {
  pb::test::Watchdog dog(90, "the two-process test");
  TestDesktop desk;
  Process first = start_window(desk);
  ASSERT_NE(pb::test::WaitForRemoteWindow("PbPeerTest", 30), 0u);

  Process second = pb::test::Spawn(peer(), {"post", "PbPeerTest", "1234"}, {}, desk.Root());
  EXPECT_EQ(pb::test::WaitExit(&second, 30), 0) << second.Stdout() << second.Stderr();
  EXPECT_TRUE(pb::test::WaitForFileText(first.out_path, "WM_COMMAND 1234 0\n", 30)) << first.Stdout();

  std::string other = desk.Root() + "/other-desktop";
  Process third = pb::test::Spawn(peer(), {"post", "PbPeerTest", "4321"}, {"POSTBELL_DESKTOP=" + other}, desk.Root());
  EXPECT_EQ(pb::test::WaitExit(&third, 30), 1) << third.Stdout() << third.Stderr();
  EXPECT_EQ(third.Stdout(), "not found\n");

  // This process, on the first one's desktop, does the same through the API.
  HWND hwnd = FindWindow("PbPeerTest", nullptr);
  ASSERT_NE(hwnd, nullptr);
  char cls[80] = "";
  GetClassName(hwnd, cls, sizeof cls);
  EXPECT_STREQ(cls, "PbPeerTest");
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(PostMessage(hwnd, WM_COMMAND, 77, 0));
  EXPECT_TRUE(pb::test::WaitForFileText(first.out_path, "WM_COMMAND 77 0\n", 30)) << first.Stdout();
  EXPECT_EQ(first.Stdout().find("4321"), std::string::npos);
}

TEST(TwoProcesses, DesktopctlListsClicksReadsAndAnswers) {
  pb::test::Watchdog dog(120, "desktopctl against a window");
  TestDesktop desk;
  Process p = start_window(desk);
  auto r = pb::test::RunDesktopctl({"list"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\tPbPeerTest\t\"Peer Test\"\tvisible\tnot-iconic\t40 30 300 200\tnot-topmost\n"),
            std::string::npos)
      << r.out;
  // A plain child: its text, characters typed into the focus, and a click
  // that becomes WM_COMMAND from the control.
  r = pb::test::RunDesktopctl({"text", "PbPeerTest", "107"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Peer text\n");
  r = pb::test::RunDesktopctl({"type", "PbPeerTest", "hi there"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 100 && r.out != "Peer texthi there\n"; ++i) r = pb::test::RunDesktopctl({"text", "PbPeerTest", "107"});
  EXPECT_EQ(r.out, "Peer texthi there\n");
  // Keys go through the process's input like a keyboard's: a printable key
  // types its character into the focus, Shift included.
  r = pb::test::RunDesktopctl({"key", "PbPeerTest", "shift+o", "k"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (int i = 0; i < 100 && r.out != "Peer texthi thereOk\n"; ++i)
    r = pb::test::RunDesktopctl({"text", "PbPeerTest", "107"});
  EXPECT_EQ(r.out, "Peer texthi thereOk\n");
  r = pb::test::RunDesktopctl({"click", "PbPeerTest", "107"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "WM_COMMAND 107 1\n", 30)) << p.Stdout();
  r = pb::test::RunDesktopctl({"text", "PbPeerTest", "999"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no control 999"), std::string::npos) << r.err;
  r = pb::test::RunDesktopctl({"click", "PbPeerTest", "883"});  // no such control: a menu command
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "WM_COMMAND 883 0\n", 30)) << p.Stdout();

  // The picture is the whole window, frame included, as its process drew it.
  std::string png = std::string(PB_RENDER_DIR) + "/peer_window.png";
  r = pb::test::RunDesktopctl({"shot", "Peer Test", png});
  EXPECT_EQ(r.status, 0) << r.err;
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 300);
  EXPECT_EQ(cairo_image_surface_get_height(s), 200);
  cairo_surface_destroy(s);

  // Buttons: a check box's state, a push button without one.
  r = pb::test::RunDesktopctl({"text", "PbPeerTest", "104"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "&Remember\nunchecked\n");
  r = pb::test::RunDesktopctl({"click", "Peer Test", "104"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "WM_COMMAND 104 1\n", 30)) << p.Stdout();
  r = pb::test::RunDesktopctl({"text", "PbPeerTest", "104"});
  EXPECT_EQ(r.out, "&Remember\nchecked\n");
  r = pb::test::RunDesktopctl({"text", "PbPeerTest", "105"});
  EXPECT_EQ(r.out, "&Go\n");  // a push button has no checked state

  r = pb::test::RunDesktopctl({"click", "PbPeerTest", "500"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(pb::test::WaitForFileText(p.out_path, "WM_COMMAND 500 0\n", 30)) << p.Stdout();
  // The box is a second top-level window of that process.
  bool box_up = false;
  for (int i = 0; i < 300 && !box_up; ++i) {
    std::string out = pb::test::RunDesktopctl({"list"}).out;
    box_up = std::count(out.begin(), out.end(), '\n') == 2;
  }
  ASSERT_TRUE(box_up);
  // The window behind its own box is disabled: it cannot take keys, and
  // desktopctl says so instead of typing them into the box.
  r = pb::test::RunDesktopctl({"key", "PbPeerTest", "k"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("disabled"), std::string::npos) << r.err;
  r = pb::test::RunDesktopctl({"answer", "cancel"});
  EXPECT_EQ(r.status, 1);  // a Yes/No box has no Cancel button
  EXPECT_NE(r.err.find("no cancel button"), std::string::npos) << r.err;
  r = pb::test::RunDesktopctl({"answer", "no"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Really quit?\n");
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "box answered 7\n", 30)) << p.Stdout();
}

// Keys reach the window named, not whichever window of that process has
// the keyboard; a window that cannot take them makes desktopctl fail.
TEST(TwoProcesses, DesktopctlKeysGoToTheNamedWindowNotTheActiveOne) {
  pb::test::Watchdog dog(90, "desktopctl keys into one of two windows");
  TestDesktop desk;
  Process p = pb::test::Spawn(peer(), {"two"}, {}, desk.Root());
  ASSERT_TRUE(pb::test::WaitForFileText(p.out_path, "ready\n", 30)) << p.Stdout() << p.Stderr();
  struct Step {
    const char* window;
    const char* key;
    int status;
    const char* then;  // the peer's output so far, or the start of the error
  } steps[] = {
      {"Peer First", "a", 0, "Peer First got a\n"},
      {"Peer Second", "b", 0, "Peer First got a\nPeer Second got b\n"},
      {"Peer First", "c", 0, "Peer First got a\nPeer Second got b\nPeer First got c\n"},
      {"Peer Hidden", "d", 1, "desktopctl: the window is hidden"},
  };
  for (const auto& s : steps) {
    auto r = pb::test::RunDesktopctl({"key", s.window, s.key});
    EXPECT_EQ(r.status, s.status) << s.window << ": " << r.err;
    if (s.status == 0) {
      EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, s.then, 30)) << s.window << ": " << p.Stdout();
    } else {
      EXPECT_EQ(r.err.rfind(s.then, 0), 0u) << r.err;
    }
  }
  // Nothing reached any window for the refused key.
  auto r = pb::test::RunDesktopctl({"key", "Peer Second", "e"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, "Peer First got c\nPeer Second got e\n", 30)) << p.Stdout();
}

TEST(TwoProcesses, DesktopctlKeysReachAnotherProcesssDialogManager) {
  pb::test::Watchdog dog(90, "desktopctl keys into a dialog");
  TestDesktop desk;
  Process p = pb::test::Spawn(peer(), {"dialog"}, {}, desk.Root());
  auto r = pb::test::RunDesktopctl({"wait", "Peer Dialog", "30"});
  ASSERT_EQ(r.status, 0) << r.err << p.Stderr();
  // Alt+mnemonic presses "&No"; Enter the default button; Escape cancels.
  struct Step {
    const char* keys;
    const char* then;
  } steps[] = {{"alt+n", "dialog command 7\n"},
               {"return", "dialog command 7\ndialog command 6\n"},
               {"escape", "dialog command 6\ndialog command 2\ndialog ended 2\n"}};
  for (const auto& s : steps) {
    r = pb::test::RunDesktopctl({"key", "Peer Dialog", s.keys});
    EXPECT_EQ(r.status, 0) << s.keys << ": " << r.err;
    EXPECT_TRUE(pb::test::WaitForFileText(p.out_path, s.then, 30)) << s.keys << ": " << p.Stdout();
  }
  EXPECT_EQ(pb::test::WaitExit(&p, 30), 0);
}

}  // namespace
