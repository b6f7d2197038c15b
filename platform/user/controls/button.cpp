// The BUTTON window procedure: one dispatch function routing to handlers.
#include <memory>

#include "user/controls/button_state.h"
#include "user/controls/builtin_classes.h"

namespace plat::user::ctl {
namespace {

// The BS_ types, one row each. Types we do not draw specially (user and
// owner-draw buttons) behave as plain push buttons.
const ButtonStyleRow kButtonStyles[] = {
    // type               kind                default auto   3-state dialog code
    {BS_PUSHBUTTON,       ButtonKind::Push,  false, false, false, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    {BS_DEFPUSHBUTTON,    ButtonKind::Push,  true,  false, false, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
    {BS_CHECKBOX,         ButtonKind::Check, false, false, false, DLGC_BUTTON},
    {BS_AUTOCHECKBOX,     ButtonKind::Check, false, true,  false, DLGC_BUTTON},
    {BS_RADIOBUTTON,      ButtonKind::Radio, false, false, false, DLGC_BUTTON | DLGC_RADIOBUTTON},
    {BS_3STATE,           ButtonKind::Check, false, false, true,  DLGC_BUTTON},
    {BS_AUTO3STATE,       ButtonKind::Check, false, true,  true,  DLGC_BUTTON},
    {BS_GROUPBOX,         ButtonKind::Group, false, false, false, DLGC_STATIC},
    {BS_AUTORADIOBUTTON,  ButtonKind::Radio, false, true,  false, DLGC_BUTTON | DLGC_RADIOBUTTON},
};

// Null until WM_CREATE has run and again after WM_NCDESTROY. button_proc sends messages that find
// no state to DefWindowProc, so the handlers taking a ButtonState get a non-null pointer.
ButtonState* st(HWND hwnd) { return state_of<ButtonState>(hwnd); }

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

void redraw(HWND hwnd) { InvalidateRect(hwnd, nullptr, TRUE); }

bool point_inside(HWND hwnd, LPARAM lparam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The coordinates are read as signed 16-bit values because the mouse is captured during a press
  // and can be left of or above the button. An x of -5 arrives as 0xFFFB; without the cast to
  // short it would read as 65531.
  POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  return PtInRect(&rc, pt);
}

void set_pushed(ButtonState* s, bool pushed) {
  // on_mouse_move calls this for each move of a tracked press; the early return leaves a repaint
  // just for the moves that cross the button's edge.
  if (s->pushed == pushed) return;
  s->pushed = pushed;
  redraw(s->hwnd);
}

// What a completed click does: auto buttons change their check first, then
// the parent hears BN_CLICKED.
void do_click(ButtonState* s) {
  HWND hwnd = s->hwnd;
  const ButtonStyleRow& row = button_style_row(style_of(hwnd));
  if (row.auto_check) {
    if (row.kind == ButtonKind::Check) {
      // Three-state boxes go 0, 1, 2 and back to 0. Two-state boxes switch between 0 and 1, and a
      // 2 left by BM_SETCHECK goes to 0.
      int next = row.three_state ? (s->check + 1) % 3 : (s->check ? 0 : 1);
      // The change goes through BM_SETCHECK so that on_set_check does the repainting.
      SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>(next), 0);
    } else if (row.kind == ButtonKind::Radio) {
      // An auto radio button is checked and every other auto radio button of
      // its group cleared, so that a group always shows one choice.
      for (HWND other : group_of(hwnd)) {
        if (other == hwnd || class_of(other) != "BUTTON") continue;
        const ButtonStyleRow& orow = button_style_row(style_of(other));
        if (orow.kind == ButtonKind::Radio && orow.auto_check)
          SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
      }
      SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    }
  }
  // The notification comes last: a handler in the parent may destroy the button, and s with it, so
  // nothing after this call may use s. The callers, too, return right after do_click.
  notify_parent(hwnd, BN_CLICKED);
}

LRESULT on_create(HWND hwnd) {
  auto* s = new ButtonState;
  s->hwnd = hwnd;
  set_state(hwnd, s);
  return 0;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete st(hwnd);
  // With the pointer cleared, a later st() answers null instead of the address of freed memory.
  set_state<ButtonState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

LRESULT on_paint(ButtonState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) paint_button(s, dc);
  EndPaint(s->hwnd, &ps);
  return 0;
}

LRESULT on_set_focus(ButtonState* s) {
  s->focused = true;
  focus_arrived(s->hwnd);
  redraw(s->hwnd);
  return 0;
}

LRESULT on_kill_focus(ButtonState* s) {
  s->focused = false;
  // Losing the focus while Space is held ends the press without a click: once space_down is
  // cleared, a later WM_KEYUP finds nothing to complete.
  if (s->space_down) {
    s->space_down = false;
    set_pushed(s, false);
  }
  redraw(s->hwnd);
  return 0;
}

LRESULT on_lbutton_down(ButtonState* s) {
  if (button_style_row(style_of(s->hwnd)).kind == ButtonKind::Group) return 0;
  // Clicking takes the focus, as a button does on the original platform.
  if (GetFocus() != s->hwnd) SetFocus(s->hwnd);
  s->tracking = true;
  // The capture brings the release to on_lbutton_up even when the pointer has left the button;
  // without it tracking could stay set.
  SetCapture(s->hwnd);
  set_pushed(s, true);
  return 0;
}

LRESULT on_mouse_move(ButtonState* s, LPARAM lparam) {
  if (s->tracking) set_pushed(s, point_inside(s->hwnd, lparam));
  return 0;
}

LRESULT on_lbutton_up(ButtonState* s, LPARAM lparam) {
  if (!s->tracking) return 0;
  s->tracking = false;
  // A release outside the button gives no click. Capture and pressed look are given up before
  // do_click, so the parent's handler runs with the mouse free and the button at rest.
  bool inside = point_inside(s->hwnd, lparam);
  if (GetCapture() == s->hwnd) ReleaseCapture();
  set_pushed(s, false);
  if (inside) do_click(s);
  return 0;
}

LRESULT on_key_down(ButtonState* s, WPARAM vk) {
  // Key repeat sends more WM_KEYDOWN messages while Space is held; the space_down test lets just
  // the first through. The click itself waits for on_key_up.
  if (vk == VK_SPACE && !s->space_down &&
      button_style_row(style_of(s->hwnd)).kind != ButtonKind::Group) {
    s->space_down = true;
    set_pushed(s, true);
  }
  return 0;
}

LRESULT on_key_up(ButtonState* s, WPARAM vk) {
  if (vk == VK_SPACE && s->space_down) {
    s->space_down = false;
    set_pushed(s, false);
    do_click(s);
  }
  return 0;
}

LRESULT on_get_dlg_code(HWND hwnd) { return button_style_row(style_of(hwnd)).dlg_code; }

LRESULT on_set_check(ButtonState* s, WPARAM value) {
  int v = static_cast<int>(value);
  // Values outside 0 to 2 count as checked: 7 is stored as 1.
  if (v < 0 || v > 2) v = BST_CHECKED;
  if (s->check != v) {
    s->check = v;
    redraw(s->hwnd);
  }
  // A radio button that is checked is the one Tab stops at in its group.
  const ButtonStyleRow& row = button_style_row(style_of(s->hwnd));
  if (row.kind == ButtonKind::Radio) {
    DWORD style = style_of(s->hwnd);
    // Unchecking takes the tab stop away again, so when do_click moves the choice within a group,
    // the tab stop moves with it.
    DWORD want = v ? (style | WS_TABSTOP) : (style & ~static_cast<DWORD>(WS_TABSTOP));
    if (want != style) SetWindowLong(s->hwnd, GWL_STYLE, static_cast<LONG>(want));
  }
  return 0;
}

LRESULT on_get_state(ButtonState* s) {
  // The check value fits in the low two bits, BST_PUSHED is 4 and BST_FOCUS is 8: a checked,
  // pressed button with the focus answers 1 + 4 + 8 = 13.
  return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
}

LRESULT on_set_style(ButtonState* s, WPARAM style, LPARAM redraw_now) {
  DWORD old = style_of(s->hwnd);
  // The low 16 bits, the BS_ part, are replaced and the WS_ bits above them stay: 0x50010000 with
  // a new value of 9 becomes 0x50010009.
  DWORD now = (old & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(style) & 0xFFFF);
  if (now != old) SetWindowLong(s->hwnd, GWL_STYLE, static_cast<LONG>(now));
  if (redraw_now) redraw(s->hwnd);
  return 0;
}

LRESULT on_click(ButtonState* s) {
  // BM_CLICK is a plain message that also reaches a disabled button, so the test has to be made
  // here.
  if (!IsWindowEnabled(s->hwnd)) return 0;
  if (button_style_row(style_of(s->hwnd)).kind == ButtonKind::Group) return 0;
  do_click(s);
  return 0;
}

LRESULT on_set_font(ButtonState* s, WPARAM font, LPARAM redraw_now) {
  s->font = reinterpret_cast<HFONT>(font);
  if (redraw_now) redraw(s->hwnd);
  return 0;
}

LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Handled before the lookup because it creates the state the lookup finds.
  if (msg == WM_CREATE) return on_create(hwnd);
  ButtonState* s = st(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_PAINT: return on_paint(s);
    case WM_ERASEBKGND: return 1;  // the paint covers every pixel
    case WM_SETFOCUS: return on_set_focus(s);
    case WM_KILLFOCUS: return on_kill_focus(s);
    // The second press of a double click counts as an ordinary press, so two quick clicks give two
    // BN_CLICKED.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return on_lbutton_down(s);
    case WM_MOUSEMOVE: return on_mouse_move(s, lparam);
    case WM_LBUTTONUP: return on_lbutton_up(s, lparam);
    case WM_KEYDOWN: return on_key_down(s, wparam);
    case WM_KEYUP: return on_key_up(s, wparam);
    case WM_GETDLGCODE: return on_get_dlg_code(hwnd);
    case WM_ENABLE: redraw(hwnd); return 0;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProc(hwnd, msg, wparam, lparam);
      redraw(hwnd);
      return r;
    }
    case WM_SETFONT: return on_set_font(s, wparam, lparam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_CANCELMODE:
      if (s->tracking) {
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        set_pushed(s, false);
      }
      return 0;
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: return on_set_check(s, wparam);
    case BM_GETSTATE: return on_get_state(s);
    case BM_SETSTATE: set_pushed(s, wparam != 0); return 0;
    case BM_SETSTYLE: return on_set_style(s, wparam, lparam);
    case BM_CLICK: return on_click(s);
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

const ButtonStyleRow& button_style_row(DWORD style) {
  // The mask drops flags such as BS_LEFTTEXT: 0x23 is looked up as 3, BS_AUTOCHECKBOX.
  DWORD type = style & BS_TYPEMASK;
  for (const ButtonStyleRow& row : kButtonStyles)
    if (row.type == type) return row;
  return kButtonStyles[0];
}

WNDPROC button_window_proc() { return button_proc; }

}  // namespace plat::user::ctl
