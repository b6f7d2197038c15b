// What the window manager costs the program's loop: posting and taking
// messages, a timer tick through the coalescing queue, sending a message
// through a subclassed procedure, and a full repaint of a framed window
// with a menu bar and children (frame, background, present).
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "headless_control.h"
#include "user/core/user_internal.h"
#include "win/windows.h"

namespace {

// Microseconds since `since`, shared out over n operations: 400 ms for 200,000 messages gives
// 2.00.
double Us(std::chrono::steady_clock::time_point since, int n) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - since).count() / n;
}

// Procedure of the framed window and its 20 children alike. WM_USER only bumps a counter, so the
// message timings show delivery rather than handling; everything else, painting included, takes
// the default path.
LRESULT CALLBACK Counting(HWND h, UINT m, WPARAM w, LPARAM l) {
  static int n = 0;
  if (m == WM_USER) return ++n;
  return DefWindowProc(h, m, w, l);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/pb_bench_user_XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) return 1;
  setenv("POSTBELL_DRIVER", "headless", 1);
  setenv("POSTBELL_DESKTOP", (std::string(dir) + "/desktop").c_str(), 1);
  pb::headless::UseVirtualClock(1000, 1700000000000);

  WNDCLASS wc{};
  wc.lpfnWndProc = Counting;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(5 + 1));
  wc.lpszClassName = "Bench";
  RegisterClass(&wc);
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Options");
  HWND w = CreateWindow("Bench", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, bar,
                        nullptr, nullptr);
  // Five columns and four rows, with child ids from 1 to 20: i = 7 lands at x 150, y 60.
  for (int i = 0; i < 20; ++i)
    CreateWindow("Bench", "", WS_CHILD | WS_VISIBLE, 10 + (i % 5) * 70, 10 + (i / 5) * 50, 60, 40, w,
                 reinterpret_cast<HMENU>(static_cast<intptr_t>(i + 1)), nullptr, nullptr);
  // Gets the first painting done before the clock starts.
  plat::user::UpdateAllWindows();

  const int kMsgs = 200000;
  auto t0 = std::chrono::steady_clock::now();
  MSG m;
  // Posts one message and takes one each round, so the queue stays short and the figure does not
  // include its growth.
  for (int i = 0; i < kMsgs; ++i) {
    PostMessage(w, WM_USER, i, 0);
    GetMessage(&m, nullptr, 0, 0);
    DispatchMessage(&m);
  }
  printf("post + get + dispatch: %.2f us per message\n", Us(t0, kMsgs));

  t0 = std::chrono::steady_clock::now();
  // The same procedure without the queue; the gap to the figure above is what posting and taking
  // cost.
  for (int i = 0; i < kMsgs; ++i) SendMessage(w, WM_USER, i, 0);
  printf("send: %.3f us per message\n", Us(t0, kMsgs));

  SetTimer(w, 1, 1000, nullptr);
  // At 1,000 ms a tick this is 20,000 seconds of timer time, over five hours if the clock were
  // real.
  const int kTicks = 20000;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kTicks; ++i) {
    GetMessage(&m, nullptr, 0, 0);  // waits: the virtual clock jumps to the deadline
    DispatchMessage(&m);
  }
  printf("timer tick (wait, coalesce, dispatch): %.2f us per tick\n", Us(t0, kTicks));
  KillTimer(w, 1);

  const int kPaints = 300;
  t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kPaints; ++i) {
    // RedrawWindow only marks the window, its frame and its children as needing paint;
    // UpdateWindow then paints at once, without a trip through the message loop.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    UpdateWindow(w);
  }
  printf("full repaint of a 400x300 framed window with 20 children: %.1f us\n", Us(t0, kPaints));

  DestroyWindow(w);
  std::string rm = std::string("rm -rf '") + dir + "'";
  return system(rm.c_str()) == 0 ? 0 : 1;
}
