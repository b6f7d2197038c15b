// The queue's order of priority, timers (coalesced, only when the queue is
// otherwise empty, replaced, killed, with procedures), WM_QUIT, nested
// loops, filters, and the characters TranslateMessage makes from keys.
#include "user_env.h"

namespace pbtest {
namespace {

class QueueTest : public UserTest {};

std::vector<UINT> drain(HWND filter = nullptr) {
  std::vector<UINT> got;
  MSG m;
  while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
    if (m.message == WM_PAINT) {
      DispatchMessage(&m);  // validates
      continue;
    }
    got.push_back(m.message);
    if (got.size() > 50) break;
  }
  return got;
}

TEST_F(QueueTest, TimerComesOnlyWhenTheQueueIsEmptyAndMissedPeriodsCoalesce) {
  HWND w = Top("timers");
  Pump();
  ASSERT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
  Advance(350);  // three periods and a half have passed
  PostMessage(w, WM_USER, 0, 0);
  PostMessage(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(drain(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_TIMER}));
  // The next one is a whole period after the last was taken.
  Advance(99);
  EXPECT_TRUE(drain().empty());
  Advance(1);
  EXPECT_EQ(drain(), std::vector<UINT>{WM_TIMER});
}

TEST_F(QueueTest, PaintComesBeforeATimerThatIsDue) {
  HWND w = Top("paint first");
  Pump();
  SetTimer(w, 7, 10, nullptr);
  Advance(20);
  InvalidateRect(w, nullptr, TRUE);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
  DispatchMessage(&m);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 7u);
}

TEST_F(QueueTest, SetTimerReplacesKillTimerStops) {
  HWND w = Top("replace");
  Pump();
  SetTimer(w, 3, 1000, nullptr);
  SetTimer(w, 3, 50, nullptr);  // same window and id: the old one is gone
  Advance(60);
  EXPECT_EQ(drain(), std::vector<UINT>{WM_TIMER});
  EXPECT_TRUE(KillTimer(w, 3));
  EXPECT_FALSE(KillTimer(w, 3));
  Advance(1000);
  EXPECT_TRUE(drain().empty());
}

int g_proc_calls = 0;
void CALLBACK count_proc(HWND, UINT, UINT, DWORD) { ++g_proc_calls; }

TEST_F(QueueTest, TimerProcIsCalledByDispatchButNotForAForgedLParam) {
  HWND w = Top("procs");
  Pump();
  g_proc_calls = 0;
  UINT id = SetTimer(nullptr, 0, 10, count_proc);
  ASSERT_NE(id, 0u);
  Advance(10);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  DispatchMessage(&m);
  EXPECT_EQ(g_proc_calls, 1);
  KillTimer(nullptr, id);
  // A posted WM_TIMER whose lParam names a procedure of no live timer goes
  // to the window, never to that address.
  PostMessage(w, WM_TIMER, 5, reinterpret_cast<LPARAM>(&count_proc));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  DispatchMessage(&m);
  EXPECT_EQ(g_proc_calls, 1);
}

TEST_F(QueueTest, PeekWithoutRemoveLeavesQuitAndGetMessageEndsOnIt) {
  Top("quit");
  Pump();
  PostQuitMessage(3);
  MSG m;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  }
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
}

TEST_F(QueueTest, PostedMessagesQueuedBeforeQuitComeFirst) {
  HWND w = Top("order");
  Pump();
  PostMessage(w, WM_USER, 0, 0);
  PostQuitMessage(0);
  PostMessage(w, WM_USER + 1, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
}

TEST_F(QueueTest, FiltersByWindowAndRange) {
  HWND a = Top("a"), b = Top("b");
  HWND child = Child(a, 5);
  Pump();
  PostMessage(b, WM_USER, 0, 0);
  PostMessage(child, WM_USER + 2, 0, 0);
  PostMessage(a, WM_COMMAND, 1, 0);
  MSG m;
  // A window filter also takes its children's messages.
  ASSERT_TRUE(PeekMessage(&m, a, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.hwnd, child);
  EXPECT_FALSE(PeekMessage(&m, a, WM_USER, WM_USER + 10, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_COMMAND));
}

// A window that runs a nested loop from a command, as a modal dialog does,
// and counts the owner's timer ticks that arrive inside it.
int g_ticks = 0;
bool g_in_loop = false;
LRESULT CALLBACK nested_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == 1) {
    if (g_in_loop) ++g_ticks;
    return 0;
  }
  if (msg == WM_COMMAND && wp == 100) {
    g_in_loop = true;
    MSG m;
    // The watchdog: a bounded number of messages turns a hang into a failure.
    for (int guard = 0; guard < 1000 && g_ticks < 3 && GetMessage(&m, nullptr, 0, 0); ++guard) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    g_in_loop = false;
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(QueueTest, NestedLoopStillDispatchesTheOwnersTimer) {
  HWND w = Top("owner");
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(nested_proc));
  Pump();
  g_ticks = 0;
  SetTimer(w, 1, 5000, nullptr);
  uint64_t before = plat::drv::Driver().TickMs();
  SendMessage(w, WM_COMMAND, 100, 0);
  EXPECT_EQ(g_ticks, 3);
  // The virtual clock jumped from deadline to deadline instead of sleeping.
  EXPECT_EQ(plat::drv::Driver().TickMs() - before, 15000u);
}

TEST_F(QueueTest, TranslateMessageTurnsKeyAndTextIntoCharacters) {
  HWND w = Top("keys");
  HWND edit = Child(w, 1);
  Pump();
  SetFocus(edit);
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  pb::headless::KeyPress(id, 'Q');           // a key with its text
  pb::headless::TypeText(id, "a\xc3\xa9");  // "aé", text without a key
  pb::headless::KeyPress(id, 'X', plat::drv::kModAlt);
  pb::headless::KeyPress(id, VK_RETURN);
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_PAINT) {
      DispatchMessage(&m);
      continue;
    }
    TranslateMessage(&m);
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
      EXPECT_EQ(m.hwnd, edit);
      got.push_back({m.message, m.wParam});
    }
  }
  std::vector<std::pair<UINT, WPARAM>> want = {
      {WM_CHAR, 'q'}, {WM_CHAR, 'a'}, {WM_CHAR, 0xE9}, {WM_SYSCHAR, 'x'}, {WM_CHAR, '\r'}};
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace pbtest
