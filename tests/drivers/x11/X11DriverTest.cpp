// The x11 driver through its table alone, on an Xvfb display of the test's
// own: pixels on screen, what window managers and tools see of a window,
// input as xdotool gives it, other processes' windows, and stacking.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "driver/driver.h"
#include "driver_window.h"
#include "win/winuser.h"
#include "x_server.h"

// Xlib last: X.h names event types as macros the driver's events share.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef Expose
#undef FocusIn
#undef FocusOut

namespace {

using pb::x11test::Child;
using pb::x11test::RunTool;
using pb::x11test::XServer;
using plat::drv::Event;
using plat::drv::EventType;
using plat::drv::TopLevelInfo;

std::vector<Event> g_events;
void record(const Event& e) { g_events.push_back(e); }

// Armed by a test: the next XFlush of the driver's display is preceded by
// a message from the test's own display to one of the driver's windows,
// already in the driver's socket when the flush reads it (Xlib's flush
// also takes whatever has arrived into its queue).
Display* g_flush_sender = nullptr;
Window g_flush_message_to = 0;

}  // namespace

// The test exports this name, so the driver's own calls of XFlush come
// here first and then go on to Xlib's.
extern "C" int XFlush(Display* dpy) {
  using Flush = int (*)(Display*);
  static const Flush real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "XFlush"));
  if (g_flush_message_to && dpy != g_flush_sender) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = g_flush_message_to;
    ev.xclient.message_type = XInternAtom(g_flush_sender, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(g_flush_sender, "WM_DELETE_WINDOW", False));
    XSendEvent(g_flush_sender, g_flush_message_to, False, NoEventMask, &ev);
    XSync(g_flush_sender, False);
    g_flush_message_to = 0;
    pollfd arrived{ConnectionNumber(dpy), POLLIN, 0};
    poll(&arrived, 1, 5000);
  }
  return real(dpy);
}

namespace {

std::vector<uint32_t> pattern(int w, int h, uint32_t seed) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p[static_cast<size_t>(y) * w + x] = ((x * 7 + seed) & 0xff) << 16 | ((y * 11 + seed) & 0xff) << 8 | ((x ^ y) & 0xff);
  return p;
}

using pb::x11test::FirstPixelDifference;

class X11Driver : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = XServer::Start(&s_why); }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server) GTEST_SKIP() << s_why;
    g_events.clear();
    setenv("POSTBELL_DRIVER", "x11", 1);
    plat::drv::ResetDriver();
    m_d = &plat::drv::Driver();
    ASSERT_STREQ(m_d->name, "x11");
    m_dpy = XOpenDisplay(nullptr);
    ASSERT_NE(m_dpy, nullptr);
  }

  void TearDown() override {
    plat::drv::ResetDriver();  // closes the driver: its windows go
    if (m_dpy) XCloseDisplay(m_dpy);
    unsetenv("POSTBELL_X11_NOSHM");
  }

  // Runs the driver's event loop until `done` holds; false after `seconds`.
  bool PumpUntil(const std::function<bool()>& done, int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      m_d->PollEvents(record);
      XSync(m_dpy, False);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // Publishes a window as the core does and waits until it is on screen.
  Window Show(const TopLevelInfo& info) {
    m_d->WindowCreated(info);
    Window w = 0;
    PumpUntil([&] {
      w = pb::x11test::FindByClass(m_dpy, info.class_name);
      return w && pb::x11test::WindowViewable(m_dpy, w);
    });
    return w;
  }

  static TopLevelInfo Info(plat::drv::WinId id, const std::string& cls, int x, int y, int w, int h) {
    return pb::test::VisibleTopLevel(id, cls, cls + " title", x, y, w, h);
  }

  bool EventSeen(const std::function<bool(const Event&)>& match, int seconds = 10) {
    return PumpUntil([&] {
      for (const auto& e : g_events)
        if (match(e)) return true;
      return false;
    }, seconds);
  }

  // Client windows of the display, bottom to top.
  int StackIndex(Window w) {
    auto order = pb::x11test::StackingOrder(m_dpy);
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] == w) return static_cast<int>(i);
    return -1;
  }

  std::string PeerPath() const { return std::string(PB_TESTS_DIR) + "/pb_x11_peer"; }

  static std::unique_ptr<XServer> s_server;
  static std::string s_why;
  const plat::drv::DriverTable* m_d = nullptr;
  Display* m_dpy = nullptr;
};

std::unique_ptr<XServer> X11Driver::s_server;
std::string X11Driver::s_why;

// ---- pixels ----

class X11Pixels : public X11Driver, public ::testing::WithParamInterface<bool> {
  void SetUp() override {
    if (GetParam()) setenv("POSTBELL_X11_NOSHM", "1", 1);
    X11Driver::SetUp();
  }
};

// The whole picture, then a damaged part only (the rest of the buffer
// changed too but must not show), then the window covered and uncovered
// (the driver repaints from what it was given), then a larger size.
TEST_P(X11Pixels, PresentedPixelsReadBackExactly) {
  const int w = 64, h = 48;
  Window xw = Show(Info(1, "PbPixels", 20, 30, w, h));
  ASSERT_NE(xw, 0u);
  auto a = pattern(w, h, 0);
  pb::test::PresentWhole(1, a, w, h);
  std::string diff;
  EXPECT_TRUE(PumpUntil([&] { return (diff = FirstPixelDifference(pb::x11test::ReadWindow(m_dpy, xw, w, h), a, w)).empty(); }))
      << diff;

  auto b = pattern(w, h, 99);
  m_d->Present(1, reinterpret_cast<const uint8_t*>(b.data()), w * 4, w, h, 10, 5, 20, 12);
  auto want = a;
  for (int y = 5; y < 17; ++y)
    for (int x = 10; x < 30; ++x) want[static_cast<size_t>(y) * w + x] = b[static_cast<size_t>(y) * w + x];
  EXPECT_TRUE(PumpUntil([&] { return (diff = FirstPixelDifference(pb::x11test::ReadWindow(m_dpy, xw, w, h), want, w)).empty(); }))
      << diff;

  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = 0x00ff00;
  Window cover = XCreateWindow(m_dpy, DefaultRootWindow(m_dpy), 0, 0, 300, 300, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(m_dpy, cover);
  XSync(m_dpy, False);
  XDestroyWindow(m_dpy, cover);
  XSync(m_dpy, False);
  EXPECT_TRUE(PumpUntil([&] { return (diff = FirstPixelDifference(pb::x11test::ReadWindow(m_dpy, xw, w, h), want, w)).empty(); }))
      << "after being uncovered: " << diff;

  const int w2 = 90, h2 = 60;
  TopLevelInfo bigger = Info(1, "PbPixels", 20, 30, w2, h2);
  m_d->WindowChanged(bigger);
  auto c = pattern(w2, h2, 42);
  pb::test::PresentWhole(1, c, w2, h2);
  EXPECT_TRUE(PumpUntil([&] { return (diff = FirstPixelDifference(pb::x11test::ReadWindow(m_dpy, xw, w2, h2), c, w2)).empty(); }))
      << "after growing: " << diff;
}

INSTANTIATE_TEST_SUITE_P(Transfer, X11Pixels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Socket" : "SharedMemory"; });

// ---- what managers and tools see ----

TEST_F(X11Driver, ClassTitleAndHintsSeenByToolsAndManagers) {
  if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TopLevelInfo info = Info(2, "PbToolSeen", 50, 60, 40, 30);
  info.title = "First title";
  Window xw = Show(info);
  ASSERT_NE(xw, 0u);

  auto found = RunTool({"xdotool", "search", "--class", "PbToolSeen"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(std::stoul(found.out), xw);
  auto name = RunTool({"xdotool", "getwindowname", std::to_string(xw)});
  EXPECT_EQ(name.out, "First title\n");

  info.title = "Postbell - 3 Unread";
  m_d->WindowChanged(info);
  EXPECT_TRUE(PumpUntil([&] { return RunTool({"xdotool", "getwindowname", std::to_string(xw)}).out == "Postbell - 3 Unread\n"; }));

  // A title beyond Latin-1 stays whole in _NET_WM_NAME.
  info.title = "Caf\xc3\xa9 \xe2\x9c\x89";
  m_d->WindowChanged(info);
  Atom utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
  auto net_name = [&] {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(m_dpy, xw, XInternAtom(m_dpy, "_NET_WM_NAME", False), 0, 100, False, utf8, &type, &format, &n,
                       &after, &data);
    std::string s = data ? std::string(reinterpret_cast<char*>(data), n) : "";
    if (data) XFree(data);
    return s;
  };
  EXPECT_TRUE(PumpUntil([&] { return net_name() == info.title; })) << net_name();

  auto cardinals = [&](const char* prop, Atom type) {
    std::vector<long> v;
    Atom actual = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_dpy, xw, XInternAtom(m_dpy, prop, False), 0, 100, False, type, &actual, &format, &n,
                           &after, &data) == Success && data) {
      v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
      XFree(data);
    }
    return v;
  };
  EXPECT_EQ(cardinals("_NET_WM_PID", XA_CARDINAL), std::vector<long>{getpid()});
  Atom motif = XInternAtom(m_dpy, "_MOTIF_WM_HINTS", False);
  auto hints = cardinals("_MOTIF_WM_HINTS", motif);
  ASSERT_EQ(hints.size(), 5u);
  EXPECT_EQ(hints[0] & 2, 2) << "decorations field in use";
  EXPECT_EQ(hints[2], 0) << "no decorations";
  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(m_dpy, xw, &protocols, &count));
  Atom del = XInternAtom(m_dpy, "WM_DELETE_WINDOW", False);
  EXPECT_NE(std::find(protocols, protocols + count, del), protocols + count);
  XFree(protocols);
  XWindowAttributes attrs{};
  XGetWindowAttributes(m_dpy, xw, &attrs);
  EXPECT_FALSE(attrs.override_redirect) << "managers must see the window";
  EXPECT_EQ(attrs.x, 50);
  EXPECT_EQ(attrs.y, 60);

  // Hidden windows leave the screen and come back.
  info.visible = false;
  m_d->WindowChanged(info);
  EXPECT_TRUE(PumpUntil([&] { return !pb::x11test::WindowViewable(m_dpy, xw); }));
  info.visible = true;
  m_d->WindowChanged(info);
  EXPECT_TRUE(PumpUntil([&] { return pb::x11test::WindowViewable(m_dpy, xw); }));
}

TEST_F(X11Driver, DeleteWindowBecomesCloseRequest) {
  Window xw = Show(Info(3, "PbClose", 0, 0, 30, 30));
  ASSERT_NE(xw, 0u);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xw;
  ev.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
  XSendEvent(m_dpy, xw, False, NoEventMask, &ev);
  XFlush(m_dpy);
  EXPECT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::CloseRequest && e.window == 3; }));
}

// A message that arrives between the driver's last look at its queue and
// its sleep is read into Xlib's queue by the flush before the sleep, and
// poll() then sees nothing: the wait must deliver it at once instead of
// sleeping until its deadline. With nothing to deliver, a wait does wait.
TEST_F(X11Driver, WaitDeliversAMessageTheFlushBeforePollReadInto) {
  Window xw = Show(Info(12, "PbQueued", 0, 0, 30, 30));
  ASSERT_NE(xw, 0u);
  bool quiet = false;
  for (int i = 0; i < 20 && !quiet; ++i) {
    const uint64_t from = m_d->TickMs();
    EXPECT_TRUE(m_d->WaitEvents(from + 200, record));
    quiet = m_d->TickMs() >= from + 200;
  }
  ASSERT_TRUE(quiet) << "a wait with nothing to deliver lasts until its deadline";
  g_events.clear();

  g_flush_sender = m_dpy;
  g_flush_message_to = xw;
  const uint64_t deadline = m_d->TickMs() + 5000;
  auto closed = [] {
    return std::any_of(g_events.begin(), g_events.end(), [](const Event& e) { return e.type == EventType::CloseRequest; });
  };
  while (!closed() && m_d->TickMs() < deadline) EXPECT_TRUE(m_d->WaitEvents(deadline, record));
  EXPECT_EQ(g_flush_message_to, 0u) << "the driver flushed before it slept";
  g_flush_message_to = 0;
  EXPECT_TRUE(closed());
  EXPECT_LT(m_d->TickMs(), deadline) << "the message waited in the queue until the deadline";
}

// The core's wake-up (a signal's pipe) ends a wait that the display alone
// would have let run to its deadline.
TEST_F(X11Driver, WaitWakesForTheCoresDescriptor) {
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  m_d->WatchWakeFd(p[0]);
  m_d->PollEvents(record);
  std::thread writer([w = p[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char byte = 1;
    EXPECT_EQ(::write(w, &byte, 1), 1);
  });
  const uint64_t start = m_d->TickMs();
  EXPECT_TRUE(m_d->WaitEvents(start + 20000, record));
  EXPECT_LT(m_d->TickMs(), start + 10000) << "the wait ran on after the descriptor became readable";
  writer.join();
  m_d->WatchWakeFd(-1);
  ::close(p[0]);
  ::close(p[1]);
}

// ---- input ----

TEST_F(X11Driver, MouseKeysAndTextFromXdotool) {
  if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Window xw = Show(Info(4, "PbInput", 100, 100, 200, 100));
  ASSERT_NE(xw, 0u);
  m_d->WindowActivate(4);
  ASSERT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::FocusIn && e.window == 4; }));

  auto run = RunTool({"xdotool", "mousemove", "--window", std::to_string(xw), "7", "9", "click", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(EventSeen([](const Event& e) {
    return e.type == EventType::MouseUp && e.window == 4 && e.x == 7 && e.y == 9 && e.button == 1;
  }));
  EXPECT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::MouseDown && e.x == 7 && e.button == 1; }));

  // A keyboard with é on a key of its own, as a French or Spanish layout
  // has. Without one xdotool lends a spare key for the moment of the press
  // and gives it back before any client can read what the key meant.
  ASSERT_TRUE(pb::x11test::AddKeysym(m_dpy, XK_eacute, XK_Eacute));
  g_events.clear();
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "30", "a\xc3\xa9Z"}).status, 0);
  std::string typed;
  EXPECT_TRUE(PumpUntil([&] {
    typed.clear();
    for (const auto& e : g_events)
      if (e.type == EventType::Text) typed += e.text;
    return typed == "a\xc3\xa9Z";
  })) << typed;
  auto key_down = [](unsigned vk, unsigned mods) {
    return [=](const Event& e) { return e.type == EventType::KeyDown && e.vk == vk && e.mods == mods; };
  };
  EXPECT_TRUE(EventSeen(key_down('A', 0)));
  EXPECT_TRUE(EventSeen(key_down('Z', plat::drv::kModShift)));

  // A mnemonic and Escape are keys, not text.
  g_events.clear();
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+o", "Escape", "ctrl+c"}).status, 0);
  EXPECT_TRUE(EventSeen(key_down(VK_MENU, plat::drv::kModAlt)));
  EXPECT_TRUE(EventSeen(key_down('O', plat::drv::kModAlt)));
  EXPECT_TRUE(EventSeen(key_down(VK_ESCAPE, 0)));
  EXPECT_TRUE(EventSeen(key_down('C', plat::drv::kModControl)));
  EXPECT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::KeyUp && e.vk == VK_MENU && e.mods == 0; }))
      << "releasing Alt clears it";
  for (const auto& e : g_events) EXPECT_NE(e.type, EventType::Text) << "text " << e.text;
}

// A window manager's Alt+Tab takes the keyboard while Alt is down, and the
// release of Alt goes to the manager. The driver tells the core that
// nothing is held when the keyboard leaves, and what is held (here Shift,
// pressed during the grab) when it comes back.
TEST_F(X11Driver, KeysReleasedWhileAnotherClientHasTheKeyboardAreNotHeld) {
  if (!pb::x11test::HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Window xw = Show(Info(13, "PbKeyState", 100, 100, 80, 60));
  ASSERT_NE(xw, 0u);
  m_d->WindowActivate(13);
  ASSERT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::FocusIn && e.window == 13; }));
  ASSERT_EQ(RunTool({"xdotool", "keydown", "alt"}).status, 0);
  ASSERT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::KeyDown && e.vk == VK_MENU; }));

  g_events.clear();
  ASSERT_EQ(XGrabKeyboard(m_dpy, DefaultRootWindow(m_dpy), False, GrabModeAsync, GrabModeAsync, CurrentTime),
            GrabSuccess);
  XSync(m_dpy, False);
  EXPECT_TRUE(EventSeen([](const Event& e) {
    return e.type == EventType::KeyState && e.keys.empty() && e.mods == 0;
  })) << "the keyboard left: nothing held";
  ASSERT_EQ(RunTool({"xdotool", "keyup", "alt", "keydown", "shift"}).status, 0);
  XUngrabKeyboard(m_dpy, CurrentTime);
  XSync(m_dpy, False);
  EXPECT_TRUE(EventSeen([](const Event& e) {
    return e.type == EventType::KeyState && e.keys == std::vector<unsigned>{VK_SHIFT} && e.mods == plat::drv::kModShift;
  })) << "the keyboard came back with Shift held and Alt released";
  for (const auto& e : g_events) EXPECT_NE(e.type, EventType::KeyUp) << "the release of Alt went to the grab";
  ASSERT_EQ(RunTool({"xdotool", "keyup", "shift"}).status, 0);
  EXPECT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::KeyUp && e.vk == VK_SHIFT && e.mods == 0; }));
}

// Hiding the active window and showing it again (the core keeps it
// active meanwhile) must not tell the core it lost activation, and the
// window must get the keyboard back; a window the core activated since
// keeps it.
TEST_F(X11Driver, HideAndShowKeepTheActiveWindow) {
  TopLevelInfo info = Info(8, "PbHidden", 10, 10, 60, 40);
  Window xw = Show(info);
  Window other = Show(Info(9, "PbOther", 100, 10, 60, 40));
  ASSERT_NE(xw, 0u);
  m_d->WindowActivate(8);
  ASSERT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::FocusIn && e.window == 8; }));
  auto focus = [&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &f, &revert);
    return f;
  };
  g_events.clear();
  info.visible = false;
  m_d->WindowChanged(info);
  ASSERT_TRUE(PumpUntil([&] { return !pb::x11test::WindowViewable(m_dpy, xw); }));
  info.visible = true;
  m_d->WindowChanged(info);
  EXPECT_TRUE(PumpUntil([&] { return focus() == xw; })) << "focus back on the shown window";
  for (const auto& e : g_events) EXPECT_NE(e.type, EventType::FocusOut) << "window " << e.window;

  m_d->WindowActivate(9);
  ASSERT_TRUE(PumpUntil([&] { return focus() == other; }));
  EXPECT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::FocusOut && e.window == 8; }))
      << "a real change of activation is told";
  info.visible = false;
  m_d->WindowChanged(info);
  info.visible = true;
  m_d->WindowChanged(info);
  PumpUntil([&] { return pb::x11test::WindowViewable(m_dpy, xw); });
  EXPECT_EQ(focus(), other) << "showing a window that is not active takes nothing";
}

// ---- other processes ----

// The directory's entry for `cls`, with `found` false when absent.
struct Listed {
  bool found = false;
  int position = -1;  // topmost first
  plat::drv::RemoteWindow w;
};
Listed find_remote(const plat::drv::DriverTable& d, const std::string& cls) {
  struct Ctx {
    std::string cls;
    Listed out;
    int n = 0;
  } ctx{cls, {}, 0};
  d.EnumRemote(
      [](const plat::drv::RemoteWindow& r, void* p) {
        auto* c = static_cast<Ctx*>(p);
        if (r.class_name == c->cls) {
          c->out.found = true;
          c->out.position = c->n;
          c->out.w = r;
          return false;
        }
        ++c->n;
        return true;
      },
      &ctx);
  return ctx.out;
}

TEST_F(X11Driver, ProcessesFindAndReachEachOther) {
  // A foreign program first, then another process of ours above it.
  Window foreign = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 300, 300, 50, 40, 0, 0, 0);
  XClassHint hint{const_cast<char*>("mail"), const_cast<char*>("ForeignMail")};
  XSetClassHint(m_dpy, foreign, &hint);
  XStoreName(m_dpy, foreign, "Inbox - Mail");
  Atom del = XInternAtom(m_dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(m_dpy, foreign, &del, 1);
  XMapWindow(m_dpy, foreign);
  XSync(m_dpy, False);

  Child peer({PeerPath(), "PbPeer", "Peer window"}, {"POSTBELL_DRIVER=x11"});
  std::string ready;
  ASSERT_TRUE(peer.WaitForLine("ready", 30, &ready)) << peer.Output();
  Show(Info(5, "PbSelf", 0, 0, 20, 20));

  Listed p, f;
  ASSERT_TRUE(PumpUntil([&] {
    p = find_remote(*m_d, "PbPeer");
    f = find_remote(*m_d, "ForeignMail");
    return p.found && f.found;
  }));
  EXPECT_FALSE(find_remote(*m_d, "PbSelf").found) << "our own windows are not in the directory";
  EXPECT_TRUE(p.w.ours);
  EXPECT_EQ(p.w.pid, peer.Pid());
  EXPECT_EQ(p.w.title, "Peer window");
  EXPECT_TRUE(p.w.visible);
  EXPECT_EQ(p.w.width, 120);
  EXPECT_FALSE(f.w.ours);
  EXPECT_EQ(f.w.title, "Inbox - Mail");
  EXPECT_TRUE(f.w.visible);
  EXPECT_LT(p.position, f.position) << "topmost first";

  EXPECT_TRUE(m_d->RemotePost(p.w.id, WM_COMMAND, 800, -5));
  EXPECT_TRUE(peer.WaitForLine("post 1234567890 273 800 -5", 20)) << peer.Output();
  EXPECT_TRUE(m_d->RemoteShow(p.w.id, SW_SHOWNA));
  EXPECT_TRUE(peer.WaitForLine("show 8", 20)) << peer.Output();
  EXPECT_EQ(m_d->RemoteLastActivePopup(p.w.id), p.w.id);

  // The foreign program takes only a close request, as WM_DELETE_WINDOW.
  EXPECT_FALSE(m_d->RemotePost(f.w.id, WM_COMMAND, 800, 0));
  EXPECT_TRUE(m_d->RemotePost(f.w.id, WM_CLOSE, 0, 0));
  bool asked = false;
  PumpUntil([&] {
    XEvent ev;
    while (XPending(m_dpy)) {
      XNextEvent(m_dpy, &ev);
      if (ev.type == ClientMessage && ev.xclient.window == foreign && static_cast<Atom>(ev.xclient.data.l[0]) == del)
        asked = true;
    }
    return asked;
  });
  EXPECT_TRUE(asked);
  EXPECT_TRUE(m_d->RemoteRaise(f.w.id));
  EXPECT_TRUE(PumpUntil([&] { return find_remote(*m_d, "ForeignMail").position < find_remote(*m_d, "PbPeer").position; }))
      << "raised above the peer";

  // A window that is gone is refused, not an error that ends us.
  XDestroyWindow(m_dpy, foreign);
  XSync(m_dpy, False);
  EXPECT_FALSE(m_d->RemoteShow(f.w.id, SW_SHOW));
  EXPECT_FALSE(m_d->RemotePost(f.w.id, WM_CLOSE, 0, 0));

  EXPECT_TRUE(m_d->RemotePost(p.w.id, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.Wait(20), 0);
  EXPECT_TRUE(PumpUntil([&] { return !find_remote(*m_d, "PbPeer").found; }));
}

// Other processes ask a window of ours for its last active pop-up: the
// owned window activated last, while it shows; else the window itself.
TEST_F(X11Driver, LastActivePopupIsTheNewestShownOwnedWindow) {
  Window owner = Show(Info(10, "PbOwner", 0, 0, 50, 50));
  TopLevelInfo popup = Info(11, "PbPopup", 60, 0, 40, 40);
  popup.owner = 10;
  Window pop = Show(popup);
  ASSERT_NE(owner, 0u);
  ASSERT_NE(pop, 0u);
  EXPECT_EQ(m_d->RemoteLastActivePopup(owner), owner) << "nothing activated yet";
  m_d->WindowActivate(11);
  EXPECT_EQ(m_d->RemoteLastActivePopup(owner), pop);
  Window transient = 0;
  EXPECT_TRUE(XGetTransientForHint(m_dpy, pop, &transient));
  EXPECT_EQ(transient, owner) << "managers keep the pop-up with its owner";
  popup.visible = false;
  m_d->WindowChanged(popup);
  EXPECT_EQ(m_d->RemoteLastActivePopup(owner), owner) << "a hidden pop-up does not count";
  m_d->WindowDestroyed(11);
  EXPECT_EQ(m_d->RemoteLastActivePopup(owner), owner);
}

// ---- stacking ----

class X11Stacking : public X11Driver, public ::testing::WithParamInterface<bool> {
  void SetUp() override {
    if (s_server && GetParam()) {
      std::string why;
      if (!s_server->StartWindowManager(&why)) GTEST_SKIP() << why;
    }
    X11Driver::SetUp();
  }
  void TearDown() override {
    X11Driver::TearDown();
    if (s_server) s_server->StopWindowManager();
  }
};

// Our topmost window stays above another process's window that raises
// itself; an ordinary window of ours does not.
TEST_P(X11Stacking, TopmostStaysAboveAWindowThatRaisesItself) {
  TopLevelInfo top = Info(6, "PbTopmost", 100, 100, 80, 60);
  top.topmost = true;
  Window t = Show(top);
  Window plain = Show(Info(7, "PbPlain", 120, 120, 80, 60));
  ASSERT_NE(t, 0u);
  ASSERT_NE(plain, 0u);

  Child peer({PeerPath(), "PbRaiser", "Raiser"}, {"POSTBELL_DRIVER=x11"});
  ASSERT_TRUE(peer.WaitForLine("ready", 30)) << peer.Output();
  Window r = 0;
  ASSERT_TRUE(PumpUntil([&] { return (r = pb::x11test::FindByClass(m_dpy, "PbRaiser")) && pb::x11test::WindowViewable(m_dpy, r); }));
  EXPECT_TRUE(PumpUntil([&] { return StackIndex(t) > StackIndex(r) && StackIndex(r) > StackIndex(plain); }))
      << "topmost " << StackIndex(t) << ", raiser " << StackIndex(r) << ", plain " << StackIndex(plain);

  // Raised again, by its own request.
  Listed raiser;
  ASSERT_TRUE(PumpUntil([&] { return (raiser = find_remote(*m_d, "PbRaiser")).found; }));
  ASSERT_TRUE(m_d->RemoteRaise(raiser.w.id));
  ASSERT_TRUE(peer.WaitForLine("raise", 20)) << peer.Output();
  EXPECT_TRUE(PumpUntil([&] { return StackIndex(t) > StackIndex(r) && StackIndex(r) > StackIndex(plain); }))
      << "topmost " << StackIndex(t) << ", raiser " << StackIndex(r) << ", plain " << StackIndex(plain);

  // No longer topmost: the next raise covers it.
  top.topmost = false;
  m_d->WindowChanged(top);
  // The manager (or, without one, the driver) has taken the change once
  // the window's state no longer says so.
  Atom net_state = XInternAtom(m_dpy, "_NET_WM_STATE", False), above = XInternAtom(m_dpy, "_NET_WM_STATE_ABOVE", False);
  ASSERT_TRUE(PumpUntil([&] {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(m_dpy, t, net_state, 0, 32, False, XA_ATOM, &type, &format, &n, &after, &data);
    bool has = data && std::find(reinterpret_cast<Atom*>(data), reinterpret_cast<Atom*>(data) + n, above) !=
                           reinterpret_cast<Atom*>(data) + n;
    if (data) XFree(data);
    return !has;
  }));
  ASSERT_TRUE(m_d->RemoteRaise(raiser.w.id));
  ASSERT_TRUE(peer.WaitForLine("raise", 20)) << peer.Output();
  EXPECT_TRUE(PumpUntil([&] { return StackIndex(r) > StackIndex(t); }));
}

// A foreign program's window (a mail client) is minimised, shown and
// activated the way the display allows: through the manager when one
// runs, by mapping and focusing it otherwise.
TEST_P(X11Stacking, ForeignWindowIsMinimisedShownAndActivated) {
  Window mail = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 200, 200, 80, 60, 0, 0, 0xffffff);
  XClassHint hint{const_cast<char*>("mail"), const_cast<char*>("ForeignMail")};
  XSetClassHint(m_dpy, mail, &hint);
  XStoreName(m_dpy, mail, "Inbox");
  XMapWindow(m_dpy, mail);
  XSync(m_dpy, False);
  Listed f;
  ASSERT_TRUE(PumpUntil([&] { return (f = find_remote(*m_d, "ForeignMail")).found && f.w.visible; }));
  EXPECT_FALSE(f.w.iconic);

  ASSERT_TRUE(m_d->RemoteShow(f.w.id, SW_MINIMIZE));
  EXPECT_TRUE(PumpUntil([&] { return !pb::x11test::WindowViewable(m_dpy, mail); }));
  if (GetParam()) {
    EXPECT_TRUE(PumpUntil([&] { return (f = find_remote(*m_d, "ForeignMail")).w.iconic; }))
        << "the manager keeps it as an icon";
    EXPECT_TRUE(f.w.visible) << "an icon still counts as visible";
  }

  ASSERT_TRUE(m_d->RemoteShow(f.w.id, SW_SHOWNORMAL));
  EXPECT_TRUE(PumpUntil([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &focus, &revert);
    return pb::x11test::WindowViewable(m_dpy, mail) && focus == mail;
  })) << "shown and active";
  EXPECT_FALSE(find_remote(*m_d, "ForeignMail").w.iconic);
  XDestroyWindow(m_dpy, mail);
  XSync(m_dpy, False);
}

// A menu is an override-redirect pop-up: no manager frames it or gives
// it the focus, so its owner stays the active window (the caption keeps
// its colour, the menu bar its highlight). An ordinary window shown next
// is framed and focused as usual.
TEST_P(X11Stacking, MenuIsAnUnmanagedPopupThatLeavesTheFocusWithItsOwner) {
  Window owner = Show(Info(14, "PbMenuOwner", 50, 50, 200, 150));
  ASSERT_NE(owner, 0u);
  m_d->WindowActivate(14);
  ASSERT_TRUE(EventSeen([](const Event& e) { return e.type == EventType::FocusIn && e.window == 14; }));
  auto focus = [&] {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &f, &revert);
    return f;
  };
  ASSERT_TRUE(PumpUntil([&] { return focus() == owner; }));
  auto parent_of = [&](Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(m_dpy, w, &root, &parent, &children, &n)) return Window(0);
    if (children) XFree(children);
    return parent;
  };

  g_events.clear();
  TopLevelInfo menu = Info(15, "PbMenu", 60, 70, 80, 100);
  menu.owner = 14;
  menu.topmost = true;
  menu.popup = true;
  Window m = Show(menu);
  ASSERT_NE(m, 0u);
  XWindowAttributes a{};
  ASSERT_TRUE(XGetWindowAttributes(m_dpy, m, &a));
  EXPECT_TRUE(a.override_redirect);
  EXPECT_GT(StackIndex(m), StackIndex(owner));

  // The positive sign that the manager has seen the menu: a window mapped
  // after it (one that never takes the focus) is on screen, and framed
  // when a manager runs.
  Window later = XCreateSimpleWindow(m_dpy, DefaultRootWindow(m_dpy), 300, 50, 60, 40, 0, 0, 0xffffff);
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint;
  hints->input = False;
  XSetWMHints(m_dpy, later, hints);
  XFree(hints);
  XMapWindow(m_dpy, later);
  XSync(m_dpy, False);
  EXPECT_TRUE(PumpUntil([&] {
    return pb::x11test::WindowViewable(m_dpy, later) && (!GetParam() || parent_of(later) != DefaultRootWindow(m_dpy));
  }));
  EXPECT_EQ(parent_of(m), DefaultRootWindow(m_dpy)) << "the menu has no frame";
  EXPECT_EQ(focus(), owner);
  for (const auto& e : g_events) EXPECT_FALSE(e.type == EventType::FocusOut && e.window == 14) << "the owner lost the focus";
  XDestroyWindow(m_dpy, later);
  XSync(m_dpy, False);
}

// A stand-in window manager on a connection of its own: it holds the
// root's redirection, so our map requests come to it, takes a window over
// when the test says so, and shows what clients send to the root.
class StandInManager {
 public:
  StandInManager() : m_dpy(XOpenDisplay(nullptr)) {
    if (!m_dpy) return;
    m_root = DefaultRootWindow(m_dpy);
    m_check = XCreateSimpleWindow(m_dpy, m_root, 0, 0, 1, 1, 0, 0, 0);
    long check = static_cast<long>(m_check);
    for (Window on : {m_check, m_root})
      XChangeProperty(m_dpy, on, Atom_("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&check), 1);
    XSelectInput(m_dpy, m_root, SubstructureRedirectMask);
    XSync(m_dpy, False);
  }
  ~StandInManager() {
    if (!m_dpy) return;
    XDeleteProperty(m_dpy, m_root, Atom_("_NET_SUPPORTING_WM_CHECK"));
    XDestroyWindow(m_dpy, m_check);
    XCloseDisplay(m_dpy);
  }
  bool ok() const { return m_dpy != nullptr; }
  Atom Atom_(const char* name) { return XInternAtom(m_dpy, name, False); }

  // Maps the window and marks it managed, with the state the manager keeps
  // for it: above other windows or nothing.
  void TakeOver(Window w, bool above) {
    XMapWindow(m_dpy, w);
    long state = static_cast<long>(Atom_("_NET_WM_STATE_ABOVE"));
    XChangeProperty(m_dpy, w, Atom_("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&state), above ? 1 : 0);
    long wm_state[2] = {NormalState, 0};
    XChangeProperty(m_dpy, w, Atom_("WM_STATE"), Atom_("WM_STATE"), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(wm_state), 2);
    XSync(m_dpy, False);
  }

  void Close(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = Atom_("WM_PROTOCOLS");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(Atom_("WM_DELETE_WINDOW"));
    XSendEvent(m_dpy, w, False, NoEventMask, &ev);
    XSync(m_dpy, False);
  }

  // Whether ev asks for _NET_WM_STATE_ABOVE to be added to w, as an
  // application does (source 1).
  bool AsksAbove(const XEvent& ev, Window w) {
    return ev.type == ClientMessage && ev.xclient.window == w && ev.xclient.message_type == Atom_("_NET_WM_STATE") &&
           ev.xclient.data.l[0] == 1 && static_cast<Atom>(ev.xclient.data.l[1]) == Atom_("_NET_WM_STATE_ABOVE") &&
           ev.xclient.data.l[3] == 1;
  }
  bool IsStateRequest(const XEvent& ev, Window w) {
    return ev.type == ClientMessage && ev.xclient.window == w && ev.xclient.message_type == Atom_("_NET_WM_STATE");
  }

  Display* dpy() { return m_dpy; }

 private:
  Display* m_dpy;
  Window m_root = 0, m_check = 0;
};

// A manager drops a request about a window it has not taken over yet, and
// one that gives a window up and takes it again forgets its state: either
// way a topmost window must be asked for again once the manager has it, or
// it falls behind other windows. A manager that kept the state is asked
// nothing more.
TEST_F(X11Driver, TopmostIsAskedAgainOfAManagerThatTookTheWindowWithoutIt) {
  StandInManager wm;
  ASSERT_TRUE(wm.ok());
  struct Case {
    const char* what;
    bool topmost_before_map;  // else made topmost between mapping and take-over
    bool manager_keeps_above;
  };
  const Case cases[] = {
      {"topmost before mapping, forgotten at take-over", true, false},
      {"made topmost before the take-over", false, false},
      {"topmost kept at take-over", true, true},
  };
  plat::drv::WinId id = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    // Runs our loop and the manager's until `done` takes an event it wants.
    auto until = [&](const std::function<bool(const XEvent&)>& done) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (std::chrono::steady_clock::now() < deadline) {
        m_d->PollEvents(record);
        XSync(wm.dpy(), False);
        while (XPending(wm.dpy())) {
          XEvent ev;
          XNextEvent(wm.dpy(), &ev);
          if (done(ev)) return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    TopLevelInfo info = Info(id, "PbStandIn", 50, 50, 60, 40);
    info.topmost = c.topmost_before_map;
    m_d->WindowCreated(info);
    if (!c.topmost_before_map) {
      info.topmost = true;
      m_d->WindowChanged(info);
    }
    Window w = 0;
    ASSERT_TRUE(until([&](const XEvent& ev) { return ev.type == MapRequest && (w = ev.xmaprequest.window); }));
    // The request about a window that is not managed yet is dropped.
    if (!c.topmost_before_map) {
      ASSERT_TRUE(until([&](const XEvent& ev) { return wm.AsksAbove(ev, w); }));
    }
    wm.TakeOver(w, c.manager_keeps_above);
    if (!c.manager_keeps_above) {
      EXPECT_TRUE(until([&](const XEvent& ev) { return wm.AsksAbove(ev, w); })) << "asked again once managed";
      continue;
    }
    // The driver has seen the take-over once it has the close that came
    // after it; an activation asked for then comes after any state request.
    wm.Close(w);
    ASSERT_TRUE(EventSeen([&](const Event& e) { return e.type == EventType::CloseRequest && e.window == id; }));
    m_d->WindowActivate(id);
    bool asked_state = false;
    ASSERT_TRUE(until([&](const XEvent& ev) {
      asked_state = asked_state || wm.IsStateRequest(ev, w);
      return ev.type == ClientMessage && ev.xclient.window == w &&
             ev.xclient.message_type == wm.Atom_("_NET_ACTIVE_WINDOW");
    }));
    EXPECT_FALSE(asked_state);
  }
}

INSTANTIATE_TEST_SUITE_P(Manager, X11Stacking, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
