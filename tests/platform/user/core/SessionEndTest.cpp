// SIGTERM, SIGHUP and SIGINT as the end of the session: the top-level
// windows are asked with WM_QUERYENDSESSION and told with WM_ENDSESSION
// through the queue, a blocked wait wakes for the signal, and a refusal
// keeps the program going.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "test_support.h"
#include "user_env.h"

namespace pbtest {
namespace {

std::map<HWND, BOOL> g_agrees;  // each window's answer to WM_QUERYENDSESSION

LRESULT CALLBACK answering_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_QUERYENDSESSION) return g_agrees[hwnd];
  if (msg == WM_ENDSESSION && wparam) PostQuitMessage(3);
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

class SessionEndTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    g_agrees.clear();
    ASSERT_TRUE(plat::user::EndSessionOnSignals());
  }
  // A top-level window that answers the question with `agrees`.
  HWND Answering(const char* title, BOOL agrees) {
    HWND h = Top(title);
    SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&answering_proc));
    g_agrees[h] = agrees;
    return h;
  }
};

struct Told {
  HWND hwnd;
  UINT msg;
  WPARAM wparam;
  bool operator==(const Told&) const = default;
};

std::vector<Told> told(const Recorder& rec) {
  std::vector<Told> out;
  for (const Seen& s : rec.Seen_()) out.push_back({s.hwnd, s.msg, s.wparam});
  return out;
}

TEST_F(SessionEndTest, WindowsAreAskedInTurnAndAllHearTheOutcome) {
  struct Case {
    const char* what;
    BOOL back_agrees, front_agrees;
  };
  const Case cases[] = {
      {"both agree", TRUE, TRUE},
      {"the back window refuses", FALSE, TRUE},
      {"the front window refuses: the back one is not asked", TRUE, FALSE},
  };
  for (const Case& c : cases) {
    SetUp();
    HWND back = Answering("back", c.back_agrees);
    HWND front = Answering("front", c.front_agrees);
    BringWindowToTop(front);
    Pump();
    Recorder rec;
    rec.Only({WM_QUERYENDSESSION, WM_ENDSESSION});
    ASSERT_EQ(::raise(SIGTERM), 0);
    Pump();
    std::vector<Told> want = {{front, WM_QUERYENDSESSION, 0}};
    if (c.front_agrees) want.push_back({back, WM_QUERYENDSESSION, 0});
    WPARAM ending = c.back_agrees && c.front_agrees;
    want.push_back({front, WM_ENDSESSION, ending});
    if (c.front_agrees) want.push_back({back, WM_ENDSESSION, ending});
    EXPECT_EQ(told(rec), want) << c.what;
    // Asked once per signal: nothing more comes without a new one.
    rec.Clear();
    Pump();
    EXPECT_TRUE(rec.Seen_().empty()) << c.what;
    TearDown();
  }
}

// The signal comes from another process while the loop waits with nothing
// to do: the driver's wait wakes, and the window's answer ends the loop.
TEST_F(SessionEndTest, SignalWakesAWaitingMessageLoop) {
  pb::test::Watchdog watchdog(30, "the message loop did not wake for SIGTERM");
  Answering("main", TRUE);
  Pump();
  pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child == 0) {
    ::usleep(200 * 1000);
    ::kill(parent, SIGTERM);
    ::_exit(0);
  }
  MSG m{};
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u) << "the quit posted at WM_ENDSESSION";
  ::waitpid(child, nullptr, 0);
}

TEST_F(SessionEndTest, IgnoredSignalStaysIgnoredAndNoWindowMeansTheDefaultAction) {
  // SIGHUP ignored from the start (nohup): not turned into a session end.
  ::signal(SIGHUP, SIG_IGN);
  ASSERT_TRUE(plat::user::EndSessionOnSignals());
  Answering("main", TRUE);
  Pump();
  Recorder rec;
  rec.Only({WM_QUERYENDSESSION, WM_ENDSESSION});
  ASSERT_EQ(::raise(SIGHUP), 0);
  Pump();
  EXPECT_TRUE(rec.Seen_().empty());
  // A signal with no window to ask ends the process as it would without
  // the handler (before the program's first window, say).
  pid_t child = ::fork();
  if (child == 0) {
    plat::user::ResetForTests();
    ::raise(SIGTERM);
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace pbtest
