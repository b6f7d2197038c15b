// The LISTBOX window procedure, also the procedure of a combo box's
// drop-down list ("ComboLBox").
#include "user/controls/builtin_classes.h"
#include "user/controls/listbox_state.h"

namespace plat::user::ctl {
namespace {

// The casts to short keep the sign. While the mouse is captured the pointer can be left of or
// above the client area, and a low word of 0xFFFF must read as -1, not 65535.
POINT point_of(LPARAM lparam) {
  return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
}

// Callers may pass any top, since clamp_top pulls it into range: with 20 items and 8 visible, a
// request for 20 ends at 12. Comparing after the clamp avoids a repaint when the list was already
// at its end.
void scroll_to(ListBoxState* s, int top) {
  int old = s->top;
  s->top = top;
  clamp_top(s);
  if (s->top != old) InvalidateRect(s->hwnd, nullptr, TRUE);
}

// Creates the state that on_nc_destroy frees. The style bits are copied into it first because some
// are stripped from the window below, and list_layout later relies on the copies.
LRESULT on_nc_create(HWND hwnd, WPARAM wparam, LPARAM lparam, bool combo_list) {
  auto* s = new ListBoxState;
  s->hwnd = hwnd;
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  s->sorted = (style & LBS_SORT) != 0;
  s->notify = (style & LBS_NOTIFY) != 0;
  s->border = (style & WS_BORDER) != 0;
  s->want_vscroll = (style & WS_VSCROLL) != 0;
  if (combo_list) {
    // The creator of a drop-down list passes the combo box's handle as the creation parameter. A
    // non-null combo is what the other handlers test to tell a drop-down from a plain list box.
    auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
    s->combo = cs ? static_cast<HWND>(cs->lpCreateParams) : nullptr;
    s->want_vscroll = true;
  }
  // From here on dispatch finds the state; before this, messages other than WM_NCCREATE go to
  // DefWindowProc.
  set_state(hwnd, s);
  // The frame and the bar are drawn by us inside the window, so the window
  // manager must not take room for them.
  DWORD own = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
  if (style & own) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~own));
  return DefWindowProc(hwnd, WM_NCCREATE, wparam, lparam);
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete listbox_state(hwnd);
  // The pointer is cleared before the default handling, so a later message takes the no-state path
  // in dispatch instead of reaching freed memory.
  set_state<ListBoxState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

LRESULT on_paint(ListBoxState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) paint_listbox(s, dc);
  EndPaint(s->hwnd, &ps);
  return 0;
}

// Turns bar actions into WM_VSCROLL messages to ourselves, so they share on_vscroll with messages
// sent from outside. The lambda holds the bare state pointer and must not be used after
// on_nc_destroy.
ScrollTracker::Sender bar_sender(ListBoxState* s) {
  return [s](int code, int pos) { SendMessage(s->hwnd, WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
}

LRESULT on_lbutton_down(ListBoxState* s, LPARAM lparam, bool dbl) {
  POINT pt = point_of(lparam);
  ListLayout l = list_layout(s);
  RECT client;
  GetClientRect(s->hwnd, &client);
  if (s->combo && !PtInRect(&client, pt)) {
    // The open list holds the mouse: a press anywhere else closes it.
    combo_list_event(s->combo, ComboListEvent::Cancelled);
    // The press only closes the list, so it must not go on to scroll or select.
    return 0;
  }
  // The bar is tested before the items, so a press on it never changes the selection or starts
  // tracking.
  if (!IsRectEmpty(&l.bar) && PtInRect(&l.bar, pt)) {
    if (s->bar.begin(list_scroll_model(s), l.bar, pt, bar_sender(s))) {
      if (!s->combo) SetCapture(s->hwnd);
      // One timer serves both delays: this sets the wait before the first repeat, and on_timer
      // switches it to the repeat interval.
      SetTimer(s->hwnd, kScrollRepeatTimer, kScrollFirstDelayMs, nullptr);
    }
    return 0;
  }
  // A drop-down list does not take the focus here, in keeping with its MA_NOACTIVATE answer.
  if (!s->combo && GetFocus() != s->hwnd) SetFocus(s->hwnd);
  int i = item_at(s, pt);
  if (i >= 0) user_select(s, i);
  if (!s->combo) SetCapture(s->hwnd);
  // Set even when the press hit no item, so dragging from the blank space up onto an item still
  // selects it.
  s->tracking = true;
  // Sent after user_select, so a parent that asks for the selection on LBN_DBLCLK gets the item
  // under the pointer.
  if (dbl && i >= 0 && s->notify && !s->combo) notify_parent(s->hwnd, LBN_DBLCLK);
  return 0;
}

LRESULT on_mouse_move(ListBoxState* s, WPARAM keys, LPARAM lparam) {
  POINT pt = point_of(lparam);
  // A press that began on the bar keeps the mouse until release, even when the pointer strays over
  // the items.
  if (s->bar.active()) {
    ListLayout l = list_layout(s);
    s->bar.move(list_scroll_model(s), l.bar, pt, bar_sender(s));
    return 0;
  }
  // An open combo list also follows a press that began on the combo box.
  if (!s->tracking && !(s->combo && (keys & MK_LBUTTON))) return 0;
  int i = item_at(s, pt);
  // Outside the item area item_at gives -1, so the selection stays on the last item crossed.
  // Comparing with sel avoids work for each small movement within one item.
  if (i >= 0 && i != s->sel) user_select(s, i);
  return 0;
}

LRESULT on_lbutton_up(ListBoxState* s, LPARAM lparam) {
  if (s->bar.active()) {
    KillTimer(s->hwnd, kScrollRepeatTimer);
    if (!s->combo && GetCapture() == s->hwnd) ReleaseCapture();
    s->bar.end(bar_sender(s));
    InvalidateRect(s->hwnd, nullptr, TRUE);
    return 0;
  }
  s->tracking = false;
  // A plain list box already reported its selection during the press and the moves, so the release
  // only gives up the mouse. A combo box's list waits for the release to make the choice.
  if (!s->combo) {
    if (GetCapture() == s->hwnd) ReleaseCapture();
    return 0;
  }
  // A release over an item chooses it, also after a press that opened the
  // list on the combo box and was dragged down here.
  if (item_at(s, point_of(lparam)) >= 0) combo_list_event(s->combo, ComboListEvent::Chosen);
  return 0;
}

LRESULT on_timer(ListBoxState* s, WPARAM id) {
  // A tick may still be queued when the timer is killed; the active test drops it.
  if (id != kScrollRepeatTimer || !s->bar.active()) return 0;
  // Setting a timer with the same id replaces the running one, which changes the first delay into
  // the repeat interval.
  SetTimer(s->hwnd, kScrollRepeatTimer, kScrollRepeatMs, nullptr);
  s->bar.repeat(list_scroll_model(s), list_layout(s).bar, bar_sender(s));
  return 0;
}

// The line, page and end cases compute a top without checking its range, because scroll_to clamps
// it. This moves the view only; selection and caret stay put.
LRESULT on_vscroll(ListBoxState* s, WPARAM wparam) {
  int visible = list_layout(s).visible;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: scroll_to(s, s->top - 1); break;
    case SB_LINEDOWN: scroll_to(s, s->top + 1); break;
    case SB_PAGEUP: scroll_to(s, s->top - visible); break;
    case SB_PAGEDOWN: scroll_to(s, s->top + visible); break;
    case SB_TOP: scroll_to(s, 0); break;
    case SB_BOTTOM: scroll_to(s, static_cast<int>(s->items.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: scroll_to(s, static_cast<short>(HIWORD(wparam))); break;
    default: break;
  }
  return 0;
}

LRESULT on_key_down(ListBoxState* s, WPARAM vk) {
  int count = static_cast<int>(s->items.size());
  if (count == 0) return 0;
  // With nothing selected the page keys count from the caret, which outlives a cleared selection.
  int cur = s->sel >= 0 ? s->sel : s->caret;
  int visible = list_layout(s).visible;
  int next = cur;
  switch (vk) {
    // Without a selection the arrows start at the first item.
    case VK_UP: case VK_LEFT: next = s->sel < 0 ? 0 : cur - 1; break;
    case VK_DOWN: case VK_RIGHT: next = s->sel < 0 ? 0 : cur + 1; break;
    // A page is one item less than fits, so one item stays in view as context. With 8 visible,
    // Page Down goes from item 3 to 10; the minimum of 1 keeps the key working when a single item
    // fits.
    case VK_PRIOR: next = cur - (visible > 1 ? visible - 1 : 1); break;
    case VK_NEXT: next = cur + (visible > 1 ? visible - 1 : 1); break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return 0;
  }
  // Steps past either end stop there: Page Up from item 3 with 8 visible gives -4, which becomes
  // 0.
  if (next < 0) next = 0;
  if (next >= count) next = count - 1;
  if (next != s->sel) user_select(s, next);
  return 0;
}

LRESULT on_char(ListBoxState* s, WPARAM ch) {
  if (ch < 0x20 || ch == 0x7F) return 0;
  // The next item after the selection that starts with the typed letter.
  std::string letter(1, static_cast<char>(ch));
  // Text is UTF-8, where a byte from 0x80 up is not a whole character, so it cannot serve as a
  // search prefix.
  if (ch >= 0x80) return 0;
  // The search wraps, so repeating a letter cycles through its matches: in Alpha, Beta, Bravo with
  // Beta selected, "b" goes to Bravo and then back to Beta.
  LRESULT i = lb_find_string(s, s->sel, letter.c_str(), false);
  if (i != LB_ERR && i != s->sel) user_select(s, static_cast<int>(i));
  return 0;
}

LRESULT on_focus(ListBoxState* s, bool gained) {
  s->focused = gained;
  if (gained) focus_arrived(s->hwnd);
  // The focus frame is drawn only while focused is set, so both gaining and losing the focus need
  // a repaint.
  InvalidateRect(s->hwnd, nullptr, TRUE);
  if (s->notify && !s->combo) notify_parent(s->hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

LRESULT on_set_font(ListBoxState* s, WPARAM font, LPARAM redraw) {
  s->font = reinterpret_cast<HFONT>(font);
  measure_item_height(s);
  // A new item height changes how many items fit, which can leave the old top too far down.
  clamp_top(s);
  if (redraw) InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_get_item_rect(ListBoxState* s, int index, RECT* out) {
  if (index < 0 || index >= static_cast<int>(s->items.size()) || !out) return LB_ERR;
  ListLayout l = list_layout(s);
  // The rectangle is worked out even for items scrolled out of view. With the item area at 2,
  // height 13 and top 5, item 7 starts at 28 and item 3 at -24.
  int y = l.items.top + (index - s->top) * s->item_height;
  SetRect(out, l.items.left, y, l.items.right, y + s->item_height);
  return 0;
}

LRESULT on_item_data(ListBoxState* s, int index, bool set, LPARAM value) {
  if (index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
  ListItem& item = s->items[static_cast<size_t>(index)];
  if (set) {
    item.data = value;
    return 0;
  }
  return item.data;
}

// Handles WM_NCCREATE before looking up the state, since that message creates it. The text and
// index casts are made once for all messages but mean something only in the cases that use them.
LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool combo_list) {
  if (msg == WM_NCCREATE) return on_nc_create(hwnd, wparam, lparam, combo_list);
  ListBoxState* s = listbox_state(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  const char* text = reinterpret_cast<const char*>(lparam);
  int index = static_cast<int>(static_cast<intptr_t>(wparam));
  switch (msg) {
    case WM_CREATE: measure_item_height(s); return 0;
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_PAINT: return on_paint(s);
    // Claims the background is erased: paint_listbox fills the item area itself, and a separate
    // erase would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: clamp_top(s); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: return on_lbutton_down(s, lparam, false);
    case WM_LBUTTONDBLCLK: return on_lbutton_down(s, lparam, true);
    case WM_MOUSEMOVE: return on_mouse_move(s, wparam, lparam);
    case WM_LBUTTONUP: return on_lbutton_up(s, lparam);
    case WM_MOUSEACTIVATE: return combo_list ? MA_NOACTIVATE : DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_TIMER: return on_timer(s, wparam);
    case WM_VSCROLL: return on_vscroll(s, wparam);
    case WM_KEYDOWN: return on_key_down(s, wparam);
    case WM_CHAR: return on_char(s, wparam);
    case WM_SETFOCUS: return on_focus(s, true);
    case WM_KILLFOCUS: return on_focus(s, false);
    // Asks the dialog manager to leave arrow keys and characters to the list instead of using them
    // to move between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT: return on_set_font(s, wparam, lparam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case LB_ADDSTRING: return lb_add_string(s, text);
    case LB_INSERTSTRING: return lb_insert_string(s, index, text);
    case LB_DELETESTRING: return lb_delete_string(s, index);
    case LB_RESETCONTENT: return lb_reset_content(s);
    case LB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case LB_GETCURSEL: return s->sel;
    case LB_SETCURSEL: return lb_set_cur_sel(s, index);
    case LB_GETSEL: return index >= 0 && index < static_cast<int>(s->items.size()) ? (index == s->sel) : LB_ERR;
    case LB_SETSEL:
      // Single selection: selecting one item is setting the selection.
      return wparam ? lb_set_cur_sel(s, static_cast<int>(lparam)) : (s->sel = -1, InvalidateRect(hwnd, nullptr, TRUE), 0);
    case LB_GETTEXT: return lb_get_text(s, index, reinterpret_cast<char*>(lparam));
    case LB_GETTEXTLEN: return lb_get_text_len(s, index);
    case LB_FINDSTRING: return lb_find_string(s, index, text, false);
    case LB_FINDSTRINGEXACT: return lb_find_string(s, index, text, true);
    case LB_SELECTSTRING: {
      LRESULT i = lb_find_string(s, index, text, false);
      // Goes through lb_set_cur_sel rather than user_select, so a selection made by message sends
      // no notification.
      return i == LB_ERR ? LB_ERR : lb_set_cur_sel(s, static_cast<int>(i));
    }
    case LB_DIR: return lb_dir(s, static_cast<UINT>(wparam), text);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: scroll_to(s, index); return 0;
    case LB_GETITEMRECT: return on_get_item_rect(s, index, reinterpret_cast<RECT*>(lparam));
    case LB_GETITEMDATA: return on_item_data(s, index, false, 0);
    case LB_SETITEMDATA: return on_item_data(s, index, true, lparam);
    case LB_GETITEMHEIGHT: return s->item_height;
    case LB_SETITEMHEIGHT:
      // A zero height is refused because paint_listbox advances by it from row to row.
      if (LOWORD(lparam) == 0) return LB_ERR;
      s->item_height = LOWORD(lparam);
      clamp_top(s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return dispatch(hwnd, msg, wparam, lparam, false);
}

LRESULT CALLBACK combo_list_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return dispatch(hwnd, msg, wparam, lparam, true);
}

}  // namespace

ListBoxState* listbox_state(HWND hwnd) { return state_of<ListBoxState>(hwnd); }

// The upper bound must come first. With 3 items and room for 8, extra is -5, and the second test
// then brings top back to 0.
void clamp_top(ListBoxState* s) {
  int extra = static_cast<int>(s->items.size()) - list_layout(s).visible;
  if (s->top > extra) s->top = extra;
  if (s->top < 0) s->top = 0;
}

// Scrolls no further than needed. With 8 visible and top 0, item 10 sets top to 3, so it becomes
// the last whole row.
void ensure_visible(ListBoxState* s, int index) {
  int visible = list_layout(s).visible;
  if (index < s->top) s->top = index;
  else if (index >= s->top + visible) s->top = index - visible + 1;
  clamp_top(s);
}

int item_at(ListBoxState* s, POINT pt) {
  ListLayout l = list_layout(s);
  if (pt.x < l.items.left || pt.x >= l.items.right || pt.y < l.items.top || pt.y >= l.items.bottom) return -1;
  // Whole rows below the top edge are added to top: with top 5 and height 13, a point 30 pixels
  // down is item 7. Blank space after the last item is rejected below.
  int i = s->top + (pt.y - l.items.top) / (s->item_height > 0 ? s->item_height : 1);
  return i < static_cast<int>(s->items.size()) ? i : -1;
}

// An unchanged selection is not reported. The selection and scrolling are updated before the
// notification, so a listener that queries the list sees the new state.
void user_select(ListBoxState* s, int index) {
  if (index == s->sel) return;
  lb_set_cur_sel(s, index);
  if (s->combo)
    combo_list_event(s->combo, ComboListEvent::SelectionMoved);
  else if (s->notify)
    notify_parent(s->hwnd, LBN_SELCHANGE);
}

WNDPROC listbox_window_proc() { return listbox_proc; }
WNDPROC combo_list_window_proc() { return combo_list_proc; }

}  // namespace plat::user::ctl
