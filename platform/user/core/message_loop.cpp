/*
 * Pumps the thread's messages until the caller's condition, the owner's destruction, an empty
 * queue or WM_QUIT ends it; a quit is kept in the object and posted again by the destructor.
 */
#include "user/core/message_loop.h"

namespace plat::user {

MessageLoop::MessageLoop(HWND owner) : owner_(owner) {}

MessageLoop::~MessageLoop() {
  if (quit_) PostQuitMessage(quit_code_);
}

bool MessageLoop::Run(const Done& done, const Filter& filter) { return run(done, filter, true); }

bool MessageLoop::RunUntilIdle(const Done& done, const Filter& filter) { return run(done, filter, false); }

bool MessageLoop::run(const Done& done, const Filter& filter, bool wait) {
  while (!quit_) {
    if (done && done()) break;
    if (owner_ && !IsWindow(owner_)) break;
    MSG m;
    if (wait && poll_ms_ == 0) {
      // GetMessage gives WM_QUIT (code 0) too when nothing can ever come.
      GetMessage(&m, nullptr, 0, 0);
    } else if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!wait) break;
      // A timeout and new input both lead back to the top, so done() and the owner are checked
      // again before the next peek.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, poll_ms_, QS_ALLINPUT);
      continue;
    }
    last_ = m;
    if (m.message == WM_QUIT) {
      quit_ = true;
      quit_code_ = static_cast<int>(m.wParam);
      break;
    }
    if (filter && filter(m)) continue;
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return !quit_;
}

}  // namespace plat::user
