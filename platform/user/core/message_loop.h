// The nested message loop: what runs inside a call until that call is
// done, the modal dialogs, the menus, the mouse and key loops on a frame or
// a scroll bar, and a program's waits for something that happens elsewhere.
// Every such loop takes every message of the thread, so timers and the
// other windows keep working meanwhile, and every one of them treats a
// WM_QUIT the same way: it ends the loop and is posted again once the
// caller's own cleanup is over, so that the loop outside ends too.
//
// Not for the program's main loop, which has idle work of its own.
#pragma once

#include <functional>

#include "win/winuser.h"

namespace plat::user {

class MessageLoop {
 public:
  // The loop also ends as soon as `owner` is destroyed (null: no such
  // window); a message is never taken for a window that is gone.
  explicit MessageLoop(HWND owner = nullptr);
  // Posts again the WM_QUIT that ended the loop, with its exit code. Made
  // at the start of the caller, the loop is destroyed after the caller's
  // cleanup (capture released, owner enabled, dialog destroyed).
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  // Sees each message taken before it is dispatched: true when it was
  // handled there, false to have it translated and dispatched.
  using Filter = std::function<bool(MSG&)>;
  using Done = std::function<bool()>;

  // Takes messages, waiting when there are none, until done() is true
  // (asked before each message and after each wake-up; null: never), the
  // owner is gone, or WM_QUIT comes. False when WM_QUIT ended it.
  bool Run(const Done& done, const Filter& filter = nullptr);
  // The same, but ends as soon as the queue is empty instead of waiting.
  bool RunUntilIdle(const Done& done = nullptr, const Filter& filter = nullptr);

  // The longest wait between two looks at done(), for a condition that no
  // message announces (another program's window appearing). 0, the
  // default: only a message wakes the loop.
  void SetPollInterval(UINT ms) { poll_ms_ = ms; }

  bool QuitSeen() const { return quit_; }
  // The last message taken (the WM_QUIT when one ended the loop).
  const MSG& Last() const { return last_; }

 private:
  bool run(const Done& done, const Filter& filter, bool wait);

  HWND owner_;
  UINT poll_ms_ = 0;
  bool quit_ = false;
  int quit_code_ = 0;
  MSG last_{};
};

}  // namespace plat::user
