// DefWindowProc: what every window does with a message it does not handle
// itself: texts, painting of the frame and the background, closing, system
// commands (minimise, restore, maximise, close, moving and sizing with the
// mouse, the menu keys), hit testing and the mouse on the frame.
#include <algorithm>
#include <cstring>

#include "user/core/message_loop.h"
#include "user/core/user_internal.h"
#include "user/core/wm_state.h"
#include "win/winctl.h"

namespace plat::user {
// Gives each window message its default effect and runs the nested loops behind moving and sizing
// a window. A press on the frame mostly becomes WM_SYSCOMMAND, sent back to the window, so its own
// procedure sees the command before it returns here and on_sys_command carries it out; menu keys
// take the same way through the top-level window. Handlers run during those loops and sends, so a
// Window pointer held across them may be stale and has to be looked up again by its handle. The
// capture, the input queue and the lone-Alt flag are shared with the rest of the window manager
// through S().
void TrackWindowScrollBar(HWND hwnd, int bar, const RECT& rc, POINT pt) __attribute__((weak));
}  // namespace plat::user

namespace plat::user::detail {
RECT caption_sys_box_on_screen(Window* w);
namespace {

// The fill is in client coordinates, so the client rectangle is shifted to the origin: one of
// (4,23)-(204,123) is filled as (0,0)-(200,100). The brush may also be a system colour number plus
// one, which fill_with_brush resolves.
void erase_background(Window* w, HDC dc) {
  HBRUSH brush = w->cls ? w->cls->wc.hbrBackground : nullptr;
  if (!brush || !dc) return;
  RECT c = client_rect_in_window(w);
  fill_with_brush(dc, {0, 0, rect_w(c), rect_h(c)}, brush);
}

// The mouse loop of SC_MOVE and SC_SIZE: the frame follows the pointer
// until the button is released; Escape puts it back. True when it moved.
bool track_move_size(HWND h, int hit, POINT start) {
  Window* w = get(h);
  if (!w) return false;
  bool moved = false;
  // An icon is moved by its icon position and keeps its normal rectangle for when it is restored,
  // so the drag has to start from the icon's own square.
  RECT orig = w->iconic ? RECT{w->icon_pos.x, w->icon_pos.y, w->icon_pos.x + kIconSize, w->icon_pos.y + kIconSize}
                        : w->rect;
  MessageLoop loop(h);
  SetCapture(h);
  bool finished = false;
  // Losing the capture ends the loop too, for instance when WM_CANCELMODE releases it or the
  // window is disabled. Without that test the loop would wait for a button release that may go
  // elsewhere.
  loop.Run([&] { return finished || GetCapture() != h; },
           [&](MSG& m) {
             // Input converted before the capture was set comes as
             // non-client messages, maybe for other windows; the screen
             // position is what counts.
             bool move = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
             bool up = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
             if (move || up) {
               // Offsets are taken from the starting point and applied to the original rectangle,
               // not to the last one, so limits hit on the way leave no error behind when the
               // pointer comes back.
               int dx = m.pt.x - start.x, dy = m.pt.y - start.y;
               RECT r = orig;
               if (hit == HTCAPTION) {
                 r = {orig.left + dx, orig.top + dy, orig.right + dx, orig.bottom + dy};
               } else {
                 // The limit stops the dragged edge and leaves the opposite one in place. With
                 // left 50 and right 200, dragging the left edge by 120 gives min(170, 100), so it
                 // stops at 100 and the window stays 100 wide.
                 int min_w = 100, min_h = kCaptionHeight + 8;
                 if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                   r.left = std::min(orig.left + dx, orig.right - min_w);
                 if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                   r.right = std::max(orig.right + dx, orig.left + min_w);
                 if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                   r.top = std::min(orig.top + dy, orig.bottom - min_h);
                 if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                   r.bottom = std::max(orig.bottom + dy, orig.top + min_h);
               }
               // Once set this stays set, even if the pointer returns to its start or Escape
               // undoes the drag; the caller then does not take the gesture for a plain click.
               if (dx || dy) moved = true;
               MoveWindow(h, r.left, r.top, rect_w(r), rect_h(r), TRUE);
               // The release also carries a position, so the window is placed by it before the
               // loop ends.
               finished = up;
               return true;
             }
             if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
               if (m.wParam == VK_ESCAPE) {
                 MoveWindow(h, orig.left, orig.top, rect_w(orig), rect_h(orig), TRUE);
                 finished = true;
               }
               if (m.wParam == VK_RETURN) finished = true;
               return true;
             }
             // Other mouse messages are swallowed, so that no window reacts to them in the middle
             // of a drag.
             return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                    (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONUP);
           });
  // Another window may have taken the capture meanwhile, and it must keep it.
  if (GetCapture() == h) ReleaseCapture();
  return moved;
}

// SC_MOVE and SC_SIZE chosen from the system menu: the arrow keys move the
// window (or its right and bottom edges) by steps of 8 pixels; Enter keeps
// the new place, Escape puts the window back.
void track_keys_move_size(HWND h, bool sizing) {
  Window* w = get(h);
  if (!w) return;
  RECT orig = w->iconic ? RECT{w->icon_pos.x, w->icon_pos.y, w->icon_pos.x + kIconSize, w->icon_pos.y + kIconSize}
                        : w->rect;
  RECT r = orig;
  MessageLoop loop(h);
  bool finished = false;
  loop.Run([&] { return finished; }, [&](MSG& m) {
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
      int dx = m.wParam == VK_LEFT ? -8 : m.wParam == VK_RIGHT ? 8 : 0;
      int dy = m.wParam == VK_UP ? -8 : m.wParam == VK_DOWN ? 8 : 0;
      if (dx || dy) {
        if (sizing) {
          // Here the left and top edges stay fixed. With left 50 and right 155, the left arrow key
          // gives max(150, 147), so the right edge stops at 150.
          r.right = std::max(r.left + 100, r.right + dx);
          r.bottom = std::max(r.top + kCaptionHeight + 8, r.bottom + dy);
        } else {
          r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        }
        MoveWindow(h, r.left, r.top, rect_w(r), rect_h(r), TRUE);
      } else if (m.wParam == VK_RETURN) {
        finished = true;
      } else if (m.wParam == VK_ESCAPE) {
        MoveWindow(h, orig.left, orig.top, rect_w(orig), rect_h(orig), TRUE);
        finished = true;
      }
      return true;
    }
    // The other keys and the mouse are taken by the move.
    return (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
           (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
           (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCRBUTTONUP);
  });
}

// A double click already waiting for the window (the second press of it).
bool double_click_queued(HWND h) {
  // Looks only at input still in the queue and removes nothing, so the double click is handled
  // normally afterwards.
  for (auto& q : S().input)
    if (q.msg.hwnd == h && q.msg.message == WM_NCLBUTTONDBLCLK) return true;
  return false;
}

// The low four bits of the command carry a detail, not the command itself: SC_MOVE | HTCAPTION is
// 0xF012, which splits into 0xF010 and 2. A zero detail on SC_MOVE or SC_SIZE means the keyboard
// loop, any other the mouse loop.
LRESULT on_sys_command(Window* w, WPARAM wparam, LPARAM lparam) {
  HWND h = w->hwnd;
  UINT cmd = static_cast<UINT>(wparam & 0xFFF0);
  switch (cmd) {
    case SC_CLOSE:
      if (w->cls && (w->cls->wc.style & CS_NOCLOSE)) return 0;
      send(h, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE:
      ShowWindow(h, SW_MINIMIZE);
      return 0;
    case SC_MAXIMIZE:
      ShowWindow(h, SW_SHOWMAXIMIZED);
      return 0;
    case SC_RESTORE:
      ShowWindow(h, SW_RESTORE);
      return 0;
    case SC_MOVE:
    case SC_SIZE: {
      int code = static_cast<int>(wparam & 0x0F);
      if (!code) {
        // A maximised window can be neither moved nor sized by keys, and sizing also needs a thick
        // frame and a window that is not an icon.
        if (!w->zoomed && (cmd == SC_MOVE || ((w->style & WS_THICKFRAME) && !w->iconic)))
          track_keys_move_size(h, cmd == SC_SIZE);
        return 0;
      }
      // Undoes the packing in on_nc_button_down: HTLEFT travels as 1 and HTBOTTOMRIGHT as 8, since
      // a plain hit code such as 17 would not fit in four bits.
      int hit = cmd == SC_MOVE ? HTCAPTION : code - 1 + HTLEFT;
      // The casts to short keep the sign, as screen positions left of or above the origin are
      // negative: a low word of 0xFFF6 is -10.
      POINT start{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      bool moved = track_move_size(h, hit, start);
      // A click on an icon that did not drag it opens its system menu,
      // above the icon, as the original platform does.
      if ((w = get(h)) && w->iconic && cmd == SC_MOVE && !moved && (w->style & WS_SYSMENU) &&
          !double_click_queued(h)) {
        RECT tile = icon_tile_rect(w);
        track_menu(h, GetSystemMenu(h, FALSE), tile.left, tile.top, -1, TPM_BOTTOMALIGN);
      }
      return 0;
    }
    case SC_KEYMENU: {
      // The character typed with Alt, or 0 when F10 or Alt alone asked for the menu. A space opens
      // the system menu, and so does 0 in a window without a menu bar.
      unsigned ch = static_cast<unsigned>(lparam);
      if (ch == ' ' || (!w->menu && ch == 0)) {
        RECT box = caption_sys_box_on_screen(w);
        if (w->style & WS_SYSMENU) track_menu(h, GetSystemMenu(h, FALSE), box.left, box.bottom, -1, 0);
        return 0;
      }
      if (!w->menu) return 0;
      // Without a character the first item is taken; a negative result means that no item has this
      // mnemonic, which only beeps.
      int item = ch ? menu_bar_item_for_mnemonic(w, ch) : 0;
      if (item < 0) {
        MessageBeep(0);
        return 0;
      }
      track_menu(h, w->menu, 0, 0, item, ch ? 0 : 1);
      return 0;
    }
    case SC_MOUSEMENU:
      return 0;
  }
  return 0;
}

// Maps the part of the frame that was hit to an action. Moving, sizing, minimising and maximising
// go out as WM_SYSCOMMAND so that a window procedure can refuse or replace them, while menus and
// scroll bars are tracked directly.
LRESULT on_nc_button_down(Window* w, WPARAM hit, LPARAM lparam) {
  HWND h = w->hwnd;
  POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  switch (hit) {
    case HTCAPTION:
      // A maximised window stays where it is, but its icon may still be dragged.
      if (w->zoomed && !w->iconic) return 0;
      send(h, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lparam);
      return 0;
    case HTSYSMENU: {
      RECT box = caption_sys_box_on_screen(w);
      track_menu(h, GetSystemMenu(h, FALSE), box.left, box.bottom, -1, 0);
      return 0;
    }
    case HTMINBUTTON:
      send(h, WM_SYSCOMMAND, SC_MINIMIZE, lparam);
      return 0;
    case HTMAXBUTTON:
      send(h, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lparam);
      return 0;
    case HTMENU: {
      POINT o = window_origin_on_screen(w);
      int item = menu_bar_item_at(w, pt.x - o.x, pt.y - o.y, nullptr);
      if (item >= 0) track_menu(h, w->menu, 0, 0, item, 2);
      return 0;
    }
    case HTVSCROLL:
    case HTHSCROLL:
      // The function is declared weak, so its address is null when nothing linked into the program
      // defines it; the press is then ignored instead of calling through null.
      if (&plat::user::TrackWindowScrollBar) {
        RECT c = client_rect_in_window(w);
        POINT o = window_origin_on_screen(w);
        // The bars lie just outside the client area, the vertical one along its right edge and the
        // horizontal one below it. Both the rectangle and the point are passed relative to the
        // window's corner.
        RECT rc = hit == HTVSCROLL ? RECT{c.right, c.top, c.right + kScrollBarSize, c.bottom}
                                   : RECT{c.left, c.bottom, c.right, c.bottom + kScrollBarSize};
        plat::user::TrackWindowScrollBar(h, hit == HTVSCROLL ? SB_VERT : SB_HORZ, rc, {pt.x - o.x, pt.y - o.y});
      }
      return 0;
    case HTLEFT: case HTRIGHT: case HTTOP: case HTTOPLEFT: case HTTOPRIGHT:
    case HTBOTTOM: case HTBOTTOMLEFT: case HTBOTTOMRIGHT:
      send(h, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + 1), lparam);
      return 0;
  }
  return 0;
}

}  // namespace
}  // namespace plat::user::detail

using namespace plat::user::detail;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_NCPAINT:
      default_nc_paint(w);
      return 0;
    case WM_NCACTIVATE:
      // A child's frame does not show activation, so only top-level windows repaint. One that is
      // hidden or has no surface yet just keeps the dirty mark.
      if (!w->parent) {
        w->nc_dirty = true;
        if (w->iconic) {
          paint_nc(w);
        } else if (w->surface && (w->style & WS_VISIBLE)) {
          w->nc_dirty = false;
          default_nc_paint(w);
        }
      }
      return TRUE;
    case WM_ACTIVATE:
      // The high word is set for a minimised window, which takes no focus here. The activation is
      // already recorded when this message comes, so SetFocus does not activate the window a
      // second time.
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam) && !w->parent) SetFocus(hwnd);
      return 0;
    case WM_SETTEXT: {
      const char* t = reinterpret_cast<const char*>(lparam);
      std::string text = t ? t : "";
      // An unchanged text ends here, which avoids a repaint and a repeated caption line on the
      // echo.
      if (text == w->text) return TRUE;
      w->text = text;
      if (!w->parent) {
        if (w->iconic) {
          forget_surface(w);
          invalidate_all(w, true);
        } else {
          w->nc_dirty = true;
        }
        publish_changed(w);
        if ((w->style & WS_VISIBLE) && (w->style & WS_CAPTION) == WS_CAPTION) echo_line("caption \"" + text + "\"");
      } else {
        w->nc_dirty = true;
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      char* buf = reinterpret_cast<char*>(lparam);
      int size = static_cast<int>(wparam);
      if (!buf || size <= 0) return 0;
      // One byte is kept for the terminator: a buffer of 5 receives "Note" from "Notepad", and the
      // result is 4.
      int n = std::min<int>(size - 1, static_cast<int>(w->text.size()));
      memcpy(buf, w->text.data(), n);
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT would keep
      // coming.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (!w->cls || !w->cls->wc.hbrBackground) return 0;
      erase_background(w, reinterpret_cast<HDC>(wparam));
      return 1;
    case WM_ICONERASEBKGND:
      return 1;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<LRESULT>(class_or_window_icon(w));
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
      return TRUE;
    case WM_SYSCOMMAND:
      return on_sys_command(w, wparam, lparam);
    case WM_NCHITTEST: {
      POINT o = window_origin_on_screen(w);
      return hit_test_nc(w, static_cast<short>(LOWORD(lparam)) - o.x, static_cast<short>(HIWORD(lparam)) - o.y);
    }
    case WM_NCLBUTTONDOWN:
      return on_nc_button_down(w, wparam, lparam);
    case WM_NCLBUTTONDBLCLK:
      if (wparam == HTCAPTION) {
        if (w->iconic) {
          send(hwnd, WM_SYSCOMMAND, SC_RESTORE, lparam);
        } else if (w->style & WS_MAXIMIZEBOX) {
          send(hwnd, WM_SYSCOMMAND, w->zoomed ? SC_RESTORE : SC_MAXIMIZE, lparam);
        }
      } else if (wparam == HTSYSMENU) {
        send(hwnd, WM_SYSCOMMAND, SC_CLOSE, lparam);
      } else {
        // Elsewhere on the frame the second press of a double click counts as an ordinary press,
        // so quick clicks on a scroll bar are not lost.
        return on_nc_button_down(w, wparam, lparam);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->parent) {
        // A non-zero answer from the parent is final; zero leaves the decision to this window,
        // which accepts activation.
        if (LRESULT r = send(w->parent->hwnd, WM_MOUSEACTIVATE, wparam, lparam)) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && w->cls && w->cls->wc.hCursor) {
        SetCursor(w->cls->wc.hCursor);
        return TRUE;
      }
      return FALSE;
    case WM_SYSKEYDOWN: {
      Window* top = top_level_of(w);
      // Bit 29 says that Alt is down. It has to be tested, because keys also arrive as system keys
      // when no window has the focus, and F4 alone must not close anything. The command is posted,
      // so the key message is finished before the window closes.
      if (wparam == VK_F4 && (lparam & (1L << 29))) {
        PostMessage(top->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (wparam == VK_F10) {
        send(top->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    }
    case WM_SYSKEYUP:
      // Alt pressed and released with no other key between: menu mode.
      // The queue keeps that flag, as it sees every key taken.
      if (wparam == VK_MENU && S().alt_alone) {
        // Cleared before the send, as the menu runs its own message loop and must not find the
        // flag still set.
        S().alt_alone = false;
        send(top_level_of(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SYSCHAR:
      // These two name no menu item, and passing them on would end in a beep.
      if (wparam == VK_RETURN || wparam == VK_ESCAPE) return 0;
      send(top_level_of(w)->hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam));
      return 0;
    case WM_WINDOWPOSCHANGED:
      default_pos_changed(hwnd, reinterpret_cast<const WINDOWPOS*>(lparam));
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_SHOWWINDOW:
      return 0;
  }
  return 0;
}
