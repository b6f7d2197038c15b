// What the end-to-end tests on an X display of their own share: the
// server for the suite, a private folder and a display connection for
// each case, finding windows, and comparing a window on X with the same
// window on the headless desktop.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "x_server.h"

#include <X11/Xlib.h>
#undef Expose
#undef FocusIn
#undef FocusOut

namespace x11e2e {

inline bool wait_for(const std::function<bool()>& done, int seconds = 30) {
  return pb::x11test::WaitFor(done, seconds, 50);
}

// The first visible window whose title is `caption`, 0 when none.
inline Window XWindowNamed(const std::string& caption) {
  auto r = pb::x11test::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"});
  std::istringstream ids(r.out);
  unsigned long id = 0;
  return (ids >> id) ? id : 0;
}

// True once the main window is up and has the keyboard.
inline bool MainWindowFocused(Display* dpy) {
  Window main = pb::x11test::FindByClass(dpy, "Postbell"), focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  return main != 0 && focus == main;
}

inline std::string RendersDir() {
  const std::string renders = std::string(PB_TESTS_DIR) + "/x11_renders";
  std::filesystem::create_directories(renders);
  return renders;
}

// Waits for the headless desktop's picture of `caption` to settle (two
// shots in a row agree), then expects X window `xw` to show the same
// pixels within 15 seconds. Both pictures go to x11_renders/ as
// NAME_headless.png and NAME_x11.png; the headless one also to `headless`.
inline void ExpectSameAsHeadless(Display* dpy, Window xw, const std::string& caption, const std::string& shot_name,
                                 std::vector<uint32_t>* headless = nullptr) {
  const std::string renders = RendersDir();
  const std::string headless_png = renders + "/" + shot_name + "_headless.png";
  int w = 0, h = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(wait_for([&] {
    std::vector<uint32_t> before = want;
    if (pb::test::RunDesktopctl({"shot", caption, headless_png}).status != 0) return false;
    want = pb::x11test::ReadPng(headless_png, &w, &h);
    return !want.empty() && want == before;
  }));
  if (headless) *headless = want;
  XWindowAttributes a{};
  std::string diff = "not read";
  std::vector<uint32_t> got;
  EXPECT_TRUE(wait_for(
      [&] {
        if (!XGetWindowAttributes(dpy, xw, &a)) return false;
        if (a.width != w || a.height != h) {
          diff = "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + ", headless " +
                 std::to_string(w) + "x" + std::to_string(h);
          return false;
        }
        got = pb::x11test::ReadWindow(dpy, xw, w, h);
        diff = pb::x11test::FirstPixelDifference(got, want, w);
        return diff.empty();
      },
      15))
      << diff;
  if (!got.empty()) pb::x11test::WritePng(got, a.width, a.height, renders + "/" + shot_name + "_x11.png");
}

// A suite on an Xvfb display of its own, started once for the suite. Each
// case skips when Xvfb or xdotool is missing; otherwise it gets a fresh
// folder `m_root` (with `subs` below it) and, when asked, a connection to
// the display in `m_dpy`. A derived SetUp calls Begin and returns when the
// case was skipped or failed.
class Test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = pb::x11test::XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void Begin(const std::string& prefix, std::initializer_list<const char*> subs, bool open_display = true) {
    if (!s_server) GTEST_SKIP() << s_why;
    if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    m_root = (std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(m_root);
    for (const char* sub : subs) std::filesystem::create_directories(m_root + "/" + sub);
    if (open_display) {
      m_dpy = XOpenDisplay(nullptr);
      ASSERT_NE(m_dpy, nullptr);
    }
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    std::error_code ec;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
  }

  inline static std::unique_ptr<pb::x11test::XServer> s_server;
  inline static std::string s_why;
  std::string m_root;
  Display* m_dpy = nullptr;
};

}  // namespace x11e2e
