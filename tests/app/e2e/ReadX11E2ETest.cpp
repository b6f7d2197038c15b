// A read window with a long wrapped body, drawn by a real postbell on the
// x11 driver (an Xvfb display of the test's own) and by another on the
// headless desktop, each opened by Read on its pop-up: the two pictures
// are the same pixel for pixel. Both are written to x11_renders/.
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

class ReadX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) GTEST_SKIP() << s_why;
    if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    x_root_ = (fs::temp_directory_path() / ("pbx11read-" + std::to_string(getpid()))).string();
    for (const std::string& root : {x_root_, desktop_.Root()}) {
      for (const char* sub : {"windows", "Maildir/new", "Maildir/cur", "Maildir/tmp", "run"})
        fs::create_directories(root + "/" + sub);
      fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
      write_message(root + "/Maildir");
    }
    for (const std::string& dir : {x_root_ + "/windows", desktop_.WinDir()})
      std::ofstream(dir + "/POSTBELL.INI")
          << "[Post Bell]\nSetup=1\nWatch=0\nAlertMinutes=5 sec\nReadWindowSize=420,340\n";
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
  }
  void TearDown() override {
    for (pb::test::Process& p : headless_) pb::test::KillAndReap(&p);
    x_.clear();
    if (m_dpy) XCloseDisplay(m_dpy);
    std::error_code ec;
    if (!x_root_.empty()) fs::remove_all(x_root_, ec);
  }

  Window XWindowNamed(const std::string& caption) {
    auto r = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + caption + "$"});
    std::istringstream ids(r.out);
    unsigned long id = 0;
    return (ids >> id) ? id : 0;
  }

  pb::test::TestDesktop desktop_{pb::test::Clock::Real};
  pb::test::Watchdog watchdog_{190, "read window x11 test"};
  static std::unique_ptr<XServer> s_server;
  static std::string s_why;
  std::string x_root_;
  Display* m_dpy = nullptr;
  std::deque<Child> x_;
  std::deque<pb::test::Process> headless_;
};

std::unique_ptr<XServer> ReadX11::s_server;
std::string ReadX11::s_why;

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
  std::vector<std::string> env = pb::x11test::ProgramEnv(x_root_, "x11");
  for (const std::string& e : {"MAILDIR=" + x_root_ + "/Maildir", std::string("LC_ALL=C.UTF-8"), std::string("TZ=UTC"),
                               "XDG_RUNTIME_DIR=" + x_root_ + "/run"})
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

  const std::string renders = std::string(PB_TESTS_DIR) + "/x11_renders";
  fs::create_directories(renders);
  const std::string headless_png = renders + "/read_window_headless.png";
  int w = 0, h = 0;
  std::vector<uint32_t> want;
  ASSERT_TRUE(wait_for([&] {
    std::vector<uint32_t> before = want;
    if (pb::test::RunDesktopctl({"shot", title, headless_png}).status != 0) return false;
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
  if (!got.empty()) write_png(got, a.width, a.height, renders + "/read_window_x11.png");
  // The body is there: the picture holds far more dark (text) pixels than
  // an empty window's few.
  int dark = 0;
  for (uint32_t px : want) dark += (((px >> 16) & 0xff) + ((px >> 8) & 0xff) + (px & 0xff)) < 300 ? 1 : 0;
  EXPECT_GT(dark, 4000);
}

}  // namespace
