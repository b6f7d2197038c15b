// The message queue: posted messages, input from the driver, synthesised
// WM_PAINT and WM_TIMER, in the original platform's order of priority, and
// the wait for the driver when nothing is pending.
//
// Priority: characters made by TranslateMessage, posted messages, WM_QUIT,
// input, WM_PAINT, then WM_TIMER only when nothing else matches. A timer
// that missed several periods produces one WM_TIMER (its next one is due a
// whole period after that message was taken).
#include <algorithm>
#include <cstdio>

#include "user/core/message_loop.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"
#include "win/winbase.h"

namespace plat::user::detail {

void event_sink(const plat::drv::Event& e) {
  // Only stored here: the driver is inside its own call and must not be
  // re-entered by window procedures.
  S().events.push_back(e);
}

void drain_events() {
  auto& s = S();
  plat::drv::Driver().PollEvents(event_sink);
  while (!s.events.empty()) {
    plat::drv::Event e = std::move(s.events.front());
    s.events.pop_front();
    handle_event(e);
  }
}

void kill_timers_of(HWND hwnd) {
  auto& t = S().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

void post_input(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, const std::string& text) {
  auto& s = S();
  QueuedMsg q;
  q.msg = {hwnd, msg, wparam, lparam, static_cast<DWORD>(plat::drv::Driver().TickMs()), s.cursor};
  q.text = text;
  q.mods = s.mods;
  s.input.push_back(std::move(q));
}

namespace {

bool hwnd_matches(HWND filter, HWND h) {
  if (!filter) return true;
  return h == filter || IsChild(filter, h);
}

bool range_matches(UINT first, UINT last, UINT msg) {
  if (first == 0 && last == 0) return true;
  return msg >= first && msg <= last;
}

bool take_from(std::deque<QueuedMsg>& q, MSG* out, HWND filter, UINT first, UINT last, bool remove,
               QueuedMsg* taken) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!hwnd_matches(filter, it->msg.hwnd) || !range_matches(first, last, it->msg.message)) continue;
    *out = it->msg;
    if (taken) *taken = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

Timer* due_timer(HWND filter, uint64_t now) {
  Timer* best = nullptr;
  for (auto& t : S().timers) {
    if (t.due > now || !hwnd_matches(filter, t.hwnd)) continue;
    if (!best || t.due < best->due) best = &t;
  }
  return best;
}

uint64_t next_deadline(HWND filter, UINT first, UINT last) {
  if (!range_matches(first, last, WM_TIMER)) return UINT64_MAX;
  uint64_t d = UINT64_MAX;
  for (auto& t : S().timers)
    if (hwnd_matches(filter, t.hwnd)) d = std::min(d, t.due);
  return d;
}

bool peek(MSG* out, HWND filter, UINT first, UINT last, UINT flags) {
  auto& s = S();
  bool remove = (flags & PM_REMOVE) != 0;
  run_pending_session_end();
  drain_events();
  sync_key_state_when_idle();
  for (int guard = 0; guard < 1000; ++guard) {
    if (take_from(s.translated, out, filter, first, last, remove, nullptr)) return true;
    if (take_from(s.posted, out, filter, first, last, remove, nullptr)) return true;
    if (s.quit_posted && range_matches(first, last, WM_QUIT)) {
      *out = {nullptr, WM_QUIT, static_cast<WPARAM>(s.quit_code), 0,
              static_cast<DWORD>(plat::drv::Driver().TickMs()), s.cursor};
      if (remove) s.quit_posted = false;
      return true;
    }
    QueuedMsg taken;
    if (take_from(s.input, out, filter, first, last, remove, &taken)) {
      if (remove) {
        s.cursor = out->pt;
        s.sync_mods = taken.mods;
        UINT m = out->message;
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP)
          s.sync_keys[out->wParam & 0xFF] = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
        if (out->message == WM_KEYDOWN || out->message == WM_SYSKEYDOWN) {
          s.last_key = taken;
          // Alt held down repeats without ending "Alt alone"; any other key ends it.
          bool repeat = (out->lParam & (1L << 30)) != 0;
          if (out->wParam != VK_MENU) s.alt_alone = false;
          else if (!repeat) s.alt_alone = true;
        }
      }
      return true;
    }
    if (range_matches(first, last, WM_PAINT)) {
      if (Window* w = find_paint_window(filter)) {
        if (rect_empty(w->update) || w->iconic) {
          // Only the frame is owed, or the window is an icon, which we draw
          // ourselves: no WM_PAINT needed.
          paint_nc(w);
          continue;
        }
        *out = {w->hwnd, WM_PAINT, 0, 0, static_cast<DWORD>(plat::drv::Driver().TickMs()), s.cursor};
        return true;
      }
    }
    if (range_matches(first, last, WM_TIMER)) {
      uint64_t now = plat::drv::Driver().TickMs();
      if (Timer* t = due_timer(filter, now)) {
        *out = {t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), static_cast<DWORD>(now),
                s.cursor};
        if (remove) t->due = now + t->elapse;
        return true;
      }
    }
    return false;
  }
  return false;
}

// Blocks until something may be pending, or until the tick wake_by at the
// latest. False: nothing can ever come.
bool wait_once(HWND filter, UINT first, UINT last, uint64_t wake_by = UINT64_MAX) {
  uint64_t deadline = std::min(next_deadline(filter, first, last), wake_by);
  // Told before every wait: a driver chosen again (tests) must know it too.
  plat::drv::Driver().WatchWakeFd(session_wake_fd());
  bool ok = plat::drv::Driver().WaitEvents(deadline, event_sink);
  return ok || deadline != UINT64_MAX || !S().events.empty();
}

}  // namespace
}  // namespace plat::user::detail

using namespace plat::user::detail;

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& s = S();
  if (hwnd == HWND_BROADCAST) {
    for (auto& t : s.top_levels) PostMessage(t->hwnd, msg, wparam, lparam);
    return TRUE;
  }
  if (hwnd && !get(hwnd)) {
    plat::drv::RemoteId rid;
    if (!remote_of(hwnd, &rid, nullptr)) return FALSE;
    // Only 32-bit values cross to another process.
    return plat::drv::Driver().RemotePost(rid, msg, static_cast<uint32_t>(wparam), static_cast<int32_t>(lparam))
               ? TRUE
               : FALSE;
  }
  QueuedMsg q;
  q.msg = {hwnd, msg, wparam, lparam, static_cast<DWORD>(plat::drv::Driver().TickMs()), s.cursor};
  s.posted.push_back(std::move(q));
  return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> all;
    for (auto& t : S().top_levels) all.push_back(t->hwnd);
    for (HWND h : all) send(h, msg, wparam, lparam);
    return 0;
  }
  return send(hwnd, msg, wparam, lparam);
}

void PostQuitMessage(int exit_code) {
  S().quit_posted = true;
  S().quit_code = exit_code;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  MSG m{};
  if (!peek(&m, hwnd, first, last, remove)) return FALSE;
  if (remove & PM_REMOVE) {
    S().message_time = m.time;
    S().message_pos = m.pt;
  }
  if (msg) *msg = m;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  MSG m{};
  for (;;) {
    if (peek(&m, hwnd, first, last, PM_REMOVE)) break;
    if (!wait_once(hwnd, first, last)) {
      // Nothing can ever arrive: no timer, no display. Ending the loop is
      // better than hanging the process for good.
      static bool told = false;
      if (!told) fprintf(stderr, "postbell: message loop has nothing to wait for; ending it\n");
      told = true;
      m = {nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
      break;
    }
  }
  S().message_time = m.time;
  S().message_pos = m.pt;
  if (msg) *msg = m;
  return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  MSG m;
  if (peek(&m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  return wait_once(nullptr, 0, 0) ? TRUE : FALSE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE*, BOOL, DWORD ms, DWORD) {
  if (count != 0) return WAIT_FAILED;  // no other object can be waited on here
  MSG m;
  if (peek(&m, nullptr, 0, 0, PM_NOREMOVE)) return WAIT_OBJECT_0;
  uint64_t wake_by = ms == INFINITE ? UINT64_MAX : plat::drv::Driver().TickMs() + ms;
  if (!wait_once(nullptr, 0, 0, wake_by)) return WAIT_FAILED;
  return peek(&m, nullptr, 0, 0, PM_NOREMOVE) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only the procedure of a live timer is called: a posted WM_TIMER with
    // an arbitrary lParam must not become a jump to that address.
    for (auto& t : S().timers) {
      if (t.hwnd == msg->hwnd && t.id == msg->wParam &&
          reinterpret_cast<LPARAM>(t.proc) == msg->lParam) {
        TIMERPROC p = t.proc;
        p(msg->hwnd, WM_TIMER, t.id, msg->time);
        return 0;
      }
    }
  }
  Window* w = get(msg->hwnd);
  if (!w) return 0;
  return call_proc(w, msg->message, msg->wParam, msg->lParam);
}

DWORD GetMessageTime() { return S().message_time; }
DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(S().message_pos.x, S().message_pos.y)); }
BOOL InSendMessage() { return FALSE; }

DWORD GetQueueStatus(UINT flags) {
  auto& s = S();
  drain_events();
  DWORD st = 0;
  if (!s.posted.empty() || s.quit_posted) st |= QS_POSTMESSAGE;
  for (auto& q : s.input) {
    UINT m = q.msg.message;
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) st |= QS_KEY;
    else if (m == WM_MOUSEMOVE) st |= QS_MOUSEMOVE;
    else st |= QS_MOUSEBUTTON;
  }
  if (find_paint_window(nullptr)) st |= QS_PAINT;
  if (due_timer(nullptr, plat::drv::Driver().TickMs())) st |= QS_TIMER;
  return st & flags;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse_ms, TIMERPROC proc) {
  auto& s = S();
  if (hwnd && !get(hwnd)) return 0;
  if (elapse_ms == 0) elapse_ms = 1;
  uint64_t due = plat::drv::Driver().TickMs() + elapse_ms;
  if (!hwnd && id == 0) id = s.next_timer_id++;
  for (auto& t : s.timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.elapse = elapse_ms;
      t.proc = proc;
      t.due = due;
      return hwnd ? (id ? id : 1) : id;
    }
  }
  s.timers.push_back({hwnd, id, elapse_ms, proc, due});
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& t = S().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  return TRUE;
}

namespace {

// Key to character for keys that type without a Text event from the driver.
unsigned control_char(const MSG* m, unsigned mods) {
  switch (m->wParam) {
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_TAB: return '\t';
  }
  if ((mods & plat::drv::kModControl) && m->wParam >= 'A' && m->wParam <= 'Z') return m->wParam - 'A' + 1;
  return 0;
}

}  // namespace

// The code points of a UTF-8 text; a broken sequence gives U+FFFD.
std::vector<unsigned> plat::user::detail::code_points(const std::string& s) {
  std::vector<unsigned> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    unsigned cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
  auto& s = S();
  bool sys = msg->message == WM_SYSKEYDOWN;
  UINT char_msg = sys ? WM_SYSCHAR : WM_CHAR;
  std::vector<unsigned> chars;
  const QueuedMsg& k = s.last_key;
  bool same = k.msg.hwnd == msg->hwnd && k.msg.message == msg->message && k.msg.wParam == msg->wParam &&
              k.msg.time == msg->time;
  if (same && !k.text.empty()) {
    chars = code_points(k.text);
    s.last_key.text.clear();  // translated once
  } else if (sys && msg->wParam >= 'A' && msg->wParam <= 'Z') {
    // Alt+letter: the menu and the dialog manager want the letter.
    chars.push_back(static_cast<unsigned>(msg->wParam - 'A' + 'a'));
  } else if (sys && ((msg->wParam >= '0' && msg->wParam <= '9') || msg->wParam == VK_SPACE)) {
    chars.push_back(static_cast<unsigned>(msg->wParam));  // Alt+Space: the system menu
  } else if (unsigned c = control_char(msg, s.mods)) {
    chars.push_back(c);
  }
  if (chars.empty()) return FALSE;
  // After any characters still waiting: those came from earlier keys.
  for (unsigned c : chars) {
    QueuedMsg q;
    q.msg = {msg->hwnd, char_msg, c, msg->lParam, msg->time, msg->pt};
    s.translated.push_back(std::move(q));
  }
  return TRUE;
}

namespace plat::user {

void PumpUntilIdle() {
  // A quit is left for the real loop. The bound stops a procedure that
  // posts itself a message for each one it gets.
  int taken = 0;
  MessageLoop loop;
  loop.RunUntilIdle([&] { return ++taken > 100000; });
}

void HandleDriverEvent(const plat::drv::Event& e) { handle_event(e); }

void SetAutomationHandler(AutomationHandler handler) { S().automation = handler; }

}  // namespace plat::user
