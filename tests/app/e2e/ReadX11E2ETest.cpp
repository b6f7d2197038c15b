// A read window with a long wrapped body, drawn by a real postbell on the
// x11 driver (an Xvfb display of the test's own) and by another on the
// headless desktop, each opened by Read on its pop-up: the two pictures
// are the same pixel for pixel. Both are written to x11_renders/.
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

// The message both programs read: a long body that wraps, with a file.
void write_message(const std::string& maildir) {
  std::string body;
  for (int i = 1; i <= 40; ++i)
    body += "Paragraph " + std::to_string(i) + " of a long letter whose words wrap at the edge of the window.\n";
  std::ofstream(maildir + "/new/1798000000.M1.host")
      << "From: Sender 1 <s1@example.org>\nTo: Me <me@example.org>\nSubject: Message 1\n"
      << "Date: Tue, 22 Dec 2026 10:00:01 +0000\nMIME-Version: 1.0\n"
      << "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\n" << body
      << "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\"report.pdf\"\n\nPDF\n--b--\n";
}

class ReadX11 : public x11e2e::Test {
 protected:
  void SetUp() override {
    Begin("pbx11read", {}, false);
    if (IsSkipped() || HasFatalFailure()) return;
    for (const std::string& root : {m_root, desktop_.Root()}) {
      for (const char* sub : {"windows", "Maildir/new", "Maildir/cur", "Maildir/tmp", "run"})
        fs::create_directories(root + "/" + sub);
      fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
      write_message(root + "/Maildir");
    }
    for (const std::string& dir : {m_root + "/windows", desktop_.WinDir()})
      std::ofstream(dir + "/POSTBELL.INI")
          << "[Post Bell]\nSetup=1\nWatch=0\nAlertMinutes=5 sec\nReadWindowSize=420,340\n";
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
  }
  void TearDown() override {
    for (pb::test::Process& p : headless_) pb::test::KillAndReap(&p);
    x_.clear();
    x11e2e::Test::TearDown();
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{190, "read window x11 test"};
  std::deque<Child> x_;
  std::deque<pb::test::Process> headless_;
};

TEST_F(ReadX11, ALongWrappedBodyLooksTheSameOnXAsOnTheHeadlessDesktop) {
  const std::string title = "Postbell1 - Message 1";
  headless_.push_back(pb::test::Spawn(pb::test::BinDir() + "/postbell", {},
                                      {"MAILDIR=" + desktop_.Root() + "/Maildir", "LC_ALL=C.UTF-8", "TZ=UTC",
                                       "XDG_RUNTIME_DIR=" + desktop_.Root() + "/run"},
                                      desktop_.Root()));
  ASSERT_EQ(pb::test::RunDesktopctl({"wait", "Mail For Me", "60"}, {}, 65).status, 0);
  e2e::ListedWindow pop;
  for (const e2e::ListedWindow& w : e2e::ListWindows())
    if (w.title == "Mail For Me") pop = w;
  ASSERT_EQ(pb::test::RunDesktopctl({"click", pop.handle, "114"}).status, 0);
  ASSERT_EQ(pb::test::RunDesktopctl({"wait", title, "30"}, {}, 35).status, 0);

  // On X the Read button is clicked where it stands in the pop-up, which
  // is drawn as on the headless desktop: its frame from the listed size,
  // the button's centre from its dialog units (base units 6 x 13).
  std::vector<std::string> env = pb::x11test::ProgramEnv(m_root, "x11");
  for (const std::string& e : {"MAILDIR=" + m_root + "/Maildir", std::string("LC_ALL=C.UTF-8"), std::string("TZ=UTC"),
                               "XDG_RUNTIME_DIR=" + m_root + "/run"})
    env.push_back(e);
  x_.emplace_back(std::vector<std::string>{pb::test::BinDir() + "/postbell"}, env);
  Window xpop = 0;
  ASSERT_TRUE(wait_for([&] { return (xpop = XWindowNamed("Mail For Me")) != 0; }, 60)) << x_.back().Output();
  int frame = (pop.width - 173 * 6 / 4) / 2, top = pop.height - 164 * 13 / 8 - frame;
  int bx = frame + (13 * 2 + 11) * 6 / 8, by = top + (147 * 2 + 9) * 13 / 16;
  Window xw = 0;
  ASSERT_TRUE(wait_for([&] {
    RunTool({"xdotool", "mousemove", "--window", std::to_string(xpop), std::to_string(bx), std::to_string(by),
             "click", "1"});
    return (xw = XWindowNamed(title)) != 0;
  }, 30)) << x_.back().Output();

  std::vector<uint32_t> want;
  ASSERT_NO_FATAL_FAILURE(x11e2e::ExpectSameAsHeadless(m_dpy, xw, title, "read_window", &want));
  // The body is there: the picture holds far more dark (text) pixels than
  // an empty window's few.
  int dark = 0;
  for (uint32_t px : want) dark += (((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff)) < 300 ? 1 : 0;
  EXPECT_GT(dark, 4000);
}

}  // namespace
