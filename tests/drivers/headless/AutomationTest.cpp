// The automation handler inside one process: requests as the driver hands
// them over, answered through AutomationReply. Finding the window by
// handle, class or title, the error answers, and what each command does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "headless_control.h"
#include "test_support.h"
#include "user/core/user_internal.h"
#include "win/windows.h"
#include "win/winuser.h"

namespace {

// Shared by both window procedures, in order of arrival, so one comparison checks both what came
// and in which order.
std::vector<std::string> g_log;

// A non-zero lparam means that a control sent the command; zero means that it came without one, as
// from a menu. The log keeps the two apart because a click request can end in either.
LRESULT CALLBACK top_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND)
    g_log.push_back("command " + std::to_string(LOWORD(wparam)) + (lparam ? " from control" : ""));
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK child_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_CHAR) g_log.push_back("char " + std::to_string(wparam));
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

class Automation : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = top_proc;
    wc.lpszClassName = "PbAutoTest";
    RegisterClass(&wc);
    wc.lpfnWndProc = child_proc;
    wc.lpszClassName = "PbAutoChild";
    RegisterClass(&wc);
    top = CreateWindow("PbAutoTest", "Auto Window", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                       nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    seven = CreateWindow("PbAutoChild", "seven", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, top,
                         reinterpret_cast<HMENU>(7), nullptr, nullptr);
    HWND eight = CreateWindow("PbAutoChild", "eight", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 30, 50, 20, top,
                              reinterpret_cast<HMENU>(8), nullptr, nullptr);
    ASSERT_NE(eight, nullptr);
    ShowWindow(top, SW_SHOW);
    // A type request names only the top window, so its characters go to whichever control has the
    // focus. Without this, child_proc would not see them.
    SetFocus(seven);
    // Emptied last, so that messages caused by creating, showing and focusing the windows are not
    // taken for the effect of a request.
    g_log.clear();
  }
  void TearDown() override { DestroyWindow(top); }

  // Hands one request to the window manager as the driver would and
  // returns the answer.
  pb::headless::AutomationAnswer ask(std::vector<std::string> args, plat::drv::WinId window = 0) {
    plat::drv::Event e;
    e.type = plat::drv::EventType::Automation;
    // The answers of earlier requests may still be in the list, so a fresh number is what ties an
    // answer to this request.
    e.request = ++next;
    e.window = window;
    e.args = std::move(args);
    // Injecting only queues the event; the pump has to run until idle before the answer can be
    // looked up. The arguments were moved into the event, so the failure message takes them from
    // there.
    pb::headless::Inject(e);
    plat::user::PumpUntilIdle();
    for (const auto& a : pb::headless::AutomationAnswers())
      if (a.request == e.request) return a;
    ADD_FAILURE() << "no answer to " << e.args[0];
    return {};
  }

  // As a member it is built before SetUp makes the windows and goes away only after TearDown has
  // destroyed them.
  pb::test::TestDesktop desk{pb::test::Clock::Virtual};
  HWND top = nullptr, seven = nullptr;
  uint64_t next = 0;
};

TEST_F(Automation, FindsTheWindowAndAnswersErrorsPlainly) {
  char handle[32];
  std::snprintf(handle, sizeof handle, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(top)));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* text;
  } cases[] = {
      {{"text", "PbAutoTest", "7"}, 0, "seven"},
      {{"text", "pbautotest", "7"}, 0, "seven"},
      {{"text", "Auto Window", "7"}, 0, "seven"},
      {{"text", handle, "7"}, 0, "seven"},
      {{"text", "Nobody", "7"}, 1, "no such window"},
      {{"text", "PbAutoTest", "99"}, 1, "no control 99 in that window"},
      {{"text", "PbAutoTest", "seven"}, 1, "\"seven\" is not a control id"},
      {{"text", "PbAutoTest"}, 1, "usage: text WINDOW CONTROL-ID"},
      {{"click", "PbAutoTest", "8"}, 1, "control 8 is disabled"},
      {{"wait", "Auto Window"}, 0, ""},
      {{"wait", "Nobody"}, 1, "no such window"},
      {{"answer", "ok"}, 1, "no message box"},
      {{"frobnicate", "PbAutoTest"}, 1, "unknown command \"frobnicate\""},
  };
  for (const auto& c : cases) {
    auto a = ask(c.args);
    EXPECT_EQ(a.status, c.status) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
    EXPECT_EQ(a.text, c.text) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
  // None of the cases above may have delivered a command or a character, not even the click on the
  // disabled control 8.
  EXPECT_TRUE(g_log.empty());
  // desktopctl names the window by the driver's id; the words then do not matter.
  EXPECT_EQ(ask({"text", "whatever", "7"}, plat::user::IdFromWindow(top)).text, "seven");
}

TEST_F(Automation, ClickAndTypeArriveAsMessages) {
  EXPECT_EQ(ask({"click", "PbAutoTest", "7"}).status, 0);
  // No control has the id 883, yet the click succeeds: it becomes a plain command to the window
  // with a zero lparam. A text request for a missing id is an error instead, since there is
  // nothing to read.
  EXPECT_EQ(ask({"click", "PbAutoTest", "883"}).status, 0);
  // The two bytes c3 a9 must arrive as the single character 233, not as two characters, so the
  // three characters give three log entries.
  EXPECT_EQ(ask({"type", "PbAutoTest", "h\xc3\xa9!"}).status, 0);  // UTF-8 e-acute: one character
  std::vector<std::string> want = {"command 7 from control", "command 883", "char 104", "char 233", "char 33"};
  EXPECT_EQ(g_log, want);
}

}  // namespace
