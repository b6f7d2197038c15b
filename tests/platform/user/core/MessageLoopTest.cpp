// The nested loop that modal dialogs, menus, drags and the program's waits
// run on: a quit it takes comes back only once the loop is gone, the
// owner's end stops it without taking another message, a poll interval
// wakes it for a condition no message announces; and its wait,
// MsgWaitForMultipleObjects, on the virtual clock.
#include "user/core/message_loop.h"
#include "user_env.h"
#include "win/winbase.h"

namespace pbtest {
namespace {

class MessageLoopTest : public UserTest {};

uint64_t Now() { return plat::drv::Driver().TickMs(); }

TEST_F(MessageLoopTest, QuitEndsTheLoopAndIsPostedAgainWithItsCodeOnlyWhenTheLoopGoes) {
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "Run" : "RunUntilIdle");
    HWND w = Top("quit");
    Pump();
    Recorder rec;
    rec.Watch(w);
    rec.Only({WM_USER});
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG m;
    {
      plat::user::MessageLoop loop;
      EXPECT_FALSE(wait ? loop.Run(nullptr) : loop.RunUntilIdle());
      EXPECT_TRUE(loop.QuitSeen());
      EXPECT_EQ(loop.Last().message, static_cast<UINT>(WM_QUIT));
      EXPECT_EQ(rec.Messages(w), std::vector<UINT>{WM_USER}) << "what came before the quit is dispatched";
      // The caller's cleanup runs with no quit pending.
      EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    }
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.wParam, 7u);
    DestroyWindow(w);
  }
}

LRESULT CALLBACK ends_itself(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    DestroyWindow(h);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(MessageLoopTest, OwnerDestroyedEndsTheLoopAndTheNextMessageStaysQueued) {
  HWND owner = Top("owner"), other = Top("other");
  SetWindowLong(owner, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ends_itself));
  Pump();
  PostMessage(owner, WM_USER, 0, 0);
  PostMessage(other, WM_USER + 1, 0, 0);
  int looks = 0;
  {
    plat::user::MessageLoop loop(owner);
    EXPECT_TRUE(loop.Run([&] { return ++looks > 100; }));
    EXPECT_FALSE(loop.QuitSeen());
  }
  EXPECT_FALSE(IsWindow(owner));
  EXPECT_EQ(looks, 2);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "the loop took a message after its owner was gone";
  EXPECT_EQ(m.hwnd, other);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));

  // A loop whose owner is already gone does not start.
  plat::user::MessageLoop late(owner);
  PostMessage(other, WM_USER + 2, 0, 0);
  EXPECT_TRUE(late.Run(nullptr));
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
}

TEST_F(MessageLoopTest, PollIntervalWakesTheLoopForAConditionNoMessageAnnounces) {
  Top("poll");
  Pump();
  uint64_t start = Now();
  plat::user::MessageLoop loop;
  loop.SetPollInterval(100);
  int looks = 0;
  EXPECT_TRUE(loop.Run([&] {
    ++looks;
    return Now() >= start + 250;
  }));
  EXPECT_EQ(Now(), start + 300);
  EXPECT_EQ(looks, 4);  // at the start, then once a tenth of a second
}

TEST_F(MessageLoopTest, RunUntilIdleEndsOnAnEmptyQueueWithoutWaitingForATimer) {
  HWND w = Top("idle");
  Pump();
  SetTimer(w, 1, 1000, nullptr);
  uint64_t start = Now();
  plat::user::MessageLoop loop;
  EXPECT_TRUE(loop.RunUntilIdle());
  EXPECT_EQ(Now(), start);
}

TEST_F(MessageLoopTest, MsgWaitForMultipleObjectsWaitsForAMessageOrTheTimeout) {
  struct Case {
    const char* name;
    DWORD count;
    bool posted;
    UINT timer_ms;  // 0: none
    DWORD ms;
    DWORD result;
    uint64_t waited;
  };
  const Case cases[] = {
      {"a message already there", 0, true, 0, 50, WAIT_OBJECT_0, 0},
      {"nothing comes in time", 0, false, 0, 50, WAIT_TIMEOUT, 50},
      {"a timer falls due first", 0, false, 30, 50, WAIT_OBJECT_0, 30},
      {"a timer due after the timeout", 0, false, 80, 50, WAIT_TIMEOUT, 50},
      {"other objects cannot be waited on", 1, true, 0, 50, WAIT_FAILED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Top("wait");
    Pump();
    if (c.posted) PostMessage(w, WM_USER, 0, 0);
    if (c.timer_ms) SetTimer(w, 1, c.timer_ms, nullptr);
    HANDLE h = nullptr;
    uint64_t start = Now();
    EXPECT_EQ(MsgWaitForMultipleObjects(c.count, c.count ? &h : nullptr, FALSE, c.ms, QS_ALLINPUT), c.result);
    EXPECT_EQ(Now() - start, c.waited);
    DestroyWindow(w);
    Pump();
  }
}

}  // namespace
}  // namespace pbtest
