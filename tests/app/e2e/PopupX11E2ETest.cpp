// The new-mail pop-ups of a real postbell on the x11 driver, on an Xvfb
// display of the test's own: they stand at their stagger slots in a
// screenshot of the screen, and with NoFocus (the default) text being
// typed into another program's window while they appear all reaches it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "x11_e2e_support.h"

using pb::x11test::Child;
using pb::x11test::RunTool;
using x11e2e::wait_for;

namespace {

// X's FocusIn, whose name the shared X header takes away for our own.
constexpr int kXFocusIn = 9;

struct XPopup {
  Window id = 0;
  int x = 0, y = 0, width = 0, height = 0;
};

class PopupX11 : public x11e2e::Test {
 protected:
  void SetUp() override { Begin("pbx11popup", {"windows", "Maildir/new", "Maildir/cur", "Maildir/tmp"}); }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = pb::x11test::ProgramEnv(m_root, "x11");
    env.push_back("MAILDIR=" + m_root + "/Maildir");
    env.push_back("LC_ALL=C.UTF-8");
    return env;
  }
  void AddMessage(int n) {
    e2e::WriteMessage(m_root + "/Maildir/new/1798000000.M" + std::to_string(n) + ".host", n);
  }
  // The pop-up windows on the display, as X places them.
  std::vector<XPopup> Popups() {
    std::vector<XPopup> out;
    auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Mail For Me$"});
    std::istringstream ids(found.out);
    unsigned long id = 0;
    while (ids >> id) {
      XWindowAttributes a{};
      if (!XGetWindowAttributes(m_dpy, id, &a)) continue;
      Window child = 0;
      int x = 0, y = 0;
      XTranslateCoordinates(m_dpy, id, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child);
      out.push_back({id, x, y, a.width, a.height});
    }
    return out;
  }

  Window Focus() {
    Window f = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &f, &revert);
    return f;
  }
  // The manager frames the windows: the client is the frame's child.
  bool IsClient(Window f, Window client) {
    for (Window w = f; w && w != DefaultRootWindow(m_dpy);) {
      if (w == client) return true;
      Window root = 0, parent = 0, *kids = nullptr;
      unsigned n = 0;
      if (!XQueryTree(m_dpy, w, &root, &parent, &kids, &n)) return false;
      if (kids) XFree(kids);
      w = parent;
    }
    return false;
  }

  // The user goes from Postbell to the other program's window `ow` with
  // xdotool's `command` (windowactivate under a manager, windowfocus
  // without one). A check hides the main window around its look at the
  // store and then gives it back the keyboard it had; the manager (or the
  // server, without one) moves the keyboard elsewhere meanwhile, so a switch
  // made in that moment looks to Postbell like that move and is undone. The
  // user then switches again, as a user would, until a whole check has left
  // the keyboard where it went.
  void GoToTheOtherProgram(Window main, Window ow, const char* command) {
    XSelectInput(m_dpy, main, StructureNotifyMask | FocusChangeMask);
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
      ASSERT_EQ(RunTool({"xdotool", command, "--sync", std::to_string(ow)}).status, 0);
      held = wait_for([&] { return IsClient(Focus(), ow); }, 10) && SwitchHeldThroughACheck(main, ow);
    }
    XSelectInput(m_dpy, main, NoEventMask);
    ASSERT_TRUE(held) << "every switch to the other program was undone by a check";
  }
  // After a switch from `main` to `ow`: waits for a check to hide and show
  // the main window and for the next one to begin (by then the first one
  // has given back whatever it gives back), and says whether the main
  // window stayed without the keyboard all that time.
  bool SwitchHeldThroughACheck(Window main, Window ow) {
    const long mask = StructureNotifyMask | FocusChangeMask;
    // What the main window went through before now does not count.
    XSync(m_dpy, False);
    XEvent ev;
    while (XCheckWindowEvent(m_dpy, main, mask, &ev)) {
    }
    if (!IsClient(Focus(), ow)) return false;
    int unmaps = 0, maps = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (unmaps < 2 && std::chrono::steady_clock::now() < until) {
      if (!XCheckWindowEvent(m_dpy, main, mask, &ev)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (ev.type == UnmapNotify && (unmaps == 0 || maps > 0)) ++unmaps;
      if (ev.type == MapNotify && unmaps == 1) ++maps;
      if (ev.type == kXFocusIn && ev.xfocus.detail != NotifyPointer) return false;
    }
    return unmaps == 2;
  }

  // Under the window manager: Postbell started on checks each second (its
  // start takes the keyboard), then the user gone to another program's
  // dialog. Skips without a manager.
  void StartWithTheUserElsewhere() {
    std::string why;
    if (!s_server->StartWindowManager(&why)) GTEST_SKIP() << why;
    m_wm = true;
    m_other = std::make_unique<Child>(
        std::vector<std::string>{std::string(PB_TESTS_DIR) + "/pb_x11_dialog_app", "dialog", "-"}, Env());
    ASSERT_TRUE(m_other->WaitForLine("ready", 30)) << m_other->Output();
    ASSERT_TRUE(wait_for([&] { return (m_ow = pb::x11test::FindByClass(m_dpy, "#32770")) != 0; }));
    std::ofstream(m_root + "/windows/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=1 sec\n";
    m_postbell = std::make_unique<Child>(std::vector<std::string>{pb::test::BinDir() + "/postbell"}, Env());
    ASSERT_TRUE(wait_for([&] {
      m_main = pb::x11test::FindByClass(m_dpy, "Postbell");
      return m_main != 0 && IsClient(Focus(), m_main);
    })) << "the start takes the keyboard\n" << m_postbell->Output();
    ASSERT_NO_FATAL_FAILURE(GoToTheOtherProgram(m_main, m_ow, "windowactivate")) << m_postbell->Output();
  }
  // Whether `w` held the keyboard at every look for `seconds`.
  bool KeepsKeyboard(Window w, int seconds) {
    bool kept = true;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      kept = kept && IsClient(Focus(), w);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return kept;
  }
  void TearDown() override {
    // The programs go before the manager, as a session would end.
    m_postbell.reset();
    m_other.reset();
    if (m_wm) s_server->StopWindowManager();
    x11e2e::Test::TearDown();
  }

  std::unique_ptr<Child> m_other;     // the program the user works in
  std::unique_ptr<Child> m_postbell;  // started by StartWithTheUserElsewhere
  Window m_ow = 0;                    // the other program's dialog
  Window m_main = 0;                  // Postbell's main window
  bool m_wm = false;                  // the window manager runs for this test
};

TEST_F(PopupX11, PopupsStandAtTheirSlotsAndNeverTakeTheTyping) {
  // Another program, its edit box holding the keyboard.
  Child other({std::string(PB_TESTS_DIR) + "/pb_x11_dialog_app", "dialog", "-"}, Env());
  ASSERT_TRUE(other.WaitForLine("ready", 30)) << other.Output();
  Window ow = 0;
  ASSERT_TRUE(wait_for([&] { return (ow = pb::x11test::FindByClass(m_dpy, "#32770")) != 0; }));
  int ex = 0, ey = 0;
  {
    std::istringstream in(other.Output());
    std::string line, word;
    int id, x, y, w, h;
    while (std::getline(in, line)) {
      std::istringstream l(line);
      if (l >> word && word == "ctl" && l >> id >> x >> y >> w >> h && id == 103) {
        ex = x + w / 2;
        ey = y + h / 2;
      }
    }
  }
  ASSERT_GT(ex, 0) << other.Output();
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", std::to_string(ow), std::to_string(ex), std::to_string(ey),
                     "click", "1"}).status, 0);

  std::ofstream(m_root + "/windows/POSTBELL.INI") << "[Post Bell]\nSetup=1\nAlertMinutes=1 sec\n";
  Child postbell({pb::test::BinDir() + "/postbell"}, Env());
  // Its start takes the keyboard; the user then brings the other program
  // back.
  ASSERT_TRUE(wait_for([&] { return x11e2e::MainWindowFocused(m_dpy); })) << postbell.Output();
  ASSERT_NO_FATAL_FAILURE(GoToTheOtherProgram(pb::x11test::FindByClass(m_dpy, "Postbell"), ow, "windowfocus"))
      << postbell.Output();

  // The typing runs while the mail arrives and the pop-ups appear.
  const std::string typed = "the quick brown fox jumps over the lazy dog 0123456789 again and again";
  Child typist({"xdotool", "type", "--delay", "40", typed}, Env());
  for (int n = 1; n <= 3; ++n) AddMessage(n);
  ASSERT_TRUE(wait_for([&] { return Popups().size() == 3; }, 60)) << postbell.Output();
  EXPECT_EQ(typist.Wait(60), 0);
  EXPECT_TRUE(other.WaitForLine("text " + typed, 20)) << "lost characters:\n" << other.Output();

  // Slot s stands at (17 + 19s, 19 + 21s) for the platform's caption (20)
  // and caption-button (18) metrics, as on the headless desktop.
  std::vector<XPopup> pops = Popups();
  std::sort(pops.begin(), pops.end(), [](const XPopup& a, const XPopup& b) { return a.x < b.x; });
  ASSERT_EQ(pops.size(), 3u);
  for (int s = 1; s <= 3; ++s) {
    EXPECT_EQ(pops[s - 1].x, 17 + 19 * s) << s;
    EXPECT_EQ(pops[s - 1].y, 19 + 21 * s) << s;
  }

  // The screenshot: each pop-up's own area of the screen shows its text.
  Window root = DefaultRootWindow(m_dpy);
  int sw = DisplayWidth(m_dpy, DefaultScreen(m_dpy)), sh = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
  std::vector<uint32_t> screen;
  ASSERT_TRUE(wait_for([&] {
    screen = pb::x11test::ReadWindow(m_dpy, root, sw, sh);
    return !screen.empty();
  }));
  const std::string renders = x11e2e::RendersDir();
  pb::x11test::WritePng(screen, sw, sh, renders + "/popups.png");
  const XPopup& top = pops.back();  // the last one is not covered by another
  int dark = 0;
  for (int y = top.y; y < top.y + top.height && y < sh; ++y)
    for (int x = top.x; x < top.x + top.width && x < sw; ++x) {
      uint32_t p = screen[static_cast<size_t>(y) * sw + x];
      if (((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff) < 300) ++dark;
    }
  EXPECT_GT(dark, 500) << "the pop-up's texts on the screen (see " << renders << "/popups.png)";
}

// Under a window manager every check hid the main window and showed it
// again, and the manager focused it when it came back: the keyboard left
// the program the user was typing in at each check, new mail or not. A
// window shown while the user is in another program now maps without
// taking the focus; Postbell's own start still takes it.
TEST_F(PopupX11, UnderAWindowManagerChecksAndPopupsLeaveTheKeyboardWithAnotherProgram) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheUserElsewhere());
  if (IsSkipped()) return;
  Child& postbell = *m_postbell;
  Window ow = m_ow;

  // A check each second; mail arrives; the keyboard stays where it is
  // while the pop-up appears and for the checks after it.
  AddMessage(1);
  bool kept = true;
  ASSERT_TRUE(wait_for([&] {
    kept = kept && IsClient(Focus(), ow);
    return Popups().size() == 1;
  }, 60)) << postbell.Output();
  kept = KeepsKeyboard(ow, 4) && kept;
  EXPECT_TRUE(kept) << "the focus left the other program";
  EXPECT_TRUE(IsClient(Focus(), ow));
}


// Under a window manager, Read on a pop-up opened the read window and gave
// it the keyboard, but the main window took it back at once: the check
// that follows hides the main window and shows it again, and the manager
// focused it as it came back, though the read window was the one active.
// The read window must keep the keyboard through the checks after it; the
// pop-up's appearing beforehand must still leave the keyboard with the
// other program.
TEST_F(PopupX11, UnderAWindowManagerReadOnAPopupGivesTheReadWindowTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheUserElsewhere());
  if (IsSkipped()) return;
  Child& postbell = *m_postbell;
  Window ow = m_ow, main = m_main;

  AddMessage(1);
  ASSERT_TRUE(wait_for([&] { return Popups().size() == 1; }, 60)) << postbell.Output();
  EXPECT_TRUE(IsClient(Focus(), ow)) << "the pop-up took the keyboard";
  XPopup pop = Popups().front();
  // The Read button's centre, from its dialog units (base units 6 x 13)
  // inside the frame the pop-up draws itself.
  int frame = (pop.width - 173 * 6 / 4) / 2, top = pop.height - 164 * 13 / 8 - frame;
  int bx = frame + (13 * 2 + 11) * 6 / 8, by = top + (147 * 2 + 9) * 13 / 16;
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--window", std::to_string(pop.id), std::to_string(bx),
                     std::to_string(by), "click", "1"}).status, 0);
  Window read = 0;
  ASSERT_TRUE(wait_for([&] {
    auto found = RunTool({"xdotool", "search", "--onlyvisible", "--name", " - Message 1$"});
    std::istringstream ids(found.out);
    unsigned long id = 0;
    return (ids >> id) && (read = id) != 0;
  })) << postbell.Output();
  EXPECT_TRUE(wait_for([&] { return IsClient(Focus(), read); }, 10)) << "the read window never got the keyboard";
  // The manager's own choice after the pop-up went must not undo it.
  EXPECT_TRUE(KeepsKeyboard(read, 2)) << "the keyboard left the read window";
  EXPECT_FALSE(IsClient(Focus(), main));
}

}  // namespace
