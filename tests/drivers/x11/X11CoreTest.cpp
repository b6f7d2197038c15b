// The whole platform on the x11 driver, one real program per case
// (x11_dialog_app) on an Xvfb display of the test's own: the same pixels
// as on the headless driver, a user's clicks and keys through xdotool, one
// program finding another, and a topmost dialog.
//
// Renders are written to x11_renders/ below the tests' build folder:
// NAME.headless.png and NAME.x11.png for each comparison.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "driver/driver.h"
#include "win/winuser.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#undef Expose
#undef FocusIn
#undef FocusOut

namespace {

using pb::x11test::Child;
using pb::x11test::RunTool;
using pb::x11test::XServer;

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Image load_png(const std::string& path) {
  Image img;
  img.pixels = pb::x11test::ReadPng(path, &img.width, &img.height);
  return img;
}

void save_png(const Image& img, const std::string& path) {
  pb::x11test::WritePng(img.pixels, img.width, img.height, path);
}

std::string first_difference(const Image& got, const Image& want) {
  if (got.width != want.width || got.height != want.height)
    return "size " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", want " +
           std::to_string(want.width) + "x" + std::to_string(want.height);
  return pb::x11test::FirstPixelDifference(got.pixels, want.pixels, got.width);
}

bool wait_for(const std::function<bool()>& done, int seconds = 15) {
  return pb::x11test::WaitFor(done, seconds, 20);
}

class X11Core : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) GTEST_SKIP() << s_why;
    if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    m_root = (std::filesystem::temp_directory_path() / ("pbx11-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(m_root + "/windows");
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
    m_renders = std::string(PB_TESTS_DIR) + "/x11_renders";
    std::filesystem::create_directories(m_renders);
  }

  void TearDown() override {
    if (m_dpy) XCloseDisplay(m_dpy);
    std::error_code ec;
    if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
  }

  std::string App() const { return std::string(PB_TESTS_DIR) + "/pb_x11_dialog_app"; }

  std::vector<std::string> Env(const char* driver) const { return pb::x11test::ProgramEnv(m_root, driver); }

  // The headless render of `mode`, by a process of its own.
  Image HeadlessRender(const std::string& mode, const std::string& name) {
    std::string png = m_renders + "/" + name + ".headless.png";
    std::filesystem::remove(png);
    Child app({App(), mode, png}, Env("headless"));
    EXPECT_TRUE(app.WaitForLine("saved", 30)) << app.Output();
    app.Wait(30);
    return load_png(png);
  }

  // Waits until the X window of `cls` shows `want` exactly; writes what it
  // showed last.
  void ExpectOnScreen(const std::string& cls, const Image& want, const std::string& name) {
    ASSERT_GT(want.width, 0) << "no headless render";
    Window w = 0;
    ASSERT_TRUE(wait_for([&] { return (w = pb::x11test::FindByClass(m_dpy, cls)) && pb::x11test::WindowViewable(m_dpy, w); }));
    Image got;
    std::string diff = "not read";
    wait_for([&] {
      got.width = want.width;
      got.height = want.height;
      got.pixels = pb::x11test::ReadWindow(m_dpy, w, want.width, want.height);
      diff = got.pixels.empty() ? "cannot read the window" : first_difference(got, want);
      return diff.empty();
    });
    if (!got.pixels.empty()) save_png(got, m_renders + "/" + name + ".x11.png");
    EXPECT_EQ(diff, "") << "x11 and headless renders of " << name << " differ";
  }

  // Control places the app printed: id -> centre, window-relative.
  static std::map<int, std::pair<int, int>> Controls(const std::string& out) {
    std::map<int, std::pair<int, int>> at;
    std::istringstream in(out);
    std::string word;
    int id, x, y, w, h;
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream l(line);
      if (l >> word && word == "ctl" && l >> id >> x >> y >> w >> h) at[id] = {x + w / 2, y + h / 2};
    }
    return at;
  }

  // Keys go to the window with the focus: the program's activation must
  // have reached the server before a test types.
  bool HasFocus(const std::string& cls) {
    Window w = 0;
    return wait_for([&] {
      w = pb::x11test::FindByClass(m_dpy, cls);
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(m_dpy, &focus, &revert);
      return w && focus == w;
    });
  }

  void Click(Window w, std::pair<int, int> at) {
    auto r = RunTool({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(at.first),
                      std::to_string(at.second), "click", "1"});
    EXPECT_EQ(r.status, 0) << r.err;
  }

  static std::unique_ptr<XServer> s_server;
  static std::string s_why;
  std::string m_root, m_renders;
  Display* m_dpy = nullptr;
};

std::unique_ptr<XServer> X11Core::s_server;
std::string X11Core::s_why;

constexpr int kPush = 101, kCheck = 102, kEdit = 103;

TEST_F(X11Core, DialogShowsTheHeadlessPixels) {
  Image want = HeadlessRender("dialog", "dialog");
  Child app({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ExpectOnScreen("#32770", want, "dialog");
}

TEST_F(X11Core, MessageBoxShowsTheHeadlessPixelsAndTakesReturn) {
  Image want = HeadlessRender("msgbox", "msgbox");
  Child app({App(), "msgbox", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ExpectOnScreen("#32770", want, "msgbox");
  ASSERT_TRUE(HasFocus("#32770"));
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("answer 6", 20)) << "the default button is Yes: " << app.Output();
}

// A minimised window is its desktop icon: a small window of its own at the
// icon's place, drawn as on the headless driver.
TEST_F(X11Core, IconicWindowShowsItsDesktopIcon) {
  Image want = HeadlessRender("iconic", "iconic");
  Child app({App(), "iconic", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ExpectOnScreen("PbIconic", want, "iconic");
  XWindowAttributes a{};
  XGetWindowAttributes(m_dpy, pb::x11test::FindByClass(m_dpy, "PbIconic"), &a);
  EXPECT_EQ(a.width, want.width);
  EXPECT_EQ(a.height, want.height);
  EXPECT_LT(a.width, 300) << "the icon, not the restored window";
}

// A user clicks, ticks, types (a letter beyond ASCII too) and leaves with
// Escape; each action reaches the right control.
TEST_F(X11Core, ClicksAndTypingReachTheRightControls) {
  Child app({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  auto at = Controls(app.Output());
  ASSERT_TRUE(HasFocus("#32770"));
  Window w = 0;
  ASSERT_TRUE(wait_for([&] { return (w = pb::x11test::FindByClass(m_dpy, "#32770")) && pb::x11test::WindowViewable(m_dpy, w); }));

  Click(w, at[kPush]);
  EXPECT_TRUE(app.WaitForLine("command 101 0", 20)) << app.Output();  // BN_CLICKED from the push button
  Click(w, at[kCheck]);
  EXPECT_TRUE(app.WaitForLine("check 1", 20)) << app.Output();
  Click(w, at[kCheck]);
  EXPECT_TRUE(app.WaitForLine("check 0", 20)) << app.Output();

  // é on a key of its own, as a French layout has it.
  ASSERT_TRUE(pb::x11test::AddKeysym(m_dpy, XK_eacute, XK_Eacute));
  Click(w, at[kEdit]);
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "40", "Ren\xc3\xa9"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("text Ren\xc3\xa9", 20)) << app.Output();

  ASSERT_EQ(RunTool({"xdotool", "key", "Escape"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("cancel", 20)) << app.Output();
  EXPECT_EQ(app.Wait(20), 0);
}

TEST_F(X11Core, AltMnemonicPressesItsButton) {
  Child app({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ASSERT_TRUE(HasFocus("#32770")) << "the dialog is active and has the focus";
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+o"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("command 104 0", 20)) << app.Output();
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+c"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("check 1", 20)) << app.Output();
}

// After Alt+mnemonic in a dialog, releasing Alt must not enter menu mode
// (the dialog keyboard takes the mnemonic's WM_SYSKEYDOWN before
// DefWindowProc sees it), so the next Escape cancels the dialog.
TEST_F(X11Core, EscapeRightAfterAltMnemonicCancels) {
  Child app({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ASSERT_TRUE(HasFocus("#32770")) << "the dialog is active and has the focus";
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+o"}).status, 0);
  ASSERT_TRUE(app.WaitForLine("command 104 0", 20)) << app.Output();
  ASSERT_EQ(RunTool({"xdotool", "key", "Escape"}).status, 0);
  EXPECT_TRUE(app.WaitForLine("cancel", 10)) << app.Output();
}

// A second program finds the first by class and title and posts it a
// command, through FindWindow and PostMessage.
TEST_F(X11Core, SecondProgramPostsToTheFirst) {
  Child first({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(first.WaitForLine("ready", 30)) << first.Output();
  Child second({App(), "find", "#32770", "Options"}, Env("x11"));
  EXPECT_TRUE(second.WaitForLine("posted 1", 30)) << second.Output();
  EXPECT_TRUE(first.WaitForLine("command 800 0", 20)) << first.Output();
}

// Cases run with and without a window manager.
class X11CoreManaged : public X11Core, public ::testing::WithParamInterface<bool> {
  void SetUp() override {
    X11Core::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string why;
    if (GetParam() && !s_server->StartWindowManager(&why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    if (s_server) s_server->StopWindowManager();
    X11Core::TearDown();
  }
};

// HWND_TOPMOST through the whole platform: another program's window that
// raises itself stays below.
TEST_P(X11CoreManaged, TopmostDialogStaysAboveARaisingWindow) {
  Child app({App(), "topmost", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  Child peer({std::string(PB_TESTS_DIR) + "/pb_x11_peer", "PbRaiser", "Raiser"}, Env("x11"));
  ASSERT_TRUE(peer.WaitForLine("ready", 30)) << peer.Output();
  auto index = [&](const std::string& cls) {
    Window w = pb::x11test::FindByClass(m_dpy, cls);
    auto order = pb::x11test::StackingOrder(m_dpy);
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == w && w) return static_cast<int>(i);
    return -1;
  };
  EXPECT_TRUE(wait_for([&] { return index("PbRaiser") >= 0 && index("#32770") > index("PbRaiser"); }))
      << "dialog " << index("#32770") << ", raiser " << index("PbRaiser");
  // The peer raises itself once more when asked through the display.
  setenv("POSTBELL_DRIVER", "x11", 1);
  plat::drv::ResetDriver();
  const auto& d = plat::drv::Driver();
  ASSERT_STREQ(d.name, "x11");
  plat::drv::RemoteId raiser = 0;
  d.EnumRemote(
      [](const plat::drv::RemoteWindow& r, void* p) {
        if (r.class_name != "PbRaiser") return true;
        *static_cast<plat::drv::RemoteId*>(p) = r.id;
        return false;
      },
      &raiser);
  ASSERT_NE(raiser, 0u);
  ASSERT_TRUE(d.RemoteRaise(raiser));
  ASSERT_TRUE(peer.WaitForLine("raise", 20)) << peer.Output();
  EXPECT_TRUE(wait_for([&] { return index("#32770") > index("PbRaiser"); }))
      << "dialog " << index("#32770") << ", raiser " << index("PbRaiser");
  plat::drv::ResetDriver();
}

// Dragging the caption with the mouse moves the window by as much.
TEST_P(X11CoreManaged, CaptionDragMovesTheWindow) {
  Child app({App(), "dialog", "-"}, Env("x11"));
  ASSERT_TRUE(app.WaitForLine("ready", 30)) << app.Output();
  ASSERT_TRUE(HasFocus("#32770"));
  Window w = pb::x11test::FindByClass(m_dpy, "#32770");
  auto place = [&] {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
    return std::make_pair(x, y);
  };
  auto before = place();
  auto r = RunTool({"xdotool", "mousemove", "--window", std::to_string(w), "60", "10", "mousedown", "1", "sleep", "0.1",
                    "mousemove_relative", "--", "20", "10", "sleep", "0.1", "mousemove_relative", "--", "20", "15",
                    "sleep", "0.1", "mouseup", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::pair<int, int> after;
  EXPECT_TRUE(wait_for([&] {
    after = place();
    return after.first == before.first + 40 && after.second == before.second + 25;
  })) << "from " << before.first << "," << before.second << " to " << after.first << "," << after.second;
}

INSTANTIATE_TEST_SUITE_P(Manager, X11CoreManaged, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
