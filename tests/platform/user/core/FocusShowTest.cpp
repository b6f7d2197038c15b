// Activation and focus messages, enabling, the z-order with its topmost
// band, the SW_ codes with the iconic state and icon positions, flashing,
// GetLastActivePopup.
#include <algorithm>

#include "user_env.h"

namespace pbtest {
namespace {

// Acts on windows through Win32 calls and through events injected at the headless driver, then
// checks the reported state (active window, focus, z-order, icon, rectangle) and the messages
// sent. A Recorder is started only after the windows a test needs are prepared, or cleared between
// steps, so that it holds just the messages of the step under test. Injected events are queued and
// take effect in Pump, so the checks come after it. Creation order matters: a new visible
// top-level window goes to the front and becomes active, and several tests rely on that starting
// point.
class FocusShowTest : public UserTest {};

TEST_F(FocusShowTest, SetFocusSendsKillFocusThenSetFocusWithTheOtherWindow) {
  HWND top = Top("focus");
  HWND a = Child(top, 1), b = Child(top, 2);
  SetFocus(a);
  Recorder rec;
  rec.Only({WM_SETFOCUS, WM_KILLFOCUS});
  EXPECT_EQ(SetFocus(b), a);
  ASSERT_TRUE(SequenceIs(rec.Seen_(), {{a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
  // The two messages name each other's window: the one losing the focus is told who gains it, and
  // the one gaining it who had it before.
  EXPECT_EQ(rec.Seen_()[0].wparam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(rec.Seen_()[1].wparam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(GetFocus(), b);
  // Disabling the focus window takes the focus away.
  rec.Clear();
  // EnableWindow returns whether the window was disabled before the call, not whether it
  // succeeded, hence FALSE here and TRUE when b is enabled again.
  EXPECT_FALSE(EnableWindow(b, FALSE));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {{b, WM_KILLFOCUS}}));
  EXPECT_TRUE(EnableWindow(b, TRUE));  // it was disabled
}

TEST_F(FocusShowTest, FocusInAnotherTopLevelActivatesItFirst) {
  HWND one = Top("one");
  HWND two = Top("two");
  HWND field = Child(one, 1);
  // The window created last must be active here, or the SetFocus below would have no activation to
  // change.
  ASSERT_EQ(GetActiveWindow(), two);
  Recorder rec;
  rec.Only({WM_ACTIVATE, WM_NCACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
  SetFocus(field);
  // The old window is fully deactivated before the new one hears anything. Activation first gives
  // the focus to the top-level window itself, so "one" gains and at once loses it before the field
  // gets it.
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {
                                          {two, WM_NCACTIVATE},
                                          {two, WM_ACTIVATE},
                                          {two, WM_KILLFOCUS},
                                          {one, WM_NCACTIVATE},
                                          {one, WM_ACTIVATE},
                                          {one, WM_SETFOCUS},
                                          {one, WM_KILLFOCUS},
                                          {field, WM_SETFOCUS},
                                      }));
  EXPECT_EQ(GetActiveWindow(), one);
  EXPECT_EQ(GetFocus(), field);
}

// Lists the top-level windows from front to back. The tests compare the whole list, so a window
// left over from elsewhere would make them fail.
std::vector<HWND> z_order() {
  std::vector<HWND> out;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
  return out;
}

TEST_F(FocusShowTest, TopmostWindowsStayInFrontOfNormalOnes) {
  HWND a = Top("a"), b = Top("b"), c = Top("c");
  EXPECT_EQ(z_order(), (std::vector<HWND>{c, b, a}));
  // These flags keep place, size and activation as they are, so the call changes nothing but the
  // band the window stands in.
  SetWindowPos(a, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(z_order(), (std::vector<HWND>{a, c, b}));
  EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  BringWindowToTop(b);  // the front of the normal band only
  EXPECT_EQ(z_order(), (std::vector<HWND>{a, b, c}));
  EXPECT_EQ(GetActiveWindow(), b);
  // Leaving the topmost band puts the window at the front of the normal one. The order therefore
  // looks the same as before, and only the style bit shows the change.
  SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  EXPECT_EQ(z_order(), (std::vector<HWND>{a, b, c}));
  EXPECT_FALSE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Without SWP_NOACTIVATE the window also becomes active.
  SetWindowPos(c, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_EQ(z_order().front(), c);
  EXPECT_EQ(GetActiveWindow(), c);
  auto published = pb::headless::Windows();
  // Starting from false makes the check fail as well when the driver's list does not contain the
  // window.
  bool found = false;
  for (auto& i : published)
    if (i.id == plat::user::IdFromWindow(c)) found = i.topmost;
  EXPECT_TRUE(found);
}

// One row: the state the window starts in, the SW_ code given, and the state expected after it. An
// icon still counts as visible, and a false "active" means the other window kept the activation.
struct ShowCase {
  const char* name;
  bool start_iconic;
  int cmd;
  bool visible, iconic, active;
};

TEST_F(FocusShowTest, ShowWindowCodes) {
  const ShowCase cases[] = {
      {"SW_HIDE", false, SW_HIDE, false, false, false},
      {"SW_SHOWNORMAL from icon", true, SW_SHOWNORMAL, true, false, true},
      {"SW_RESTORE from icon", true, SW_RESTORE, true, false, true},
      {"SW_SHOWNOACTIVATE from icon", true, SW_SHOWNOACTIVATE, true, false, false},
      {"SW_SHOWMINNOACTIVE", false, SW_SHOWMINNOACTIVE, true, true, false},
      {"SW_MINIMIZE", false, SW_MINIMIZE, true, true, false},
      {"SW_SHOWNA", false, SW_SHOWNA, true, false, false},
      {"SW_SHOW", false, SW_SHOW, true, false, true},
      {"SW_SHOWNA keeps an icon", true, SW_SHOWNA, true, true, false},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts without the windows of the row before, whose activation and icon state would
    // otherwise mix in.
    plat::user::ResetForTests();
    HWND other = Top("other");
    HWND w = Top("subject", WS_OVERLAPPEDWINDOW);  // hidden
    if (c.start_iconic) ShowWindow(w, SW_SHOWMINNOACTIVE);
    // Making the other window active first means that a later activation of the subject can only
    // come from the code under test.
    SetActiveWindow(other);
    ShowWindow(w, c.cmd);
    EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
    EXPECT_EQ(IsIconic(w) != 0, c.iconic);
    EXPECT_EQ(GetActiveWindow() == w, c.active);
  }
}

// Refuses to be opened: FALSE to WM_QUERYOPEN keeps the window an icon, and all other messages get
// the default handling.
LRESULT CALLBACK stay_icon_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QUERYOPEN) return FALSE;
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(FocusShowTest, IconicWindowIsAnIconAtItsPlaceAndAsksBeforeOpening) {
  HWND w = Top("Postbell");
  RECT normal;
  GetWindowRect(w, &normal);
  ShowWindow(w, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(w));
  // The saved icon position of the settings: top 10, left 20, bottom 42, right 52.
  MoveWindow(w, 20, 10, 32, 32, TRUE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right - r.left, 32);
  EXPECT_EQ(r.bottom - r.top, 32);
  // The desktop sees the icon with its title under it.
  for (auto& i : pb::headless::Windows())
    if (i.id == plat::user::IdFromWindow(w)) {
      EXPECT_TRUE(i.iconic);
      EXPECT_EQ(i.y, 10);
      // The window's own rectangle stays 32 high; the published one is taller because it includes
      // the title.
      EXPECT_GT(i.height, 32);
    }
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(stay_icon_proc));
  ShowWindow(w, SW_RESTORE);
  EXPECT_TRUE(IsIconic(w));
  // Under DefWindowProc the query is no longer refused, so the same SW_RESTORE now opens the
  // window.
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProc));
  ShowWindow(w, SW_RESTORE);
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &r);
  // Moving the icon must not have touched the normal rectangle, which is kept apart from the
  // icon's place.
  EXPECT_EQ(r.left, normal.left);
  EXPECT_EQ(r.right, normal.right);
  // Minimised again, it returns to the same icon place.
  ShowWindow(w, SW_SHOWMINNOACTIVE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.top, 10);
}

TEST_F(FocusShowTest, MinimizeSendsSizeMinimizedAndIconsTakeFreeSlots) {
  HWND a = Top("a"), b = Top("b");
  Recorder rec;
  rec.Watch(a);
  rec.Only({WM_SIZE});
  ShowWindow(a, SW_MINIMIZE);
  ASSERT_FALSE(rec.Seen_().empty());
  EXPECT_EQ(rec.Seen_().back().wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
  ShowWindow(b, SW_MINIMIZE);
  RECT ra, rb;
  GetWindowRect(a, &ra);
  GetWindowRect(b, &rb);
  // Two icons share a row but not a column: the second must not be put on top of the first.
  EXPECT_EQ(ra.top, rb.top);
  EXPECT_NE(ra.left, rb.left);
  EXPECT_GT(ra.top, 300);  // the bottom row of a 640 x 480 screen
}

// What a window knows of its state while it is being created.
struct CreateSeen {
  bool iconic = false;
  bool style_minimize = false;  // GetWindowLong(GWL_STYLE)
  bool cs_minimize = false;     // CREATESTRUCT.style
  bool zoomed = false;
};
// Carries the findings from the window procedure to the test. It has to be reset before each
// creation, or values of the window before would remain.
CreateSeen g_create_seen;

LRESULT CALLBACK note_create_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_CREATE) {
    g_create_seen.iconic = IsIconic(h) != FALSE;
    g_create_seen.style_minimize = (GetWindowLong(h, GWL_STYLE) & WS_MINIMIZE) != 0;
    // During WM_CREATE lp points to the CREATESTRUCT, so the style asked for can be compared with
    // the one the window already reports.
    g_create_seen.cs_minimize = (reinterpret_cast<CREATESTRUCT*>(lp)->style & WS_MINIMIZE) != 0;
    g_create_seen.zoomed = IsZoomed(h) != FALSE;
  }
  return DefWindowProc(h, m, wp, lp);
}

// A program started minimised checks IsIconic in its WM_CREATE: the window
// is an icon from the start, and opens to the rectangle it was created with.
TEST_F(FocusShowTest, WindowCreatedMinimisedIsIconicDuringItsCreate) {
  WNDCLASS wc{};
  // The procedure has to come with the class: one set by SetWindowLong after CreateWindow returned
  // would miss WM_CREATE.
  wc.lpfnWndProc = note_create_proc;
  wc.lpszClassName = "PbNoteCreate";
  RegisterClass(&wc);
  struct Row {
    DWORD style;
    bool iconic;
  };
  const Row rows[] = {
      {WS_OVERLAPPEDWINDOW | WS_MINIMIZE, true},
      {WS_OVERLAPPEDWINDOW | WS_MINIMIZE | WS_VISIBLE, true},
      {WS_OVERLAPPEDWINDOW | WS_VISIBLE, false},
      {WS_OVERLAPPEDWINDOW | WS_MAXIMIZE, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << r.style);
    g_create_seen = {};
    // No window can be watched yet, as the handle does not exist before CreateWindow returns.
    // Sizes are recorded for any window and picked out by handle below.
    Recorder rec;
    rec.Only({WM_SIZE});
    HWND w = CreateWindow("PbNoteCreate", "Started", r.style, 40, 30, 300, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    EXPECT_EQ(g_create_seen.iconic, r.iconic);
    EXPECT_EQ(g_create_seen.style_minimize, r.iconic);
    EXPECT_EQ(g_create_seen.cs_minimize, r.iconic);
    EXPECT_FALSE(g_create_seen.zoomed);  // maximising comes after the creation
    EXPECT_EQ(IsIconic(w) != FALSE, r.iconic);
    // The first size the window is told of matches its state: never a
    // restored size for an icon.
    auto first = std::find_if(rec.Seen_().begin(), rec.Seen_().end(), [&](const Seen& s) { return s.hwnd == w; });
    ASSERT_NE(first, rec.Seen_().end());
    EXPECT_EQ(first->wparam, static_cast<WPARAM>(r.iconic ? SIZE_MINIMIZED : SIZE_RESTORED));
    if (r.iconic) {
      for (auto& i : pb::headless::Windows()) {
        if (i.id == plat::user::IdFromWindow(w)) {
          EXPECT_TRUE(i.iconic);
        }
      }
      // Opening the icon must give the creation rectangle, 300 by 200 at (40, 30), although the
      // window has never been shown at that size.
      ShowWindow(w, SW_RESTORE);
      RECT wr;
      GetWindowRect(w, &wr);
      EXPECT_EQ(wr.left, 40);
      EXPECT_EQ(wr.top, 30);
      EXPECT_EQ(wr.right - wr.left, 300);
      EXPECT_EQ(wr.bottom - wr.top, 200);
    }
    DestroyWindow(w);
  }
}

TEST_F(FocusShowTest, LastActivePopupAndDisabledOwner) {
  HWND owner = Top("owner");
  // With no pop-up active before, the owner itself is the answer, and it is so again once the
  // dialog is destroyed.
  EXPECT_EQ(GetLastActivePopup(owner), owner);
  HWND dlg = Top("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, owner);
  EXPECT_EQ(GetActiveWindow(), dlg);
  EXPECT_EQ(GetLastActivePopup(owner), dlg);
  EnableWindow(owner, FALSE);
  // A third window takes the activation from the dialog, so that only the click on the owner can
  // bring it back.
  SetActiveWindow(Top("third"));
  // A click on the disabled owner brings its dialog forward instead.
  pb::headless::Click(plat::user::IdFromWindow(owner), 50, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), dlg);
  DestroyWindow(dlg);
  EXPECT_EQ(GetLastActivePopup(owner), owner);
}

// Answers a click with MA_NOACTIVATE: the window still gets the button message but does not become
// active.
LRESULT CALLBACK no_activate_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(FocusShowTest, ClickActivatesUnlessTheWindowAnswersNoActivate) {
  HWND dialog = Top("dialog");
  HWND list = Top("drop-down list", WS_POPUP | WS_BORDER, dialog, 300, 300, 80, 60);
  SetWindowLong(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(no_activate_proc));
  // SW_SHOWNA shows the list without activating it, and the no-activate procedure is already in
  // place by then.
  ShowWindow(list, SW_SHOWNA);
  HWND other = Top("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 400, 50, 100, 100);
  SetActiveWindow(dialog);
  Pump();
  Recorder rec;
  rec.Only({WM_LBUTTONDOWN});
  pb::headless::Click(plat::user::IdFromWindow(list), 20, 20);
  Pump();
  EXPECT_EQ(GetActiveWindow(), dialog);  // the list took the click, not the activation
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {{list, WM_LBUTTONDOWN}}));
  pb::headless::Click(plat::user::IdFromWindow(other), 50, 50);
  Pump();
  EXPECT_EQ(GetActiveWindow(), other);
}

TEST_F(FocusShowTest, ActivateAppWhenTheProgramGainsOrLosesTheDesktop) {
  HWND a = Top("a");
  HWND b = Top("b");
  Recorder rec;
  rec.Only({WM_ACTIVATEAPP});
  SetActiveWindow(a);  // between our own windows: nothing
  EXPECT_TRUE(rec.Seen_().empty());
  plat::drv::Event e;
  e.type = plat::drv::EventType::FocusOut;
  e.window = plat::user::IdFromWindow(a);
  pb::headless::Inject(e);
  Pump();
  EXPECT_EQ(GetActiveWindow(), nullptr);
  ASSERT_EQ(rec.Seen_().size(), 2u);  // both windows hear it
  EXPECT_EQ(rec.Seen_()[0].wparam, static_cast<WPARAM>(FALSE));
  rec.Clear();
  e.type = plat::drv::EventType::FocusIn;
  // The focus returns to b although a was active when it left: the window named in the event
  // decides, not the one active last.
  e.window = plat::user::IdFromWindow(b);
  pb::headless::Inject(e);
  Pump();
  EXPECT_EQ(GetActiveWindow(), b);
  ASSERT_EQ(rec.Seen_().size(), 2u);
  EXPECT_EQ(rec.Seen_()[0].wparam, static_cast<WPARAM>(TRUE));
}

TEST_F(FocusShowTest, FlashWindowTogglesAndReportsTheLook) {
  HWND w = Top("flash");
  ASSERT_EQ(GetActiveWindow(), w);
  // The result tells the look before the call, while TRUE flips it: active, inactive, active,
  // inactive. FALSE then returns that last inactive look and restores the real one, so the final
  // call reports active.
  EXPECT_TRUE(FlashWindow(w, TRUE));    // looked active before
  EXPECT_FALSE(FlashWindow(w, TRUE));   // looked inactive before
  EXPECT_TRUE(FlashWindow(w, TRUE));
  EXPECT_FALSE(FlashWindow(w, FALSE));  // back to its real look
  EXPECT_TRUE(FlashWindow(w, FALSE));
}

TEST_F(FocusShowTest, CaptionDragMovesTheWindow) {
  HWND w = Top("drag", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 200, 150);
  Pump();
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  plat::drv::Event e;
  e.window = id;
  e.button = 1;
  e.type = plat::drv::EventType::MouseDown;
  // Positions are relative to the window, which stands at (100, 100), so this press is at (200,
  // 110) on the screen.
  e.x = 100;
  e.y = 10;  // in the caption
  pb::headless::Inject(e);
  e.type = plat::drv::EventType::MouseMove;
  e.x = 130;
  e.y = 30;
  pb::headless::Inject(e);
  // Released where it was moved to: all three events were queued while the
  // window still stood at its first place.
  e.type = plat::drv::EventType::MouseUp;
  pb::headless::Inject(e);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  // The pointer went from (100, 10) to (130, 30), a shift of 30 and 20, which takes the corner
  // from (100, 100) to (130, 120). The unchanged width shows that it was moved, not sized.
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.top, 120);
  EXPECT_EQ(r.right - r.left, 200);
}

}  // namespace
}  // namespace pbtest
