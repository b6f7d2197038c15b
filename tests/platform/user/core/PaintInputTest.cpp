// Painting children over their parent, hit testing of the frame, mouse and
// keyboard state from the driver, geometry from the window manager,
// requests of the desktop automation.
#include "user_env.h"

namespace pbtest {
namespace {

// The tests feed synthetic clicks, held keys and driver events through the headless driver, or
// call the window functions directly, then compare pixels, recorded messages or window state with
// what is expected. Queued input shows its effect only after Pump has dispatched it, and painting
// only after UpdateAllWindows, so each check follows one of these. Clicks are given relative to
// the window, while hit testing takes screen coordinates. The automation test skips the queue and
// hands its events straight to HandleDriverEvent.
class PaintInputTest : public UserTest {};

// A class may name a system colour in place of a brush, as its index plus one so that index 0
// differs from a null brush: 12 is stored as 13.
const char* BrushClass(const char* name, int sys_colour) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(sys_colour + 1));
  wc.lpszClassName = name;
  RegisterClass(&wc);  // a second registration fails harmlessly
  return name;
}

// Reads the top-level window's pixels, which include its children's, row by row: the index is y *
// w + x. The mask drops the top byte, so a real pixel can never equal the 0xDEADBEEF returned for
// a point past the right or bottom edge.
uint32_t pixel(HWND top, int x, int y) {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  EXPECT_TRUE(pb::headless::Pixels(plat::user::IdFromWindow(top), &px, &w, &h));
  if (x >= w || y >= h) return 0xDEADBEEF;
  return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF;
}

TEST_F(PaintInputTest, ChildrenStayOnTopWhenTheirParentRepaints) {
  // Parent in the application-workspace grey, child in window white.
  HWND top = CreateWindow(BrushClass("PbGreyBack", 12), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                          nullptr, nullptr, nullptr);
  // The child covers 20 to 49 both ways, so 30,30 lies on it and 5,5 on the parent alone.
  HWND child = CreateWindow(BrushClass("PbWhiteBack", 5), "", WS_CHILD | WS_VISIBLE, 20, 20, 30, 30, top,
                            reinterpret_cast<HMENU>(1), nullptr, nullptr);
  plat::user::UpdateAllWindows();
  EXPECT_EQ(pixel(top, 5, 5), 0x808080u);
  EXPECT_EQ(pixel(top, 30, 30), 0xFFFFFFu);
  // Only the parent is invalidated, with its background erased; the child must still show white at
  // 30,30 afterwards.
  InvalidateRect(top, nullptr, TRUE);
  plat::user::UpdateAllWindows();
  EXPECT_EQ(pixel(top, 30, 30), 0xFFFFFFu);
  // Moving the child uncovers the parent where it stood.
  MoveWindow(child, 60, 60, 30, 30, TRUE);
  // The child now covers 60 to 89, so 70,70 turns white and 30,30 goes back to the parent's grey.
  plat::user::UpdateAllWindows();
  EXPECT_EQ(pixel(top, 30, 30), 0x808080u);
  EXPECT_EQ(pixel(top, 70, 70), 0xFFFFFFu);
  ShowWindow(child, SW_HIDE);
  plat::user::UpdateAllWindows();
  EXPECT_EQ(pixel(top, 70, 70), 0x808080u);
}

TEST_F(PaintInputTest, FrameHitTesting) {
  HWND w = Top("hits", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 200, 150);
  // Measured rather than fixed, so the cases follow the frame's metrics. Counting from the right
  // edge at 200, f + 3 inwards lands in the maximise box and one box width further in the minimise
  // box.
  int f = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
  struct Case {
    const char* name;
    int x, y;  // window coordinates
    LRESULT hit;
  } cases[] = {
      {"client", 100, 100, HTCLIENT},
      {"caption", 100, f + 5, HTCAPTION},
      {"system-menu box", f + 3, f + 5, HTSYSMENU},
      {"minimise box", 200 - f - box - 3, f + 5, HTMINBUTTON},
      {"maximise box", 200 - f - 3, f + 5, HTMAXBUTTON},
      {"left edge", 1, 75, HTLEFT},
      {"bottom-right corner", 198, 148, HTBOTTOMRIGHT},
      {"outside", 250, 10, HTNOWHERE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // WM_NCHITTEST carries screen coordinates and the window stands at 100,100, so the left edge
    // case 1,75 is sent as 101,175.
    EXPECT_EQ(SendMessage(w, WM_NCHITTEST, 0, MAKELPARAM(100 + c.x, 100 + c.y)), c.hit);
  }
}

TEST_F(PaintInputTest, ClicksOnTheFrameMinimiseAndReachTheClient) {
  HWND w = Top("clicks", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 100, 100, 200, 150);
  HWND child = Child(w, 7, 10, 10, 50, 20);
  Pump();
  Recorder rec;
  rec.Only({WM_LBUTTONDOWN, WM_LBUTTONUP});
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  POINT o{0, 0};
  ClientToScreen(w, &o);
  // Taking the window's origin of 100 from the client's screen origin leaves the client's offset
  // inside the window. The child starts at 10,10 in the client, so 15,12 is 5,2 in the child, the
  // point its lParam must hold.
  pb::headless::Click(id, o.x - 100 + 15, o.y - 100 + 12);  // on the child, 5,2 inside it
  Pump();
  ASSERT_TRUE(SequenceIs(rec.Seen_(), {{child, WM_LBUTTONDOWN}, {child, WM_LBUTTONUP}}));
  EXPECT_EQ(rec.Seen_()[0].lparam, MAKELPARAM(5, 2));
  int f = GetSystemMetrics(SM_CXFRAME), box = GetSystemMetrics(SM_CXSIZE);
  pb::headless::Click(id, 200 - f - box - 3, f + 5);  // the minimise box
  Pump();
  EXPECT_TRUE(IsIconic(w));
  // A double click on the icon (tile coordinates) restores it.
  pb::headless::Click(id, 36, 10);
  // Both clicks are queued at the same point before the pump, so they count as one double click.
  pb::headless::Click(id, 36, 10);
  Pump();
  EXPECT_FALSE(IsIconic(w));
}

TEST_F(PaintInputTest, KeyStateFollowsHeldKeysAndModifiers) {
  HWND w = Top("keys");
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  pb::headless::KeyHold(id, 'N', true);
  Pump();
  // The sign bit of GetKeyState means the key is down, so a held key reads negative. R and Alt are
  // checked as well to show that holding N marks no other key.
  EXPECT_LT(GetKeyState('N'), 0);
  EXPECT_GE(GetKeyState('R'), 0);
  EXPECT_GE(GetKeyState(VK_MENU), 0);
  pb::headless::KeyHold(id, VK_SHIFT, true);
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  pb::headless::KeyHold(id, VK_SHIFT, false);
  pb::headless::KeyHold(id, 'N', false);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState('N'), 0);
}

TEST_F(PaintInputTest, WindowManagerGeometryAndCloseRequests) {
  HWND w = Top("configured", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 10, 10, 200, 100);
  Recorder rec;
  rec.Watch(w);
  rec.Only({WM_MOVE, WM_SIZE, WM_SYSCOMMAND, WM_CLOSE});
  plat::drv::Event e;
  e.type = plat::drv::EventType::Configure;
  e.window = plat::user::IdFromWindow(w);
  e.x = 40;
  e.y = 50;
  e.width = 300;
  e.height = 120;
  // Stands for the window manager's own decision: the window takes this geometry and then hears of
  // it, size before move.
  pb::headless::Inject(e);
  Pump();
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom - r.top, 120);
  ASSERT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SIZE}, {w, WM_MOVE}}));
  rec.Clear();
  // The same event is reused with only its type changed. The request passes through WM_SYSCOMMAND
  // to WM_CLOSE, whose default handling destroys the window.
  e.type = plat::drv::EventType::CloseRequest;
  pb::headless::Inject(e);
  Pump();
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SYSCOMMAND}, {w, WM_CLOSE}}));
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(PaintInputTest, MessagesForADestroyedWindowAreDropped) {
  HWND a = Top("a");
  HWND b = Top("b");
  PostMessage(a, WM_USER, 0, 0);
  PostMessage(b, WM_USER, 1, 0);
  SetTimer(a, 1, 10, nullptr);
  // At this point the window has both a posted message and a running timer; the 20 ms that follow
  // would make its 10 ms timer due, yet neither may turn up.
  DestroyWindow(a);
  Advance(20);
  std::vector<HWND> got;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    // Taking WM_PAINT does not validate the window; without the dispatch it would come back and
    // the loop would not end.
    if (m.message == WM_PAINT) {
      DispatchMessage(&m);
      continue;
    }
    got.push_back(m.hwnd);
  }
  EXPECT_EQ(got, std::vector<HWND>{b});
  EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777)), WM_USER, 0, 0));
}

// The automation handler is installed once, when the library loads; a test
// that starts from a clean desktop must still be drivable by desktopctl.
TEST_F(PaintInputTest, ResetForTestsKeepsTheAutomationHandler) {
  plat::user::ResetForTests();
  ASSERT_TRUE(Top("Automation probe"));
  struct Row {
    const char* window;
    int status;
    const char* text;
  };
  const Row rows[] = {
      {"Automation probe", 0, ""},
      {"No such title", 1, "no such window"},  // the handler itself answers, not the fallback
  };
  // Each request gets its own number, so the last answer can be matched to the event just handled.
  uint64_t request = 9000;
  for (const Row& r : rows) {
    plat::drv::Event e;
    e.type = plat::drv::EventType::Automation;
    e.request = ++request;
    e.args = {"wait", r.window};
    // The answer is expected as soon as this returns, with no pump between.
    plat::user::HandleDriverEvent(e);
    auto answers = pb::headless::AutomationAnswers();
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().request, request) << r.window;
    EXPECT_EQ(answers.back().status, r.status) << r.window;
    EXPECT_EQ(answers.back().text, r.text) << r.window;
  }
}

}  // namespace
}  // namespace pbtest
