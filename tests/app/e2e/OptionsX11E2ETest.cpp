// The Options menu's dialogs drawn by a real postbell on the x11 driver
// (an Xvfb display of the test's own) and by another on the headless
// desktop, opened with the same keys: the two pictures of each dialog are
// the same pixel for pixel. Both are written to x11_renders/ for a look.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "test_support.h"
#include "x_server.h"

#include <X11/Xlib.h>
#undef Expose
#undef FocusIn
#undef FocusOut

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

// A PNG's pixels as 0x00RRGGBB; empty when it cannot be read.
std::vector<uint32_t> read_png(const std::string& path, int* width, int* height) {
  std::vector<uint32_t> out;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    *width = cairo_image_surface_get_width(s);
    *height = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < *height; ++y)
      for (int x = 0; x < *width; ++x)
        out.push_back(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x] & 0xffffff);
  }
  cairo_surface_destroy(s);
  return out;
}

void write_png(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path) {
  std::vector<uint32_t> copy = pixels;
  cairo_surface_t* png = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                             CAIRO_FORMAT_RGB24, width, height, width * 4);
  cairo_surface_write_to_png(png, path.c_str());
  cairo_surface_destroy(png);
}

class OptionsX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) GTEST_SKIP() << s_why;
    if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    x_root_ = (fs::temp_directory_path() / ("pbx11options-" + std::to_string(getpid()))).string();
    for (const char* sub : {"windows", "Maildir/new", "Maildir/cur", "Maildir/tmp"})
      fs::create_directories(x_root_ + "/" + sub);
    fs::create_directories(desktop_.Root() + "/Maildir/new");
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
  }
  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
    std::error_code ec;
    if (!x_root_.empty()) fs::remove_all(x_root_, ec);
  }

  // The same settings (and MSMAIL.INI) in both Windows directories.
  void WriteFiles(const std::string& settings, const std::string& msmail) {
    for (const std::string& dir : {x_root_ + "/windows", desktop_.WinDir()}) {
      std::ofstream(dir + "/POSTBELL.INI") << settings;
      if (!msmail.empty()) std::ofstream(dir + "/MSMAIL.INI") << msmail;
    }
  }

  // Both programs: the x11 one with the keyboard on its main window.
  void StartBoth() {
    std::vector<std::string> env = pb::x11test::ProgramEnv(x_root_, "x11");
    env.push_back("MAILDIR=" + x_root_ + "/Maildir");
    env.push_back("LC_ALL=C.UTF-8");
    x_.emplace_back(std::vector<std::string>{pb::test::BinDir() + "/postbell"}, env);
    ASSERT_TRUE(wait_for([&] {
      Window main = pb::x11test::FindByClass(m_dpy, "Postbell"), focus = 0;
      int revert = 0;
      XGetInputFocus(m_dpy, &focus, &revert);
      return main != 0 && focus == main;
    })) << x_.back().Output();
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

  Window XWindowNamed(const std::string& caption) {
    auto r = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"});
    std::istringstream ids(r.out);
    unsigned long id = 0;
    return (ids >> id) ? id : 0;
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

    const std::string renders = std::string(PB_TESTS_DIR) + "/x11_renders";
    fs::create_directories(renders);
    const std::string headless_png = renders + "/" + shot_name + "_headless.png";
    int w = 0, h = 0;
    std::vector<uint32_t> want;
    // The headless picture once the dialog has drawn itself: two shots in a
    // row agree.
    ASSERT_TRUE(wait_for([&] {
      std::vector<uint32_t> before = want;
      if (pb::test::RunDesktopctl({"shot", caption, headless_png}).status != 0) return false;
      want = read_png(headless_png, &w, &h);
      return !want.empty() && want == before;
    }));
    XWindowAttributes a{};
    std::string diff = "not read";
    std::vector<uint32_t> got;
    EXPECT_TRUE(wait_for(
        [&] {
          if (!XGetWindowAttributes(m_dpy, xw, &a)) return false;
          if (a.width != w || a.height != h) {
            diff = "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + ", headless " +
                   std::to_string(w) + "x" + std::to_string(h);
            return false;
          }
          got = pb::x11test::ReadWindow(m_dpy, xw, w, h);
          diff = pb::x11test::FirstPixelDifference(got, want, w);
          return diff.empty();
        },
        15))
        << diff;
    if (!got.empty()) write_png(got, a.width, a.height, renders + "/" + shot_name + "_x11.png");

    RunTool({"xdotool", "key", "Escape"});
    pb::test::RunDesktopctl({"key", caption, "escape"});
    EXPECT_TRUE(wait_for([&] { return XWindowNamed(caption) == 0; }, 10));
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{190, "options x11 test"};
  static std::unique_ptr<XServer> s_server;
  static std::string s_why;
  std::string x_root_;
  Display* m_dpy = nullptr;
  std::deque<Child> x_;
  std::deque<pb::test::Process> headless_;
};

std::unique_ptr<XServer> OptionsX11::s_server;
std::string OptionsX11::s_why;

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
