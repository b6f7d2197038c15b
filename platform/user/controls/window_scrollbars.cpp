// SetScrollRange and friends, for the bars of WS_VSCROLL / WS_HSCROLL
// windows (kept here, drawn and worked through the window manager's
// non-client code) and for SCROLLBAR controls (SB_CTL).
#include "user/controls/window_scrollbars.h"

#include <map>

#include "user/controls/scroll_engine.h"
#include "user/core/message_loop.h"

namespace plat::user {
namespace {

using ctl::ScrollModel;

struct WindowBars {
  ScrollModel horz;  // SB_HORZ
  ScrollModel vert;  // SB_VERT
  ctl::ScrollTracker tracker;  // a press on one of them being tracked
  int tracked_bar = -1;        // which one, -1 for none
};

std::map<HWND, WindowBars>& all_bars() {
  static auto* bars = new std::map<HWND, WindowBars>;
  return *bars;
}

// Marks a window whose bars we keep: a window handle seen again without
// the mark is a new window that got an old handle, and starts afresh.
constexpr const char* kBarsProp = "PbScrollBars";

WindowBars& bars_of(HWND hwnd) {
  auto& all = all_bars();
  auto it = all.find(hwnd);
  if (it != all.end() && GetProp(hwnd, kBarsProp)) return it->second;
  if (it != all.end()) all.erase(it);
  SetProp(hwnd, kBarsProp, reinterpret_cast<HANDLE>(1));
  WindowBars& b = all[hwnd];
  // A window's own bars start with the range 0 to 100, as on the original
  // platform.
  b.horz.vertical = false;
  b.horz.max = 100;
  b.vert.vertical = true;
  b.vert.max = 100;
  return b;
}

ScrollModel& model_of(HWND hwnd, int bar) {
  WindowBars& b = bars_of(hwnd);
  return bar == SB_HORZ ? b.horz : b.vert;
}

void redraw_frame(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }

// Shows or hides a window's bar through its style bit; the window manager
// then gives the client area back or takes it.
void show_bar(HWND hwnd, int bar, bool show) {
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD bits = 0;
  if (bar == SB_HORZ || bar == SB_BOTH) bits |= WS_HSCROLL;
  if (bar == SB_VERT || bar == SB_BOTH) bits |= WS_VSCROLL;
  DWORD now = show ? (style | bits) : (style & ~bits);
  if (now == style) return;
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(now));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void PaintWindowScrollBar(HWND hwnd, int bar, HDC dc, const RECT& rc) {
  WindowBars& b = bars_of(hwnd);
  ScrollModel shown = bar == SB_HORZ ? b.horz : b.vert;
  ctl::ScrollPart pressed = ctl::ScrollPart::None;
  if (b.tracked_bar == bar) {
    pressed = b.tracker.pressed();
    if (b.tracker.dragging()) shown.pos = b.tracker.track_pos();
  }
  ctl::paint_scroll(dc, shown, rc, pressed);
}

void TrackWindowScrollBar(HWND hwnd, int bar, const RECT& rc, POINT pt) {
  if (bar != SB_HORZ && bar != SB_VERT) return;
  UINT msg_code = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  auto send = [hwnd, msg_code](int code, int pos) {
    SendMessage(hwnd, msg_code, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
    if (IsWindow(hwnd)) redraw_frame(hwnd);
  };
  {
    WindowBars& b = bars_of(hwnd);
    if (b.tracked_bar != -1) return;
    if (!b.tracker.begin(model_of(hwnd, bar), rc, pt, send)) return;
    b.tracked_bar = bar;
  }
  redraw_frame(hwnd);
  // Mouse messages come in client coordinates while we hold the capture;
  // the bar's rectangle is in window coordinates.
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  int dx = origin.x - wr.left, dy = origin.y - wr.top;
  // Made before the cleanup below, the loop posts a WM_QUIT that ended it
  // again only after it.
  plat::user::MessageLoop loop(hwnd);
  SetCapture(hwnd);
  SetTimer(hwnd, ctl::kScrollRepeatTimer, ctl::kScrollFirstDelayMs, nullptr);
  bool released = false;
  loop.Run([&] { return released || GetCapture() != hwnd; }, [&](MSG& m) {
    bool ours = m.hwnd == hwnd;
    if (ours && (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)) {
      released = true;
      return true;
    }
    if (ours && m.message == WM_MOUSEMOVE) {
      POINT p{static_cast<short>(LOWORD(m.lParam)) + dx, static_cast<short>(HIWORD(m.lParam)) + dy};
      bars_of(hwnd).tracker.move(model_of(hwnd, bar), rc, p, send);
      redraw_frame(hwnd);
      return true;
    }
    if (ours && m.message == WM_TIMER && m.wParam == ctl::kScrollRepeatTimer) {
      SetTimer(hwnd, ctl::kScrollRepeatTimer, ctl::kScrollRepeatMs, nullptr);
      bars_of(hwnd).tracker.repeat(model_of(hwnd, bar), rc, send);
      return true;
    }
    // Other input waits until the press is over.
    return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
           (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST);
  });
  if (!IsWindow(hwnd)) {
    all_bars().erase(hwnd);
    return;
  }
  KillTimer(hwnd, ctl::kScrollRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  WindowBars& b = bars_of(hwnd);
  b.tracked_bar = -1;
  b.tracker.end(send);
  redraw_frame(hwnd);
}

void ForgetWindowScrollBars(HWND hwnd) { all_bars().erase(hwnd); }

}  // namespace plat::user

using plat::user::ctl::clamp_scroll_pos;

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min_pos), max_pos);
    return TRUE;
  }
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  auto& m = plat::user::model_of(hwnd, bar);
  m.min = min_pos;
  m.max = max_pos;
  m.pos = clamp_scroll_pos(m, m.pos);
  plat::user::show_bar(hwnd, bar, min_pos != max_pos);
  if (redraw) plat::user::redraw_frame(hwnd);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (!IsWindow(hwnd)) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  auto& m = plat::user::model_of(hwnd, bar);
  int old = m.pos;
  m.pos = clamp_scroll_pos(m, pos);
  if (redraw && old != m.pos) plat::user::redraw_frame(hwnd);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (!IsWindow(hwnd)) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  return plat::user::model_of(hwnd, bar).pos;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min_pos, int* max_pos) {
  int lo = 0, hi = 0;
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) {
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  } else if (bar == SB_HORZ || bar == SB_VERT) {
    // A window without the bar's style has no range, as on the original
    // platform.
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    if (style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) {
      auto& m = plat::user::model_of(hwnd, bar);
      lo = m.min;
      hi = m.max;
    }
  } else {
    return FALSE;
  }
  if (min_pos) *min_pos = lo;
  if (max_pos) *max_pos = hi;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) return FALSE;
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  plat::user::show_bar(hwnd, bar, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) return FALSE;
  bool off = (arrows & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  if (bar == SB_HORZ || bar == SB_BOTH) plat::user::model_of(hwnd, SB_HORZ).disabled = off;
  if (bar == SB_VERT || bar == SB_BOTH) plat::user::model_of(hwnd, SB_VERT).disabled = off;
  plat::user::redraw_frame(hwnd);
  return TRUE;
}
