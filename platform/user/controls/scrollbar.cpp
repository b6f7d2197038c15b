// The SCROLLBAR class. It tells its parent what the user asks for
// (WM_VSCROLL / WM_HSCROLL with lParam = the bar); the parent moves it with
// SetScrollPos, as on the original platform.
#include "user/controls/builtin_classes.h"
#include "user/controls/scroll_engine.h"

namespace plat::user::ctl {
namespace {

// Allocated on WM_CREATE and freed on WM_NCDESTROY. The window owns it through its state slot.
struct ScrollBarState {
  HWND hwnd = nullptr;    // the control itself
  ScrollModel model;      // range and position; vertical from SBS_VERT
  ScrollTracker tracker;  // a mouse press being tracked
};

ScrollBarState* st(HWND hwnd) { return state_of<ScrollBarState>(hwnd); }

RECT client(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return rc;
}

POINT point_of(LPARAM lparam) {
  // The words are signed: with the mouse captured, a point left of or above the bar is negative.
  // 0xFFFB must read as -5, not 65531.
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

void send_scroll(ScrollBarState* s, int code, int pos) {
  HWND parent = GetParent(s->hwnd);
  if (!parent) return;
  // The position travels in the high word, so the parent gets only its low 16 bits.
  SendMessage(parent, s->model.vertical ? WM_VSCROLL : WM_HSCROLL,
              MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)),
              reinterpret_cast<LPARAM>(s->hwnd));
  InvalidateRect(s->hwnd, nullptr, FALSE);
}

ScrollTracker::Sender sender(ScrollBarState* s) {
  return [s](int code, int pos) { send_scroll(s, code, pos); };
}

LRESULT on_create(HWND hwnd) {
  auto* s = new ScrollBarState;
  s->hwnd = hwnd;
  // The direction is read once here; a later style change doesn't turn the bar. The range starts
  // as 0 to 0, so the bar is drawn grey until it is given one.
  s->model.vertical = (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
  set_state(hwnd, s);
  return 0;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete st(hwnd);
  // With the slot cleared, any later message falls through to DefWindowProc in scrollbar_proc.
  set_state<ScrollBarState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

LRESULT on_paint(ScrollBarState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) {
    // A drag is painted from a copy. The model keeps its position until SBM_SETPOS or a range
    // change, so if the parent ignores the drag, the thumb goes back on release.
    ScrollModel shown = s->model;
    if (s->tracker.dragging()) shown.pos = s->tracker.track_pos();
    paint_scroll(dc, shown, client(s->hwnd), s->tracker.pressed());
  }
  EndPaint(s->hwnd, &ps);
  return 0;
}

LRESULT on_lbutton_down(ScrollBarState* s, LPARAM lparam) {
  if (!s->tracker.begin(s->model, client(s->hwnd), point_of(lparam), sender(s))) return 0;
  // Capture brings in the moves and the release even when they happen outside the bar.
  SetCapture(s->hwnd);
  // begin has already sent the first code, so this is the pause before the second. A held arrow
  // sends at about 0, 400, 480 and 560 ms. A thumb drag runs the timer too, but repeat ignores it.
  SetTimer(s->hwnd, kScrollRepeatTimer, kScrollFirstDelayMs, nullptr);
  InvalidateRect(s->hwnd, nullptr, FALSE);
  return 0;
}

LRESULT on_mouse_move(ScrollBarState* s, LPARAM lparam) {
  if (!s->tracker.active()) return 0;
  s->tracker.move(s->model, client(s->hwnd), point_of(lparam), sender(s));
  InvalidateRect(s->hwnd, nullptr, FALSE);
  return 0;
}

LRESULT on_lbutton_up(ScrollBarState* s) {
  if (!s->tracker.active()) return 0;
  KillTimer(s->hwnd, kScrollRepeatTimer);
  // Capture is given up before end sends the last codes, so the parent handles them with the mouse
  // free. The check leaves alone a capture that has passed to another window.
  if (GetCapture() == s->hwnd) ReleaseCapture();
  s->tracker.end(sender(s));
  InvalidateRect(s->hwnd, nullptr, FALSE);
  return 0;
}

LRESULT on_timer(ScrollBarState* s, WPARAM id) {
  if (id != kScrollRepeatTimer) return 0;
  // Setting the same timer id again replaces the long first delay with the short steady one.
  SetTimer(s->hwnd, kScrollRepeatTimer, kScrollRepeatMs, nullptr);
  s->tracker.repeat(s->model, client(s->hwnd), sender(s));
  return 0;
}

LRESULT on_key_down(ScrollBarState* s, WPARAM vk) {
  int code = -1;
  switch (vk) {
    // Both pairs of arrow keys work whichever way the bar lies.
    case VK_UP: case VK_LEFT: code = SB_LINEUP; break;
    case VK_DOWN: case VK_RIGHT: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return 0;
  }
  send_scroll(s, code, 0);
  // Each key press is a complete scroll, so the end follows at once and not on key up.
  send_scroll(s, SB_ENDSCROLL, 0);
  return 0;
}

LRESULT on_set_pos(ScrollBarState* s, WPARAM pos, LPARAM redraw) {
  int old = s->model.pos;
  // With range 0 to 50 and position 30, a request for 80 stores 50 and returns 30.
  s->model.pos = clamp_scroll_pos(s->model, static_cast<int>(pos));
  if (redraw && old != s->model.pos) InvalidateRect(s->hwnd, nullptr, FALSE);
  return old;
}

LRESULT on_set_range(ScrollBarState* s, WPARAM lo, LPARAM hi, bool redraw) {
  s->model.min = static_cast<int>(lo);
  s->model.max = static_cast<int>(hi);
  // Must follow both assignments, as it clamps against the new ends: position 80 becomes 50 when
  // the range shrinks to 0 to 50.
  s->model.pos = clamp_scroll_pos(s->model, s->model.pos);
  if (redraw) InvalidateRect(s->hwnd, nullptr, FALSE);
  return 0;
}

LRESULT on_get_range(ScrollBarState* s, WPARAM lo, LPARAM hi) {
  if (lo) *reinterpret_cast<int*>(lo) = s->model.min;
  if (hi) *reinterpret_cast<int*>(hi) = s->model.max;
  return 0;
}

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Handled ahead of the lookup because the state doesn't exist yet. Messages that come earlier
  // still get default handling below.
  if (msg == WM_CREATE) return on_create(hwnd);
  ScrollBarState* s = st(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_PAINT: return on_paint(s);
    // Nothing is erased beforehand: the arrows and the track cover the whole client area, and
    // erasing would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    // The second of two quick clicks can arrive as a double click. It has to count as a press, or
    // fast clicking on an arrow would lose steps.
    case WM_LBUTTONDBLCLK: return on_lbutton_down(s, lparam);
    case WM_MOUSEMOVE: return on_mouse_move(s, lparam);
    case WM_LBUTTONUP: return on_lbutton_up(s);
    case WM_TIMER: return on_timer(s, wparam);
    case WM_KEYDOWN: return on_key_down(s, wparam);
    // Keeps a dialog from using the arrow keys to move the focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE:
      s->model.disabled = wparam == 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case SBM_SETPOS: return on_set_pos(s, wparam, lparam);
    case SBM_GETPOS: return s->model.pos;
    case SBM_SETRANGE: return on_set_range(s, wparam, lparam, false);
    case SBM_SETRANGEREDRAW: return on_set_range(s, wparam, lparam, true);
    case SBM_GETRANGE: return on_get_range(s, wparam, lparam);
    case SBM_ENABLE_ARROWS:
      // Greys the bar only when both arrows are named; one alone leaves it enabled. WM_ENABLE
      // writes the same flag, so the later of the two messages wins.
      s->model.disabled = (wparam & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

WNDPROC scrollbar_window_proc() { return scrollbar_proc; }

}  // namespace plat::user::ctl
