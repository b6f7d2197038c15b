// The COMBOBOX class: a field showing the selected item and an arrow
// button; the items live in a list box ("ComboLBox") in a top-level pop-up
// that drops down below the field. CBS_DROPDOWNLIST is the main form;
// CBS_DROPDOWN (and CBS_SIMPLE, treated alike) put an edit in the field.
#include "gdi/look3d.h"
#include "user/controls/builtin_classes.h"
#include "user/controls/listbox_state.h"

namespace plat::user::ctl {
namespace {

// Control ID of the edit in the field; on_command uses it to tell the edit's notifications from
// other WM_COMMAND messages.
constexpr int kEditId = 1001;

struct ComboState {
  HWND hwnd = nullptr;     // the combo box itself
  HWND list = nullptr;     // the drop-down list box, a hidden pop-up while closed
  HWND edit = nullptr;     // CBS_DROPDOWN: the edit in the field; null for a drop-down list
  HFONT font = nullptr;    // from WM_SETFONT, passed on to the list and the edit
  bool dropped = false;    // the list is showing
  bool focused = false;    // has the keyboard focus
  bool resizing = false;   // we are setting our own height (WM_SIZE guard)
  int field_height = 21;   // height of the window: the field
  int drop_height = 100;   // height with the list open (the height it was created or sized with)
};

ComboState* st(HWND hwnd) { return state_of<ComboState>(hwnd); }

// Climbs from the combo box to the first window without WS_CHILD. on_create makes that window the
// owner of the drop-down list, which is a pop-up and not a child of the combo box.
HWND top_level_of(HWND hwnd) {
  HWND h = hwnd;
  while (h && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

LRESULT to_list(ComboState* s, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Without a list the answer is CB_ERR, which is -1 like LB_ERR, so cur_sel reads as "no
  // selection" and item_text gives an empty string.
  return s->list ? SendMessage(s->list, msg, wparam, lparam) : CB_ERR;
}

int cur_sel(ComboState* s) { return static_cast<int>(to_list(s, LB_GETCURSEL, 0, 0)); }

std::string item_text(ComboState* s, int index) {
  ListBoxState* ls = s->list ? listbox_state(s->list) : nullptr;
  // The range check also covers the -1 of an empty selection, so callers can pass cur_sel straight
  // in.
  if (!ls || index < 0 || index >= static_cast<int>(ls->items.size())) return {};
  return ls->items[static_cast<size_t>(index)].text;
}

void sync_edit(ComboState* s) {
  // With nothing selected this empties the edit, because item_text returns an empty string for -1.
  if (s->edit) SetWindowText(s->edit, item_text(s, cur_sel(s)).c_str());
}

void field_changed(ComboState* s) {
  sync_edit(s);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

int measure_field(ComboState* s) {
  int h = font_line_height(s->hwnd, s->font, 13);
  // The item height and a sunken frame of two pixels with a pixel of air.
  return h + 8;
}

void fit_height(ComboState* s) {
  RECT rc;
  GetWindowRect(s->hwnd, &rc);
  if (rc.bottom - rc.top == s->field_height) return;
  // SetWindowPos sends WM_SIZE before it returns. Without the flag on_size would handle our own
  // resize as one from outside.
  s->resizing = true;
  SetWindowPos(s->hwnd, nullptr, 0, 0, rc.right - rc.left, s->field_height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s->resizing = false;
}

RECT button_rect(ComboState* s) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  InflateRect(&rc, -2, -2);
  // The button is as wide as a scroll bar and sits inside the two-pixel frame: in a field 100 wide
  // with a 16-pixel bar it runs from 82 to 98. In a very narrow field the left edge stops at the
  // frame.
  rc.left = rc.right - scroll_bar_width();
  if (rc.left < 2) rc.left = 2;
  return rc;
}

RECT text_rect(ComboState* s) {
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  InflateRect(&rc, -2, -2);
  // The text area ends where the arrow button begins. The edit, when there is one, is placed in
  // this same rectangle.
  rc.right = button_rect(s).left;
  return rc;
}

void close_list(ComboState* s) {
  if (!s->dropped) return;
  // Cleared before the calls below, so that a nested close_list, for instance from a focus change
  // they cause, returns at once and the parent hears one CBN_CLOSEUP for each opening.
  s->dropped = false;
  // The capture is released just when the list still holds it; another window may have taken it
  // since open_list.
  if (GetCapture() == s->list) ReleaseCapture();
  ShowWindow(s->list, SW_HIDE);
  InvalidateRect(s->hwnd, nullptr, TRUE);
  notify_parent(s->hwnd, CBN_CLOSEUP);
}

void open_list(ComboState* s) {
  if (s->dropped || !s->list) return;
  // Sent before the items are counted, so a parent that fills the list in its CBN_DROPDOWN handler
  // gets a list sized for the new items.
  notify_parent(s->hwnd, CBN_DROPDOWN);
  ListBoxState* ls = listbox_state(s->list);
  RECT wr;
  GetWindowRect(s->hwnd, &wr);
  int count = ls ? static_cast<int>(ls->items.size()) : 0;
  int item_h = ls ? ls->item_height : 13;
  int room = s->drop_height - s->field_height;
  // The list is as high as its rows plus two pixels, at most the room below the field and at least
  // one row. With a drop height of 100, a field of 21 and rows of 13 the room is 79: three items
  // take 41, ten would need 132 and get 79, and an empty list gets 15.
  int want = (count > 0 ? count : 1) * item_h + 2;
  int h = want < room ? want : room;
  if (h < item_h + 2) h = item_h + 2;
  // SWP_NOACTIVATE leaves activation and focus where they are, so keys go on arriving at the field
  // while the list is open.
  SetWindowPos(s->list, HWND_TOP, wr.left, wr.bottom, wr.right - wr.left, h,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (ls) {
    ls->tracking = false;
    // Done after the list has its final height, as that decides how many rows are visible.
    if (ls->sel >= 0) ensure_visible(ls, ls->sel);
  }
  s->dropped = true;
  // The open list holds the mouse so that a click anywhere else closes it.
  SetCapture(s->list);
  InvalidateRect(s->hwnd, nullptr, TRUE);
}

LRESULT on_nc_create(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  // The field draws its own frame and the list its own bar: the window
  // manager must not take room for them.
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  DWORD own = WS_BORDER | WS_VSCROLL | WS_HSCROLL;
  // The bits have to go before DefWindowProc sees WM_NCCREATE and before on_create measures the
  // client area.
  if (style & own) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style & ~own));
  return DefWindowProc(hwnd, WM_NCCREATE, wparam, lparam);
}

LRESULT on_create(HWND hwnd, LPARAM lparam) {
  auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
  auto* s = new ComboState;
  s->hwnd = hwnd;
  // The state is attached before the child windows are made, so messages they send to the combo
  // box during creation already find it.
  set_state(hwnd, s);
  DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
  // The height asked for at creation is that of the open combo box. Created 100 high with a field
  // of 21, the window shrinks to 21 in fit_height and drop_height keeps the 100.
  s->drop_height = cs ? cs->cy : 100;
  DWORD list_style = WS_POPUP | WS_CLIPSIBLINGS | ((style & CBS_SORT) ? LBS_SORT : 0);
  HINSTANCE inst = cs ? cs->hInstance : nullptr;
  // The last argument hands the list the combo box's handle. The size of 10 by 10 is a
  // placeholder, as open_list sets position and size each time.
  s->list = CreateWindowEx(WS_EX_TOPMOST, WC_COMBOLBOX, "", list_style, 0, 0, 10, 10,
                           top_level_of(hwnd), nullptr, inst, hwnd);
  // Returning -1 from WM_CREATE makes the creation of the combo box fail, so a combo box that was
  // created has its list until on_destroy.
  if (!s->list) return -1;
  // The low two style bits hold the type: 1 is CBS_SIMPLE, 2 CBS_DROPDOWN and 3 CBS_DROPDOWNLIST.
  // For 3 the edit stays null, and the other handlers test that pointer to tell the two forms
  // apart.
  if ((style & 0x3) != CBS_DROPDOWNLIST) {
    RECT tr = text_rect(s);
    s->edit = CreateWindowEx(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, tr.left, tr.top,
                             tr.right - tr.left, tr.bottom - tr.top, hwnd,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), inst, nullptr);
  }
  s->field_height = measure_field(s);
  if (s->drop_height < s->field_height) s->drop_height = s->field_height;
  fit_height(s);
  return 0;
}

LRESULT on_destroy(ComboState* s) {
  // The list belongs to the top-level window, so it does not go away with the combo box and has to
  // be destroyed here. The edit is a child and needs no such call.
  if (s->list) DestroyWindow(s->list);
  // Messages that still arrive before WM_NCDESTROY now get CB_ERR from to_list instead of reaching
  // a destroyed window.
  s->list = nullptr;
  return 0;
}

LRESULT on_nc_destroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  delete st(hwnd);
  set_state<ComboState>(hwnd, nullptr);
  return DefWindowProc(hwnd, WM_NCDESTROY, wparam, lparam);
}

LRESULT on_size(ComboState* s) {
  if (s->resizing) return 0;
  RECT rc;
  GetClientRect(s->hwnd, &rc);
  // A height given from outside is the height with the list open; the
  // window itself stays as high as the field.
  if (rc.bottom - rc.top != s->field_height) {
    // A program that sets the height to 150 gets a drop height of 150 and a window back at field
    // height. A resize to exactly the field height changes the width alone and keeps the old drop
    // height.
    s->drop_height = rc.bottom - rc.top;
    fit_height(s);
  }
  if (s->edit) {
    // Measured after fit_height, so the edit is fitted to the final height and not to the one just
    // asked for.
    RECT tr = text_rect(s);
    MoveWindow(s->edit, tr.left, tr.top, tr.right - tr.left, tr.bottom - tr.top, TRUE);
  }
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_paint(ComboState* s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(s->hwnd, &ps);
  if (dc) {
    RECT rc;
    GetClientRect(s->hwnd, &rc);
    plat::gdi::DrawFieldFrame(dc, rc);
    bool enabled = IsWindowEnabled(s->hwnd) != FALSE;
    RECT tr = text_rect(s);
    // Called before the colours below are chosen, so the highlight or grey text colour replaces
    // one set during this call.
    HBRUSH bg = ctl_color(s->hwnd, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &tr, bg);
    // With an edit in the field the text, selection and caret are the edit's to draw; the combo
    // box adds the frame, background and arrow.
    if (!s->edit) {
      std::string text = item_text(s, cur_sel(s));
      RECT hr = tr;
      InflateRect(&hr, -1, -1);
      // The focused field shows its choice highlighted; an empty one only
      // the focus frame.
      if (s->focused && !s->dropped && !text.empty()) {
        FillRect(dc, &hr, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else if (!enabled) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
      }
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
      RECT xr = hr;
      xr.left += 2;
      // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
      DrawText(dc, text.c_str(), static_cast<int>(text.size()), &xr,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, old);
      if (s->focused && !s->dropped) DrawFocusRect(dc, &hr);
    }
    plat::gdi::DrawArrowButton(dc, button_rect(s), plat::gdi::Arrow::Down,
                               (s->dropped ? unsigned{plat::gdi::kLookPressed} : 0u) |
                                   (enabled ? 0u : unsigned{plat::gdi::kLookDisabled}));
  }
  EndPaint(s->hwnd, &ps);
  return 0;
}

LRESULT on_lbutton_down(ComboState* s) {
  // The focus goes to the edit if there is one, and it is taken before the list opens, because
  // losing it closes the list.
  if (GetFocus() != s->hwnd && (!s->edit || GetFocus() != s->edit)) SetFocus(s->edit ? s->edit : s->hwnd);
  if (s->dropped)
    close_list(s);
  else
    open_list(s);
  return 0;
}

LRESULT on_key_down(ComboState* s, WPARAM vk, bool alt) {
  // F4 and Alt with Up or Down both open and close the list. This test comes first, so with Alt
  // the arrows do not move the selection.
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    if (s->dropped) close_list(s); else open_list(s);
    return 0;
  }
  // Both keys just close the list and leave the selection as it stands. While the list is closed
  // they fall through and do nothing here.
  if (s->dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
    close_list(s);
    return 0;
  }
  switch (vk) {
    case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
      // The list box does the moving even while it is hidden, so the selection has one home. The
      // field is refreshed when the list reports back through combo_list_event.
      to_list(s, WM_KEYDOWN, vk, 0);
      return 0;
    default: return 0;
  }
}

LRESULT on_get_dlg_code(ComboState* s, LPARAM lparam) {
  LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // While the list is open Enter and Escape close it instead of the dialog.
  auto* m = reinterpret_cast<const MSG*>(lparam);
  // The dialog manager passes the message in question in lparam; in a general query it is null,
  // and the basic code is returned.
  if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
    code |= DLGC_WANTALLKEYS;
  return code;
}

LRESULT on_focus(ComboState* s, bool gained) {
  if (s->edit && gained) {
    // The edit takes the focus over; the parent then gets CBN_SETFOCUS from on_command when
    // EN_SETFOCUS arrives.
    SetFocus(s->edit);
    return 0;
  }
  s->focused = gained;
  if (gained) {
    focus_arrived(s->hwnd);
    notify_parent(s->hwnd, CBN_SETFOCUS);
  } else {
    // Closing first lets the parent hear CBN_CLOSEUP before CBN_KILLFOCUS.
    close_list(s);
    notify_parent(s->hwnd, CBN_KILLFOCUS);
  }
  InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_set_font(ComboState* s, WPARAM font, LPARAM redraw) {
  s->font = reinterpret_cast<HFONT>(font);
  if (s->list) SendMessage(s->list, WM_SETFONT, font, FALSE);
  if (s->edit) SendMessage(s->edit, WM_SETFONT, font, FALSE);
  // The field height depends on the font and has to be measured again. fit_height resizes under
  // the guard, so the drop height is kept.
  s->field_height = measure_field(s);
  fit_height(s);
  if (redraw) InvalidateRect(s->hwnd, nullptr, TRUE);
  return 0;
}

LRESULT on_get_text(ComboState* s, WPARAM size, LPARAM out) {
  if (s->edit) return SendMessage(s->edit, WM_GETTEXT, size, out);
  std::string t = item_text(s, cur_sel(s));
  char* buf = reinterpret_cast<char*>(out);
  if (!buf || size == 0) return 0;
  // size counts the terminating zero: "Monday" with a size of 5 copies "Mond" and returns 4. The
  // check for 0 above keeps size - 1 from wrapping round.
  size_t n = t.size() < size - 1 ? t.size() : size - 1;
  t.copy(buf, n);
  buf[n] = '\0';
  return static_cast<LRESULT>(n);
}

LRESULT on_set_text(ComboState* s, LPARAM text) {
  if (s->edit) return SendMessage(s->edit, WM_SETTEXT, 0, text);
  // A drop-down list holds no free text, so setting the text means selecting the item that equals
  // it; -1 searches from the first item. Without a match the selection stays and the caller gets
  // CB_ERR.
  LRESULT i = to_list(s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text);
  if (i == LB_ERR) return CB_ERR;
  to_list(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  field_changed(s);
  return TRUE;
}

LRESULT on_dropped_rect(ComboState* s, LPARAM out) {
  auto* r = reinterpret_cast<RECT*>(out);
  if (!r) return CB_ERR;
  GetWindowRect(s->hwnd, r);
  // Covers the field and the full drop height, whether or not the list is open; open_list may show
  // a shorter list when there are few items.
  r->bottom = r->top + s->drop_height;
  return CB_OKAY;
}

LRESULT on_command(ComboState* s, WPARAM wparam) {
  if (LOWORD(wparam) != kEditId) return 0;
  switch (HIWORD(wparam)) {
    // The parent knows the combo box and not its inner edit, so the edit's notifications are
    // passed on under their CBN_ names.
    case EN_CHANGE: notify_parent(s->hwnd, CBN_EDITCHANGE); break;
    case EN_UPDATE: notify_parent(s->hwnd, CBN_EDITUPDATE); break;
    case EN_SETFOCUS:
      s->focused = true;
      focus_arrived(s->hwnd);
      notify_parent(s->hwnd, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS:
      s->focused = false;
      close_list(s);
      notify_parent(s->hwnd, CBN_KILLFOCUS);
      break;
    default: break;
  }
  return 0;
}

// Messages whose result and meaning equal the list box's.
LRESULT forward(ComboState* s, UINT lb_msg, WPARAM wparam, LPARAM lparam, bool repaint) {
  LRESULT r = to_list(s, lb_msg, wparam, lparam);
  // Callers pass true for messages that can change which item the field shows.
  if (repaint) field_changed(s);
  return r;
}

LRESULT CALLBACK combo_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_NCCREATE) return on_nc_create(hwnd, wparam, lparam);
  if (msg == WM_CREATE) return on_create(hwnd, lparam);
  ComboState* s = st(hwnd);
  if (!s) return DefWindowProc(hwnd, msg, wparam, lparam);
  switch (msg) {
    case WM_DESTROY: return on_destroy(s);
    case WM_NCDESTROY: return on_nc_destroy(hwnd, wparam, lparam);
    case WM_SIZE: return on_size(s);
    case WM_PAINT: return on_paint(s);
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return on_lbutton_down(s);
    case WM_KEYDOWN: return on_key_down(s, wparam, false);
    case WM_SYSKEYDOWN:
      // Just these two keys are taken. Alt+F4 also arrives as WM_SYSKEYDOWN and must reach
      // DefWindowProc to close the window; on_key_down would open the list instead.
      if (wparam == VK_DOWN || wparam == VK_UP) return on_key_down(s, wparam, true);
      return DefWindowProc(hwnd, msg, wparam, lparam);
    case WM_CHAR: return to_list(s, WM_CHAR, wparam, lparam), 0;
    case WM_GETDLGCODE: return on_get_dlg_code(s, lparam);
    case WM_SETFOCUS: return on_focus(s, true);
    case WM_KILLFOCUS: return on_focus(s, false);
    case WM_ENABLE:
      // The edit is a window of its own and would go on taking input in a disabled combo box.
      if (s->edit) EnableWindow(s->edit, wparam != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT: return on_set_font(s, wparam, lparam);
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_GETTEXT: return on_get_text(s, wparam, lparam);
    case WM_GETTEXTLENGTH:
      return s->edit ? SendMessage(s->edit, WM_GETTEXTLENGTH, 0, 0)
                     : static_cast<LRESULT>(item_text(s, cur_sel(s)).size());
    case WM_SETTEXT: return on_set_text(s, lparam);
    case WM_COMMAND: return on_command(s, wparam);
    case CB_ADDSTRING: return forward(s, LB_ADDSTRING, wparam, lparam, false);
    case CB_INSERTSTRING: return forward(s, LB_INSERTSTRING, wparam, lparam, false);
    case CB_DELETESTRING: return forward(s, LB_DELETESTRING, wparam, lparam, true);
    case CB_RESETCONTENT: return forward(s, LB_RESETCONTENT, wparam, lparam, true);
    case CB_DIR: return forward(s, LB_DIR, wparam, lparam, false);
    case CB_GETCOUNT: return forward(s, LB_GETCOUNT, wparam, lparam, false);
    case CB_GETCURSEL: return forward(s, LB_GETCURSEL, wparam, lparam, false);
    case CB_SETCURSEL: return forward(s, LB_SETCURSEL, wparam, lparam, true);
    case CB_GETLBTEXT: return forward(s, LB_GETTEXT, wparam, lparam, false);
    case CB_GETLBTEXTLEN: return forward(s, LB_GETTEXTLEN, wparam, lparam, false);
    case CB_FINDSTRING: return forward(s, LB_FINDSTRING, wparam, lparam, false);
    case CB_FINDSTRINGEXACT: return forward(s, LB_FINDSTRINGEXACT, wparam, lparam, false);
    case CB_SELECTSTRING: return forward(s, LB_SELECTSTRING, wparam, lparam, true);
    case CB_GETITEMDATA: return forward(s, LB_GETITEMDATA, wparam, lparam, false);
    case CB_SETITEMDATA: return forward(s, LB_SETITEMDATA, wparam, lparam, false);
    case CB_GETITEMHEIGHT: return forward(s, LB_GETITEMHEIGHT, 0, 0, false);
    case CB_SETITEMHEIGHT: return forward(s, LB_SETITEMHEIGHT, 0, lparam, false);
    case CB_GETDROPPEDCONTROLRECT: return on_dropped_rect(s, lparam);
    case CB_SHOWDROPDOWN:
      if (wparam) open_list(s); else close_list(s);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_LIMITTEXT: return s->edit ? SendMessage(s->edit, EM_LIMITTEXT, wparam, 0) : CB_ERR;
    case CB_GETEDITSEL: return s->edit ? SendMessage(s->edit, EM_GETSEL, wparam, lparam) : CB_ERR;
    case CB_SETEDITSEL:
      // CB_SETEDITSEL packs start and end into one value, while EM_SETSEL takes them apart. The
      // end is sign-extended so that 0xFFFF becomes -1, which means the end of the text.
      return s->edit ? SendMessage(s->edit, EM_SETSEL, LOWORD(lparam), static_cast<short>(HIWORD(lparam))) : CB_ERR;
    default: return DefWindowProc(hwnd, msg, wparam, lparam);
  }
}

}  // namespace

void combo_list_event(HWND combo, ComboListEvent event) {
  // The handle comes from the list, so it is checked first; a window that is gone or has no state
  // is ignored.
  ComboState* s = IsWindow(combo) ? st(combo) : nullptr;
  if (!s) return;
  switch (event) {
    case ComboListEvent::SelectionMoved:
      // The field is brought up to date before the parent is told, so a CBN_SELCHANGE handler that
      // reads the text gets the new item.
      field_changed(s);
      notify_parent(s->hwnd, CBN_SELCHANGE);
      break;
    case ComboListEvent::Chosen:
    case ComboListEvent::Cancelled: close_list(s); break;
  }
}

WNDPROC combobox_window_proc() { return combo_proc; }

}  // namespace plat::user::ctl
